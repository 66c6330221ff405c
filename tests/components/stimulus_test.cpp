// Stimulus parts: Switch, Pulser, PowerOn, Clock and Stop. Their state
// machines and timing are checked as traces of (time, value) changes of the
// driven wire; construction errors as exact messages with exit status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/components.h"
#include "display/icons.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "stimulus.h"

namespace {

// Runs the loop until it settles, ends, or has applied the events of time
// `until` (or would pass it with nothing activated), and lists every change
// of the wire as "time VALUE". Components activated by the last events are
// evaluated by the next call, as the display's poll comes in between.
std::string trace(int serial, SimTime until) {
    std::string out;
    SignalValue last = wireValue(serial);
    while (!done && !phaseFour->settled()) {
        if (!anyActivated() && phaseFour->skewHeap.min().time > until) break;
        if (!phaseFour->runIteration()) break;
        if (wireValue(serial) != last) {
            last = wireValue(serial);
            if (!out.empty()) out += ", ";
            out += std::to_string(now()) + " " + valueName(last);
        }
        if (now() >= until) break;
    }
    return out;
}

int wire0, wire1;

void buildPowerOn30Zero() {
    Signal w(1, "w");
    wire0 = w.serialNumber[0];
    PowerOn(SD("aa"), w, 30, Zero);
}
void buildPowerOn30One() {
    Signal w(1, "w");
    wire0 = w.serialNumber[0];
    PowerOn(SD("aa"), w, 30, One);
}
void buildClockZero() {
    Signal w(1, "w");
    wire0 = w.serialNumber[0];
    Clock(SD("aa"), w, 20, 5, 50, Zero);
}
void buildClockOne() {
    Signal w(1, "w");
    wire0 = w.serialNumber[0];
    Clock(SD("aa"), w, 20, 5, 50, One);
}
void buildPulser() {
    Signal w(1, "w");
    wire0 = w.serialNumber[0];
    Pulser(SD("aa"), w, 'p', 20, Zero);
}
// A 3-wire out: only bit 0 is driven.
void buildWideClock() {
    Signal w(3, "w");
    wire0 = w.serialNumber[0];
    wire1 = w.serialNumber[1];
    Clock(SD("aa"), w, 20, 5, 50, Zero);
}

}  // namespace

TEST(Stimulus, TimedPartsFromStart) {
    struct Row {
        const char* what;
        void (*build)();
        SimTime until;
        const char* changes;
    } rows[] = {
        // part               build                 until  changes of out bit 0
        {"PowerOn Zero", buildPowerOn30Zero, 1000, "7 XXX, 10 ZERO, 34 XXX, 39 ONE"},
        {"PowerOn One", buildPowerOn30One, 1000, "7 XXX, 10 ONE, 34 XXX, 39 ZERO"},
        {"Clock Zero", buildClockZero, 160,
         "7 XXX, 10 ZERO, 19 XXX, 24 ONE, 48 XXX, 53 ZERO, 87 XXX, 92 ONE, 116 XXX, 121 ZERO, "
         "155 XXX, 160 ONE"},
        {"Clock One", buildClockOne, 92,
         "7 XXX, 10 ONE, 19 XXX, 24 ZERO, 48 XXX, 53 ONE, 87 XXX, 92 ZERO"},
        {"Pulser unpressed", buildPulser, 1000, "7 XXX, 10 ZERO"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        buildCircuit(r.build);
        EXPECT_EQ(trace(wire0, r.until), r.changes);
    }
}

// Programmed times from -4 to -1: the change comes t + 4 and t + 9 after
// the value it is timed from, at the present time itself for -4.
namespace {
void buildClockShortRest() {
    Signal w(1, "w");
    wire0 = w.serialNumber[0];
    Clock(SD("aa"), w, 20, 5, 18, Zero);  // rest phase period - duration = -2
}
void buildClockEarly() {
    Signal w(1, "w");
    wire0 = w.serialNumber[0];
    Clock(SD("aa"), w, -2, -4, 0, Zero);
}
void buildPowerOnEarly() {
    Signal w(1, "w");
    wire0 = w.serialNumber[0];
    PowerOn(SD("aa"), w, -3, Zero);
}
void buildPulserEarly() {
    Signal w(1, "w");
    wire0 = w.serialNumber[0];
    Pulser(SD("aa"), w, 'p', -2, Zero);
}
}  // namespace

TEST(Stimulus, EarlyProgrammedTimes) {
    struct Row {
        const char* what;
        void (*build)();
        SimTime until;
        const char* changes;
    } rows[] = {
        // The rest phase lasts -2 + 9 units: a cycle of period + 18 = 36.
        {"Clock rest -2", buildClockShortRest, 96,
         "7 XXX, 10 ZERO, 19 XXX, 24 ONE, 48 XXX, 53 ZERO, 55 XXX, 60 ONE, 84 XXX, 89 ZERO, "
         "91 XXX, 96 ONE"},
        // Offset -4 shows XXX at 10 itself, in the iteration after ZERO.
        {"Clock offset -4 duration -2", buildClockEarly, 69,
         "7 XXX, 10 ZERO, 10 XXX, 15 ONE, 17 XXX, 22 ZERO, 28 XXX, 33 ONE, 35 XXX, 40 ZERO, "
         "46 XXX, 51 ONE, 53 XXX, 58 ZERO, 64 XXX, 69 ONE"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        buildCircuit(r.build);
        EXPECT_EQ(trace(wire0, r.until), r.changes);
    }

    // Changes asked for before the wire's pending ones are moved after
    // them, the definite value with a timing warning.
    std::string changes;
    buildCircuit(buildPowerOnEarly);
    std::string err = captureStderr([&] { changes = trace(wire0, 1000); });
    EXPECT_EQ(changes, "7 XXX, 10 ZERO, 11 XXX, 12 ONE");
    EXPECT_NE(err.find("TIME WARP"), std::string::npos);

    buildCircuit(buildPulserEarly);
    trace(wire0, 1000);
    ASSERT_EQ(now(), 10u);
    err = captureStderr([] { pressKey('p'); });
    EXPECT_NE(err.find("TIME WARP"), std::string::npos);
    EXPECT_EQ(trace(wire0, 1000), "17 XXX, 20 ONE, 21 XXX, 22 ZERO");
}

TEST(Stimulus, ClockPeriodIsPeriodPlus18) {
    buildCircuit(buildClockZero);
    trace(wire0, 160);
    // From ONE settled at 160, three more cycles of 68.
    EXPECT_EQ(trace(wire0, 160 + 3 * 68),
              "184 XXX, 189 ZERO, 223 XXX, 228 ONE, 252 XXX, "
              "257 ZERO, 291 XXX, 296 ONE, 320 XXX, 325 ZERO, "
              "359 XXX, 364 ONE");
}

TEST(Stimulus, OnlyFirstOutputWireIsDriven) {
    buildCircuit(buildWideClock);
    EXPECT_EQ(trace(wire0, 24), "7 XXX, 10 ZERO, 19 XXX, 24 ONE");
    EXPECT_EQ(wireValue(wire1), UNINITIALIZED);
}

TEST(Stimulus, PulserKeyPresses) {
    buildCircuit(buildPulser);
    trace(wire0, 1000);
    ASSERT_EQ(now(), 10u);
    pressKey('p');
    EXPECT_EQ(trace(wire0, 1000), "17 XXX, 20 ONE, 34 XXX, 39 ZERO");
    pressKey('p');
    EXPECT_EQ(trace(wire0, 1000), "46 XXX, 49 ONE, 63 XXX, 68 ZERO");
    // A press during a pulse asks for changes before the pending return to
    // ZERO at 97: they are moved after it (the ONE with a timing warning),
    // and the new return comes 29 units after the press.
    pressKey('p');
    EXPECT_EQ(trace(wire0, 78), "75 XXX, 78 ONE");
    std::string err = captureStderr([] { pressKey('p'); });
    EXPECT_NE(err.find("TIME WARP"), std::string::npos);
    EXPECT_EQ(trace(wire0, 1000), "92 XXX, 97 ZERO, 98 XXX, 99 ONE, 102 XXX, 107 ZERO");
}

namespace {
int bit1, bit0;
void buildSwitch2(const Signal& init) {
    Signal s(2, "sw");
    bit1 = s.serialNumber[1];
    bit0 = s.serialNumber[0];
    Switch(SD("aa"), s, 'a', init, "lbl");
}
void buildSwitchZero() { buildSwitch2(Zero); }
void buildSwitchOne() { buildSwitch2(One); }
}  // namespace

TEST(Stimulus, SwitchKeysToggleTheirBits) {
    buildCircuit(buildSwitchZero);
    // Both bits take the rest value at start.
    EXPECT_EQ(trace(bit0, 1000), "7 XXX, 10 ZERO");
    EXPECT_EQ(wireValue(bit1), ZERO);
    pressKey('b');  // bit 0
    EXPECT_EQ(trace(bit0, 1000), "17 XXX, 20 ONE");
    EXPECT_EQ(wireValue(bit1), ZERO);
    pressKey('b');
    EXPECT_EQ(trace(bit0, 1000), "27 XXX, 30 ZERO");
    pressKey('a');  // bit 1
    EXPECT_EQ(trace(bit1, 1000), "37 XXX, 40 ONE");
    EXPECT_EQ(wireValue(bit0), ZERO);
}

TEST(Stimulus, SwitchStartingAtOne) {
    buildCircuit(buildSwitchOne);
    EXPECT_EQ(trace(bit0, 1000), "7 XXX, 10 ONE");
    pressKey('b');
    EXPECT_EQ(trace(bit0, 1000), "17 XXX, 20 ZERO");
}

// Switch parts register highest bit first, each right after binding its key.
namespace {
char keyOf;
int width;
std::string labelOf;
const char* sdDecal;
int switchWires[3];
void buildSwitchRow() {
    Signal s(width, "sw");
    for (int i = 0; i < width; i++) switchWires[i] = s.serialNumber[i];
    Switch(SD("aa", sdDecal), s, keyOf, One, labelOf);
}
}  // namespace

TEST(Stimulus, SwitchKeysAndCaptions) {
    struct Row {
        char key;
        int width;
        const char* label;
        const char* sdDecal;
        const char* caption;
        int keys[3];  // key of component 0, 1, 2 (highest bit first)
    } rows[] = {
        // key   width label    sd decal  caption     keys by component
        {'a', 2, "lbl", nullptr, "a:lbl", {'a', 'b'}},
        {'a', 2, "", nullptr, "a:sw[0]", {'a', 'b'}},
        {'a', 1, "", nullptr, "a:sw", {'a'}},
        {'0', 1, "0:RST", nullptr, "0:0:RST", {'0'}},
        {'x', 3, "lbl", "D", "D", {'x', 'y', 'z'}},
        // Keys are computed modulo 256.
        {'\xff', 2, "k", nullptr, "\xff:k", {-1, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caption);
        keyOf = r.key;
        width = r.width;
        labelOf = r.label;
        sdDecal = r.sdDecal;
        buildCircuit(buildSwitchRow);
        ASSERT_EQ(phaseTwo->numberOfComponents, r.width);
        ASSERT_EQ(phaseTwo->numberOfSwitches, r.width);
        for (int c = 0; c < r.width; c++) {
            EXPECT_STREQ(phaseTwo->decal[c], r.caption);
            EXPECT_EQ(phaseTwo->activationsFromWindow[c][0], r.keys[c]);
            EXPECT_EQ(phaseTwo->activationsFromWindow[c][1], c);
            EXPECT_EQ(phaseTwo->activationsFromWindow[c][2], switchWires[r.width - 1 - c]);
            EXPECT_EQ(phaseTwo->outputs[c][0], switchWires[r.width - 1 - c]);
        }
    }
}

namespace {
void buildEmptySwitch() { Switch(SD("aa"), Signal(0, "sw"), 'a', Zero, "lbl"); }
void buildEmptySwitchNoLabel() { Switch(SD("aa"), Signal(0, "sw"), 'a', Zero, ""); }
}  // namespace

TEST(Stimulus, SwitchWithEmptyOut) {
    buildCircuit(buildEmptySwitch);
    EXPECT_EQ(phaseTwo->numberOfComponents, 0);
    EXPECT_EQ(phaseTwo->numberOfSwitches, 0);
    // Without a label the caption asks for the name of out bit 0.
    EXPECT_EXIT(buildCircuit(buildEmptySwitchNoLabel), ::testing::ExitedWithCode(1),
                ::testing::Eq(std::string("Signal :: operator[] subscript out of range--\n"
                                          "  -- Signal = sw sub = 0\n")));
}

namespace {
void buildStopAt30() {
    Signal w(1, "w");
    wire0 = w.serialNumber[0];
    PowerOn(SD("aa"), w, 30, Zero);
    Stop(SD("ab"), w);
}
}  // namespace

TEST(Stimulus, StopEndsTheRunWhenItsInputIsOne) {
    buildCircuit(buildStopAt30);
    // ZERO at 10 does nothing; ONE at 39 sets done in the iteration after it.
    EXPECT_EQ(trace(wire0, 1000), "7 XXX, 10 ZERO, 34 XXX, 39 ONE");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(now(), 39u);
    EXPECT_FALSE(phaseFour->runIteration() && !done);
}

TEST(Stimulus, RestartStartsPartsOver) {
    // A pending power-on flip is dropped and scheduled anew.
    buildCircuit(buildPowerOn30Zero);
    trace(wire0, 10);
    ASSERT_EQ(wireValue(wire0), ZERO);
    reStart = 1;
    EXPECT_EQ(trace(wire0, 1000), "7 XXX, 10 ZERO, 34 XXX, 39 ONE");

    // A pending pulse end is dropped; the pulser drives its rest value.
    buildCircuit(buildPulser);
    trace(wire0, 1000);
    pressKey('p');
    trace(wire0, 20);
    ASSERT_EQ(wireValue(wire0), ONE);
    reStart = 1;
    EXPECT_EQ(trace(wire0, 1000), "7 XXX, 10 ZERO");
    EXPECT_TRUE(phaseFour->settled());
}

// Registration: one row per part, its hooks, flags and integer parameters.
namespace {
void buildAllParts() {
    Signal a(1, "a"), b(1, "b"), c(1, "c");
    Pulser(SD("aa"), a, 'p', 20, One);
    PowerOn(SD("ab"), b, 30, Zero);
    Clock(SD("ac"), c, 20, 5, 50, One);
    Stop(SD("ad"), c);
}
}  // namespace

TEST(Stimulus, Registration) {
    buildCircuit(buildAllParts);
    struct Row {
        ComponentHook evaluate, draw, key;
        int selfActivating;
        const char* decal;
        int parameters;
        int p[4];
    } rows[] = {
        // evaluate  pane        key           self decal      params
        {nullptr, switchPane, togglePulser, 1, "p", 2, {20, 1}},
        {powerOn, switchPane, nullptr, 1, "PowerOn", 2, {30, 0}},
        {clock, switchPane, nullptr, 1, "Clock", 4, {20, 5, 50, 1}},
        {stop, nullptr, nullptr, 0, "Stop", 0, {}},
    };
    ASSERT_EQ(phaseTwo->numberOfComponents, 4);
    for (int c = 0; c < 4; c++) {
        SCOPED_TRACE(c);
        const Row& r = rows[c];
        EXPECT_EQ(phaseTwo->logicEvaluate[c], r.evaluate);
        EXPECT_EQ(phaseTwo->drawDynamic[c], r.draw);
        EXPECT_EQ(phaseTwo->xEventTriggered[c], r.key);
        EXPECT_EQ(phaseTwo->selfActivating[c], r.selfActivating);
        EXPECT_EQ(phaseTwo->outputOverloadable[c], 0);
        EXPECT_EQ(phaseTwo->iconArray[c], rectIcon);
        EXPECT_STREQ(phaseTwo->decal[c], r.decal);
        ASSERT_EQ(phaseTwo->numberOfIntegerParameters[c], r.parameters);
        for (int i = 0; i < r.parameters; i++) EXPECT_EQ(phaseTwo->integerParameters[c][i], r.p[i]);
    }
    EXPECT_EQ(phaseTwo->numberOfDataInputs[3], 1);
    EXPECT_EQ(phaseTwo->numberOfOutputs[3], 0);
    EXPECT_EQ(phaseTwo->numberOfSwitches, 1);
    EXPECT_EQ(phaseTwo->activationsFromWindow[0][0], 'p');
}

// Construction errors: small components stop at once with status 1.
namespace {
void pulserNoOut() { Pulser(SD("aa"), noWires(), 'p', 20, Zero); }
void pulserNoInit() { Pulser(SD("aa"), Signal(1, "w"), 'p', 20, noWires()); }
void pulserNegative() { Pulser(SD("aa"), Signal(1, "w"), 'p', -5, Zero); }
void powerOnNoOut() { PowerOn(SD("ab"), noWires(), 30, Zero); }
void powerOnNegative() { PowerOn(SD("ab"), Signal(1, "w"), -5, Zero); }
void clockNoInit() { Clock(SD("ac"), Signal(1, "w"), 20, 5, 50, noWires()); }
void clockNegativeDuration() { Clock(SD("ac"), Signal(1, "w"), -5, 5, 50, Zero); }
void clockNegativeOffset() { Clock(SD("ac"), Signal(1, "w"), 20, -5, 50, Zero); }
void clockNegativePeriod() { Clock(SD("ac"), Signal(1, "w"), 0, 5, -5, Zero); }
void clockShortPeriod() { Clock(SD("ac"), Signal(1, "w"), 20, 5, 15, Zero); }
void stopNoIn() { Stop(SD("ad"), noWires()); }
void switchNoInit() { Switch(SD("ae"), Signal(2, "w"), 'a', noWires(), "x"); }
}  // namespace

TEST(Stimulus, ConstructionErrors) {
    struct Row {
        void (*build)();
        const char* message;
    } rows[] = {
        {pulserNoOut, "ERROR -- Pulser at aa length error:  out.length = 0 init.length = 1\n"},
        {pulserNoInit, "ERROR -- Pulser at aa length error:  out.length = 1 init.length = 0\n"},
        {pulserNegative,
         "ERROR -- Pulser at aa time error:  duration = -5 should not be below -4\n"},
        {powerOnNoOut, "ERROR -- PowerOn at ab length error:  out.length = 0 init.length = 1\n"},
        {powerOnNegative, "ERROR -- PowerOn at ab time error:  time = -5 should not be below -4\n"},
        {clockNoInit, "ERROR -- Clock at ac length error:  out.length = 1 init.length = 0\n"},
        {clockNegativeDuration,
         "ERROR -- Clock at ac time error:  duration = -5 should not be below -4\n"},
        {clockNegativeOffset,
         "ERROR -- Clock at ac time error:  offset = -5 should not be below -4\n"},
        {clockNegativePeriod,
         "ERROR -- Clock at ac time error:  period = -5 should not be below -4\n"},
        {clockShortPeriod,
         "ERROR -- Clock at ac time error:  period - duration = -5 should not be below -4\n"},
        {stopNoIn, "ERROR -- Stop at ad length error:  in.length = 0\n"},
        {switchNoInit, "ERROR -- Switch at ae length error:  out.length = 2 init.length = 0\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        EXPECT_EXIT(buildCircuit(r.build), ::testing::ExitedWithCode(1),
                    ::testing::Eq(std::string(r.message)));
    }
}
