// The window's arithmetic without a display: scaling, view revision, the
// subwindow's placement, grab zones and drags, the status line, pointer
// packing and the clipping to the protocol's 16-bit coordinates.
#include <gtest/gtest.h>

#include <memory>

#include "display/display.h"
#include "display/operator.h"
#include "display/rendering.h"
#include "display/windex.h"
#include "harness.h"

// A window object without a display: default size 1025 x 825, whole world.
static std::unique_ptr<Windex> headlessWindow() {
    // useXDisplay is a global, so it is cleared after the reset, which then cannot override it,
    // and before the Windex is constructed.
    resetOptions();
    useXDisplay = 0;
    return std::make_unique<Windex>(windowTitle);
}

// An eighth of the world, 16777215 / 8, truncates to 2097151. The default subwindow runs from 3 to
// 5 of these on both axes: 3 * 2097151 = 6291453 and 5 * 2097151 = 10485755.
TEST(Windex, HeadlessWindowHasDefaultSizeViewAndSubwindow) {
    auto w = headlessWindow();
    EXPECT_EQ(w->display, nullptr);
    EXPECT_EQ(w->xPixels, 1025);
    EXPECT_EQ(w->yPixels, 825);
    EXPECT_EQ(w->viewXs, 0);
    EXPECT_EQ(w->viewYs, 0);
    EXPECT_EQ(w->viewXe, 16777215);
    EXPECT_EQ(w->viewYe, 16777215);
    EXPECT_EQ(w->subWinXs, 6291453);
    EXPECT_EQ(w->subWinYs, 6291453);
    EXPECT_EQ(w->subWinXe, 10485755);
    EXPECT_EQ(w->subWinYe, 10485755);
}

// Scaling truncates instead of rounding: 6291453 * 1025 / 16777215 is about 384.4 and gives 384,
// and 10485755 gives 640 from about 640.6. The same world values give 309 and 515 on y, where 825
// pixels cover the world.
TEST(Windex, ScalingOnTheWholeWorld) {
    auto w = headlessWindow();
    struct Row {
        int world, x, width;
        // clang-format off
    } rows[] = {
        // world       xScale  wScale
        {0, 0, 0},
        {8388608, 512, 512},
        {16777215, 1025, 1025},
        {6291453, 384, 384},
        {10485755, 640, 640},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.world);
        EXPECT_EQ(w->xScale(r.world), r.x);
        EXPECT_EQ(w->wScale(r.world), r.width);
    }
    EXPECT_EQ(w->yScale(6291453), 309);
    EXPECT_EQ(w->yScale(10485755), 515);
    // A rectangle narrower than one pixel scales to width 0.
    EXPECT_EQ(w->wScale(16000), 0);
}

// With a view one world unit wide, each unit is 1025 pixels. World 16777215 would land near pixel
// 17 billion, beyond int, so the result must stop at the int limits and keep its sign.
TEST(Windex, ScalingSaturatesFarOutsideADeepView) {
    auto w = headlessWindow();
    w->viewXs = 1000;
    w->viewXe = 1001;
    EXPECT_EQ(w->xScale(16777215), 2147483647);
    EXPECT_EQ(w->xScale(-16777215), -2147483647 - 1);
}

TEST(Windex, ReviseView) {
    struct Row {
        int xa, ya, xb, yb;
        int xs, ys, xe, ye;
    } rows[] = {
        //  corners (pixels)     view after (world)
        // The single-precision products are not exact: 16,777,214 on x.
        {0, 0, 1025, 825, 0, 0, 16777214, 16777215},
        // The corners are not ordered: the right edge may lie left of the left.
        {500, 0, 100, 825, 8184007, 0, 1636801, 16777215},
        {256, 206, 768, 618, 4190211, 4189219, 12570635, 12567659},
        // A rectangle with no width or no height keeps the old view.
        {5, 5, 5, 5, 0, 0, 16777215, 16777215},
        {0, 7, 1025, 7, 0, 0, 16777215, 16777215},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.xa);
        // reviseView changes the view it scales from, so each row needs a fresh window that shows
        // the whole world.
        auto w = headlessWindow();
        w->reviseView(r.xa, r.ya, r.xb, r.yb);
        EXPECT_EQ(w->viewXs, r.xs);
        EXPECT_EQ(w->viewYs, r.ys);
        EXPECT_EQ(w->viewXe, r.xe);
        EXPECT_EQ(w->viewYe, r.ye);
    }
}

// Pixels 1 and 2 differ, but in a view one unit wide both lie less than 0.002 units right of 100
// and truncate to 100. The test for an empty view must therefore also look at the world result,
// not just at the pixel corners.
TEST(Windex, ReviseViewThatTruncatesToOnePointKeepsTheOldView) {
    auto w = headlessWindow();
    w->viewXs = 100;
    w->viewXe = 101;
    w->reviseView(1, 0, 2, 825);
    EXPECT_EQ(w->viewXs, 100);
    EXPECT_EQ(w->viewXe, 101);
}

TEST(Windex, ZoomOptionWithoutADisplayUsesTheDefaultWindow) {
    buildCircuit([] {
        zFlagSet = 1;
        zSetXa = 0;
        zSetYa = 0;
        zSetXb = 1025;
        zSetYb = 825;
    });
    Windex* w = phaseFive->windexPointer;
    // These are the corners of the first ReviseView row. The 16777214, one less than the default
    // edge, shows that the option really went through the view revision.
    EXPECT_EQ(w->viewXe, 16777214);
    EXPECT_EQ(w->viewYe, 16777215);
}

TEST(Windex, StatusLine) {
    char text[80];
    statusLineText(text, sizeof text, 0, 0, 0);
    EXPECT_STREQ(text, "T=0 Q=0 S=0        ");
    // The time here is 2 to the power 32, so a 32-bit time would print as 0. The trailing blanks
    // belong to the text and are compared too.
    statusLineText(text, sizeof text, 4294967296ul, 12, 30);
    EXPECT_STREQ(text, "T=4294967296 Q=12 S=30        ");
    auto w = headlessWindow();
    int x, y;
    w->statusLineOrigin(x, y);
    // The origin is a 32nd of the world on both axes, 16777215 / 32 truncated.
    EXPECT_EQ(x, 524287);
    EXPECT_EQ(y, 524287);
}

// Zones run row by row from the top left: 2, 3, 4 along the top, 5 and 6 at the sides, 7, 8, 9
// along the bottom. Zone 1 is the middle and 0 is outside. The border pixels themselves still
// count as inside.
TEST(Windex, SubwindowGrabZones) {
    auto w = headlessWindow();
    // The subwindow covers pixels 384 to 640 by 309 to 515, and the bands are about an eighth of
    // that: 32 pixels at the sides, 25 at top and bottom. Hence x = 415 is still the left band and
    // 416 the middle, and y = 333 is the top band and 334 the middle.
    struct Row {
        int x, y, zone;
    } rows[] = {
        // pixel       zone
        {512, 412, 1}, {394, 319, 2}, {383, 412, 0}, {384, 309, 2}, {416, 412, 1},
        {415, 412, 5}, {512, 309, 3}, {640, 309, 4}, {608, 412, 1}, {609, 412, 6},
        {384, 515, 7}, {512, 515, 8}, {640, 515, 9}, {641, 412, 0}, {512, 516, 0},
        {512, 333, 3}, {512, 334, 1}, {512, 489, 1}, {512, 490, 8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        EXPECT_EQ(w->pointInSubWindow(r.x, r.y), r.zone);
    }
}

// An eighth of 7 pixels is less than one pixel, so no band remains and the whole width, both edge
// columns included, moves the subwindow.
TEST(Windex, NarrowSubwindowHasNoSideBands) {
    auto w = headlessWindow();
    w->subWinXs = 6291453;
    w->subWinXe = 6291453 + 7 * 16368;  // 7 pixels wide
    int xs = w->xScale(w->subWinXs), xe = w->xScale(w->subWinXe);
    ASSERT_LT(xe - xs, 8);
    for (int x = xs; x <= xe; x++) EXPECT_EQ(w->pointInSubWindow(x, 412), 1) << x;
}

// A drag moves just the edges that its zone names, and zone 1 moves opposite edges together, which
// keeps the size. Ten pixels are 10 * 16368 = 163680 world units on x and 10 * 20336 = 203360 on
// y, so the left edge goes from 6291453 to 6455133. Side zones ignore the movement along their
// edge, and zone 0 changes nothing.
TEST(Windex, SubwindowDrags) {
    struct Row {
        int zone, dx, dy;
        int xs, ys, xe, ye;
    } rows[] = {
        // zone move       subwindow after
        {1, 10, 0, 6455133, 6291453, 10649435, 10485755},
        {2, 10, 10, 6455133, 6494813, 10485755, 10485755},
        {3, 10, 10, 6291453, 6494813, 10485755, 10485755},
        {4, 10, 10, 6291453, 6494813, 10649435, 10485755},
        {5, -10, 10, 6127773, 6291453, 10485755, 10485755},
        {6, 10, 10, 6291453, 6291453, 10649435, 10485755},
        {7, 10, 10, 6455133, 6291453, 10485755, 10689115},
        {8, 10, 10, 6291453, 6291453, 10485755, 10689115},
        {9, 10, 10, 6291453, 6291453, 10649435, 10689115},
        {0, 10, 10, 6291453, 6291453, 10485755, 10485755},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.zone);
        auto w = headlessWindow();
        // The new pointer position comes first, then the old one.
        w->adjustSubWindow(r.zone, 500 + r.dx, 400 + r.dy, 500, 400);
        EXPECT_EQ(w->subWinXs, r.xs);
        EXPECT_EQ(w->subWinYs, r.ys);
        EXPECT_EQ(w->subWinXe, r.xe);
        EXPECT_EQ(w->subWinYe, r.ye);
    }
}

// The edges are not swapped when they cross: the left edge ends near pixel 784 while the right one
// stays at 640. Pixel 700 lies between them and still counts as outside.
TEST(Windex, TopLeftDraggedPastTheRightEdgeIsOutside) {
    auto w = headlessWindow();
    w->adjustSubWindow(2, 394 + 400, 319, 394, 319);
    EXPECT_GT(w->subWinXs, w->subWinXe);
    EXPECT_EQ(w->pointInSubWindow(700, 412), 0);
    EXPECT_EQ(w->pointInSubWindow(512, 412), 0);
}

TEST(Windex, FlatSubwindowDoesNotBecomeTheView) {
    auto w = headlessWindow();
    w->subWinXe = w->subWinXs;
    w->subWinToViewWin();
    EXPECT_EQ(w->viewXs, 0);
    EXPECT_EQ(w->viewXe, 16777215);
    // 100 world units are far less than a pixel here, yet they are accepted: only a zero extent in
    // world units is refused.
    w->subWinXe = w->subWinXs + 100;
    w->subWinToViewWin();
    EXPECT_EQ(w->viewXs, 6291453);
    EXPECT_EQ(w->viewYe, 10485755);
}

// The button sits above bit 24, x in bits 12 to 23 and y in bits 0 to 11. Values out of range are
// clamped, not masked: button 200 becomes 127, where masking would give 72, and the sign bit stays
// clear.
TEST(Windex, PointerPacking) {
    struct Row {
        int button, x, y, packed;
        // clang-format off
    } rows[] = {
        // button x      y      packed
        {1, 512, 412, (1 << 24) | (512 << 12) | 412},
        {3, 4095, 4095, (3 << 24) | (4095 << 12) | 4095},
        {1, -20, -1, 1 << 24},               // left of or above the window
        {2, 5000, 4096, (2 << 24) | (4095 << 12) | 4095},  // beyond 12 bits
        {200, 1, 1, (127 << 24) | (1 << 12) | 1},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x);
        EXPECT_EQ(packPointer(r.button, r.x, r.y), r.packed);
    }
}

// A line that fits 16 signed bits is left alone, even at -32768 and 32767. A longer one is cut at
// -30000 and 30000, along its own slope, so the diagonal row keeps its direction.
TEST(Windex, LinesBeyondSixteenBitsAreClipped) {
    struct Row {
        long long x1, y1, x2, y2;
        bool drawn;
        long long cx1, cy1, cx2, cy2;
    } rows[] = {
        // line                          drawn  after
        {10, 20, 1000, 800, true, 10, 20, 1000, 800},
        {-32768, 0, 32767, 0, true, -32768, 0, 32767, 0},
        {-100000, 100, 100000, 100, true, -30000, 100, 30000, 100},
        {500, -2000000000, 500, 2000000000, true, 500, -30000, 500, 30000},
        {-200000, -200000, 200000, 200000, true, -30000, -30000, 30000, 30000},
        {40000, 0, 90000, 800, false, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x1);
        // clipLine changes its arguments in place, so it gets copies. They are long long because a
        // row's span of 4000000000 does not fit an int.
        long long x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
        EXPECT_EQ(clipLine(x1, y1, x2, y2), r.drawn);
        // For an undrawn line the expected coordinates are mere fillers.
        if (!r.drawn) continue;
        EXPECT_EQ(x1, r.cx1);
        EXPECT_EQ(y1, r.cy1);
        EXPECT_EQ(x2, r.cx2);
        EXPECT_EQ(y2, r.cy2);
    }
}

// Clamping leaves a margin of 2 pixels around the window: x from -100000 to 100000 becomes -2 to
// 1027, a width of 1029. Zero sizes are still drawn, negative ones are not.
TEST(Windex, RectanglesBeyondSixteenBitsAreClamped) {
    struct Row {
        long long x, y, w, h;
        int xPixels, yPixels;
        bool drawn;
        long long cx, cy, cw, ch;
        // clang-format off
    } rows[] = {
        // rectangle                  window         drawn  after
        {10, 20, 30, 40,              1025, 825,     true,  10, 20, 30, 40},
        {0, 0, 0, 0,                  1025, 825,     true,  0, 0, 0, 0},
        {-100000, 10, 200000, 50,     1025, 825,     true,  -2, 10, 1029, 50},
        {100, -70000, 10, 80000,      1025, 825,     true,  100, -2, 10, 829},
        {40000, 10, 5, 5,             1025, 825,     false, 0, 0, 0, 0},
        {10, 10, -5, 5,               1025, 825,     false, 0, 0, 0, 0},
        // A window as large as the server allows: sizes stay within 16
        // unsigned bits, and a part beyond the signed 16-bit positions is
        // out of every request's reach.
        {-100000, -100000, 300000, 300000, 65535, 65535, true, -2, -2, 65535, 65535},
        {30000, 10, 20000, 5,         65535, 65535,  true,  30000, 10, 20000, 5},
        {40000, 10, 5, 5,             65535, 65535,  false, 0, 0, 0, 0},
        {10, 40000, 5, 5,             65535, 65535,  false, 0, 0, 0, 0},
        {-5, 32767, 70000, 70000,     65535, 65535,  true,  -2, 32767, 65535, 32770},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x);
        // Position and size are adjusted together. In the last row y stays 32767 and the bottom is
        // cut to 65537, which leaves 32770, while the width would be 65539 and is capped at 65535.
        long long x = r.x, y = r.y, w = r.w, h = r.h;
        EXPECT_EQ(clampRectangle(x, y, w, h, r.xPixels, r.yPixels), r.drawn);
        if (!r.drawn) continue;
        EXPECT_EQ(x, r.cx);
        EXPECT_EQ(y, r.cy);
        EXPECT_EQ(w, r.cw);
        EXPECT_EQ(h, r.ch);
    }
}
