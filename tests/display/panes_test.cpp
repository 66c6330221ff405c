// Pane geometry: the shrunken pane rectangle, the byte panes' bars and the
// super-probes' value boxes; what the pane operations leave undrawn.
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/display.h"
#include "display/panes.h"
#include "display/rendering.h"
#include "display/windex.h"
#include "harness.h"
#include "xsession.h"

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

// In an open window the pane operations draw nothing while there is no
// display state (outside a run), and nothing for a code that is no signal
// value. The same drawings with values, as a run makes them, change the
// picture: the comparisons can see a drawing.
TEST(Panes, NothingIsDrawnWithoutADisplayStateOrForANonValue) {
    REQUIRE_X_SERVER();
    setenv("DISPLAY", xsession::Server::get().name.c_str(), 1);
    buildCircuit([] {}, true);
    Windex* w = phaseFive->windexPointer;
    ASSERT_NE(w->display, nullptr);
    auto picture = [w] { return xsession::grab(w->window, w->display); };
    const xsession::Picture blank = picture();
    ASSERT_GT(blank.w, 0);

    const SignalValue values[8] = {ZERO, ONE, XXX, HIZ, UNINITIALIZED, ZERO, ONE, XXX};
    // Codes past ONE that the enumeration can still hold.
    const SignalValue nonValues[8] = {SignalValue(5), SignalValue(7), SignalValue(6),
                                      SignalValue(5), SignalValue(6), SignalValue(7),
                                      SignalValue(5), SignalValue(6)};
    auto drawAll = [](const SignalValue* v) {
        drawPane(0, 0, worldMax, worldMax, v[0], true, 0.25f);
        drawPane(0, 0, worldMax, worldMax / 2, v[1], false, 0.25f);
        drawPane_byte(0, worldMax / 2, worldMax / 2, worldMax / 2, const_cast<SignalValue*>(v),
                      true, 0.5f);
        drawPane_byte_h(worldMax / 2, worldMax / 2, worldMax / 2, worldMax / 2,
                        const_cast<SignalValue*>(v), true, 0.5f);
    };

    drawAll(nonValues);
    EXPECT_EQ(picture(), blank) << "a code that is no value was drawn";

    PhaseFive* state = phaseFive;
    phaseFive = nullptr;
    drawAll(values);
    phaseFive = state;
    EXPECT_EQ(picture(), blank) << "drawn without a display state";

    drawAll(values);
    EXPECT_NE(picture(), blank);
    displayEnd();
}
