// The whole system in a window under a private X server: tovrin starts
// with its status line, the real keys 0 and 1 are typed with xdotool (each
// press once the status line shows the run at rest), and after press 39 the
// panes of the register rows show r1 to r7's final values in the value
// colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../display/xsession.h"
#include "components/components.h"
#include "display/panes.h"
#include "display/windex.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "readme.h"
#include "simnet.h"

using namespace xsession;

namespace {

// Where the probes of the register rows and the panes of the reset and
// clock switches draw: the tiles of the test bench laid out in-process,
// scaled as the 1025 x 825 window scales them.
// With a zoom rectangle, in the view that -z gives; the other probes'
// centres are kept too.
struct RegisterPanes {
    int x[8][16], y[8][16];                   // register k, bit b
    int keyX[2] = {0, 0}, keyY[2] = {0, 0};   // the switches of keys '0' and '1'
    std::vector<std::pair<int, int>> others;  // every other probe's centre
    explicit RegisterPanes(const std::vector<int>& zoom = {}) {
        captureStderr([] { buildCircuit(simnet); });
        useXDisplay = 0;
        Windex w(windowTitle);
        if (zoom.size() == 4) w.reviseView(zoom[0], zoom[1], zoom[2], zoom[3]);
        auto centre = [&](int c, int& px, int& py) {
            const ScreenTile& t = phaseTwo->tile[c];
            int xs, ys, ws, hs;
            shrink(0.25f, t.x, t.y, t.w, t.h, xs, ys, ws, hs);
            px = w.xScale(xs + ws / 2);
            py = w.yScale(ys + hs / 2);
        };
        for (int c = 0; c < phaseTwo->numberOfComponents; c++) {
            if (phaseTwo->drawDynamic[c] != probe) continue;
            int k, b;
            if (std::sscanf(phaseTwo->signalNames[phaseTwo->dataInputs[c][0]], "Reg%d[%d]", &k,
                            &b) != 2) {
                others.emplace_back();
                centre(c, others.back().first, others.back().second);
                continue;
            }
            centre(c, x[k][b], y[k][b]);
        }
        for (int j = 0; j < phaseTwo->numberOfSwitches; j++) {
            int keyChar = phaseTwo->activationsFromWindow[j][0];
            if (keyChar == '0' || keyChar == '1')
                centre(phaseTwo->activationsFromWindow[j][1], keyX[keyChar - '0'],
                       keyY[keyChar - '0']);
        }
    }
};

// The times at which the same run rests, in-process: after the start-up
// (first), after the release of reset, and after each of the clock presses.
std::vector<SimTime> restTimes(int presses) {
    std::vector<SimTime> times;
    captureStderr([&] {
        buildCircuit(simnet);
        settle();
        times.push_back(now());
        pressKey('0');
        settle();
        times.push_back(now());
        for (int n = 1; n <= presses; n++) {
            pressKey('1');
            settle();
            times.push_back(now());
        }
    });
    return times;
}

// The status line of the run at rest after rest n of restTimes: the time
// of the last change and an empty queue at full speed.
std::string atRest(const std::vector<SimTime>& rests, int n) {
    return "T=" + std::to_string(rests[size_t(n)]) + " Q=0 S=0";
}

TEST(TestBenchWindow, RegistersAfterPress39) {
    REQUIRE_X_SERVER();
    RegisterPanes panes;
    const int presses = 39;
    const std::vector<SimTime> rests = restTimes(presses);
    Program program(std::string(TOVRIN_BIN_DIR) + "/tovrin", {"-t"});
    Window window = findWindow();
    ASSERT_NE(window, 0u) << program.report();
    ASSERT_TRUE(waitForStatusLine(window, atRest(rests, 0))) << "the start-up";
    // Press 0 releases reset (key 0), presses 1 to 39 toggle the clock (key
    // 1). Each toggles its switch, whose pane is filled while ONE (reset
    // starts ONE, the clock ZERO): once the pane shows the new value the
    // press was taken, and once the status line shows the run at rest at
    // the press's time, it has settled. A press that does not show ends the
    // test: the presses after it would come in the wrong phase.
    for (int n = 0; n <= presses; n++) {
        char keyChar = n == 0 ? '0' : '1';
        bool toOne = n % 2 == 1;
        key(window, std::string(1, keyChar));
        int k = keyChar - '0';
        ASSERT_TRUE(waitForPixel(window, panes.keyX[k], panes.keyY[k], toOne ? black : white))
            << "press " << n << " (key " << keyChar << ") did not show";
        ASSERT_TRUE(waitForStatusLine(window, atRest(rests, n + 1)))
            << "press " << n << " did not settle";
    }
    const unsigned finalValue[8] = {0, 0x00F0, 0x00C0, 0x0030, 0x00F1, 0x00F2, 0x00F3, 0x00F4};
    std::string wrong;
    EXPECT_TRUE(waitFor([&] {
        Picture p = grab(window);
        wrong.clear();
        for (int k = 0; k < 8; k++)
            for (int b = 0; b < 16; b++) {
                unsigned want = (finalValue[k] >> b & 1) ? colourONE : colourZERO;
                if (p.at(panes.x[k][b], panes.y[k][b]) != want)
                    wrong += " Reg" + std::to_string(k) + "[" + std::to_string(b) + "]";
            }
        return wrong.empty();
    })) << "panes not in their value's colour:"
        << wrong << runsReport(window);
    key(window, "F10");
    EXPECT_EQ(program.wait(), 0) << program.report(window);
}

// The keypad's digits work the switches as the digit keys do (for a
// keyboard whose 0 and 1 are shifted keys): KP_0 releases reset, KP_1
// raises and lowers the clock. xdotool types each as the keypad key at the
// level that gives the digit, as Num Lock does. Each press must show on
// its switch's pane, and the run must then rest where the same presses of
// 0 and 1 leave it in-process.
TEST(TestBenchWindow, KeypadDigitsWorkTheSwitches) {
    REQUIRE_X_SERVER();
    RegisterPanes panes;
    const std::vector<SimTime> rests = restTimes(2);
    Program program(std::string(TOVRIN_BIN_DIR) + "/tovrin", {"-t"});
    Window window = findWindow();
    ASSERT_NE(window, 0u) << program.report();
    ASSERT_TRUE(waitForStatusLine(window, atRest(rests, 0))) << "the start-up";
    struct Press {
        const char* key;
        int pane;  // 0 reset, 1 clock
        unsigned shows;
    };
    const Press presses[] = {{"KP_0", 0, white}, {"KP_1", 1, black}, {"KP_1", 1, white}};
    for (int n = 0; n < 3; n++) {
        const Press& p = presses[n];
        key(window, p.key);
        ASSERT_TRUE(waitForPixel(window, panes.keyX[p.pane], panes.keyY[p.pane], p.shows))
            << p.key << ", press " << n << ", did not show";
        ASSERT_TRUE(waitForStatusLine(window, atRest(rests, n + 1)))
            << p.key << ", press " << n << ", did not settle";
    }
    key(window, "F10");
    EXPECT_EQ(program.wait(), 0) << program.report(window);
}

// The README's zoom onto the registers: in the view that its -z rectangle
// gives the default window, every pane of Reg0 to Reg7 is inside the
// window and no other probe is, and the bits stand about as far apart as
// it says.
TEST(TestBenchWindow, ZoomOntoTheRegisters) {
    const std::vector<std::string> said = readmeMatch(
        "`./build/tovrin -F 2 -z ([0-9]+) ([0-9]+) ([0-9]+) ([0-9]+)` fills the "
        "window with the rows `Reg0` to `Reg7`, the bits about ([0-9]+) pixels apart");
    ASSERT_EQ(said.size(), 5u);
    std::vector<int> zoom;
    for (int i = 0; i < 4; i++) zoom.push_back(std::stoi(said[i]));
    RegisterPanes panes(zoom);
    auto inside = [](int px, int py) {
        return px >= 0 && py >= 0 && px < defaultWindowWidth && py < defaultWindowHeight;
    };
    int nearest = defaultWindowWidth, farthest = 0;
    for (int k = 0; k < 8; k++)
        for (int b = 0; b < 16; b++) {
            EXPECT_TRUE(inside(panes.x[k][b], panes.y[k][b])) << "Reg" << k << "[" << b << "]";
            if (b == 15) continue;
            const int apart = panes.x[k][b] - panes.x[k][b + 1];
            nearest = std::min(nearest, apart);
            farthest = std::max(farthest, apart);
        }
    for (const auto& other : panes.others) EXPECT_FALSE(inside(other.first, other.second));
    const int pitch = std::stoi(said[4]);
    EXPECT_GE(nearest, pitch * 9 / 10);
    EXPECT_LE(farthest, pitch * 11 / 10);
}

}  // namespace
