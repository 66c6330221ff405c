// Where the probes circuit draws in its window, laid out in-process, and
// the picture of its run at rest: the window tests wait for that picture
// instead of for a picture that stops changing.
#ifndef TOVRIN_TEST_PROBES_VIEW_H
#define TOVRIN_TEST_PROBES_VIEW_H

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "circuits.h"
#include "display/panes.h"
#include "display/rendering.h"
#include "display/windex.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "xsession.h"

namespace displaycircuits {

// The tiles of the probes circuit, laid out once.
class Layout {
public:
    static const Layout& get() {
        static Layout l;
        return l;
    }
    ScreenTile tile(int c) const { return tiles[c]; }

private:
    std::vector<ScreenTile> tiles;
    Layout() {
        captureStderr([] { buildCircuit(probes); });
        for (int c = 0; c < phaseTwo->numberOfComponents; c++) tiles.push_back(phaseTwo->tile[c]);
    }
};

// A view of a 1025 x 825 window, with the window's scaling.
struct View {
    std::unique_ptr<Windex> w;
    View(int xs = 0, int ys = 0, int xe = worldMax, int ye = worldMax) {
        useXDisplay = 0;
        w = std::make_unique<Windex>("Tovrin v20190215");
        w->viewXs = xs;
        w->viewYs = ys;
        w->viewXe = xe;
        w->viewYe = ye;
    }
    // The pixel at the centre of component c's pane (shrink factor 0.25).
    void paneCentre(int c, int& x, int& y) const {
        ScreenTile t = Layout::get().tile(c);
        int xs, ys, ws, hs;
        shrink(0.25f, t.x, t.y, t.w, t.h, xs, ys, ws, hs);
        x = w->xScale(xs + ws / 2);
        y = w->yScale(ys + hs / 2);
    }
    // The pixel at the middle of the top edge of component c's icon box.
    void iconTopMiddle(int c, int& x, int& y) const {
        ScreenTile t = Layout::get().tile(c);
        x = w->xScale(t.x + t.w / 2);
        y = w->yScale(int(float(t.y) + float(t.h) * 0.1f +
                          (float(t.h) - float(t.h) * 0.2f - float(t.h) * 0.5f) / 2));
    }
    unsigned paneColour(Window win, int c) const {
        int x, y;
        paneCentre(c, x, y);
        return xsession::pixel(win, x, y);
    }
};

// Every probe's pane in the colour of its last value. The run's last change
// is the multiplexer's probe turning ZERO at time 27, a value it shows at
// no other time, so once all seven show, the run has drawn its last.
inline ::testing::AssertionResult probesAtRest(Window win, const View& v) {
    struct Rest {
        int probe;
        unsigned colour;
    };
    static const Rest rests[] = {
        {probeOne, xsession::colourONE},
        {probeZero, xsession::colourZERO},
        {probeUndriven, xsession::colourUNINITIALIZED},
        {probeHiz, xsession::colourHIZ},
        {probeXxx, xsession::colourXXX},
        {probeSwitch, xsession::colourZERO},
        {probeMux, xsession::colourZERO},
    };
    xsession::Picture p = xsession::grab(win);
    std::string wrong;
    for (const Rest& r : rests) {
        int x, y;
        v.paneCentre(r.probe, x, y);
        if (p.at(x, y) == r.colour) continue;
        char text[80];
        std::snprintf(text, sizeof text, " probe %d shows %06X, not %06X;", r.probe, p.at(x, y),
                      r.colour);
        wrong += text;
    }
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not at rest:" << wrong;
}

// Waits until the run shows its rest in view v (the whole schematic in a
// 1025 x 825 window unless given).
inline ::testing::AssertionResult waitForRest(Window win, const View& v = View(), int ms = 5000) {
    if (xsession::waitFor([&] { return bool(probesAtRest(win, v)); }, ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << probesAtRest(win, v).message() << " after " << ms
                                         << " ms" << xsession::runsReport(win);
}

}  // namespace displaycircuits

#endif
