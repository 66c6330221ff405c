// Windex: the window, its colours and contexts, the view and its scaling,
// the drawing primitives, the status line and the subwindow frame.
#include "display/windex.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "kernel/fatal.h"
#include "kernel/options.h"

// The X structures of the one window.
struct WindexX {
    XSizeHints hint;
    XEvent event;
    XRectangle clips[16];
    Cursor cursors[10];  // font cursors by grab zone, created once each
};

// clang-format off
int Windex::cursor_shape[10] = {XC_arrow,           XC_fleur,
                                XC_top_left_corner, XC_sb_v_double_arrow,
                                XC_top_right_corner, XC_sb_h_double_arrow,
                                XC_sb_h_double_arrow, XC_bottom_left_corner,
                                XC_sb_v_double_arrow, XC_bottom_right_corner};
// clang-format on

// The value contexts and colours, one per signal value.
static GC gc_ONE, gc_ZERO, gc_UNINITIALIZED, gc_XXX, gc_HIZ;
static char bar_color_ONE[8] = "#008000";
static char bar_color_ZERO[8] = "#F0FFF0";
static char bar_color_UNINITIALIZED[8] = "#FFFFFF";
static char bar_color_XXX[8] = "#FF8C00";
static char bar_color_HIZ[8] = "#FFEBCD";
static XColor color_ONE, color_ZERO, color_UNINITIALIZED, color_XXX, color_HIZ;
static Colormap colormap1;

// ---- Error handlers ----------------------------------------------------------

bool Windex::protocolErrorSeen = false;

static void refreshFromServer(void* mappingEvent) {
    XRefreshKeyboardMapping(static_cast<XMappingEvent*>(mappingEvent));
}
void (*Windex::refreshKeyboardMapping)(void* mappingEvent) = refreshFromServer;

// A protocol error ends the run normally at the loop's next test of done;
// one before the run is remembered, so that the run's start-up keeps it.
static int catchError(Display*, XErrorEvent*) {
    done = 1;
    Windex::protocolErrorSeen = true;
    return 0;
}

// A lost connection: Xlib ends the process with status 1 after this
// returns, so the line says why.
static int catchIOError(Display*) {
    done = 1;
    std::cerr << "The connection to the X server was lost" << std::endl;
    return 0;
}

// ---- Construction --------------------------------------------------------------

// The protocol carries a window's size in 16 bits and its pixels in 16
// signed bits, so a size of 0 becomes 1 and one above 32767 becomes 32767
// (XGeometry's sizes are unsigned: a typed 65536 would reach the server as
// 0). A position counted from the right or bottom edge keeps that offset
// for the size the window gets.
static void fitWindowSize(int& size, int& position, bool fromFarEdge) {
    unsigned asked = unsigned(size);
    int fitted = asked == 0 ? 1 : asked > 32767u ? 32767 : int(asked);
    if (fromFarEdge) position = int((long long)position + (long long)asked - fitted);
    size = fitted;
}

// Whole milliseconds from now until end, rounded up, so that a wait of
// that many lasts until end.
static int millisecondsUntil(std::chrono::steady_clock::time_point end) {
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return int(left.count());
}

// Positions travel in signed 16 bits: one beyond them becomes the nearest
// end of the range instead of wrapping.
static int saturatedPosition(int position) {
    return std::min(std::max(position, int(SHRT_MIN)), int(SHRT_MAX));
}

// How long the start-up waits for the window's first exposure. A window
// that is never exposed (placed off the screen) must not stop the run.
static const int firstExposureWaitMs = 2000;

// Takes the window's first exposure into event, waiting on the connection
// at most ms milliseconds; false when none came.
static bool awaitExposure(Display* d, Window w, XEvent* event, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!XCheckWindowEvent(d, w, ExposureMask, event)) {
        int left = millisecondsUntil(end);
        if (left <= 0) return false;
        pollfd connection = {ConnectionNumber(d), POLLIN, 0};
        poll(&connection, 1, left);
    }
    return true;
}

// Allocates a window colour given as 0-255 components; each channel is the
// component times 256, keeping the low 16 bits. Failure ends the program.
static unsigned long allocWindowColour(Display* d, Colormap cmap, unsigned short red,
                                       unsigned short green, unsigned short blue,
                                       const char* which) {
    XColor c;
    std::memset(&c, 0, sizeof c);
    c.red = red;
    c.green = green;
    c.blue = blue;
    c.flags = DoRed | DoGreen | DoBlue;
    if (!XAllocColor(d, cmap, &c)) {
        std::cerr << "Can't Alloc " << which << " Pixel\n" << std::endl;
        fatalExit(exitColourAllocation);
    }
    return c.pixel;
}

static unsigned short channel(int component) {
    return (unsigned short)((unsigned)component * 256u);
}

// A value colour: parsed and allocated in colormap1; on failure the
// colour is zeroed and the value draws in the foreground.
static GC makeValueContext(Display* d, Window w, XColor& colour, const char* name,
                           unsigned long background, unsigned long foreground) {
    GC context = XCreateGC(d, w, 0, nullptr);
    std::memset(&colour, 0, sizeof colour);
    if (!XParseColor(d, colormap1, name, &colour) || !XAllocColor(d, colormap1, &colour)) {
        std::memset(&colour, 0, sizeof colour);
        colour.pixel = foreground;
    }
    XSetBackground(d, context, background);
    XSetForeground(d, context, colour.pixel);
    XSetFunction(d, context, GXcopy);
    return context;
}

// The default geometry in X's geometry format.
static const char* defaultGeometry() {
    static const std::string g =
        std::to_string(defaultWindowWidth) + "x" + std::to_string(defaultWindowHeight) + "+" +
        std::to_string(defaultWindowX) + "+" + std::to_string(defaultWindowY);
    return g.c_str();
}

WindowGeometry windowGeometry(_XDisplay* display, int screen, const char* text) {
    WindowGeometry g;
    g.mask = XGeometry(display, screen, text, defaultGeometry(), windowBorderWidth, 1, 1, 0, 0,
                       &g.x, &g.y, &g.width, &g.height);
    fitWindowSize(g.width, g.x, g.mask & XNegative);
    fitWindowSize(g.height, g.y, g.mask & YNegative);
    g.x = saturatedPosition(g.x);
    g.y = saturatedPosition(g.y);
    return g;
}

Windex::Windex(const char* labelString) {
    char title[100];
    std::snprintf(title, sizeof title, "%s%s", labelString, WindowLabelString);

    XSetErrorHandler(catchError);
    XSetIOErrorHandler(catchIOError);
    protocolErrorSeen = false;

    // Without a display the size, view and subwindow keep their defaults,
    // so -z still computes with a defined window.
    setSubWin();
    if (!useXDisplay) return;

    display = XOpenDisplay("");
    if (!display) {
        std::cerr << "Unable to open X Window" << std::endl;
        return;
    }
    xlib = new WindexX();
    std::memset(xlib, 0, sizeof *xlib);

    screen = DefaultScreen(display);
    colormap1 = DefaultColormap(display, screen);

    if (red_bg || green_bg || blue_bg)
        background = allocWindowColour(display, colormap1, channel(red_bg), channel(green_bg),
                                       channel(blue_bg), "background");
    else background = WhitePixel(display, screen);
    if (red_fg || green_fg || blue_fg)
        foreground = allocWindowColour(display, colormap1, channel(red_fg), channel(green_fg),
                                       channel(blue_fg), "foreground");
    else foreground = BlackPixel(display, screen);
    unsigned long subwinPixel;
    if (red_sw || green_sw || blue_sw)
        subwinPixel = allocWindowColour(display, colormap1, channel(red_sw), channel(green_sw),
                                        channel(blue_sw), "subwindow");
    else subwinPixel = allocWindowColour(display, colormap1, 65535, 0, 0, "subwindow");
    subwin = subwinPixel ^ background;

    // XGeometry's mask names the fields of the user geometry; its
    // negative-offset bits would announce minimum and maximum sizes that
    // are never set, so only the position and size bits become hint flags.
    WindowGeometry g = windowGeometry(display, screen, XW_geometry);
    xlib->hint.x = g.x;
    xlib->hint.y = g.y;
    xlib->hint.width = g.width;
    xlib->hint.height = g.height;
    xlib->hint.flags =
        g.mask ? (g.mask & (XValue | YValue | WidthValue | HeightValue)) : (PPosition | PSize);

    window = XCreateSimpleWindow(display, RootWindow(display, screen), g.x, g.y, g.width, g.height,
                                 windowBorderWidth, foreground, background);
    setCursor(0);
    XSetStandardProperties(display, window, title, labelString, None, nullptr, 0, &xlib->hint);

    gc = XCreateGC(display, window, 0, nullptr);
    numClips = 0;
    XSetBackground(display, gc, background);
    XSetForeground(display, gc, foreground);
    XSetFunction(display, gc, GXcopy);

    gc_ONE = makeValueContext(display, window, color_ONE, bar_color_ONE, background, foreground);
    gc_ZERO = makeValueContext(display, window, color_ZERO, bar_color_ZERO, background, foreground);
    gc_UNINITIALIZED = makeValueContext(display, window, color_UNINITIALIZED,
                                        bar_color_UNINITIALIZED, background, foreground);
    gc_XXX = makeValueContext(display, window, color_XXX, bar_color_XXX, background, foreground);
    gc_HIZ = makeValueContext(display, window, color_HIZ, bar_color_HIZ, background, foreground);

    const long eventMask = KeyPressMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask |
                           ExposureMask | StructureNotifyMask;
    static_assert(eventMask == 0x2810D, "the window's event selection");
    XSelectInput(display, window, eventMask);
    // A window manager's close button then asks with a client message
    // instead of killing the connection.
    wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom protocols[] = {wmDeleteWindow};
    XSetWMProtocols(display, window, protocols, 1);
    XMapRaised(display, window);

    resetView();
    setSubWin();

    // The first exposure is taken and not acted on: the run draws first.
    awaitExposure(display, window, &xlib->event, firstExposureWaitMs);

    // A window destroyed meanwhile keeps the size it was made with (the
    // failed query has ended the run).
    xPixels = g.width;
    yPixels = g.height;
    readWindowSize();
}

void Windex::readWindowSize() {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return;
    xPixels = attributes.width;
    yPixels = attributes.height;
}

void Windex::attachConnection(_XDisplay* d, unsigned long w) {
    if (!xlib) {
        xlib = new WindexX();
        std::memset(xlib, 0, sizeof *xlib);
    }
    display = d;
    window = w;
}

Windex::~Windex() {
    if (display) {
        XFreeGC(display, gc);
        XDestroyWindow(display, window);
        XCloseDisplay(display);  // releases the value contexts and cursors
        display = nullptr;
    }
    delete xlib;
}

// ---- View and scaling ------------------------------------------------------------

// Truncation toward zero; a value beyond the int range saturates, so a
// deeply zoomed view yields far-away pixels rather than undefined ones.
static int truncated(float f) {
    if (f != f) return 0;
    if (f >= 2147483648.0f) return INT_MAX;
    if (f <= -2147483648.0f) return INT_MIN;
    return (int)f;
}

// Differences are formed in 64 bits: for views within the int range they
// equal the 32-bit differences, and no view can make them overflow.
static float difference(int a, int b) { return float((long long)a - b); }

int Windex::xScale(int x) const {
    float offset = difference(x, viewXs);
    float extent = difference(viewXe, viewXs);
    float fraction = offset / extent;
    float pixels = float(xPixels) * fraction;
    return truncated(pixels);
}

int Windex::yScale(int y) const {
    float offset = difference(y, viewYs);
    float extent = difference(viewYe, viewYs);
    float fraction = offset / extent;
    float pixels = float(yPixels) * fraction;
    return truncated(pixels);
}

int Windex::wScale(int w) const {
    float extent = difference(viewXe, viewXs);
    float fraction = float(w) / extent;
    float pixels = float(xPixels) * fraction;
    return truncated(pixels);
}

int Windex::hScale(int h) const {
    float extent = difference(viewYe, viewYs);
    float fraction = float(h) / extent;
    float pixels = float(yPixels) * fraction;
    return truncated(pixels);
}

void Windex::reviseView(int xa, int ya, int xb, int yb) {
    float startX = float(viewXs);
    float startY = float(viewYs);
    float extentX = difference(viewXe, viewXs);
    float extentY = difference(viewYe, viewYs);
    float pixelsX = float(xPixels);
    float pixelsY = float(yPixels);
    float productXa = float(xa) * extentX;
    float productYa = float(ya) * extentY;
    float productXb = float(xb) * extentX;
    float productYb = float(yb) * extentY;
    float newXs = startX + productXa / pixelsX;
    float newYs = startY + productYa / pixelsY;
    float newXe = startX + productXb / pixelsX;
    float newYe = startY + productYb / pixelsY;
    int xs = truncated(newXs), ys = truncated(newYs);
    int xe = truncated(newXe), ye = truncated(newYe);
    // A view without width or height would make the scaling divide by zero.
    if (xs == xe || ys == ye) return;
    viewXs = xs;
    viewYs = ys;
    viewXe = xe;
    viewYe = ye;
}

void Windex::resetView() {
    viewXs = 0;
    viewYs = 0;
    viewXe = worldMax;
    viewYe = worldMax;
}

// ---- Clipping to the protocol's 16-bit coordinates ---------------------------------

static bool inShortRange(long long v) { return v >= SHRT_MIN && v <= SHRT_MAX; }

bool clipLine(long long& x1, long long& y1, long long& x2, long long& y2) {
    if (inShortRange(x1) && inShortRange(y1) && inShortRange(x2) && inShortRange(y2)) return true;
    // Liang-Barsky against a box far outside any window, so rounding the
    // new ends moves the visible part of the line by less than a pixel.
    const double lo = -30000.0, hi = 30000.0;
    double dx = double(x2 - x1), dy = double(y2 - y1);
    double t0 = 0.0, t1 = 1.0;
    auto edge = [&](double p, double q) {  // keeps the part with p * t <= q
        if (p == 0.0) return q >= 0.0;
        double r = q / p;
        if (p < 0.0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
        return true;
    };
    if (!edge(-dx, double(x1) - lo) || !edge(dx, hi - double(x1)) || !edge(-dy, double(y1) - lo) ||
        !edge(dy, hi - double(y1)))
        return false;
    double ax = double(x1) + t0 * dx, ay = double(y1) + t0 * dy;
    double bx = double(x1) + t1 * dx, by = double(y1) + t1 * dy;
    x1 = std::llround(ax);
    y1 = std::llround(ay);
    x2 = std::llround(bx);
    y2 = std::llround(by);
    return true;
}

bool clampRectangle(long long& x, long long& y, long long& w, long long& h, int xPixels,
                    int yPixels) {
    if (w < 0 || h < 0) return false;
    if (inShortRange(x) && inShortRange(y) && x + w <= SHRT_MAX && y + h <= SHRT_MAX) return true;
    long long left = std::max(x, -2LL), top = std::max(y, -2LL);
    long long right = std::min(x + w, (long long)xPixels + 2);
    long long bottom = std::min(y + h, (long long)yPixels + 2);
    if (right < left || bottom < top) return false;
    // A window can be up to 65535 pixels wide or high: a part that begins
    // beyond the signed 16-bit positions cannot be reached by any request,
    // and a size is cut to the unsigned 16 bits the request carries.
    if (left > SHRT_MAX || top > SHRT_MAX) return false;
    right = std::min(right, left + USHRT_MAX);
    bottom = std::min(bottom, top + USHRT_MAX);
    x = left;
    y = top;
    w = right - left;
    h = bottom - top;
    return true;
}

// ---- Drawing primitives ------------------------------------------------------------

void Windex::clear() {
    if (!display) return;
    XClearArea(display, window, 0, 0, 0, 0, False);
}

void Windex::clearArea(int xs, int ys, int w, int h) {
    if (!display) return;
    long long px = xScale(xs), py = yScale(ys), pw = wScale(w), ph = hScale(h);
    // A width or height of 0 would clear to the window's edge.
    if (pw == 0 || ph == 0) return;
    if (!clampRectangle(px, py, pw, ph, xPixels, yPixels) || pw == 0 || ph == 0) return;
    XClearArea(display, window, int(px), int(py), unsigned(pw), unsigned(ph), False);
}

void Windex::drawLine(int xs, int ys, int xe, int ye) {
    if (!display) return;
    long long x1 = xScale(xs), y1 = yScale(ys), x2 = xScale(xe), y2 = yScale(ye);
    if (!clipLine(x1, y1, x2, y2)) return;
    XDrawLine(display, window, gc, int(x1), int(y1), int(x2), int(y2));
}

void Windex::drawRectangle(int xs, int ys, int w, int h) {
    if (!display) return;
    long long px = xScale(xs), py = yScale(ys), pw = wScale(w), ph = hScale(h);
    if (!clampRectangle(px, py, pw, ph, xPixels, yPixels)) return;
    XDrawRectangle(display, window, gc, int(px), int(py), unsigned(pw), unsigned(ph));
}

void Windex::fillRectangle(_XGC* context, int xs, int ys, int w, int h) {
    if (!display) return;
    long long px = xScale(xs), py = yScale(ys), pw = wScale(w), ph = hScale(h);
    if (!clampRectangle(px, py, pw, ph, xPixels, yPixels)) return;
    XFillRectangle(display, window, context, int(px), int(py), unsigned(pw), unsigned(ph));
}

void Windex::drawFilledRectangle(int xs, int ys, int w, int h) { fillRectangle(gc, xs, ys, w, h); }
void Windex::drawFilledRectangle_ONE(int xs, int ys, int w, int h) {
    fillRectangle(gc_ONE, xs, ys, w, h);
}
void Windex::drawFilledRectangle_ZERO(int xs, int ys, int w, int h) {
    fillRectangle(gc_ZERO, xs, ys, w, h);
}
void Windex::drawFilledRectangle_UNINITIALIZED(int xs, int ys, int w, int h) {
    fillRectangle(gc_UNINITIALIZED, xs, ys, w, h);
}
void Windex::drawFilledRectangle_XXX(int xs, int ys, int w, int h) {
    fillRectangle(gc_XXX, xs, ys, w, h);
}
void Windex::drawFilledRectangle_HIZ(int xs, int ys, int w, int h) {
    fillRectangle(gc_HIZ, xs, ys, w, h);
}

void Windex::drawText(int x, int y, const char* s) {
    if (!display || !s) return;
    long long px = xScale(x), py = yScale(y);
    if (!inShortRange(px) || !inShortRange(py)) return;  // would wrap
    XDrawImageString(display, window, gc, int(px), int(py), s, int(std::strlen(s)));
}

// ---- Status line -------------------------------------------------------------------

void statusLineText(char* buf, int size, unsigned long t, int q, int s) {
    std::snprintf(buf, size_t(size), "T=%lu Q=%d S=%d        ", t, q, s);
}

// The eight trailing blanks wipe the digits of a longer earlier line; the
// text is built on the stack, so the per-iteration status line allocates
// nothing.
void Windex::drawTimeAndQueue(unsigned long t, int q, int s) {
    char text[80];
    statusLineText(text, sizeof text, t, q, s);
    int x, y;
    statusLineOrigin(x, y);
    drawText(x, y, text);
}

void Windex::statusLineOrigin(int& x, int& y) const {
    x = int(viewXs + ((long long)viewXe - viewXs) / 32);
    y = int(viewYs + ((long long)viewYe - viewYs) / 32);
}

// ---- Subwindow ---------------------------------------------------------------------

void Windex::setSubWin() {
    long long sx = ((long long)viewXe - viewXs) >> 3;
    long long sy = ((long long)viewYe - viewYs) >> 3;
    subWinXs = int(viewXs + 3 * sx);
    subWinXe = int(viewXs + 5 * sx);
    subWinYs = int(viewYs + 3 * sy);
    subWinYe = int(viewYs + 5 * sy);
}

void Windex::drawSubWindow() {
    if (!display) return;
    XSetLineAttributes(display, gc, 0, LineOnOffDash, CapRound, JoinRound);
    XSetFunction(display, gc, GXxor);
    XSetForeground(display, gc, subwin);
    long long px = xScale(subWinXs), py = yScale(subWinYs);
    long long pw = wScale(subWinXe - subWinXs), ph = hScale(subWinYe - subWinYs);
    if (clampRectangle(px, py, pw, ph, xPixels, yPixels))
        XDrawRectangle(display, window, gc, int(px), int(py), unsigned(pw), unsigned(ph));
    XSetLineAttributes(display, gc, 0, LineSolid, CapRound, JoinRound);
    XSetFunction(display, gc, GXcopy);
    XSetForeground(display, gc, foreground);
}

int packPointer(int button, int x, int y) {
    unsigned b = unsigned(std::min(std::max(button, 0), 127));
    unsigned px = unsigned(std::min(std::max(x, 0), 4095));
    unsigned py = unsigned(std::min(std::max(y, 0), 4095));
    return int(b << 24 | px << 12 | py);
}

// ---- Events ------------------------------------------------------------------------

// Every event the connection delivers is taken, so that none piles up in
// Xlib's queue: a keyboard mapping change (sent to every client, for no
// window) refreshes the map that keys are read with, and an event for
// another window is dropped.
bool Windex::takeWindowEvent() {
    XEvent& e = xlib->event;
    while (XEventsQueued(display, QueuedAfterFlush) > 0) {
        XNextEvent(display, &e);
        if (e.type == MappingNotify) {
            refreshKeyboardMapping(&e.xmapping);
            continue;
        }
        if (e.xany.window == window) return true;
    }
    return false;
}

void Windex::checkEvent(int& eventType, int& keyChar) {
    eventType = 0;
    if (!display) return;
    if (!takeWindowEvent()) return;
    eventTaken = true;
    decodeEvent(eventType, keyChar);
}

void Windex::decodeEvent(int& eventType, int& keyChar) {
    XEvent& e = xlib->event;
    switch (e.type) {
    case KeyPress: {
        KeySym keysym = XkbKeycodeToKeysym(display, KeyCode(e.xkey.keycode), 0, 0);
        keyChar = int(keysym);
        if (keysym >= 0xffbe && keysym <= 0xffe0) {
            eventType = 2;
            keyChar = int(keysym - 0xffbd);
        } else if (keysym >= 0xff50 && keysym <= 0xff5f) {
            eventType = 3;
            keyChar = int(keysym - 0xff51);
        } else {
            char text[25];
            KeySym ignored;
            int n = XLookupString(&e.xkey, text, sizeof text, &ignored, nullptr);
            if (n == 1) {
                eventType = 1;
                keyChar = (signed char)text[0];
            }
        }
        break;
    }
    case ButtonPress:
        eventType = 8;
        keyChar = packPointer(int(e.xbutton.button), e.xbutton.x, e.xbutton.y);
        break;
    case ButtonRelease:
        eventType = 9;
        keyChar = packPointer(int(e.xbutton.button), e.xbutton.x, e.xbutton.y);
        break;
    case MotionNotify:
        eventType = 10;
        keyChar = packPointer(0, e.xmotion.x, e.xmotion.y);
        break;
    case Expose:
        eventType = exposureEvent;
        keyChar = gatherExposure() ? 1 : 0;
        break;
    case DestroyNotify: eventType = destroyEvent; break;
    case ClientMessage:
        if (e.xclient.message_type == wmProtocols && e.xclient.format == 32 &&
            Atom(e.xclient.data.l[0]) == wmDeleteWindow)
            eventType = closeEvent;
        break;
    default: break;
    }
}

// The event is taken exactly as checkEvent takes it and put back at the
// head of the queue, so it is the next one checkEvent takes. Events that
// checkEvent drops (a keyboard mapping change) do not end the wait.
// Finding the queue empty flushes the requests, so the picture is shown
// before the wait sleeps.
bool Windex::awaitWindowEvent(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done) {
        if (takeWindowEvent()) {
            XPutBackEvent(display, &xlib->event);
            return true;
        }
        int left = -1;
        if (ms >= 0) {
            left = millisecondsUntil(end);
            if (left <= 0) return false;
        }
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, left);
    }
    return false;
}

void Windex::waitForEvent() {
    if (!display) return;
    if (eventTaken) {
        eventTaken = false;
        return;
    }
    awaitWindowEvent(-1);
}

bool Windex::waitForEventFor(int ms) {
    if (!display) return false;
    return awaitWindowEvent(ms);
}

// Adds the exposed rectangle to the clip list; true at the end of a series
// or when the list is full.
bool Windex::gatherExposure() {
    XExposeEvent& e = xlib->event.xexpose;
    XRectangle& r = xlib->clips[numClips++];
    r.x = short(e.x);
    r.y = short(e.y);
    r.width = (unsigned short)e.width;
    r.height = (unsigned short)e.height;
    return e.count == 0 || numClips == 16;
}

void Windex::beginExposureDrawing() {
    if (!display) return;
    XSetClipRectangles(display, gc, 0, 0, xlib->clips, numClips, Unsorted);
}

void Windex::endExposureDrawing() {
    numClips = 0;
    if (!display) return;
    XSetClipMask(display, gc, None);
    readWindowSize();
}

int Windex::pointInSubWindow(int px, int py) {
    int xs = xScale(subWinXs), xe = xScale(subWinXe);
    int ys = yScale(subWinYs), ye = yScale(subWinYe);
    int dX = int(((long long)xe - xs) >> 3);
    int dY = int(((long long)ye - ys) >> 3);
    int zone;
    if (px < xs || px > xe || py < ys || py > ye) {
        zone = 0;
    } else {
        int row = py < ys + dY ? 0 : (py < ye - dY ? 1 : 2);
        int column = px < xs + dX ? 0 : (px > xe - dX ? 2 : 1);
        static const int zones[3][3] = {{2, 3, 4}, {5, 1, 6}, {7, 8, 9}};
        zone = zones[row][column];
    }
    setCursor(zone);
    return zone;
}

void Windex::setCursor(int which) {
    if (!display || which < 0 || which > 9) return;
    if (!xlib->cursors[which])
        xlib->cursors[which] = XCreateFontCursor(display, cursor_shape[which]);
    cursor = xlib->cursors[which];
    XDefineCursor(display, window, cursor);
}

void Windex::subWinToViewWin() {
    // A flat subwindow would make the scaling divide by zero.
    if (subWinXs == subWinXe || subWinYs == subWinYe) return;
    viewXs = subWinXs;
    viewYs = subWinYs;
    viewXe = subWinXe;
    viewYe = subWinYe;
}

void Windex::adjustSubWindow(int state, int xn, int yn, int xo, int yo) {
    if (state < 1 || state > 9) return;
    float extentX = difference(viewXe, viewXs);
    float extentY = difference(viewYe, viewYs);
    float moveX = float(xn - xo);
    float moveY = float(yn - yo);
    float productX = extentX * moveX;
    float productY = extentY * moveY;
    float DX = productX / float(xPixels);
    float DY = productY / float(yPixels);
    auto moved = [](int edge, float delta) {
        float sum = float(edge) + delta;
        return truncated(sum);
    };
    int xs = subWinXs, ys = subWinYs, xe = subWinXe, ye = subWinYe;
    bool left = state == 1 || state == 2 || state == 5 || state == 7;
    bool right = state == 1 || state == 4 || state == 6 || state == 9;
    bool top = state == 1 || state == 2 || state == 3 || state == 4;
    bool bottom = state == 1 || state == 7 || state == 8 || state == 9;
    if (left) xs = moved(xs, DX);
    if (right) xe = moved(xe, DX);
    if (top) ys = moved(ys, DY);
    if (bottom) ye = moved(ye, DY);
    drawSubWindow();
    subWinXs = xs;
    subWinYs = ys;
    subWinXe = xe;
    subWinYe = ye;
    drawSubWindow();
}
