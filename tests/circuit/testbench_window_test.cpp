// The whole system in a window under a private X server: tovrin starts,
// the real keys 0 and 1 are typed with xdotool (each press once the picture
// has stopped changing, that is once the circuit has settled and been
// drawn), and after press 39 the panes of the register rows show r1 to r7's
// final values in the value colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../display/xsession.h"
#include "components/components.h"
#include "display/panes.h"
#include "display/windex.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "simnet.h"

using namespace xsession;

namespace {

// Where the probes of the register rows draw: the tiles of the test
// bench laid out in-process, scaled as the 1025 x 825 window scales them.
struct RegisterPanes {
    int x[8][16], y[8][16];  // register k, bit b
    RegisterPanes() {
        captureStderr([] { buildCircuit(simnet); });
        useXDisplay = 0;
        Windex w(windowTitle);
        for (int c = 0; c < phaseTwo->numberOfComponents; c++) {
            if (phaseTwo->drawDynamic[c] != probe) continue;
            int k, b;
            if (std::sscanf(phaseTwo->signalNames[phaseTwo->dataInputs[c][0]], "Reg%d[%d]", &k,
                            &b) != 2)
                continue;
            const ScreenTile& t = phaseTwo->tile[c];
            int xs, ys, ws, hs;
            shrink(0.25f, t.x, t.y, t.w, t.h, xs, ys, ws, hs);
            x[k][b] = w.xScale(xs + ws / 2);
            y[k][b] = w.yScale(ys + hs / 2);
        }
    }
};

TEST(TestBenchWindow, RegistersAfterPress39) {
    REQUIRE_X_SERVER();
    RegisterPanes panes;
    Program program(std::string(TOVRIN_BIN_DIR) + "/tovrin", {});
    Window window = findWindow();
    ASSERT_NE(window, 0u) << program.err();
    settled(window);
    key(window, "0");
    settled(window);
    for (int press = 1; press <= 39; press++) {
        key(window, "1");
        settled(window);
    }
    Picture p = grab(window);
    const unsigned finalValue[8] = {0, 0x00F0, 0x00C0, 0x0030, 0x00F1, 0x00F2, 0x00F3, 0x00F4};
    for (int k = 0; k < 8; k++)
        for (int b = 0; b < 16; b++) {
            unsigned want = (finalValue[k] >> b & 1) ? colourONE : colourZERO;
            EXPECT_EQ(p.at(panes.x[k][b], panes.y[k][b]), want) << "Reg" << k << "[" << b << "]";
        }
    key(window, "F10");
    EXPECT_EQ(program.wait(), 0) << program.err();
}

}  // namespace
