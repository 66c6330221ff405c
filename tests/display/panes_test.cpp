// Pane geometry: the shrunken pane rectangle, the byte panes' bars and the
// super-probes' value boxes.
#include <gtest/gtest.h>

#include "display/display.h"
#include "display/panes.h"

TEST(Panes, Shrink) {
    struct Row {
        float sf;
        int x, y, w, h;
        int xs, ys, ws, hs;
    } rows[] = {
        // factor  rectangle             pane
        {0.25f, 0, 0, 1000, 1000, 375, 375, 250, 250},
        {0.25f, 0, 0, 101, 40, 38, 15, 25, 10},
        {0.66f, 0, 0, 100, 100, 17, 17, 66, 66},
        // the super-probe boxes of the input tab (100, 350, 50, 50) and the
        // output tab (850, 450, 50, 100) of a 1000 x 1000 tile
        {0.66f, 100, 350, 50, 50, 108, 358, 33, 33},
        {0.66f, 850, 450, 50, 100, 858, 467, 33, 66},
        {0.25f, 11184810, 8388607, 5592405, 8388607, 13281962, 11534335, 1398101, 2097151},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x);
        int xs, ys, ws, hs;
        shrink(r.sf, r.x, r.y, r.w, r.h, xs, ys, ws, hs);
        EXPECT_EQ(xs, r.xs);
        EXPECT_EQ(ys, r.ys);
        EXPECT_EQ(ws, r.ws);
        EXPECT_EQ(hs, r.hs);
    }
}

TEST(Panes, ByteBars) {
    struct Row {
        int slot, bar;
    } rows[] = {
        // slot bar
        {100, 70},
        {90, 62},  // 90 x 0.7 in double lies just below 63
        {0, 0},
        {10, 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slot);
        EXPECT_EQ(paneBarLength(r.slot), r.bar);
    }
}

TEST(Panes, NothingIsDrawnWithoutADisplayState) {
    // Outside a run the pane operations only do their arithmetic.
    SignalValue v[8] = {ZERO, ONE, XXX, HIZ, UNINITIALIZED, ZERO, ONE, SignalValue(7)};
    drawPane(0, 0, 1000, 1000, ONE, true, 0.25f);
    drawPane(0, 0, 1000, 1000, SignalValue(9), false, 0.25f);
    drawPane_byte(0, 0, 1000, 1000, v, true, 0.25f);
    drawPane_byte_h(0, 0, 7, 1000, v, true, 0.25f);
}
