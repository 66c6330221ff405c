// The display in a real X server: the program opens its window, draws the
// probes circuit and answers real key and mouse events; the tests read the
// window's pixels back. Pictures are compared within one run only.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <X11/Xutil.h>

#include "circuits.h"
#include "display/panes.h"
#include "display/rendering.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "probes_view.h"
#include "xsession.h"

using namespace xsession;
using namespace displaycircuits;

// Runs the probes circuit and waits for the picture of its rest in the
// whole schematic of the default window (atRest), or only for its window.
class ProbesRun {
public:
    Program program;
    Window window = 0;
    explicit ProbesRun(const std::vector<std::string>& args = {}, bool atRest = true)
        : program(fixture("display_probes"), args) {
        window = findWindow();
        if (window && atRest) {
            EXPECT_TRUE(waitForRest(window));
        }
    }
    // F10 ends the run with status 0.
    void exitWithF10() {
        key(window, "F10");
        EXPECT_EQ(program.wait(), 0) << program.report(window);
    }
};

TEST(Window, TitleAndDefaultGeometry) {
    REQUIRE_X_SERVER();
    ProbesRun run({"-W", "abc"});
    ASSERT_NE(run.window, 0u) << run.program.err();
    Display* d = Server::get().display;
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(d, run.window, &name));
    EXPECT_STREQ(name, "Tovrin v20190215abc");
    XFree(name);
    char* icon = nullptr;
    ASSERT_TRUE(XGetIconName(d, run.window, &icon));
    EXPECT_STREQ(icon, "Tovrin v20190215");
    XFree(icon);
    XWindowAttributes a;
    XGetWindowAttributes(d, run.window, &a);
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.y, 25);
    EXPECT_EQ(a.width, 1025);
    EXPECT_EQ(a.height, 825);
    EXPECT_EQ(a.border_width, 5);
    XSizeHints hints;
    long supplied;
    ASSERT_TRUE(XGetWMNormalHints(d, run.window, &hints, &supplied));
    EXPECT_EQ(hints.flags, PPosition | PSize);
    EXPECT_EQ(hints.x, 100);
    EXPECT_EQ(hints.y, 25);
    EXPECT_EQ(hints.width, 1025);
    EXPECT_EQ(hints.height, 825);
    std::string info = shell("xwininfo -id " + std::to_string(run.window));
    EXPECT_NE(info.find("-geometry 1025x825+100+25"), std::string::npos) << info;
    std::string prop = shell("xprop -id " + std::to_string(run.window) + " WM_NAME");
    EXPECT_NE(prop.find("\"Tovrin v20190215abc\""), std::string::npos) << prop;
    run.exitWithF10();
}

TEST(Window, UserGeometry) {
    REQUIRE_X_SERVER();
    struct Row {
        const char* geometry;
        int x, y, w, h;
    } rows[] = {
        // -g                x    y    w    h
        {"600x400+30+40", 30, 40, 600, 400},
        // Negative offsets count from the screen's right and bottom edges
        // (1280 x 1024, border 5); the hints announce no minimum or maximum.
        {"600x400-10-20", 660, 594, 600, 400},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.geometry);
        ProbesRun run({"-g", r.geometry}, false);
        ASSERT_NE(run.window, 0u) << run.program.err();
        Display* d = Server::get().display;
        XWindowAttributes a;
        XGetWindowAttributes(d, run.window, &a);
        EXPECT_EQ(a.x, r.x);
        EXPECT_EQ(a.y, r.y);
        EXPECT_EQ(a.width, r.w);
        EXPECT_EQ(a.height, r.h);
        XSizeHints hints;
        long supplied;
        ASSERT_TRUE(XGetWMNormalHints(d, run.window, &hints, &supplied));
        EXPECT_EQ(hints.flags, USPosition | USSize | PPosition | PSize);
        EXPECT_EQ(hints.x, r.x);
        EXPECT_EQ(hints.width, r.w);
        run.exitWithF10();
    }
}

TEST(Window, ProbesShowTheFiveValueColours) {
    REQUIRE_X_SERVER();
    ProbesRun run;
    ASSERT_NE(run.window, 0u) << run.program.err();
    View v;
    struct Row {
        int probe;
        unsigned colour;
        // clang-format off
    } rows[] = {
        // probe          colour
        {probeOne, colourONE},
        {probeZero, colourZERO},
        {probeUndriven, colourUNINITIALIZED},
        {probeHiz, colourHIZ},
        {probeXxx, colourXXX},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.probe);
        EXPECT_EQ(v.paneColour(run.window, r.probe), r.colour);
        // The box is outlined in the foreground colour.
        ScreenTile t = Layout::get().tile(r.probe);
        int xs, ys, ws, hs, cx, cy;
        shrink(0.25f, t.x, t.y, t.w, t.h, xs, ys, ws, hs);
        v.paneCentre(r.probe, cx, cy);
        EXPECT_EQ(pixel(run.window, v.w->xScale(xs), cy), black);
    }
    // The subwindow frame is dashed red on the white background.
    Picture p = grab(run.window);
    int redOnTop = 0;
    for (int x = 384; x <= 640; x++) redOnTop += p.at(x, 309) == red;
    EXPECT_GT(redOnTop, 64);
    EXPECT_EQ(p.at(1000, 800), white);
    run.exitWithF10();
}

TEST(Window, SwitchKeyAndRestart) {
    REQUIRE_X_SERVER();
    ProbesRun run;
    ASSERT_NE(run.window, 0u) << run.program.err();
    View v;
    int sx, sy, px, py;
    v.paneCentre(switchA, sx, sy);
    v.paneCentre(probeSwitch, px, py);
    EXPECT_EQ(pixel(run.window, sx, sy), white);  // ZERO: an empty box
    EXPECT_EQ(pixel(run.window, px, py), colourZERO);
    key(run.window, "a");
    EXPECT_TRUE(waitForPixel(run.window, px, py, colourONE));
    EXPECT_EQ(pixel(run.window, sx, sy), black);  // ONE: filled in the foreground
    key(run.window, "F1");                        // restart: the switch emits its start value again
    EXPECT_TRUE(waitForPixel(run.window, px, py, colourZERO));
    EXPECT_EQ(pixel(run.window, sx, sy), white);
    run.exitWithF10();
}

TEST(Window, DownPausesTheRun) {
    REQUIRE_X_SERVER();
    ProbesRun run;
    ASSERT_NE(run.window, 0u) << run.program.err();
    View v;
    int px, py;
    v.paneCentre(probeSwitch, px, py);
    key(run.window, "Down");
    key(run.window, "a");  // taken while paused, but time does not move
    // F3 (labels off) repaints the window: once the whole repaint shows,
    // the keys before it have been taken. (A picture that merely differs
    // can be the cleared window, before the panes are drawn again.)
    EXPECT_EQ(repaintedBy(run.window, "F3").at(px, py), colourZERO);
    key(run.window, "Down");
    EXPECT_TRUE(waitForPixel(run.window, px, py, colourONE));
    run.exitWithF10();
}

TEST(Window, SlowRunShowsTheIndeterminatePhase) {
    REQUIRE_X_SERVER();
    ProbesRun run({"-K", "000000000"}, false);  // 512 one-millisecond waits per step
    ASSERT_NE(run.window, 0u) << run.program.err();
    View v;
    int px, py;
    v.paneCentre(probeSwitch, px, py);
    ASSERT_TRUE(waitForPixel(run.window, px, py, colourZERO, 15000));
    key(run.window, "a");
    bool sawXXX = false, sawONE = false;
    waitFor(
        [&] {
            unsigned c = pixel(run.window, px, py);
            if (c == colourXXX && !sawONE) sawXXX = true;
            if (c == colourONE) sawONE = true;
            return sawONE;
        },
        15000);
    EXPECT_TRUE(sawXXX);
    EXPECT_TRUE(sawONE);
    run.exitWithF10();
}

TEST(Window, ControlKeysChangeTheDisplayLevel) {
    REQUIRE_X_SERVER();
    ProbesRun run;
    ASSERT_NE(run.window, 0u) << run.program.err();
    View v;
    int bx, by, ix, iy;
    v.iconTopMiddle(moduleBox, bx, by);
    v.paneCentre(probeInModule, ix, iy);
    // A repaint is the baseline: it also wipes the corner pixels that the
    // earlier glyphs of the switch's pane left beside its box.
    Picture level1 = repaintedBy(run.window, "ctrl+l");
    EXPECT_EQ(level1.at(bx, by), black);  // the module box
    EXPECT_NE(level1.at(ix + 3, iy), colourONE);
    Picture level2 = repaintedBy(run.window, "ctrl+m");
    EXPECT_EQ(level2.at(ix + 3, iy), colourONE);  // its parts
    EXPECT_EQ(level2.at(bx, by), white);
    struct Row {
        const char* keys;
        const Picture* picture;
    } rows[] = {
        // keys       picture
        {"ctrl+a", &level1}, {"ctrl+z", &level2}, {"ctrl+n", &level1},
        {"Return", &level2}, {"ctrl+n", &level1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys);
        key(run.window, r.keys);
        EXPECT_TRUE(waitFor([&] { return grab(run.window) == *r.picture; }));
    }
    run.exitWithF10();
}

TEST(Window, LinesOffAndOnAndRepaintGiveTheSamePicture) {
    REQUIRE_X_SERVER();
    ProbesRun run;
    ASSERT_NE(run.window, 0u) << run.program.err();
    Picture base = repaintedBy(run.window, "ctrl+l");
    Picture noLines = repaintedBy(run.window, "F2");
    EXPECT_GT(noLines.differences(base), 200);
    EXPECT_EQ(repaintedBy(run.window, "F2").differences(base), 0);
    EXPECT_EQ(repaintedBy(run.window, "ctrl+l").differences(base), 0);
    run.exitWithF10();
}

TEST(Window, DraggingTheSubwindowThereAndBackErasesCleanly) {
    REQUIRE_X_SERVER();
    ProbesRun run;
    ASSERT_NE(run.window, 0u) << run.program.err();
    Picture base = grab(run.window);
    EXPECT_EQ(base.at(384, 309), red);  // the frame's top-left corner
    mouseTo(run.window, 512, 412);
    xdotool("mousedown 1");
    mouseTo(run.window, 552, 442);
    // The drag erases the frame, then draws it 40 x 30 pixels on: once
    // its new corner shows and the old one has gone, the drag is drawn.
    Picture moved;
    EXPECT_TRUE(waitFor([&] {
        moved = grab(run.window);
        return moved.at(424, 339) == red && moved.at(384, 309) != red;
    })) << runsReport(run.window);
    EXPECT_GT(moved.differences(base), 100);
    mouseTo(run.window, 512, 412);
    xdotool("mouseup 1");
    EXPECT_TRUE(waitFor([&] { return grab(run.window) == base; }))
        << grab(run.window).differences(base) << " pixels differ";
    run.exitWithF10();
}

TEST(Window, ZoomAndResetRedraw) {
    REQUIRE_X_SERVER();
    ProbesRun run;
    ASSERT_NE(run.window, 0u) << run.program.err();
    Picture noLines = repaintedBy(run.window, "F2");
    Picture base = repaintedBy(run.window, "F2");
    // Button 2 makes the subwindow the view.
    mouseTo(run.window, 200, 200);
    xdotool("click 2");
    View zoomed(6291453, 6291453, 10485755, 10485755);
    int sx, sy;
    zoomed.paneCentre(switchA, sx, sy);
    ScreenTile t = Layout::get().tile(switchA);
    int xs, ys, ws, hs;
    shrink(0.25f, t.x, t.y, t.w, t.h, xs, ys, ws, hs);
    // The switch's empty box, zoomed, in the pane's outline.
    EXPECT_TRUE(waitFor([&] {
        Picture p = grab(run.window);
        return p != base && p.at(sx, sy) == white && p.at(sx + 60, sy) == white &&
               p.at(zoomed.w->xScale(xs), sy) == black;
    })) << runsReport(run.window);
    // Button 3 goes back to the whole world, without connection lines.
    xdotool("click 3");
    EXPECT_TRUE(waitFor([&] { return grab(run.window) == noLines; }));
    key(run.window, "ctrl+l");
    EXPECT_TRUE(waitFor([&] { return grab(run.window) == base; }));
    run.exitWithF10();
}

// The tab centres, in world coordinates, of the connection line of the
// switch's wire from the switch's output to the input of component reader.
static void switchLine(int reader, int& ox, int& oy, int& ix, int& iy) {
    captureStderr([] { buildCircuit(probes); });
    phaseFive->drawSchematic();
    int s = phaseTwo->outputs[switchA][0];
    for (const Tab* t = phaseFive->outTab.start; t; t = t->link)
        if (t->cmp == switchA) ox = t->xc, oy = t->yc;
    for (const Tab* t = phaseFive->inTab.start; t; t = t->link)
        if (t->cmp == reader && t->signalIndex == s) ix = t->xc, iy = t->yc;
}

// True when a foreground pixel lies within 2 pixels of the middle of the
// switch's line to component reader.
static bool lineShows(const Picture& p, int reader) {
    int ox = 0, oy = 0, ix = 0, iy = 0;
    switchLine(reader, ox, oy, ix, iy);
    View v;
    int x = v.w->xScale(ox / 2 + ix / 2), y = v.w->yScale(oy / 2 + iy / 2);
    for (int dx = -2; dx <= 2; dx++)
        for (int dy = -2; dy <= 2; dy++)
            if (p.at(x + dx, y + dy) == black) return true;
    return false;
}

TEST(Window, LinesToMultiplexersOnly) {
    REQUIRE_X_SERVER();
    ProbesRun run({"-m"});
    ASSERT_NE(run.window, 0u) << run.program.err();
    Picture p = grab(run.window);
    EXPECT_TRUE(lineShows(p, muxPart));  // to the multiplexer's select input
    EXPECT_FALSE(lineShows(p, andPart));
    EXPECT_FALSE(lineShows(p, moduleBox));
    key(run.window, "F7");  // draws nothing; shows at the next drawing of the lines
    p = repaintedBy(run.window, "ctrl+l");
    EXPECT_TRUE(lineShows(p, andPart));
    EXPECT_TRUE(lineShows(p, muxPart));
    EXPECT_TRUE(lineShows(p, moduleBox));
    run.exitWithF10();
}

TEST(Window, DeepZoomKeepsLinesInPlace) {
    REQUIRE_X_SERVER();
    int ox = 0, oy = 0, ix = 0, iy = 0;
    switchLine(moduleBox, ox, oy, ix, iy);
    // Zoom about 500 times onto the middle of that line: its ends lie far
    // beyond the 16-bit pixel range and must not wrap.
    View whole;
    int mx = whole.w->xScale(ox / 2 + ix / 2), my = whole.w->yScale(oy / 2 + iy / 2);
    View zoomed;
    zoomed.w->reviseView(mx - 1, my - 1, mx + 1, my + 1);
    // Nothing but the line shows in this view: the picture with the line
    // drawn across it is the start-up drawing's, whose last part it is.
    ProbesRun run({"-z", std::to_string(mx - 1), std::to_string(my - 1), std::to_string(mx + 1),
                   std::to_string(my + 1)},
                  false);
    ASSERT_NE(run.window, 0u) << run.program.err();
    double ax = zoomed.w->xScale(ox), ay = zoomed.w->yScale(oy);
    double bx = zoomed.w->xScale(ix), by = zoomed.w->yScale(iy);
    ASSERT_GT(std::abs(ax), 40000.0);
    auto lineY = [&](int x) { return ay + (x - ax) * (by - ay) / (bx - ax); };
    int crossed = 0, stray = 0;
    EXPECT_TRUE(waitFor([&] {
        Picture p = grab(run.window);
        crossed = stray = 0;
        for (int x = 0; x < p.w; x++) {
            double y = lineY(x);
            bool near = false;
            for (int dy = -2; dy <= 2; dy++) near |= p.at(x, int(y) + dy) == black;
            if (y >= 2 && y < p.h - 2) crossed += near;
            for (int py = 0; py < p.h; py++)
                if (p.at(x, py) == black && std::abs(py - y) > 3) stray++;
        }
        return crossed > 900;
    })) << crossed
        << " pixels of the line" << runsReport(run.window);
    EXPECT_EQ(stray, 0);
    run.exitWithF10();
}

TEST(Window, ZoomOption) {
    REQUIRE_X_SERVER();
    ProbesRun run({"-z", "0", "0", "769", "550"}, false);
    ASSERT_NE(run.window, 0u) << run.program.err();
    View v(0, 0, 12587003, 11184809);
    int x, y;
    v.paneCentre(probeSwitch, x, y);
    EXPECT_TRUE(waitForPixel(run.window, x, y, colourZERO));
    v.paneCentre(probeHiz, x, y);
    EXPECT_TRUE(waitForPixel(run.window, x, y, colourHIZ));
    run.exitWithF10();
}

TEST(Window, WindowColours) {
    REQUIRE_X_SERVER();
    struct Row {
        std::vector<std::string> args;
        unsigned foreground, background, subwindow;
        // clang-format off
    } rows[] = {
        // options                                       fg        bg        subwindow
        {{"-C", "255", "255", "0", "-c", "0", "0", "64", "-S", "0", "255", "0"},
         0xFFFF00, 0x000040, 0x00FF00},
        // 0 0 1 is not the default: the colour (0, 0, 256) is allocated.
        {{"-C", "0", "0", "1"}, 0x000001, white, red},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.foreground);
        ProbesRun run(r.args);
        ASSERT_NE(run.window, 0u) << run.program.err();
        View v;
        int x, y;
        v.iconTopMiddle(moduleBox, x, y);
        Picture p = grab(run.window);
        EXPECT_EQ(p.at(x, y), r.foreground);
        EXPECT_EQ(p.at(1000, 800), r.background);
        int frame = 0;
        for (int fx = 384; fx <= 640; fx++) frame += p.at(fx, 309) == r.subwindow;
        EXPECT_GT(frame, 64);
        run.exitWithF10();
    }
}

TEST(Window, StatusLineOption) {
    REQUIRE_X_SERVER();
    // The status line's baseline is at pixel (32, 25) on the whole world.
    auto inked = [](const Picture& p) {
        int n = 0;
        for (int y = 12; y <= 27; y++)
            for (int x = 32; x < 200; x++) n += p.at(x, y) != white;
        return n;
    };
    // The run draws the status line, when it is on, at every step: once the
    // probes show the run's rest, every step has drawn.
    ProbesRun quiet;
    ASSERT_NE(quiet.window, 0u);
    EXPECT_EQ(inked(grab(quiet.window)), 0);
    quiet.exitWithF10();
    ProbesRun status({"-t"});
    ASSERT_NE(status.window, 0u);
    EXPECT_GT(inked(grab(status.window)), 20);
    // At rest: the time of the last change, the queue empty, full speed.
    EXPECT_TRUE(waitForStatusLine(status.window, "T=27 Q=0 S=0"));
    status.exitWithF10();
}

TEST(Window, SuperProbesFromTheFunctionKeyString) {
    REQUIRE_X_SERVER();
    // The value boxes are redrawn at every step, so the picture never rests.
    ProbesRun run({"-F", "8"}, false);
    ASSERT_NE(run.window, 0u) << run.program.err();
    // The value box on the input tab of the probe on ONE.
    ScreenTile t = Layout::get().tile(probeOne);
    float w = float(t.w), h = float(t.h);
    int tabLeft = int(float(t.x) + w * 0.1f), tabWidth = int(w * 0.05f);
    int hs = int(h * 0.5f);
    int ys = int(float(t.y) + h * 0.1f + (h - h * 0.2f - h * 0.5f) / 2);
    int yi = int(hs * 0.5 + ys);
    View v;
    EXPECT_TRUE(
        waitForPixel(run.window, v.w->xScale(tabLeft + tabWidth / 2), v.w->yScale(yi), colourONE));
    run.exitWithF10();
}

TEST(Window, ClosingTheWindowEndsTheRun) {
    REQUIRE_X_SERVER();
    // Another client destroys the window: the run ends normally (every run
    // state: window_waits_test.cpp).
    ProbesRun run({"-t"});
    ASSERT_NE(run.window, 0u) << run.program.err();
    xdotool("windowclose " + std::to_string(run.window));
    EXPECT_EQ(run.program.wait(), 0) << run.program.err();
}

TEST(Window, KillingTheConnectionEndsTheProcess) {
    REQUIRE_X_SERVER();
    ProbesRun run;
    ASSERT_NE(run.window, 0u) << run.program.err();
    xdotool("windowkill " + std::to_string(run.window));
    // The display library ends the process after the handler returns, and
    // the handler's line says why.
    EXPECT_EQ(run.program.wait(), 1) << run.program.err();
    std::string err = run.program.err();
    const std::string lost = "The connection to the X server was lost\n";
    ASSERT_GE(err.size(), lost.size()) << err;
    EXPECT_EQ(err.substr(err.size() - lost.size()), lost);
}

// The resident set of process pid in kB, from /proc/<pid>/status.
static long residentKb(pid_t pid) {
    std::string status = readAll("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

TEST(Window, KeyboardMappingChangesDoNotPileUp) {
    REQUIRE_X_SERVER();
    // xdotool types a character outside the keymap by remapping a spare
    // keycode, and every remapping sends each client keyboard mapping
    // events, which the window's polls must take too. Left queued, each
    // round of 3,000 such keys adds a round's events, 5,250 kB, to the
    // program, every round. Taken, the program keeps the size that its
    // busiest moment gave it, once: how many events wait at once depends
    // on how long the program goes unscheduled, but never more than one
    // round's, since each round ends once the program has read them all.
    // So after a first round, four more together add less than one and a
    // half rounds' worth (a pile-up adds four).
    // Under AddressSanitizer freed memory waits in a quarantine instead of
    // being used again, which would grow the program as a pile-up does: the
    // program under test runs without one.
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string options = sanitizerOptions ? sanitizerOptions : "";
    setenv("ASAN_OPTIONS", (options + ":quarantine_size_mb=0").c_str(), 1);
    ProbesRun run;
    if (sanitizerOptions) setenv("ASAN_OPTIONS", options.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");
    ASSERT_NE(run.window, 0u) << run.program.err();
    pid_t pid = run.program.processId();
    View v;
    int px, py;
    v.paneCentre(probeSwitch, px, py);
    std::string remapping;
    for (int i = 0; i < 1500; i++) {  // Greek alpha to omicron, Cyrillic a to p, in UTF-8
        remapping += {char(0xce), char(0xb1 + i % 15)};
        remapping += {char(0xd0), char(0xb0 + i % 16)};
    }
    // Each round ends with key a, which must still work, read after every
    // remapping of the round was delivered.
    unsigned colour = colourZERO;
    auto round = [&] {
        xdotool("type --delay 0 '" + remapping + "'");
        key(run.window, "a");
        colour = colour == colourZERO ? colourONE : colourZERO;
        EXPECT_TRUE(waitForPixel(run.window, px, py, colour));
    };
    round();
    long before = residentKb(pid);
    std::string sizes = std::to_string(before);
    for (int i = 0; i < 4; i++) {
        round();
        sizes += " " + std::to_string(residentKb(pid));
    }
    EXPECT_LE(residentKb(pid), before + 8192) << "kB after each round: " << sizes;
    // A layout change that stays: a spare keycode now gives the pound
    // sign, and a key typed on it is read with the new map.
    Display* d = Server::get().display;
    int minKeycode = 0, maxKeycode = 0, perKeycode = 0;
    XDisplayKeycodes(d, &minKeycode, &maxKeycode);
    KeySym* map =
        XGetKeyboardMapping(d, KeyCode(minKeycode), maxKeycode - minKeycode + 1, &perKeycode);
    ASSERT_NE(map, nullptr);
    int spare = 0;
    for (int k = maxKeycode; k >= minKeycode && !spare; k--) {
        bool empty = true;
        for (int i = 0; i < perKeycode; i++)
            empty = empty && map[(k - minKeycode) * perKeycode + i] == NoSymbol;
        if (empty) spare = k;
    }
    XFree(map);
    ASSERT_NE(spare, 0) << "no spare keycode";
    KeySym pound = XK_sterling, none = NoSymbol;
    XChangeKeyboardMapping(d, spare, 1, &pound, 1);
    XSync(d, False);
    key(run.window, "sterling");
    EXPECT_TRUE(waitFor([&] { return run.program.err().find("(int=-93)") != std::string::npos; }))
        << run.program.err();
    XChangeKeyboardMapping(d, spare, 1, &none, 1);
    XSync(d, False);
    run.exitWithF10();
}

TEST(Window, TheTestServersDoNotRepeatHeldKeys) {
    REQUIRE_X_SERVER();
    // A key whose release comes later than the autorepeat delay (660 ms on
    // Xvfb), as when xdotool is starved between press and release, would
    // reach the program as several presses.
    Server own(24);
    for (Server* server : {&Server::get(), &Server::pseudoColour(), &own}) {
        SCOPED_TRACE(server->name);
        ASSERT_NE(server->display, nullptr) << server->failure;
        XKeyboardState state;
        XGetKeyboardControl(server->display, &state);
        EXPECT_EQ(state.global_auto_repeat, AutoRepeatModeOff);
    }
}

TEST(Window, WithoutADisplayTheRunGoesOn) {
    // No display to open: the message, then the run goes on until the stop
    // time (the drivers' events at 7 and 10 pass it); the probes print nothing.
    Program noDisplay(fixture("display_probes"), {"-T", "5"}, nullptr);
    EXPECT_EQ(noDisplay.wait(), 0);
    std::string err = noDisplay.err();
    size_t counts = err.find(" signals.\n");
    ASSERT_NE(counts, std::string::npos) << err;
    EXPECT_NE(err.find("Unable to open X Window\n", counts), std::string::npos) << err;
    EXPECT_EQ(err.find("Probe for"), std::string::npos) << err;
    // -X opens nothing and says nothing; the probes write their lines.
    Program textMode(fixture("display_probes"), {"-X", "-T", "5"}, nullptr);
    EXPECT_EQ(textMode.wait(), 0);
    err = textMode.err();
    EXPECT_EQ(err.find("Unable"), std::string::npos) << err;
    EXPECT_NE(err.find("Time = 0  Probe for one at aa  Value = ONE\n"), std::string::npos) << err;
}

TEST(Window, KeysWithoutAnOperationSaySo) {
    REQUIRE_X_SERVER();
    ProbesRun run;
    ASSERT_NE(run.window, 0u) << run.program.err();
    key(run.window, "F11 Home Prior Next End Tab BackSpace Escape q");
    const char* lines =
        "Unused Function key F11\n"
        "Unused Cursor key = -1\n"
        "Unused Cursor key = 4\n"
        "Unused Cursor key = 5\n"
        "Unused Cursor key = 6\n"
        "Keyboard input:  Control character (int=9) unmapped.\n"
        "Keyboard input:  Control character (int=8) unmapped.\n"
        "Keyboard input:  Control character (int=27) unmapped.\n"
        "Keyboard input:  Character (char=q,int=113) with no corresponding component "
        "activation defined.\n";
    EXPECT_TRUE(waitFor([&] { return run.program.err().find(lines) != std::string::npos; }))
        << run.program.err();
    // Shift does not change a function key: shift+F1 restarts like F1.
    View v;
    int px, py;
    v.paneCentre(probeSwitch, px, py);
    key(run.window, "a");
    ASSERT_TRUE(waitForPixel(run.window, px, py, colourONE));
    key(run.window, "shift+F1");
    EXPECT_TRUE(waitForPixel(run.window, px, py, colourZERO));
    run.exitWithF10();
}

TEST(Window, DrawingTogglesComeBackWhenPressedTwice) {
    REQUIRE_X_SERVER();
    ProbesRun run;
    ASSERT_NE(run.window, 0u) << run.program.err();
    Picture base = repaintedBy(run.window, "ctrl+l");
    struct Row {
        const char* key;
        bool changes;
    } rows[] = {
        // key  picture changes
        {"F2", true},   // connection lines
        {"F3", true},   // component labels
        {"F4", true},   // leads and tabs
        {"F5", true},   // wire names at the leads
        {"F9", false},  // windowing mode: redrawn, the same picture
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        Picture once = repaintedBy(run.window, r.key);
        EXPECT_EQ(once.differences(base) > 50, r.changes);
        EXPECT_EQ(repaintedBy(run.window, r.key).differences(base), 0);
    }
    run.exitWithF10();
}

TEST(Window, ArrowKeysChangeTheSlowDownShownInTheStatusLine) {
    REQUIRE_X_SERVER();
    ProbesRun run({"-t"});
    ASSERT_NE(run.window, 0u) << run.program.err();
    // The run rests at time 27 with its queue empty; each press of Left
    // makes the slow-down level one higher, Right one lower, Up 0.
    struct Row {
        const char* keys;
        const char* line;
        // clang-format off
    } rows[] = {
        // keys        status line
        {"",           "T=27 Q=0 S=0"},
        {"Left",       "T=27 Q=0 S=1"},
        {"Right",      "T=27 Q=0 S=0"},
        {"Left Left",  "T=27 Q=0 S=2"},
        {"Up",         "T=27 Q=0 S=0"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys);
        if (*r.keys) key(run.window, r.keys);
        EXPECT_TRUE(waitForStatusLine(run.window, r.line));
    }
    run.exitWithF10();
}

TEST(Window, ExposedPartsAreRedrawn) {
    REQUIRE_X_SERVER();
    ProbesRun run;
    ASSERT_NE(run.window, 0u) << run.program.err();
    Picture base = repaintedBy(run.window, "ctrl+l");
    Display* d = Server::get().display;
    Window cover = XCreateSimpleWindow(d, DefaultRootWindow(d), 150, 100, 500, 500, 0, 0, 0);
    XMapRaised(d, cover);
    XSync(d, False);
    // The cover is on top once the window's picture shows it.
    EXPECT_TRUE(waitFor([&] { return grab(run.window) != base; }));
    XDestroyWindow(d, cover);
    XSync(d, False);
    EXPECT_TRUE(waitFor([&] { return grab(run.window) == base; }));
    run.exitWithF10();
}

TEST(Window, ResizedWindowIsScaledToItsNewSize) {
    REQUIRE_X_SERVER();
    ProbesRun run;
    ASSERT_NE(run.window, 0u) << run.program.err();
    xdotool("windowsize " + std::to_string(run.window) + " 800 600");
    View v;
    v.w->xPixels = 800;
    v.w->yPixels = 600;
    int x, y;
    v.paneCentre(probeHiz, x, y);
    EXPECT_TRUE(waitForPixel(run.window, x, y, colourHIZ));
    v.paneCentre(probeXxx, x, y);
    EXPECT_EQ(pixel(run.window, x, y), colourXXX);
    run.exitWithF10();
}

TEST(Window, OldWindowingModeZoomsBetweenTwoCorners) {
    REQUIRE_X_SERVER();
    ProbesRun run;
    ASSERT_NE(run.window, 0u) << run.program.err();
    key(run.window, "F9");
    mouseTo(run.window, 0, 0);
    xdotool("click 1");
    mouseTo(run.window, 769, 550);
    xdotool("click 3");
    View v(0, 0, 12587003, 11184809);
    int x, y;
    v.paneCentre(probeHiz, x, y);
    EXPECT_TRUE(waitForPixel(run.window, x, y, colourHIZ));
    v.paneCentre(probeSwitch, x, y);
    EXPECT_EQ(pixel(run.window, x, y), colourZERO);
    xdotool("click 2");  // the whole world again
    View whole;
    whole.paneCentre(probeMux, x, y);
    EXPECT_TRUE(waitForPixel(run.window, x, y, colourZERO));
    run.exitWithF10();
}

TEST(Window, EarlyExitOpensAndClosesTheWindowWithoutRunning) {
    REQUIRE_X_SERVER();
    Program run(fixture("display_probes"), {"-E"});
    EXPECT_EQ(run.wait(), 0) << run.err();
    EXPECT_EQ(run.err().find("Unable"), std::string::npos);
    EXPECT_EQ(findWindow("Tovrin v20190215", 200), 0u);
}
