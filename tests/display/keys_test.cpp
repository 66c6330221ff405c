// Operator keys and mouse actions without a window: every function-key,
// cursor-key and character operation, the key strings, the switch keys and
// the mouse buttons in both windowing modes.
#include <gtest/gtest.h>

#include <string>

#include "circuits.h"
#include "display/icons.h"
#include "display/operator.h"
#include "display/rendering.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "kernel/registration.h"

using namespace displaycircuits;

// Runs one operation with stderr captured and returns the text it wrote. The operation's changes
// to global and display state stay in force, so a caller can check the message first and the flags
// afterwards.
static std::string keyMessage(void (*op)(int), int code) {
    return captureStderr([&] { op(code); });
}

// Two levels of parts without pane hooks, so redraws write nothing.
static void quiet() {
    // One part at level 1 and, through the nested SD, one at level 2 (ab.aa), so the deepest level
    // is 2. DisplayLevels relies on that limit, and on the silence when it expects an empty
    // message from keys that redraw.
    addStandardComponent(nullptr, andIcon, "top", SD("aa"), One, noWires(), noWires());
    addStandardComponent(nullptr, andIcon, "deep", SD(SD("ab"), "aa"), One, noWires(), noWires());
}

// A row names its flag either as a member of the display state or as a global; the other pointer
// stays null. Two presses per row check the toggle both ways and leave the flag as it was found.
TEST(Keys, FunctionKeyToggles) {
    struct Row {
        int code;
        int PhaseFive::*flag;
        int* control;
    } rows[] = {
        // code flag of the display state            control flag
        {2, &PhaseFive::interconnectFlag, nullptr},
        {3, &PhaseFive::labelGateFlag, nullptr},
        {4, &PhaseFive::drawComponentLeadsFlag, nullptr},
        {5, &PhaseFive::labelLinesFlag, nullptr},
        {6, nullptr, &displayTimeFlag},
        {7, nullptr, &connectMuxOnlyFlag},
        {8, &PhaseFive::superProbeSelect, nullptr},
        {9, &PhaseFive::newWindowingMode, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        buildCircuit(quiet);
        // A member pointer names no object, so it is bound to phaseFive only here, after the build
        // has set up the display state for this row.
        int* f = r.flag ? &(phaseFive->*r.flag) : r.control;
        int before = *f;
        EXPECT_EQ(keyMessage(FunctionKeyOperate, r.code), "");
        // The XOR makes the check independent of the starting value: a flag that starts at 1, as
        // interconnectFlag does, must read 0 here, and one that starts at 0 must read 1.
        EXPECT_EQ(*f, before ^ 1);
        FunctionKeyOperate(r.code);
        EXPECT_EQ(*f, before);
    }
}

// Both keys only raise a request flag. No iteration is run in between, so the flags can be read
// directly after the key.
TEST(Keys, FunctionKeysOfTheRun) {
    buildCircuit(probes);
    FunctionKeyOperate(1);
    EXPECT_EQ(reStart, 1);
    FunctionKeyOperate(10);
    EXPECT_EQ(done, 1);
}

TEST(Keys, DisplayLevels) {
    buildCircuit(quiet);  // levels 1 and 2
    struct Row {
        int code, from, to;
    } rows[] = {
        // code from to
        {20, 1, 2}, {35, 1, 2}, {35, 2, 2},  // more detail, not past the deepest
        {21, 1, 2}, {33, 1, 2},              // the most detail
        {24, 2, 1}, {27, 2, 1},              // the least detail
        {29, 2, 1}, {37, 2, 1}, {29, 1, 1},  // less detail, not above 1
        {31, 2, 2},                          // redraw only
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        // The circuit is built once for the whole table, so the level is set by hand for each row.
        // No row depends on where the one before it ended.
        phaseFive->currentGraphicDisplayLevel = r.from;
        EXPECT_EQ(keyMessage(FunctionKeyOperate, r.code), "");
        EXPECT_EQ(phaseFive->currentGraphicDisplayLevel, r.to);
    }
}

TEST(Keys, UnusedFunctionKeys) {
    buildCircuit(probes);
    // Codes on both sides of the used ranges and in the gaps between them. The number is printed
    // as given, so -3 reads "F-3".
    const int unused[] = {0, 11, 19, 22, 23, 25, 26, 28, 30, 32, 34, 36, 38, -3};
    for (int code : unused) {
        SCOPED_TRACE(code);
        // The exact match also rules out a redraw, because redrawing this circuit would add probe
        // lines to the captured text.
        EXPECT_EQ(keyMessage(FunctionKeyOperate, code),
                  "Unused Function key F" + std::to_string(code) + "\n");
    }
}

// Key 0 raises the stall level by one up to 30, key 1 clears it, key 2 lowers it by one down to 0,
// and key 3 sets the halt flag without touching the stall level.
TEST(Keys, CursorKeys) {
    buildCircuit(probes);
    struct Row {
        int code, stallBefore, stallAfter, haltAfter;
        const char* message;
    } rows[] = {
        // code before after halt message
        {0, 0, 1, 0, ""},
        {0, 29, 30, 0, ""},
        {0, 30, 30, 0, ""},  // the top of the range
        {1, 12, 0, 0, ""},
        {2, 5, 4, 0, ""},
        {2, 0, 0, 0, ""},
        {3, 0, 0, 1, ""},
        {-1, 0, 0, 0, "Unused Cursor key = -1\n"},
        {4, 0, 0, 0, "Unused Cursor key = 4\n"},
        {5, 0, 0, 0, "Unused Cursor key = 5\n"},
        {6, 0, 0, 0, "Unused Cursor key = 6\n"},
        {14, 0, 0, 0, "Unused Cursor key = 14\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        stallLevel = r.stallBefore;
        // Key 3 leaves the halt flag set, and the rows after it expect 0, so it has to be cleared
        // for each row.
        haltFlag = 0;
        EXPECT_EQ(keyMessage(CursorKeyOperate, r.code), r.message);
        EXPECT_EQ(stallLevel, r.stallAfter);
        EXPECT_EQ(haltFlag, r.haltAfter);
    }
}

// The strings are filled in while the circuit is being built, because the same buildCircuit call
// replays them later on.
static void keyStrings() {
    probes();
    std::snprintf(FunctionKeyString, sizeof FunctionKeyString, "0");
    // One key per character: three 0 keys raise the stall level from 0 to 3, then the 3 key halts.
    std::snprintf(CursorKeyString, sizeof CursorKeyString, "0003");
}

TEST(Keys, KeyStringsAreReplayedAtTheStart) {
    std::string err = captureStderr([] { buildCircuit(keyStrings); });
    // A search rather than an exact match, since the start-up drawing writes its probe lines to
    // the same stream.
    EXPECT_NE(err.find("Unused Function key F0\n"), std::string::npos) << err;
    EXPECT_EQ(stallLevel, 3);
    EXPECT_EQ(haltFlag, 1);
}

TEST(Keys, ControlCharacters) {
    buildCircuit(probes);
    struct Row {
        int k, levelBefore, levelAfter;
        const char* message;
    } rows[] = {
        // k    level  message
        {1, 2, 1, ""},   // control-A: the least detail
        {13, 1, 2, ""},  // control-M and Return: one more
        {14, 2, 1, ""},  // control-N: one less
        {26, 1, 2, ""},  // control-Z: the most detail
        {12, 2, 2, ""},  // control-L: redraw
        {9, 1, 1, "Keyboard input:  Control character (int=9) unmapped.\n"},
        {8, 1, 1, "Keyboard input:  Control character (int=8) unmapped.\n"},
        {27, 1, 1, "Keyboard input:  Control character (int=27) unmapped.\n"},
        {-23, 1, 1, "Keyboard input:  Control character (int=-23) unmapped.\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.k);
        phaseFive->currentGraphicDisplayLevel = r.levelBefore;
        // Mapped keys redraw, so their rows only require that no "Keyboard" text appears. Unmapped
        // codes, the negative one included, must produce exactly their message, which also shows
        // that they redraw nothing.
        std::string err = keyMessage(CharacterKeyOperate, r.k);
        // The redraws write the probe lines; the message is the last line.
        if (*r.message) EXPECT_EQ(err, r.message);
        else EXPECT_EQ(err.find("Keyboard"), std::string::npos);
        EXPECT_EQ(phaseFive->currentGraphicDisplayLevel, r.levelAfter);
    }
}

// The hooks are plain functions that capture nothing, so their call counts are kept at file scope.
static int firstHookCalls, secondHookCalls;
static void firstHook(int) { firstHookCalls++; }
static void secondHook(int) { secondHookCalls++; }

// A key is bound to a wire's serial number, and the part that outputs that wire answers it. Two
// wires share 'k' to test which part wins; the part on 'h' is added through the short form, which
// takes no hook.
static void sharedKeys() {
    Signal s(3, "s");
    phaseOne->switchList.add(s.serialNumber[0], 'k');
    addStandardComponent(nullptr, rectIcon, nullptr, firstHook, 0, 1, "k1", SD("aa"), noWires(),
                         noWires(), s[0], 0, nullptr, 0, nullptr, 0, 0, 0);
    phaseOne->switchList.add(s.serialNumber[1], 'k');
    addStandardComponent(nullptr, rectIcon, nullptr, secondHook, 0, 1, "k2", SD("ab"), noWires(),
                         noWires(), s[1], 0, nullptr, 0, nullptr, 0, 0, 0);
    phaseOne->switchList.add(s.serialNumber[2], 'h');
    addStandardComponent(nullptr, rectIcon, "nohook", SD("ac"), noWires(), noWires(), s[2]);
}

TEST(Keys, CharacterKeys) {
    buildCircuit(sharedKeys);
    // The counters outlive a build, so they are cleared after it and count only the key presses
    // below.
    firstHookCalls = secondHookCalls = 0;
    EXPECT_EQ(keyMessage(CharacterKeyOperate, 'k'), "");
    EXPECT_EQ(firstHookCalls, 1);  // only the first registered answers
    EXPECT_EQ(secondHookCalls, 0);
    pressKey('k');  // the tests' key press is the display's
    EXPECT_EQ(firstHookCalls, 2);
    EXPECT_EQ(secondHookCalls, 0);
    EXPECT_EQ(keyMessage(CharacterKeyOperate, 'h'),
              "Keyboard input maps to a component, but no function exists\n");
    EXPECT_EQ(keyMessage(CharacterKeyOperate, 'q'),
              "Keyboard input:  Character (char=q,int=113) with no corresponding component "
              "activation defined.\n");
}

TEST(Keys, SwitchKeyTogglesItsWire) {
    buildCircuit(probes);
    // The switch's wire is still UNINITIALIZED after the build. Settling lets the initial ZERO
    // arrive, and the later calls do the same for each toggled value before it is read.
    settle();
    int s = phaseTwo->outputs[switchA][0];
    EXPECT_EQ(wireValue(s), ZERO);
    // Event code 1 delivers a key, here the one bound to the switch.
    windowEventOperate(1, 'a');
    settle();
    EXPECT_EQ(wireValue(s), ONE);
    windowEventOperate(1, 'a');
    settle();
    EXPECT_EQ(wireValue(s), ZERO);
}

// Events 8, 10 and 9 are press, motion and release. panState is 1 only between a press inside the
// subwindow and the release, and motion moves the subwindow only during that time.
TEST(Mouse, DragTheSubwindowInTheNewMode) {
    buildCircuit(probes);
    Windex* w = phaseFive->windexPointer;
    windowEventOperate(8, packPointer(1, 512, 412));
    EXPECT_EQ(windowInput.panState, 1);
    windowEventOperate(10, packPointer(0, 522, 412));
    // Ten pixels to the right move both edges by 163,680 world units, from 6291453 and 10485755,
    // so the width stays 4,194,302. The pointer's row did not change, so neither does the Y edge.
    EXPECT_EQ(w->subWinXs, 6455133);
    EXPECT_EQ(w->subWinXe, 10649435);
    EXPECT_EQ(w->subWinYs, 6291453);
    windowEventOperate(9, packPointer(1, 522, 412));
    EXPECT_EQ(windowInput.panState, 0);
    windowEventOperate(10, packPointer(0, 600, 500));  // no drag under way
    EXPECT_EQ(w->subWinXs, 6455133);
    // A press outside the subwindow grabs nothing.
    windowEventOperate(8, packPointer(1, 10, 10));
    EXPECT_EQ(windowInput.panState, 0);
    windowEventOperate(10, packPointer(0, 50, 50));
    EXPECT_EQ(w->subWinXs, 6455133);
}

TEST(Mouse, ZoomAndResetInTheNewMode) {
    buildCircuit(probes);
    Windex* w = phaseFive->windexPointer;
    // Button 2 copies the subwindow's bounds into the view and button 3 restores the whole world.
    // Neither moves the subwindow, and the pointer may lie outside it.
    windowEventOperate(8, packPointer(2, 100, 100));
    EXPECT_EQ(w->viewXs, 6291453);
    EXPECT_EQ(w->viewXe, 10485755);
    EXPECT_EQ(w->subWinXs, 6291453);  // now framing the whole window
    windowEventOperate(8, packPointer(3, 100, 100));
    EXPECT_EQ(w->viewXs, 0);
    EXPECT_EQ(w->viewYe, 16777215);
    EXPECT_EQ(w->subWinXs, 6291453);
    // The wheel's buttons are taken and ignored.
    windowEventOperate(8, packPointer(4, 100, 100));
    windowEventOperate(8, packPointer(5, 100, 100));
    EXPECT_EQ(w->viewXs, 0);
}

TEST(Mouse, OldModeZoomsBetweenTwoCorners) {
    buildCircuit(probes);
    Windex* w = phaseFive->windexPointer;
    // F9 switches the new mode off. Button 1 then remembers a corner, button 3 zooms to the
    // rectangle between that corner and the pointer, and button 2 resets the view.
    FunctionKeyOperate(9);
    // Before any button-1 press the remembered corner is pixel (0, 0).
    windowEventOperate(8, packPointer(3, 1025, 825));
    // The zoom ends one unit short of the world's edge, which lets the next check tell a real
    // reset from a view left unchanged.
    EXPECT_EQ(w->viewXe, 16777214);
    windowEventOperate(8, packPointer(2, 0, 0));  // the whole world again
    EXPECT_EQ(w->viewXe, 16777215);
    windowEventOperate(8, packPointer(1, 256, 206));
    EXPECT_EQ(windowInput.panState, 0);
    windowEventOperate(8, packPointer(3, 768, 618));
    // With the whole world in view a pixel spans about 16368.01 units across and 20336.02 down, so
    // corner (256, 206) gives 4190211 and 4189219 after truncation. The reset above is needed for
    // these numbers to hold.
    EXPECT_EQ(w->viewXs, 4190211);
    EXPECT_EQ(w->viewYs, 4189219);
    EXPECT_EQ(w->viewXe, 12570635);
    EXPECT_EQ(w->viewYe, 12567659);
    // A zoom onto one point keeps the view.
    windowEventOperate(8, packPointer(1, 300, 300));
    // Both corners coincide, so the rectangle has no width or height and the previous bounds must
    // survive.
    windowEventOperate(8, packPointer(3, 300, 300));
    EXPECT_EQ(w->viewXs, 4190211);
    EXPECT_EQ(w->viewXe, 12570635);
}
