// Fuzzes the window geometry: the -g text as the option reader keeps it,
// placed and sized by the display's windowGeometry on a screen of any size.
// The display connection is a stand-in that holds only the screen list:
// the geometry reads nothing else of it, so no X server is needed.
//
// Input: bytes 0-1 and 2-3 are the screen's width and height (16 bits, 0
// taken as 1); the rest, up to a NUL byte, is the -g text.
//
// The size is always within 1..32767 and the position within the signed
// 16 bits; a field the text does not give keeps the default geometry's
// (1025x825+100+25); a position the text gives is kept, or the nearest end
// of the 16-bit range; an offset from the right or bottom edge keeps that
// edge where the text puts it, as far as the range allows; and the same
// text on the same screen gives the same geometry.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "display/windex.h"
#include "fuzz_support.h"
#include "kernel/fatal.h"
#include "kernel/options.h"

namespace {

int screenSize(const uint8_t* p) {
    int v = p[0] | p[1] << 8;
    return v == 0 ? 1 : v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    fatalExitHook = trapExit;
    int screenWidth = screenSize(data), screenHeight = screenSize(data + 2);
    std::string text;
    for (size_t i = 4; i < size && data[i] != 0; i++) text.push_back((char)data[i]);
    std::vector<std::string> words{"tovrin", "-g", text};
    std::vector<char*> argv = argvOf(words);

    std::ostringstream sink;
    std::streambuf* saved = std::cerr.rdbuf(sink.rdbuf());
    try {
        resetOptions();
        commandLine((int)words.size(), argv.data());
    } catch (const Exited&) {}
    std::cerr.rdbuf(saved);

    Screen screen{};
    screen.width = screenWidth;
    screen.height = screenHeight;
    std::remove_pointer<_XPrivDisplay>::type standIn{};
    standIn.screens = &screen;
    standIn.nscreens = 1;
    Display* display = reinterpret_cast<Display*>(&standIn);

    WindowGeometry g = windowGeometry(display, 0, XW_geometry);
    WindowGeometry again = windowGeometry(display, 0, XW_geometry);
    if (g.x != again.x || g.y != again.y || g.width != again.width || g.height != again.height ||
        g.mask != again.mask)
        __builtin_trap();

    if (g.width < 1 || g.width > 32767 || g.height < 1 || g.height > 32767) __builtin_trap();
    if (!(g.mask & WidthValue) && g.width != defaultWindowWidth) __builtin_trap();
    if (!(g.mask & HeightValue) && g.height != defaultWindowHeight) __builtin_trap();
    if (!(g.mask & XValue) && g.x != defaultWindowX) __builtin_trap();
    if (!(g.mask & YValue) && g.y != defaultWindowY) __builtin_trap();

    if (g.x < SHRT_MIN || g.x > SHRT_MAX || g.y < SHRT_MIN || g.y > SHRT_MAX) __builtin_trap();

    // A position the text gives, from the left or top, is kept or saturated.
    auto saturated = [](int32_t v) {
        return std::min(std::max(v, int32_t(SHRT_MIN)), int32_t(SHRT_MAX));
    };
    int px = 0, py = 0;
    unsigned pw = 0, ph = 0;
    XParseGeometry(XW_geometry, &px, &py, &pw, &ph);
    if ((g.mask & XValue) && !(g.mask & XNegative) && g.x != saturated(px)) __builtin_trap();
    if ((g.mask & YValue) && !(g.mask & YNegative) && g.y != saturated(py)) __builtin_trap();
    // The far edges, in the 32-bit arithmetic of the parse: the window's
    // outer right (bottom) edge stays at the screen's width (height) plus the
    // offset the text gave, which is 0 or negative, unless the position
    // that puts it there lies beyond 16 bits and is saturated.
    auto farEdgeKept = [&](int position, int size, int screenSize, int offset) {
        uint32_t wanted =
            uint32_t(screenSize) + uint32_t(offset) - uint32_t(size) - 2u * windowBorderWidth;
        return position == saturated(int32_t(wanted));
    };
    if ((g.mask & XNegative) && !farEdgeKept(g.x, g.width, screenWidth, px)) __builtin_trap();
    if ((g.mask & YNegative) && !farEdgeKept(g.y, g.height, screenHeight, py)) __builtin_trap();
    return 0;
}
