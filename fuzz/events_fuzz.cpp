// Fuzzes the window's event input: sequences of synthetic X events, as the
// connection would deliver them, through the real decoding (Windex's
// checkEvent and the slowed run's wait: key translation through the
// keyboard map, buttons and motion, the exposure clip list, the window's
// end, the close request, keyboard mapping changes and events for other
// windows) and the real operations on a display state without a window.
//
// The connection is a stand-in without a server: an Xlib display record
// that holds Xlib's event queue and a keyboard map, and no Xlib call made
// on it ever reaches a server. A keyboard mapping change is answered by
// switching the stand-in between two maps, as a layout switch does.
//
// Input (FuzzedDataProvider): batches of up to 12 events, each a kind and
// its fields, until the data runs out. A batch enters Xlib's queue in
// order, ended by an event for the window that decodes to nothing, and is
// then drained by checkEvent, each call preceded or not by the timed wait.
//
// Every event is taken (each batch leaves the queue empty); only the
// window's events are decoded, each to its own kind and in order; a key
// decodes by the map in force (the map after the mapping changes taken
// before it); a pointer position stays within its packed fields; the clip
// list never holds more than 16 rectangles; a close request is only the
// window manager's WM_DELETE_WINDOW; the wait returns at once with a
// window event queued.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/operator.h"
#include "display/rendering.h"
#include "display/windex.h"
#include "fuzz_circuit.h"
#include "fuzz_support.h"
#include "kernel/engine.h"
#include "kernel/fatal.h"
#include "kernel/options.h"

// Xlib's internal header, for the display record of the stand-in, last:
// its min and max macros would break the standard headers.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/keysym.h>
#undef min
#undef max

namespace {

const Window ourWindow = 0x200001, otherWindow = 0x300001;
const Atom protocolsAtom = 301, deleteAtom = 302, otherAtom = 303;
const int minKeycode = 8, maxKeycode = 255, perKeycode = 2;

// The keysyms the maps hold, two per keycode (plain and shifted).
KeySym plainKeysym(int index) {
    static const KeySym specials[] = {
        XK_F1,  XK_F2,        XK_F5,    XK_F10,      XK_F11,    XK_F12,  XK_Left,   XK_Right,
        XK_Up,  XK_Down,      XK_Home,  XK_End,      XK_Prior,  XK_Next, XK_Return, XK_Escape,
        XK_Tab, XK_BackSpace, XK_space, XK_sterling, XK_eacute, NoSymbol};
    const int numSpecials = int(sizeof specials / sizeof specials[0]);
    if (index < 26) return XK_a + index;
    if (index < 36) return XK_0 + (index - 26);
    if (index < 36 + numSpecials) return specials[index - 36];
    return XK_a + index % 26;
}

// The stand-in connection: one per process, so that Xlib's queue nodes
// stay reachable between inputs.
struct StandIn {
    _XDisplay display;
    std::vector<KeySym> maps[2];
    int mapInForce = 0;
    // Xlib's keyboard-extension record, zeroed: key-to-text translation
    // keeps its text converter there even when the extension is not used.
    long keyboardExtension[1024] = {};
    StandIn() {
        std::memset(&display, 0, sizeof display);
        display.flags = XlibDisplayNoXkb;  // keys are read through the core map
        display.xkb_info = reinterpret_cast<decltype(display.xkb_info)>(keyboardExtension);
        display.min_keycode = minKeycode;
        display.max_keycode = maxKeycode;
        display.keysyms_per_keycode = perKeycode;
        display.fd = -1;
        // Map 1 is map 0 moved up by seven keycodes, as a layout switch moves keys.
        for (int m = 0; m < 2; m++) {
            for (int k = minKeycode; k <= maxKeycode; k++) {
                KeySym plain = plainKeysym((k - minKeycode + 7 * m) % (maxKeycode - minKeycode));
                maps[m].push_back(plain);
                maps[m].push_back(plain >= XK_a && plain <= XK_z ? plain - 0x20 : plain);
            }
        }
        use(0);
    }
    void use(int m) {
        mapInForce = m;
        display.keysyms = maps[m].data();
    }
    KeySym keysymOf(unsigned keycode) const {
        if (keycode < unsigned(minKeycode) || keycode > unsigned(maxKeycode)) return NoSymbol;
        return maps[mapInForce][size_t(keycode - minKeycode) * perKeycode];
    }
};

StandIn& standIn() {
    static StandIn s;
    return s;
}

// Answers a keyboard mapping change in the server's place: a change of the
// keyboard map brings in the other map.
void switchMaps(void* mappingEvent) {
    if (static_cast<XMappingEvent*>(mappingEvent)->request == MappingKeyboard)
        standIn().use(1 - standIn().mapInForce);
}

// What checkEvent must make of a window event; -1 for a key, which depends
// on the key map (checked apart).
int kindOf(const XEvent& e) {
    switch (e.type) {
    case ButtonPress: return 8;
    case ButtonRelease: return 9;
    case MotionNotify: return 10;
    case Expose: return exposureEvent;
    case DestroyNotify: return destroyEvent;
    case ClientMessage:
        return e.xclient.message_type == protocolsAtom && e.xclient.format == 32 &&
                       Atom(e.xclient.data.l[0]) == deleteAtom
                   ? closeEvent
                   : 0;
    case KeyPress: return -1;
    default: return 0;
    }
}

// The stand-in has no keyboard extension, so XkbKeycodeToKeysym finds no
// keysym and a key is read as XLookupString reads it through the core map:
// function and cursor keys give no text and decode to nothing, as they
// would on a server without the extension.
void checkKey(const XEvent& e, int eventType, int keyChar) {
    KeySym keysym = standIn().keysymOf(e.xkey.keycode);
    if (eventType != 0 && eventType != 1) __builtin_trap();
    if (eventType == 1 && (keyChar < -128 || keyChar > 127)) __builtin_trap();
    if (keysym >= XK_Home && keysym <= 0xffe0 && eventType != 0) __builtin_trap();
    // A letter without modifiers is itself, by the map in force.
    if (keysym >= XK_a && keysym <= XK_z && e.xkey.state == 0 &&
        (eventType != 1 || keyChar != int(keysym)))
        __builtin_trap();
}

void checkPointer(int eventType, int keyChar) {
    if (eventType < 8 || eventType > 10) return;
    unsigned packed = unsigned(keyChar);
    if ((packed >> 24) > 127) __builtin_trap();
    if (eventType == 10 && (packed >> 24) != 0) __builtin_trap();
}

XEvent makeEvent(FuzzedDataProvider& in, std::deque<XEvent>& windowEvents) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    int kind = in.ConsumeIntegralInRange(0, 9);
    bool ours = kind == 8 || in.ConsumeIntegralInRange(0, 7) != 0;
    e.xany.display = &standIn().display;
    e.xany.window = ours ? ourWindow : otherWindow;
    switch (kind) {
    case 0:
        e.type = KeyPress;
        e.xkey.keycode = in.ConsumeIntegralInRange(0u, 260u);
        e.xkey.state = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange(0u, 0xffu);
        break;
    case 1:
    case 2:
        e.type = kind == 1 ? ButtonPress : ButtonRelease;
        e.xbutton.button = in.ConsumeIntegralInRange(0u, 300u);
        e.xbutton.x = in.ConsumeIntegral<int>();
        e.xbutton.y = in.ConsumeIntegral<int>();
        break;
    case 3:
        e.type = MotionNotify;
        e.xmotion.x = in.ConsumeIntegralInRange(-70000, 70000);
        e.xmotion.y = in.ConsumeIntegralInRange(-70000, 70000);
        break;
    case 4:
        e.type = Expose;
        e.xexpose.x = in.ConsumeIntegralInRange(-70000, 70000);
        e.xexpose.y = in.ConsumeIntegralInRange(-70000, 70000);
        e.xexpose.width = in.ConsumeIntegralInRange(0, 70000);
        e.xexpose.height = in.ConsumeIntegralInRange(0, 70000);
        e.xexpose.count = in.ConsumeIntegralInRange(0, 20);
        break;
    case 5: e.type = DestroyNotify; break;
    case 6:
        e.type = ClientMessage;
        e.xclient.message_type = in.ConsumeBool() ? protocolsAtom : otherAtom;
        e.xclient.format = in.PickValueInArray({8, 16, 32});
        e.xclient.data.l[0] = long(in.ConsumeBool() ? deleteAtom : otherAtom);
        break;
    case 7:
        e.type = ConfigureNotify;
        e.xconfigure.width = in.ConsumeIntegralInRange(1, 65535);
        e.xconfigure.height = in.ConsumeIntegralInRange(1, 65535);
        break;
    default:  // a keyboard mapping change, for no window in particular
        e.type = MappingNotify;
        e.xany.window = None;
        e.xmapping.request =
            in.PickValueInArray({MappingModifier, MappingKeyboard, MappingPointer});
        e.xmapping.first_keycode = in.ConsumeIntegralInRange(minKeycode, maxKeycode);
        e.xmapping.count = in.ConsumeIntegralInRange(1, 16);
        return e;
    }
    if (ours) windowEvents.push_back(e);
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fatalExitHook = trapExit;
    FuzzedDataProvider in(data, size);
    std::ostringstream sink;
    std::streambuf* savedErr = std::cerr.rdbuf(sink.rdbuf());
    std::streambuf* savedOut = std::cout.rdbuf(sink.rdbuf());
    buildOnce();
    StandIn& s = standIn();
    s.use(0);
    Windex::refreshKeyboardMapping = switchMaps;
    Display* d = &s.display;
    try {
        resetOptions();
        useXDisplay = 0;  // the display state without a window
        displayEnd();
        displayStart();
        phaseFour->runStartup();
        Windex& w = *phaseFive->windexPointer;
        w.attachConnection(d, ourWindow);
        w.wmProtocols = protocolsAtom;
        w.wmDeleteWindow = deleteAtom;
        for (int batch = 0; batch < 16 && in.remaining_bytes() > 0; batch++) {
            // The batch enters the queue in order, then a window event that
            // decodes to nothing ends it.
            std::deque<XEvent> windowEvents;
            std::vector<XEvent> batchEvents;
            int n = in.ConsumeIntegralInRange(1, 12);
            for (int i = 0; i < n && in.remaining_bytes() > 0; i++)
                batchEvents.push_back(makeEvent(in, windowEvents));
            XEvent end;
            std::memset(&end, 0, sizeof end);
            end.type = MapNotify;
            end.xany.window = ourWindow;
            batchEvents.push_back(end);
            windowEvents.push_back(end);
            for (auto e = batchEvents.rbegin(); e != batchEvents.rend(); ++e) XPutBackEvent(d, &*e);

            while (XQLength(d) > 0) {
                done = 0;
                if (in.ConsumeBool() && !w.waitForEventFor(in.ConsumeIntegralInRange(0, 2)))
                    __builtin_trap();  // the window has an event queued
                int eventType = -1, keyChar = 0;
                w.checkEvent(eventType, keyChar);
                if (windowEvents.empty()) __builtin_trap();
                XEvent expected = windowEvents.front();
                windowEvents.pop_front();
                int kind = kindOf(expected);
                if (expected.type == KeyPress) {
                    checkKey(expected, eventType, keyChar);
                } else if (eventType != kind) {
                    __builtin_trap();
                }
                checkPointer(eventType, keyChar);
                if (w.numClips < 0 || w.numClips > 16) __builtin_trap();
                // The operations run without drawing: the stand-in holds no
                // requests.
                w.display = nullptr;
                windowEventHandle(eventType, keyChar);
                w.display = d;
                if (w.numClips < 0 || w.numClips > 16) __builtin_trap();
            }
            if (!windowEvents.empty()) __builtin_trap();
        }
        w.display = nullptr;
    } catch (const Exited&) {}
    if (phaseFive) phaseFive->windexPointer->display = nullptr;
    // Whatever an input left queued goes, so that the next starts empty.
    while (XQLength(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
    }
    done = 0;
    std::cout.rdbuf(savedOut);
    std::cerr.rdbuf(savedErr);
    return 0;
}
