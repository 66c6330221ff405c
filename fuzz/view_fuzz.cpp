// Fuzzes the view: the -z zoom as typed on the command line, then a
// sequence of the window's view operations (zooms by pixel corners, the
// subwindow set, dragged and made the view, resets and window resizes)
// and of world lines and rectangles scaled into the window and clipped to
// the protocol's 16-bit coordinates, as the drawing primitives do.
//
// Input (FuzzedDataProvider): the four -z words, then operations until the
// data runs out. The display state is the real one without a window.
//
// The view never loses its width or height; a clipped line lies within its
// ends' box and within 16 bits; a rectangle beyond 16 bits is cut to the
// window and a 2-pixel margin; a clamped rectangle lies within the one
// given, its position within 16 signed bits and its size within 16
// unsigned bits, in windows up to 65535 x 65535; shapes already within 16
// bits pass unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/rendering.h"
#include "display/windex.h"
#include "fuzz_support.h"
#include "kernel/fatal.h"
#include "kernel/options.h"

namespace {

bool inShort(long long v) { return v >= SHRT_MIN && v <= SHRT_MAX; }

void checkView(const Windex& w) {
    if (w.viewXs == w.viewXe || w.viewYs == w.viewYe) __builtin_trap();
}

void checkLine(const Windex& w, int xs, int ys, int xe, int ye) {
    long long x1 = w.xScale(xs), y1 = w.yScale(ys), x2 = w.xScale(xe), y2 = w.yScale(ye);
    const long long ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
    bool within = inShort(x1) && inShort(y1) && inShort(x2) && inShort(y2);
    if (!clipLine(x1, y1, x2, y2)) {
        if (within) __builtin_trap();
        return;
    }
    if (within && (x1 != ox1 || y1 != oy1 || x2 != ox2 || y2 != oy2)) __builtin_trap();
    for (long long v : {x1, y1, x2, y2})
        if (!inShort(v)) __builtin_trap();
    long long xlo = std::min(ox1, ox2), xhi = std::max(ox1, ox2);
    long long ylo = std::min(oy1, oy2), yhi = std::max(oy1, oy2);
    for (long long v : {x1, x2})
        if (v < xlo || v > xhi) __builtin_trap();
    for (long long v : {y1, y2})
        if (v < ylo || v > yhi) __builtin_trap();
}

void checkRectangle(const Windex& w, int xs, int ys, int width, int height) {
    long long x = w.xScale(xs), y = w.yScale(ys), pw = w.wScale(width), ph = w.hScale(height);
    const long long ox = x, oy = y, ow = pw, oh = ph;
    bool within = inShort(x) && inShort(y) && x + pw <= SHRT_MAX && y + ph <= SHRT_MAX;
    if (!clampRectangle(x, y, pw, ph, w.xPixels, w.yPixels)) {
        if (ow >= 0 && oh >= 0 && within) __builtin_trap();
        return;
    }
    if (ow < 0 || oh < 0) __builtin_trap();
    if (within && (x != ox || y != oy || pw != ow || ph != oh)) __builtin_trap();
    if (!within && (x < -2 || y < -2 || x + pw > w.xPixels + 2 || y + ph > w.yPixels + 2))
        __builtin_trap();
    if (pw < 0 || ph < 0 || pw > USHRT_MAX || ph > USHRT_MAX) __builtin_trap();
    if (!inShort(x) || !inShort(y)) __builtin_trap();
    if (x < ox || y < oy || x + pw > ox + ow || y + ph > oy + oh) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fatalExitHook = trapExit;
    FuzzedDataProvider in(data, size);
    std::vector<std::string> words{"tovrin", "-X", "-z"};
    for (int i = 0; i < 4; i++) words.push_back(in.ConsumeRandomLengthString(24));
    std::vector<char*> argv = argvOf(words);

    std::ostringstream sink;
    std::streambuf* saved = std::cerr.rdbuf(sink.rdbuf());
    try {
        resetOptions();
        commandLine((int)words.size(), argv.data());
        displayStart();
        Windex& w = *phaseFive->windexPointer;
        checkView(w);
        for (int step = 0; step < 64 && in.remaining_bytes() > 0; step++) {
            switch (in.ConsumeIntegralInRange(0, 8)) {
            case 0: {  // a zoom by two corners, as button 3 after button 1 does
                int xa = in.ConsumeIntegral<int>(), ya = in.ConsumeIntegral<int>();
                int xb = in.ConsumeIntegral<int>(), yb = in.ConsumeIntegral<int>();
                w.reviseView(xa, ya, xb, yb);
                break;
            }
            case 1: w.setSubWin(); break;
            case 2: w.subWinToViewWin(); break;
            case 3: w.resetView(); break;
            case 4: {  // a drag of the subwindow by a grab zone
                auto pixel = [&in] { return in.ConsumeIntegralInRange(0, 4095); };
                int state = in.ConsumeIntegralInRange(-1, 10);
                int xn = pixel(), yn = pixel(), xo = pixel(), yo = pixel();
                w.adjustSubWindow(state, xn, yn, xo, yo);
                break;
            }
            case 5: {
                int zone = w.pointInSubWindow(in.ConsumeIntegralInRange(0, 4095),
                                              in.ConsumeIntegralInRange(0, 4095));
                if (zone < 0 || zone > 9) __builtin_trap();
                break;
            }
            case 6:  // a window of any size the server allows, as another client may make it
                w.xPixels = in.ConsumeIntegralInRange(1, USHRT_MAX);
                w.yPixels = in.ConsumeIntegralInRange(1, USHRT_MAX);
                break;
            case 7: {
                int xs = in.ConsumeIntegral<int>(), ys = in.ConsumeIntegral<int>();
                int xe = in.ConsumeIntegral<int>(), ye = in.ConsumeIntegral<int>();
                checkLine(w, xs, ys, xe, ye);
                break;
            }
            default: {
                int xs = in.ConsumeIntegral<int>(), ys = in.ConsumeIntegral<int>();
                int width = in.ConsumeIntegral<int>(), height = in.ConsumeIntegral<int>();
                checkRectangle(w, xs, ys, width, height);
                break;
            }
            }
            checkView(w);
        }
    } catch (const Exited&) {}
    displayEnd();
    std::cerr.rdbuf(saved);
    return 0;
}
