// Event queue order, transition table, timing warnings, bus ownership,
// the run loop's steps and passive inputs.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "display/icons.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "kernel/registration.h"
#include "kernel/wire_values.h"

TEST(SkewHeap, EqualTimesLeaveInTheOrderTheMergeRulesFix) {
    struct Row {
        std::vector<SimTime> times;
        std::vector<int> order;  // serial numbers in the order they leave
    } rows[] = {
        {{30, 10, 20}, {1, 2, 0}},
        {{5, 5, 5}, {0, 1, 2}},
        {{5, 5, 5, 5}, {0, 2, 1, 3}},
        {{uint64_t(1) << 63, 5}, {1, 0}},
    };
    for (const Row& r : rows) {
        SkewHeap h;
        EXPECT_TRUE(h.isEmpty());
        for (size_t i = 0; i < r.times.size(); i++)
            h.add(Event(r.times[i], signalChange, (int)i, ONE));
        EXPECT_EQ(h.getLength(), (int)r.times.size());
        std::vector<int> got;
        while (!h.isEmpty()) {
            got.push_back(h.min().signalSerialNumber);
            h.removeMin();
        }
        EXPECT_EQ(got, r.order);
        EXPECT_EQ(h.getLength(), 0);
    }
    SkewHeap h;
    h.add(Event(7, signalChange, 1, ONE));
    h.add(Event(7, signalChange, 2, ONE));
    EXPECT_EQ(h.min().signalSerialNumber, 1);  // the new equal-time event is not the root
    // min gives a copy of the root, so no caller can change a queued
    // event's time and with it the tree's order.
    static_assert(std::is_same<decltype(h.min()), Event>::value, "min returns a copy");
    h.removeMin();
    EXPECT_EQ(h.min().signalSerialNumber, 2);
    EXPECT_EQ(h.min().time, 7u);
}

// Reads back the events queued for one wire, in queue order.
static std::vector<std::pair<SimTime, SignalValue>> drain() {
    std::vector<std::pair<SimTime, SignalValue>> ev;
    SkewHeap& h = phaseFour->skewHeap;
    while (!h.isEmpty()) {
        ev.push_back({h.min().time, h.min().sigValue});
        h.removeMin();
    }
    return ev;
}

static int wireA;
static void oneWire() {
    Signal a(1, "a");
    wireA = a.serialNumber[0];
}

TEST(Transition, TableOfAllTwentyFiveCells) {
    typedef std::vector<std::pair<SimTime, SignalValue>> Ev;
    // Present time 100, quick 7 (Q=107), lazy 10 (L=110).
    const Ev none;
    // clang-format off
    const Ev table[5][5] = {
        // new: ZERO, UNINITIALIZED, XXX, HIZ, ONE
        /* ZERO */ {none, {{110, HIZ}}, {{107, XXX}}, {{110, HIZ}}, {{107, XXX}, {110, ONE}}},
        /* UNIN */ {{{107, XXX}, {110, ZERO}}, none, {{107, XXX}}, {{110, HIZ}},
                    {{107, XXX}, {110, ONE}}},
        /* XXX  */ {{{110, ZERO}}, {{110, HIZ}}, none, {{110, HIZ}}, {{110, ONE}}},
        /* HIZ  */ {{{107, XXX}, {110, ZERO}}, {{107, XXX}}, {{107, XXX}}, none,
                    {{107, XXX}, {110, ONE}}},
        /* ONE  */ {{{107, XXX}, {110, ZERO}}, {{110, UNINITIALIZED}}, {{110, XXX}}, {{110, HIZ}},
                    none},
    };
    // clang-format on
    buildCircuit(oneWire);
    for (int oldV = 0; oldV < 5; oldV++) {
        for (int newV = 0; newV < 5; newV++) {
            SCOPED_TRACE(testing::Message() << "old " << oldV << " new " << newV);
            drain();
            phaseFour->time = 100;
            phaseThree->scheduledSignals[wireA] = (SignalValue)oldV;
            phaseThree->scheduledTimes[wireA] = 0;
            phaseFour->signalTransition(wireA, (SignalValue)newV, 7, 10);
            Ev got = drain();
            EXPECT_EQ(got, table[oldV][newV]);
            // The schedule remembers the last queued event.
            SignalValue last = got.empty() ? (SignalValue)oldV : got.back().second;
            EXPECT_EQ(phaseThree->scheduledSignals[wireA], last);
            if (!got.empty()) {
                EXPECT_EQ(phaseThree->scheduledTimes[wireA], got.back().first);
                EXPECT_EQ(phaseThree->whenScheduled[wireA], 100u);
            }
        }
    }
    // Values outside 0 to 4 are ignored.
    phaseThree->scheduledSignals[wireA] = ZERO;
    phaseFour->signalTransition(wireA, (SignalValue)7, 7, 10);
    EXPECT_TRUE(phaseFour->skewHeap.isEmpty());
    // Judged against the last scheduled value: a second request queues nothing.
    phaseFour->signalTransition(wireA, ONE, 7, 10);
    phaseFour->signalTransition(wireA, ONE, 7, 10);
    EXPECT_EQ(phaseFour->skewHeap.getLength(), 2);
    drain();
    // altSignalTransition adds 4 and 9 to the duration.
    phaseThree->scheduledSignals[wireA] = ZERO;
    phaseFour->altSignalTransition(wireA, ONE, 50);
    EXPECT_EQ(drain(), (Ev{{154, XXX}, {159, ONE}}));
}

TEST(Transition, TimeWarpMovesTheEventAndWarns) {
    buildCircuit(oneWire);
    phaseThree->scheduledSignals[wireA] = ONE;
    phaseThree->scheduledTimes[wireA] = 117;
    phaseThree->whenScheduled[wireA] = 102;
    phaseFour->time = 102;
    std::string err = captureStderr([] { phaseFour->signalTransition(wireA, ZERO, 7, 10); });
    EXPECT_EQ(err,
              "TIME WARP  sigNr = 2 sigName = a[0]\n"
              " already sked to become XXX at time = 118, which was queued at time = 102\n"
              "  Now scheduling to become ZERO at time = 112.  Now Queueing-time = 102\n");
    typedef std::vector<std::pair<SimTime, SignalValue>> Ev;
    EXPECT_EQ(drain(), (Ev{{118, XXX}, {119, ZERO}}));
    // An event at exactly the last scheduled time is neither moved nor warned about.
    phaseThree->scheduledSignals[wireA] = XXX;
    phaseThree->scheduledTimes[wireA] = 112;
    err = captureStderr([] { phaseFour->signalTransition(wireA, ONE, 7, 10); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(drain(), (Ev{{112, ONE}}));
}

static void nop(int) {}
static int bus;
static void twoDrivers() {
    Signal b(1, "bus");
    bus = b.serialNumber[0];
    const Signal& e = noWires();
    addStandardComponent(nop, tsbIcon, nullptr, nullptr, 1, 0, "Tsb", SD("aa"), e, e, b, 0, nullptr,
                         0, nullptr, 0, 0, 0);
    addStandardComponent(nop, tsbIcon, nullptr, nullptr, 1, 0, "Tsb", SD("ab"), e, e, b, 0, nullptr,
                         0, nullptr, 0, 0, 0);
}

TEST(Transition, TriStateOwnership) {
    buildCircuit(twoDrivers);
    drain();
    // A HIZ bus: the first driver takes it, the second is refused with a message.
    phaseThree->scheduledSignals[bus] = HIZ;
    std::string out = captureStdout([] {
        phaseFour->tsbSignalTransition(0, bus, ONE, 7, 10);
        phaseFour->tsbSignalTransition(1, bus, ZERO, 7, 10);
        phaseFour->tsbSignalTransition(1, bus, XXX, 7, 10);
    });
    EXPECT_EQ(out, "Another Tsb at ab is trying to drive it to ZERO, this is not allowed\n");
    EXPECT_EQ(phaseThree->scheduledSignals[bus], ONE);
    // The owner releases it; then the other may take it.
    phaseFour->tsbSignalTransition(0, bus, HIZ, 7, 10);
    phaseFour->tsbSignalTransition(1, bus, ONE, 7, 10);
    EXPECT_EQ(phaseThree->scheduledSignals[bus], ONE);
    out = captureStdout([] { phaseFour->tsbSignalTransition(0, bus, ONE, 7, 10); });
    EXPECT_EQ(out, "Another Tsb at aa is trying to drive it to ONE, this is not allowed\n");
}

TEST(Transition, BusWithoutOwnerEntryBelongsToComponentZero) {
    buildCircuit(twoDrivers);
    drain();
    phaseThree->scheduledSignals[bus] = UNINITIALIZED;
    phaseFour->tsbSignalTransition(1, bus, ONE, 7, 10);
    EXPECT_EQ(phaseThree->scheduledSignals[bus], ONE);
    std::string out = captureStdout([] { phaseFour->tsbSignalTransition(1, bus, ZERO, 7, 10); });
    EXPECT_EQ(out, "Another Tsb at ab is trying to drive it to ZERO, this is not allowed\n");
    phaseFour->tsbSignalTransition(0, bus, ZERO, 7, 10);
    EXPECT_EQ(phaseThree->scheduledSignals[bus], ZERO);
}

static int wires17[17];
static void seventeen() {
    Signal s(17, "s");
    for (int i = 0; i < 17; i++) wires17[i] = s.serialNumber[i];
}

TEST(SignalSupport, ComplementPackingAndIntegers) {
    const SignalValue complements[5] = {ONE, XXX, UNINITIALIZED, HIZ, ZERO};
    for (int v = 0; v < 5; v++) EXPECT_EQ(complement((SignalValue)v), complements[v]);

    buildCircuit(seventeen);
    const SignalValue pattern[4] = {ZERO, ONE, UNINITIALIZED, XXX};
    for (int i = 0; i < 17; i++) phaseThree->currentSignals[wires17[i]] = pattern[i % 4];
    unsigned words[2] = {0xffffffff, 0xffffffff};
    packSignals(17, wires17, words);
    EXPECT_EQ(words[1], 1u);  // the 17th value (ZERO, code 1) in the lowest bits
    SignalValue back[17];
    unpackSignals(17, words, back);
    for (int i = 0; i < 17; i++) EXPECT_EQ(back[i], pattern[i % 4]);
    // HIZ has no code of its own: it is stored as XXX.
    phaseThree->currentSignals[wires17[0]] = HIZ;
    packSignals(1, wires17, words);
    EXPECT_EQ(words[0], 3u);

    phaseThree->currentSignals[wires17[0]] = ONE;
    phaseThree->currentSignals[wires17[1]] = ZERO;
    phaseThree->currentSignals[wires17[2]] = ONE;
    EXPECT_EQ(integerFromSignals(3, wires17), 5);
    EXPECT_EQ(integerFromSignals(0, wires17), 0);
    for (SignalValue bad : {HIZ, XXX, UNINITIALIZED}) {
        phaseThree->currentSignals[wires17[1]] = bad;
        EXPECT_EQ(integerFromSignals(3, wires17), -1);
    }
}

// ---- Run loop -----------------------------------------------------------------

static int inWire, outWire;
static std::vector<std::pair<SimTime, int>> evaluations;
static void recordEval(int c) { evaluations.push_back({phaseFour->time, c}); }
static void inverter(int c) {
    recordEval(c);
    SignalValue v = phaseThree->currentSignals[phaseTwo->dataInputs[c][0]];
    phaseFour->signalTransition(phaseTwo->outputs[c][0], complement(v), 7, 10);
}
static void driveIn(int c) { phaseFour->signalTransition(phaseTwo->outputs[c][0], ONE, 7, 10); }

static void inverterCircuit() {
    Signal in(1, "in"), out(1, "out");
    const Signal& e = noWires();
    inWire = in.serialNumber[0];
    outWire = out.serialNumber[0];
    // 0: a key-hooked source driving `in` to ONE at start-up.
    addStandardComponent(nullptr, rectIcon, nullptr, driveIn, 0, 0, "Src", SD("aa"), e, e, in, 0,
                         nullptr, 0, nullptr, 0, 0, 0);
    // 1: an inverter.
    addStandardComponent(inverter, notIcon, "Inv", SD("ab"), in, e, out);
}

TEST(RunLoop, EvaluatesActivatedComponentsAndAdvancesTime) {
    evaluations.clear();
    buildCircuit(inverterCircuit);
    EXPECT_EQ(done, 0);
    ASSERT_TRUE(settle());
    // t0: inverter sees UNINITIALIZED -> queues XXX at 7; `in` goes XXX at 7, ONE at 10.
    // t7: in=XXX -> inverter asks UNINITIALIZED: from XXX that is HIZ at 17.
    // t10: in=ONE -> inverter asks ZERO: ZERO at 20 (from HIZ: XXX at 17 then ZERO at 20).
    EXPECT_EQ(wireValue(inWire), ONE);
    EXPECT_EQ(wireValue(outWire), ZERO);
    std::vector<std::pair<SimTime, int>> expected = {{0, 1}, {7, 1}, {10, 1}};
    EXPECT_EQ(evaluations, expected);
    EXPECT_EQ(now(), 20u);
}

TEST(RunLoop, RestartReinitialisesAndCallsKeyHooks) {
    evaluations.clear();
    buildCircuit(inverterCircuit);
    ASSERT_TRUE(settle());
    auto first = evaluations;
    evaluations.clear();
    reStart = 1;
    ASSERT_TRUE(phaseFour->runIteration());
    EXPECT_EQ(reStart, 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(evaluations, first);
    EXPECT_EQ(now(), 20u);
}

TEST(RunLoop, StopTimeEndsTheLoopAfterTheStepThatPassesIt) {
    evaluations.clear();
    buildCircuit(inverterCircuit);
    stopTime = 7;
    phaseFour->run();
    // Events at 7 are applied and evaluated; time advances to 10 and the loop ends.
    EXPECT_EQ(now(), 10u);
    std::vector<std::pair<SimTime, int>> expected = {{0, 1}, {7, 1}};
    EXPECT_EQ(evaluations, expected);
}

TEST(RunLoop, LaterEventOfOneTimeDecidesTheWireAndActivates) {
    evaluations.clear();
    buildCircuit(inverterCircuit);
    ASSERT_TRUE(settle());
    evaluations.clear();
    SimTime t = now() + 5;
    injectChange(inWire, ZERO, t);
    injectChange(inWire, XXX, t);
    ASSERT_TRUE(phaseFour->runIteration());
    EXPECT_EQ(wireValue(inWire), XXX);
    EXPECT_TRUE(phaseThree->isActivated(1));
    // An event equal to the present value changes nothing and activates nobody.
    phaseFour->runIteration();
    evaluations.clear();
    injectChange(inWire, XXX);
    phaseFour->runIteration();
    EXPECT_FALSE(phaseThree->isActivated(1));
}

// ---- Passive inputs --------------------------------------------------------

// A component whose data input 0 is passive on every change and input 1 on
// changes to a value other than ZERO or ONE; input 2 is active. Each
// variant places it with other drivers or boxes around its output.
static std::vector<int> passiveIns;
static int passivePart;
enum class OutputShared { no, byAnotherDriver, byAHooklessBox, isAConstant };
static OutputShared passiveVariant;
static void passiveCircuit() {
    Signal in(3, "in"), q(1, "q");
    const Signal& e = noWires();
    passiveIns = serials(in);
    const Signal& out = passiveVariant == OutputShared::isAConstant ? Zero : q;
    passivePart = 0;
    addStandardComponent(recordEval, rectIcon, "P", SD("aa"), in, e, out);
    setPassiveDataInputs(1u << 0, 1u << 1);
    if (passiveVariant == OutputShared::byAnotherDriver)
        addStandardComponent(driveIn, rectIcon, "Other", SD("ab"), e, e, q);
    if (passiveVariant == OutputShared::byAHooklessBox)
        addStandardComponent(nullptr, rectIcon, "Box", SD("ac"), e, e, q);
}

TEST(RunLoop, PassiveInputsActivateWithoutEvaluating) {
    struct Row {
        int input;
        SignalValue value;
        bool evaluatedWhenAlone;
    } rows[] = {
        {0, ONE, false}, {0, XXX, false}, {1, ONE, true}, {1, XXX, false},
        {1, HIZ, false}, {1, ZERO, true}, {2, XXX, true}, {2, ONE, true},
    };
    for (OutputShared variant : {OutputShared::no, OutputShared::byAnotherDriver,
                                 OutputShared::byAHooklessBox, OutputShared::isAConstant}) {
        passiveVariant = variant;
        evaluations.clear();
        buildCircuit(passiveCircuit);
        ASSERT_TRUE(settle());
        // The first pass evaluates every component, passive inputs or not.
        ASSERT_FALSE(evaluations.empty());
        EXPECT_EQ(evaluations[0], (std::pair<SimTime, int>{0, passivePart}));
        bool alone = variant == OutputShared::no || variant == OutputShared::byAHooklessBox;
        // That evaluation reads no input, so until the part's next one a
        // passive input's change evaluates it too; so does one after each
        // restart. Then the part's inputs are passive as marked.
        auto evaluatedAfter = [&](int input, SignalValue v) {
            evaluations.clear();
            injectChange(passiveIns[input], v);
            EXPECT_TRUE(settle());
            bool evaluated = false;
            for (const auto& ev : evaluations) evaluated |= ev.second == passivePart;
            return evaluated;
        };
        for (int start = 0; start < 2; start++) {
            SCOPED_TRACE(testing::Message() << "variant " << (int)variant << ", start " << start);
            if (start) {
                reStart = 1;
                ASSERT_TRUE(phaseFour->runIteration());
                ASSERT_TRUE(settle());
            }
            EXPECT_TRUE(evaluatedAfter(0, start ? ONE : ZERO));
            EXPECT_EQ(evaluatedAfter(0, start ? ZERO : ONE), !alone);
        }
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "variant " << (int)variant << ", input " << r.input
                                            << " to " << r.value);
            injectChange(passiveIns[r.input], r.value);
            ASSERT_TRUE(phaseFour->runIteration());
            EXPECT_TRUE(phaseThree->isActivated(passivePart));
            evaluations.clear();
            ASSERT_TRUE(phaseFour->runIteration());
            bool evaluated = false;
            for (const auto& ev : evaluations) evaluated |= ev.second == passivePart;
            EXPECT_EQ(evaluated, alone ? r.evaluatedWhenAlone : true);
            ASSERT_TRUE(settle());
        }
    }
}

// One wire on a passive and an active port evaluates on every change.
static void oneWireOnTwoPorts() {
    Signal w(1, "w"), q(1, "q");
    const Signal& e = noWires();
    passiveIns = serials(w);
    addStandardComponent(recordEval, rectIcon, "P", SD("aa"), (w, w), e, q);
    setPassiveDataInputs(1u << 0, 0);
}

TEST(RunLoop, AWireOnAnActivePortEvaluatesThoughAlsoOnAPassiveOne) {
    buildCircuit(oneWireOnTwoPorts);
    ASSERT_TRUE(settle());
    for (SignalValue v : {ONE, XXX, ZERO}) {
        evaluations.clear();
        injectChange(passiveIns[0], v);
        ASSERT_TRUE(settle());
        EXPECT_EQ(evaluations.size(), 1u) << "to " << v;
    }
}
