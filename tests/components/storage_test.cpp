// Edge-triggered storage parts and the strobe cycle: each part's state
// machine as rows of inputs and the outputs once the circuit has settled;
// the medium delays; every construction message with its counted error.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "components/components.h"
#include "components/strobe.h"
#include "display/icons.h"
#include "harness.h"
#include "kernel/driver.h"
#include "kernel/netlist.h"
#include "kernel/registration.h"
#include "tovrin.h"

namespace {

const SignalValue Z = ZERO, U = UNINITIALIZED, X = XXX, H = HIZ, O = ONE;

// Each wire takes its value one time unit after the present time, directly
// (without the XXX step of a transition); then the circuit settles.
void applyInputs(const std::vector<int>& wires, const std::vector<SignalValue>& values) {
    for (size_t i = 0; i < wires.size(); i++) injectChange(wires[i], values[i]);
    ASSERT_TRUE(settle());
}

std::vector<SignalValue> valuesOf(const std::vector<int>& wires) {
    std::vector<SignalValue> v;
    for (int w : wires) v.push_back(wireValue(w));
    return v;
}

// Inputs and outputs of the part under test, in the order of the rows.
std::vector<int> ins, outs;

struct Step {
    std::vector<SignalValue> in, out;
    const char* note;
};

void runSteps(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); i++) {
        SCOPED_TRACE(testing::Message() << "step " << i << ": " << steps[i].note);
        applyInputs(ins, steps[i].in);
        EXPECT_EQ(valuesOf(outs), steps[i].out);
    }
}

// ---- The strobe cycle --------------------------------------------------------

TEST(StrobeCycle, EveryRule) {
    struct Row {
        int state;
        SignalValue strobe, enable;
        int next;
        bool fired;
        // clang-format off
    } rows[] = {
        // state strobe enable  next fired
        {0, Z, U, 1, false},  // restart, enable not definite
        {0, O, O, 2, false},  // restart runs on into state 1's rule, never fires
        {0, O, Z, 2, false},
        {1, O, X, 1, false},
        {1, O, H, 1, false},
        {1, Z, Z, 2, false},
        {1, O, O, 2, false},  // armed now, fires only at a later step
        {2, O, O, 4, true},
        {2, O, Z, 3, false},
        {2, O, X, 3, false},
        {2, X, O, 2, false},
        {2, U, O, 2, false},
        {2, H, O, 2, false},
        {2, Z, O, 2, false},
        {3, O, O, 3, false},
        {3, X, O, 3, false},
        {3, Z, X, 2, false},
        {4, O, O, 4, false},
        {4, U, O, 4, false},
        {4, Z, Z, 2, false},
        {7, O, O, 7, false},  // not a state of the cycle
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << "state " << r.state << " strobe " << r.strobe << " enable " << r.enable);
        int state = r.state;
        EXPECT_EQ(strobeCycle(state, r.strobe, r.enable), r.fired);
        EXPECT_EQ(state, r.next);
    }
}

// ---- Register ----------------------------------------------------------------

TEST(RegisterPart, TakesDataOncePerStrobeRiseWhileEnabled) {
    buildCircuit([] {
        Signal enable(1, "enable"), write(1, "write"), data(2, "data"), out(2, "out");
        Register(SD("aa"), enable, write, data, out);
        ins = {enable.serialNumber[0], write.serialNumber[0], data.serialNumber[0],
               data.serialNumber[1]};
        outs = serials(out);
    });
    ASSERT_TRUE(settle());
    EXPECT_EQ(valuesOf(outs), (std::vector<SignalValue>{U, U}));
    runSteps({
        // enable write d0 d1        out0 out1
        {{U, O, O, Z}, {U, U}, "strobe while the enable was never definite"},
        {{U, Z, O, Z}, {U, U}, "strobe low"},
        {{U, O, O, Z}, {U, U}, "strobe again, still no definite enable"},
        {{O, O, O, Z}, {U, U}, "enable definite with the strobe high: armed"},
        {{O, O, Z, O}, {Z, O}, "next evaluation still at ONE, ONE fires"},
        {{O, O, O, O}, {Z, O}, "fired once per rise"},
        {{O, Z, O, O}, {Z, O}, "strobe low"},
        {{O, O, O, O}, {O, O}, "rise with the enable ONE"},
        {{O, Z, Z, Z}, {O, O}, "strobe low"},
        {{Z, O, Z, Z}, {O, O}, "rise with the enable ZERO"},
        {{O, O, Z, Z}, {O, O}, "enable ONE while the strobe stays high"},
        {{O, Z, Z, Z}, {O, O}, "strobe low"},
        {{O, X, Z, Z}, {O, O}, "strobe XXX"},
        {{O, O, X, U}, {X, U}, "rise through XXX: copies XXX and UNINITIALIZED as they are"},
    });
}

// ---- Dff -----------------------------------------------------------------------

TEST(DffPart, LoadsAtTheRisingClockResetAndSetAtOnce) {
    buildCircuit([] {
        Signal r(1, "R"), c(1, "C"), d(1, "D"), s(1, "S"), q(1, "Q");
        Dff(SD("aa"), (s, d, c, r), q);
        ins = {r.serialNumber[0], c.serialNumber[0], d.serialNumber[0], s.serialNumber[0]};
        outs = serials(q);
    });
    ASSERT_TRUE(settle());
    EXPECT_EQ(valuesOf(outs), std::vector<SignalValue>{X});
    runSteps({
        //  R  C  D  S    Q
        {{Z, O, O, Z}, {X}, "clock high before it was seen low"},
        {{Z, Z, O, Z}, {X}, "clock low: armed"},
        {{Z, X, O, Z}, {X}, "clock XXX changes nothing"},
        {{Z, O, O, Z}, {O}, "rising clock loads D"},
        {{Z, X, Z, Z}, {O}, "no ZERO in between"},
        {{Z, O, Z, Z}, {O}, "a second ONE loads nothing"},
        {{Z, Z, Z, Z}, {O}, "armed"},
        {{Z, O, U, Z}, {U}, "UNINITIALIZED D is handed on as it is"},
        {{Z, Z, O, Z}, {U}, "armed"},
        {{O, Z, O, Z}, {Z}, "reset at once"},
        {{O, O, O, O}, {Z}, "reset and set both ONE hold"},
        {{U, Z, O, Z}, {Z}, "reset not definite holds"},
        {{Z, Z, O, O}, {O}, "set at once, clock low"},
        {{Z, O, Z, Z}, {O}, "released while high: must be seen low first"},
        {{Z, Z, Z, Z}, {O}, "low"},
        {{Z, O, Z, Z}, {Z}, "loads"},
        {{Z, Z, Z, X}, {Z}, "set not definite holds"},
        {{Z, Z, Z, O}, {O}, "set at once"},
        {{X, Z, Z, Z}, {O}, "reset not definite holds"},
    });
}

TEST(DffPart, MediumDelaysOnTheOutput) {
    buildCircuit([] {
        Signal r(1, "R"), c(1, "C"), d(1, "D"), s(1, "S"), q(1, "Q");
        Dff(SD("aa"), (s, d, c, r), q);
        ins = {r.serialNumber[0], c.serialNumber[0], d.serialNumber[0], s.serialNumber[0]};
        outs = serials(q);
    });
    ASSERT_TRUE(settle());
    applyInputs(ins, {O, Z, Z, Z});  // reset: Q ZERO
    SimTime asked = now() + 1;
    injectChange(ins[0], ZERO, asked);
    injectChange(ins[3], ONE, asked);
    EXPECT_EQ(changesOf(outs[0], asked), (Changes{{mediumQuickTime, X}, {mediumLazyTime, O}}));
}

// The Dff's passive inputs (data on every change; reset, clock and set on
// changes to a value that is not ZERO or ONE) skip evaluations. Each
// circuit of the table is built once with Dffs and once with the same hook
// registered with every input active: every wire must change alike, at the
// same times. The first row gives three flip-flops random stimulus (every
// value, changes of several inputs at one time); the others put reset and
// set, or the data, on constants, which never change.
namespace passive {
bool asDff;
void flipFlop(const Signal& in, const Signal& q) {
    if (asDff) Dff(SD("aa"), in, q);
    else addStandardComponent(dff, rectIcon, "Dff", SD("aa"), in, noWires(), q);
}
std::mt19937 random(20261219);
void threeFlipFlops() {
    Signal r(1, "R"), c(1, "C"), d(1, "D"), s(1, "S"), q(3, "Q");
    flipFlop((s, d, c, r), q[0]);
    flipFlop((s, q[0], c, r), q[1]);  // shifts q[0] on
    flipFlop((r, c, d, s), q[2]);     // clocked by D, set by R
    ins = {r.serialNumber[0], c.serialNumber[0], d.serialNumber[0], s.serialNumber[0]};
}
// Queued once the circuit is built.
void randomStimulus() {
    random.seed(20261219);
    const SignalValue indefinite[] = {U, X, H};
    for (size_t i = 0; i < ins.size(); i++) {
        // Reset and set mostly ZERO, so that the clock loads data often.
        bool control = i == 0 || i == 3;
        SimTime t = 0;
        for (int k = 0; k < 600; k++) {
            t += 1 + random() % 12;  // equal times across inputs, never on one
            unsigned pick = random() % 10;
            SignalValue v = pick < 2  ? indefinite[random() % 3]
                            : control ? (pick < 9 ? Z : O)
                                      : (pick % 2 ? O : Z);
            injectChange(ins[i], v, t);
        }
    }
}
// Set on One, reset on Zero: Q is ONE from the first change of D.
void setOnAConstant() {
    Signal d(1, "d"), q(1, "q");
    Clock(SD("ab"), d, 20, 5, 50, Zero);
    flipFlop((One, d, Zero, Zero), q);
}
// Reset on One, set on Zero: Q is ZERO from the first change of D.
void resetOnAConstant() {
    Signal d(1, "d"), q(1, "q");
    Clock(SD("ab"), d, 20, 5, 50, Zero);
    flipFlop((Zero, d, Zero, One), q);
}
// Clocked by a clock, D on a constant: the clock's first change (to XXX)
// already sets Q.
void clockedWithConstantData() {
    Signal c(1, "c"), q(1, "q");
    Clock(SD("ab"), c, 20, 5, 50, Zero);
    flipFlop((One, Zero, c, Zero), q);
}
// Reset and set on the bits of a mask constant.
void onAMaskConstant() {
    Signal d(1, "d"), q(1, "q"), k(2, 1u, "k");
    Clock(SD("ab"), d, 20, 5, 50, Zero);
    flipFlop((k[0], d, Zero, k[1]), q);
}
// Every wire's changes, the loop stepped one iteration at a time until the
// circuit rests or the time passes `until`.
History run(void (*circuit)(), void (*stimulus)(), SimTime until, bool dffs) {
    asDff = dffs;
    buildCircuit(circuit);
    if (stimulus) stimulus();
    EXPECT_EQ(phaseThree->anyPassiveInputs, dffs);
    History h;
    for (int w = 0; w < phaseTwo->numberOfSignals; w++) h.wires.push_back(w);
    h.stepUntilSettled(until);
    return h;
}
}  // namespace passive

TEST(DffPart, PassiveInputsGiveTheWiresOfAlwaysEvaluatedCopies) {
    struct Row {
        const char* name;
        void (*circuit)();
        void (*stimulus)();
        int wire;  // a wire whose value at time 60 the row shows
        SignalValue at60;
    };
    const Row rows[] = {
        {"random stimulus", passive::threeFlipFlops, passive::randomStimulus, -1, U},
        {"set on One", passive::setOnAConstant, nullptr, 3, O},
        {"reset on One", passive::resetOnAConstant, nullptr, 3, Z},
        {"constant data, clocked", passive::clockedWithConstantData, nullptr, 3, O},
        {"reset and set on a mask constant", passive::onAMaskConstant, nullptr, 3, O},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTime until = row.stimulus ? ~SimTime(0) : 300;
        History plain = passive::run(row.circuit, row.stimulus, until, false);
        History dffs = passive::run(row.circuit, row.stimulus, until, true);
        ASSERT_EQ(plain.changes.size(), dffs.changes.size());
        for (size_t w = 0; w < plain.changes.size(); w++)
            EXPECT_EQ(dffs.changes[w], plain.changes[w]) << "wire " << w;
        if (row.wire >= 0) EXPECT_EQ(plain.at(row.wire, 60), row.at60);
        else
            for (size_t w = 6; w < plain.changes.size(); w++)  // the three Qs
                EXPECT_GT(plain.changes[w].size(), 100u) << "wire " << w;
    }
}

// ---- Jkff ----------------------------------------------------------------------

TEST(JkffPart, SamplesAtTheRiseAndChangesAtTheFall) {
    buildCircuit([] {
        Signal r(1, "R"), k(1, "K"), c(1, "C"), j(1, "J"), s(1, "S"), out(2, "out");
        Jkff(SD("aa"), (s, j, c, k, r), out);
        ins = {r.serialNumber[0], k.serialNumber[0], c.serialNumber[0], j.serialNumber[0],
               s.serialNumber[0]};
        outs = {out.serialNumber[1], out.serialNumber[0]};  // Q, QP
    });
    ASSERT_TRUE(settle());
    EXPECT_EQ(valuesOf(outs), (std::vector<SignalValue>{X, X}));
    runSteps({
        //  R  K  C  J  S     Q  QP
        {{Z, O, Z, O, Z}, {X, X}, "armed"},
        {{Z, O, O, O, Z}, {X, X}, "toggle sampled with Q XXX"},
        {{Z, O, Z, O, Z}, {X, X}, "falls: XXX stays XXX"},
        {{Z, O, Z, O, O}, {O, Z}, "set at once"},
        {{Z, O, Z, O, Z}, {O, Z}, "released with the clock low: armed"},
        {{Z, O, O, O, Z}, {O, Z}, "toggle sampled; nothing changes at the rise"},
        {{Z, O, Z, O, Z}, {Z, O}, "falls: toggles to ZERO"},
        {{Z, O, O, O, Z}, {Z, O}, "rise"},
        {{Z, O, Z, O, Z}, {O, Z}, "falls: toggles to ONE"},
        {{Z, Z, O, Z, Z}, {O, Z}, "J = K = ZERO"},
        {{Z, Z, Z, Z, Z}, {O, Z}, "nothing this cycle"},
        {{Z, Z, O, Z, Z}, {O, Z}, "rise seen low first"},
        {{Z, O, O, Z, Z}, {O, Z}, "K rises while the clock is high: nothing"},
        {{Z, O, Z, Z, Z}, {O, Z}, "falls after J = K = ZERO: nothing"},
        {{Z, O, O, Z, Z}, {O, Z}, "J ZERO, K ONE sampled"},
        {{Z, O, Z, Z, Z}, {Z, O}, "falls: clear"},
        {{Z, Z, O, O, Z}, {Z, O}, "J ONE, K ZERO sampled"},
        {{Z, Z, Z, O, Z}, {O, Z}, "falls: set"},
        {{Z, Z, O, X, Z}, {O, Z}, "J XXX sampled"},
        {{Z, Z, Z, X, Z}, {X, X}, "falls: indeterminate"},
        {{O, Z, Z, Z, Z}, {Z, O}, "reset at once"},
        {{O, Z, Z, Z, O}, {Z, O}, "reset and set hold"},
        {{Z, Z, Z, Z, X}, {Z, O}, "set not definite holds"},
        {{Z, Z, Z, Z, O}, {O, Z}, "set at once"},
        {{X, Z, Z, Z, Z}, {O, Z}, "reset not definite holds"},
        {{U, Z, Z, Z, Z}, {O, Z}, "reset UNINITIALIZED holds"},
    });
}

// ---- Gate ----------------------------------------------------------------------

TEST(GatePart, PassesWholePulsesThatBeginEnabled) {
    buildCircuit([] {
        Signal c(1, "C"), e(1, "E"), gc(1, "GC");
        Gate(SD("aa"), (e, c), gc);
        ins = {c.serialNumber[0], e.serialNumber[0]};
        outs = serials(gc);
    });
    ASSERT_TRUE(settle());
    EXPECT_EQ(valuesOf(outs), std::vector<SignalValue>{U});
    runSteps({
        //  C  E     GC
        {{O, X}, {U}, "enable not definite"},
        {{O, O}, {O}, "enable definite with the clock ONE: ZERO, then ONE at once"},
        {{Z, O}, {Z}, "the pulse ends with the clock"},
        {{O, O}, {O}, "rising with the enable ONE"},
        {{O, Z}, {O}, "enable falls during the pulse"},
        {{Z, Z}, {Z}, "the pulse ends with the clock"},
        {{O, Z}, {Z}, "rising with the enable ZERO"},
        {{O, O}, {Z}, "enable rises during the pulse"},
        {{Z, O}, {Z}, "low"},
        {{X, O}, {Z}, "clock XXX"},
        {{O, O}, {O}, "rising"},
        {{X, O}, {O}, "only ZERO ends the pulse"},
        {{Z, O}, {Z}, "ends"},
    });
}

int gateOut;

TEST(GatePart, FirstEvaluationOutputsOnlyItsLastValue) {
    buildCircuit([] {
        Signal c(1, "C"), e(1, "E"), gc(1, "GC");
        Gate(SD("aa"), (e, c), gc);
        ins = {c.serialNumber[0], e.serialNumber[0]};
        gateOut = gc.serialNumber[0];
    });
    // Clock and enable ONE from the start: UNINITIALIZED, ZERO, ONE in one
    // evaluation give a single transition to ONE.
    phaseThree->currentSignals[ins[0]] = ONE;
    phaseThree->currentSignals[ins[1]] = ONE;
    EXPECT_EQ(changesOf(gateOut, 0), (Changes{{mediumQuickTime, X}, {mediumLazyTime, O}}));
}

// ---- Counter -------------------------------------------------------------------

TEST(CounterPart, CountsAtTheFallingClockWithAnActiveLowClear) {
    buildCircuit([] {
        Signal clock(1, "clock"), clear(1, "clear"), out(3, "out");
        Counter(SD("aa"), (clear, clock), out);
        ins = {clock.serialNumber[0], clear.serialNumber[0]};
        outs = {out.serialNumber[2], out.serialNumber[1], out.serialNumber[0]};  // bit 2 first
    });
    ASSERT_TRUE(settle());
    runSteps({
        // clock clear   bits 2 1 0
        {{O, O}, {U, U, U}, "not driven before the first clear"},
        {{Z, O}, {U, U, U}, "clock falls before a clear"},
        {{Z, Z}, {Z, Z, Z}, "clear"},
        {{O, Z}, {Z, Z, Z}, "clock while cleared"},
        {{Z, Z}, {Z, Z, Z}, ""},
        {{Z, O}, {Z, Z, Z}, "clear released"},
        {{O, O}, {Z, Z, Z}, "clock high"},
        {{Z, O}, {Z, Z, O}, "falls: 1"},
        {{O, O}, {Z, Z, O}, ""},
        {{Z, O}, {Z, O, Z}, "falls: 2"},
        {{O, X}, {Z, O, Z}, "a clear that is not ZERO lets the clock act"},
        {{Z, X}, {Z, O, O}, "falls: 3"},
        {{O, O}, {Z, O, O}, ""},
        {{Z, O}, {O, Z, Z}, "4"},
        {{O, O}, {O, Z, Z}, ""},
        {{Z, O}, {O, Z, O}, "5"},
        {{O, O}, {O, Z, O}, ""},
        {{Z, O}, {O, O, Z}, "6"},
        {{O, O}, {O, O, Z}, ""},
        {{Z, O}, {O, O, O}, "7"},
        {{O, O}, {O, O, O}, ""},
        {{Z, O}, {Z, Z, Z}, "wraps to 0"},
        {{O, O}, {Z, Z, Z}, ""},
        {{Z, O}, {Z, Z, O}, "1"},
        {{O, Z}, {Z, Z, Z}, "clear while the clock is high"},
    });
}

TEST(CounterPart, ClockedInTransitionWaitsForAClear) {
    buildCircuit([] {
        Signal clock(1, "clock"), clear(1, "clear"), out(3, "out");
        Counter(SD("aa"), (clear, clock), out);
        ins = {clock.serialNumber[0], clear.serialNumber[0]};
        outs = {out.serialNumber[2], out.serialNumber[1], out.serialNumber[0]};
    });
    ASSERT_TRUE(settle());
    applyInputs(ins, {Z, Z});
    applyInputs(ins, {Z, O});
    // Fall at t+2 counts; bit 0 is XXX from t+2+13 to t+2+17, and the next
    // fall comes at t+16.
    SimTime t = now();
    const std::pair<SimTime, SignalValue> clock[] = {{1, O}, {2, Z}, {10, O}, {16, Z}};
    for (const auto& e : clock) injectChange(ins[0], e.second, t + e.first);
    std::string err = captureStderr([] { ASSERT_TRUE(settle()); });
    EXPECT_EQ(err, "Counter clocked when the count is in transition\n");
    EXPECT_EQ(valuesOf(outs), (std::vector<SignalValue>{Z, Z, O}));
    runSteps({
        {{O, O}, {Z, Z, O}, "ignored until a clear"},
        {{Z, O}, {Z, Z, O}, "ignored"},
        {{Z, Z}, {Z, Z, Z}, "clear"},
        {{Z, O}, {Z, Z, Z}, ""},
        {{O, O}, {Z, Z, Z}, ""},
        {{Z, O}, {Z, Z, O}, "counts again"},
    });
}

// ---- BitAddressibleRegister ------------------------------------------------------

TEST(BitAddressibleRegisterPart, ClearSetStrobedBitWriteAndRead) {
    buildCircuit([] {
        Signal clear(1, "clear"), set(1, "set"), enable(1, "enable"), write(1, "write"),
            bitIn(1, "bitIn"), wa(2, "wa"), ra(2, "ra"), bitOut(1, "bitOut"), reg(4, "reg");
        BitAddressibleRegister(SD("aa"), clear, set, enable, write, bitIn, wa, ra, bitOut, reg);
        // clang-format off
        ins = {clear.serialNumber[0], set.serialNumber[0], enable.serialNumber[0],
               write.serialNumber[0], bitIn.serialNumber[0], wa.serialNumber[1],
               wa.serialNumber[0], ra.serialNumber[1], ra.serialNumber[0]};
        // clang-format on
        // clang-format off
        outs = {reg.serialNumber[3], reg.serialNumber[2], reg.serialNumber[1],
                reg.serialNumber[0], bitOut.serialNumber[0]};
        // clang-format on
    });
    ASSERT_TRUE(settle());
    EXPECT_EQ(valuesOf(outs), (std::vector<SignalValue>{X, X, X, X, X}));
    runSteps({
        // clr set en wr bitIn wa1 wa0 ra1 ra0     reg3..reg0 bitOut
        {{O, Z, Z, Z, Z, Z, Z, O, Z}, {Z, Z, Z, Z, Z}, "clear"},
        {{Z, Z, Z, Z, Z, Z, Z, O, Z}, {Z, Z, Z, Z, Z}, "rest: armed"},
        {{Z, Z, O, O, O, O, Z, O, Z}, {Z, O, Z, Z, O}, "write bit 2, read in the same evaluation"},
        {{Z, Z, O, Z, O, O, Z, O, Z}, {Z, O, Z, Z, O}, "strobe low"},
        {{Z, Z, O, Z, O, O, Z, Z, O}, {Z, O, Z, Z, Z}, "read bit 1"},
        {{Z, Z, O, Z, O, O, Z, X, O}, {Z, O, Z, Z, X}, "read address XXX"},
        {{Z, Z, O, O, O, X, O, O, Z}, {Z, O, Z, Z, O}, "write address XXX: dropped"},
        {{Z, Z, O, Z, O, Z, O, O, Z}, {Z, O, Z, Z, O}, "strobe low"},
        {{Z, Z, Z, O, O, Z, O, O, Z}, {Z, O, Z, Z, O}, "strobe with the enable ZERO"},
        {{Z, Z, O, O, O, Z, O, O, Z}, {Z, O, Z, Z, O}, "enable ONE while the strobe is high"},
        {{O, Z, O, O, O, Z, O, O, Z}, {Z, Z, Z, Z, Z}, "clear while the strobe is high"},
        {{O, O, O, O, O, Z, O, O, Z}, {Z, Z, Z, Z, Z}, "clear and set both ONE: neither"},
        {{Z, Z, O, Z, O, Z, O, O, Z}, {Z, Z, Z, Z, Z}, "strobe low"},
        {{Z, O, O, Z, O, Z, O, O, Z}, {O, O, O, O, O}, "set"},
        {{O, Z, O, Z, O, Z, O, O, Z}, {O, O, O, O, O}, "clear after set needs a rest first"},
        {{Z, Z, O, Z, O, Z, O, O, Z}, {O, O, O, O, O}, "rest"},
        {{Z, Z, O, O, Z, Z, Z, Z, Z}, {O, O, O, Z, Z}, "write ZERO into bit 0, read it"},
    });
}

// ---- Registration and construction messages --------------------------------------

struct RecordRow {
    const char* name;
    void (*build)();
    ComponentHook hook;
    const char* decal;
    int data, control, outputs;
};

TEST(StorageRegistration, HooksDecalsAndPorts) {
    // clang-format off
    const RecordRow rows[] = {
        {"Dff", [] { Signal i(4, "i"), o(1, "o"); Dff(SD("aa"), i, o); }, dff, "Dff", 4, 0, 1},
        {"Jkff", [] { Signal i(5, "i"), o(2, "o"); Jkff(SD("aa"), i, o); }, jkff, "Jkff", 5, 0, 2},
        {"Gate", [] { Signal i(2, "i"), o(1, "o"); Gate(SD("aa"), i, o); }, gate, "Gate", 2, 0, 1},
        {"Counter", [] { Signal i(2, "i"), o(5, "o"); Counter(SD("aa"), i, o); }, counter,
         "Counter", 2, 0, 5},
        {"Register",
         [] {
             Signal e(1, "e"), w(1, "w"), d(8, "d"), o(8, "o");
             Register(SD("aa"), e, w, d, o);
         },
         enabledRegister, "Register", 8, 2, 8},
        {"BitAddrReg",
         [] {
             Signal c(1, "c"), s(1, "s"), e(1, "e"), w(1, "w"), b(1, "b"), wa(3, "wa"),
                 ra(3, "ra"), bo(1, "bo"), r(8, "r");
             BitAddressibleRegister(SD("aa"), c, s, e, w, b, wa, ra, bo, r);
         },
         bitAddressibleRegister, "BitAddrReg", 7, 4, 9},
    };
    // clang-format on
    for (const RecordRow& r : rows) {
        SCOPED_TRACE(r.name);
        buildCircuit(r.build);
        ASSERT_EQ(phaseTwo->numberOfComponents, 1);
        EXPECT_EQ(phaseTwo->logicEvaluate[0], r.hook);
        EXPECT_EQ(phaseTwo->iconArray[0], rectIcon);
        EXPECT_STREQ(phaseTwo->decal[0], r.decal);
        EXPECT_EQ(phaseTwo->outputOverloadable[0], 0);
        EXPECT_EQ(phaseTwo->selfActivating[0], 0);
        EXPECT_EQ(phaseTwo->numberOfDataInputs[0], r.data);
        EXPECT_EQ(phaseTwo->numberOfControlInputs[0], r.control);
        EXPECT_EQ(phaseTwo->numberOfOutputs[0], r.outputs);
    }
}

struct MessageRow {
    void (*build)();
    const char* message;
    int errors;
};

TEST(StorageMessages, EachMessageIsCountedAndThePartRegistered) {
    // clang-format off
    const MessageRow rows[] = {
        {[] { Signal i(3, "i"), o(1, "o"); Dff(SD("ab"), i, o); },
         "I/O length error--Dff() at ab in.length = 3 out.length = 1 should be 4 & 1.\n", 1},
        {[] { Signal i(5, "i"), o(1, "o"); Jkff(SD("ab"), i, o); },
         "I/O length error--Jkff() at ab in.length = 5 out.length = 1 should be 5 & 2.\n", 1},
        {[] { Signal i(2, "i"), o(2, "o"); Gate(SD("ab"), i, o); },
         "I/O length error--Gate() at ab in.length = 2 out.length = 2 should be 2 & 1.\n", 1},
        {[] { Signal i(1, "i"), o(3, "o"); Counter(SD("ab"), i, o); },
         "I/O length error--Counter() at ab in.length = 1 out.length = 3 should be 2 or more.\n",
         1},
        {[] {
             Signal e(1, "e"), w(2, "w"), d(4, "d"), o(4, "o");
             Register(SD("ab"), e, w, d, o);
         },
         "I/O lengths mismatch for Register  at ab dataIn.length = 4 write.length = 2"
         " enable.length = 1 out.length = 4\n",
         1},
        {[] {
             Signal e(1, "e"), w(1, "w"), d(3, "d"), o(4, "o");
             Register(SD("ab", "R1"), e, w, d, o);
         },
         "I/O lengths mismatch for Register R1 at ab dataIn.length = 3 write.length = 1"
         " enable.length = 1 out.length = 4\n",
         1},
        {[] {
             Signal c(2, "c"), s(1, "s"), e(1, "e"), w(1, "w"), b(1, "b"), wa(2, "wa"),
                 ra(2, "ra"), bo(1, "bo"), r(4, "r");
             BitAddressibleRegister(SD("ab"), c, s, e, w, b, wa, ra, bo, r);
         },
         "Signal length error for AddressibleRegister  at ab clear, set, enable, write, bitIn"
         " or bitOut more than a single bit.\n",
         1},
        {[] {
             Signal c(1, "c"), s(1, "s"), e(1, "e"), w(1, "w"), b(1, "b"), wa(2, "wa"),
                 ra(2, "ra"), bo(1, "bo"), r(3, "r");
             BitAddressibleRegister(SD("ab"), c, s, e, w, b, wa, ra, bo, r);
         },
         "Signal length error for AddressibleRegister  at ab Read/Write Address or Output"
         " lengths do not agree.\n",
         1},
        {[] {
             Signal c(1, "c"), s(1, "s"), e(1, "e"), w(1, "w"), b(2, "b"), wa(2, "wa"),
                 ra(3, "ra"), bo(1, "bo"), r(8, "r");
             BitAddressibleRegister(SD("ab"), c, s, e, w, b, wa, ra, bo, r);
         },
         "Signal length error for AddressibleRegister  at ab clear, set, enable, write, bitIn"
         " or bitOut more than a single bit.\n"
         "Signal length error for AddressibleRegister  at ab Read/Write Address or Output"
         " lengths do not agree.\n",
         2},
        // 2 to the power 31 wires cannot be declared; the width test says so
        // instead of overflowing.
        {[] {
             Signal c(1, "c"), s(1, "s"), e(1, "e"), w(1, "w"), b(1, "b"), wa(31, "wa"),
                 ra(31, "ra"), bo(1, "bo"), r(0, "r");
             BitAddressibleRegister(SD("ab"), c, s, e, w, b, wa, ra, bo, r);
         },
         "Signal length error for AddressibleRegister  at ab Read/Write Address or Output"
         " lengths do not agree.\n",
         1},
    };
    // clang-format on
    for (const MessageRow& r : rows) {
        SCOPED_TRACE(r.message);
        kernelResetForTest();
        std::string err = captureStderr(r.build);
        EXPECT_EQ(err, r.message);
        EXPECT_EQ(phaseOne->fatalDiagnosticCount, r.errors);
        EXPECT_EQ(phaseOne->componentList.numberOfComponents, 1);
    }
    kernelResetForTest();
}

TEST(StorageMessagesDeathTest, CountedErrorStopsTheDriverAfterTheBuild) {
    EXPECT_EXIT(buildCircuit([] {
                    Signal e(1, "e"), w(2, "w"), d(4, "d"), o(4, "o");
                    Register(SD("ab"), e, w, d, o);
                    Not(SD("ac"), e, o[0]);  // the build goes on after a counted error
                }),
                ::testing::ExitedWithCode(1),
                ::testing::Matcher<const std::string&>(std::string(
                    "I/O lengths mismatch for Register  at ab dataIn.length = 4 write.length = 2"
                    " enable.length = 1 out.length = 4\n"
                    "1 Fatal Diagnostic(s)--Can't Continue.\n")));
}

}  // namespace

// ---- Through the real entry point ----------------------------------------------

namespace {

TEST(CounterBlackBox, ClockedCountWrittenAtEachRisingClockUntilStop) {
    // Clock: ONE settled at 24, then every 68 units, falling 29 units after
    // each rise; the clear is released at 39. The first enabled rise (92)
    // writes the cleared count, each later rise the count of the fall before
    // it; the eighth fall makes bit 3 ONE and the Stop ends the run.
    std::string out, err;
    int status =
        runCommand(std::string(TOVRIN_FIXTURE_DIR) + "/fixture_gates_counter -X", &out, &err, 20);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "There are 5 components.\nThere are 8 signals.\n0\n1\n2\n3\n4\n5\n6\n7\n");
}

}  // namespace
