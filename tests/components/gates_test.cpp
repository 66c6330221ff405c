// Gates and tri-state buffer: the value tables over all five values, with
// what the output wire shows after the small components' delays; the
// multi-input forms; registration; every construction message.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "components/components.h"
#include "display/icons.h"
#include "harness.h"
#include "kernel/driver.h"
#include "kernel/netlist.h"
#include "kernel/registration.h"
#include "tovrin.h"

namespace {

const SignalValue Z = ZERO, U = UNINITIALIZED, X = XXX, H = HIZ, O = ONE;
// The tables are indexed with the values themselves, as in t[a][b], so this order, the order of
// the table rows and columns, and the numbering 0 to 4 of SignalValue must all agree.
const SignalValue allValues[5] = {Z, U, X, H, O};

// Each listed wire takes its value one time unit after the present time,
// directly, without the XXX step of a transition, so a test input can hold
// any of the five values.
void setInputs(std::initializer_list<std::pair<int, SignalValue>> inputs) {
    // Each pair is a wire's serial number and its new value. All pairs of one call land in the
    // same time unit, so a gate sees its inputs change together.
    for (const auto& p : inputs) injectChange(p.first, p.second);
}

// Keeps the expected text a std::string, which a Matcher compares for equality. Passed bare to
// EXPECT_EXIT, the same text would be read as a regular expression.
std::string exactly(const std::string& s) { return s; }

// ---- Two-input value tables ----------------------------------------------

// Row = first input, column = second input, both in the order
// ZERO UNINITIALIZED XXX HIZ ONE.
typedef SignalValue Table[5][5];

// clang-format off
const Table andTable = {  // minimum
    {Z, Z, Z, Z, Z}, {Z, U, U, U, U}, {Z, U, X, X, X}, {Z, U, X, H, H}, {Z, U, X, H, O}};
// clang-format on
// clang-format off
const Table orTable = {  // maximum
    {Z, U, X, H, O}, {U, U, X, H, O}, {X, X, X, H, O}, {H, H, H, H, O}, {O, O, O, O, O}};
// clang-format on
const Table nandTable = {
    {O, O, O, O, O}, {O, X, X, X, X}, {O, X, X, X, X}, {O, X, X, X, X}, {O, X, X, X, Z}};
// A single ONE forces ZERO, and ONE needs both inputs ZERO; everything else is XXX. Like Nand, Nor
// does not pass U or HIZ on, whereas And and Or do.
const Table norTable = {
    {O, X, X, X, Z}, {X, X, X, X, Z}, {X, X, X, X, Z}, {X, X, X, X, Z}, {Z, Z, Z, Z, Z}};
// No input value can decide an exclusive or alone, so one indeterminate input makes the result XXX
// whatever the other holds.
const Table xorTable = {
    {Z, X, X, X, O}, {X, X, X, X, X}, {X, X, X, X, X}, {X, X, X, X, X}, {O, X, X, X, Z}};
// The xor table with ZERO and ONE exchanged; XXX stays XXX.
const Table xnorTable = {
    {O, X, X, X, Z}, {X, X, X, X, X}, {X, X, X, X, X}, {X, X, X, X, X}, {Z, X, X, X, O}};
// Complemented-input gates: row = inTrue, column = inComplement.
const Table iandTable = {
    {Z, Z, Z, Z, Z}, {U, U, U, U, Z}, {X, X, U, X, Z}, {H, X, U, H, Z}, {O, X, U, H, Z}};
// The iand table with each entry complemented, where ZERO and ONE change places, U and XXX change
// places, and HIZ stays. Row ONE of iand, O X U H Z, thus becomes Z U X H O.
const Table inandTable = {
    {O, O, O, O, O}, {X, X, X, X, O}, {U, U, X, U, O}, {H, U, X, H, O}, {Z, U, X, H, O}};
// Maximum of inTrue and the complemented inComplement, with the same complement as above and the
// order ZERO, U, XXX, HIZ, ONE. Example: inTrue U with inComplement U compares U with XXX and
// gives XXX.
const Table ciorTable = {
    {O, X, U, H, Z}, {O, X, U, H, U}, {O, X, X, H, X}, {O, H, H, H, H}, {O, O, O, O, O}};
// The cior table complemented entry by entry: its row XXX, O X X H X, becomes Z U U H U.
const Table cinorTable = {
    {Z, U, X, H, O}, {Z, U, X, H, X}, {Z, U, U, H, U}, {Z, H, H, H, H}, {Z, Z, Z, Z, Z}};
// ONE on the diagonal and ZERO elsewhere: the comparison is of the five values themselves, so U
// equals U and the result is always definite.
const Table compareTable = {
    {O, Z, Z, Z, Z}, {Z, O, Z, Z, Z}, {Z, Z, O, Z, Z}, {Z, Z, Z, O, Z}, {Z, Z, Z, Z, O}};
// Tri-state buffer: row = in, column = control.
const Table tsbTable = {
    {H, H, H, H, Z}, {H, H, H, H, H}, {H, H, H, H, H}, {H, H, H, H, H}, {H, H, H, H, O}};

// What the output wire shows 7 and 10 time units after the gate has asked,
// from a last scheduled ZERO or ONE, for each of the five values.
struct Seen {
    // The value on the wire at the quick time and at the lazy time. They are equal when nothing
    // further happens between the two.
    SignalValue quick, lazy;
};

// The changes a wire resting at `base` goes through when it shows `seen`.
Changes expectedChanges(SignalValue base, const Seen& seen) {
    // A step that leaves the value as it was is no change and is left out. From ZERO, a request
    // for ONE gives XXX at 7 and ONE at 10; a request for XXX gives the change at 7 alone; a
    // request for HIZ gives the change at 10 alone; a request for ZERO gives an empty list.
    Changes c;
    if (seen.quick != base) c.push_back({smallQuickTime, seen.quick});
    if (seen.lazy != seen.quick) c.push_back({smallLazyTime, seen.lazy});
    return c;
}
//                           ZERO    UNINIT  XXX     HIZ     ONE
const Seen fromZero[5] = {{Z, Z}, {Z, H}, {X, X}, {Z, H}, {X, O}};
// Not a mirror image of fromZero: XXX appears at the quick time from ZERO but at the lazy time
// from ONE, and a request for UNINITIALIZED ends as HIZ from ZERO but as UNINITIALIZED from ONE.
const Seen fromOne[5] = {{X, Z}, {O, U}, {O, X}, {O, H}, {O, O}};

// One signature for all two-input placements, so a single build function and a single test loop
// can serve every family.
typedef void (*PlaceTwo)(const SD&, const Signal& a, const Signal& b, const Signal& out);

struct Family {
    const char* name;
    PlaceTwo place;
    const Table* table;
    // The rest state from which each table entry is approached. The entry at baseA, baseB must be
    // ZERO or ONE, because the two Seen tables describe a start from those values only.
    SignalValue baseA, baseB;  // inputs whose output is definite
};

// Placements with a = data input 0 (inTrue, in) and b = data input 1
// (inComplement, control); a concatenation puts its right operand lowest.
#define PLACE(fn, body) \
    void fn(const SD& sd, const Signal& a, const Signal& b, const Signal& o) { body; }
// The two-operand form also puts its right operand lowest, so b, a makes a data input 0. In the
// vector forms the inner parentheses around (b, a) matter: they make it one concatenated Signal
// instead of two arguments.
PLACE(and2, And(sd, b, a, o))
PLACE(andVector, And(sd, (b, a), o))
PLACE(or2, Or(sd, b, a, o))
PLACE(orVector, Or(sd, (b, a), o))
PLACE(nand2, Nand(sd, (b, a), o))
PLACE(nor2, Nor(sd, (b, a), o))
PLACE(xor2, Xor(sd, (b, a), o))
PLACE(xnor2, Xnor(sd, (b, a), o))
PLACE(iand2, Iand(sd, a, b, o))
PLACE(inand2, Inand(sd, a, b, o))
PLACE(cior2, CiOr(sd, a, b, o))
PLACE(cinor2, CiNor(sd, a, b, o))
PLACE(compare2, MultiLevelCompare(sd, (b, a), o))
PLACE(tsb2, Tsb(sd, a, b, o))
#undef PLACE

const Family families[] = {
    // family              placement  table          base inputs
    {"And", and2, &andTable, Z, Z},
    {"And (vector)", andVector, &andTable, Z, Z},
    {"Or", or2, &orTable, Z, Z},
    {"Or (vector)", orVector, &orTable, Z, Z},
    {"Nand", nand2, &nandTable, Z, Z},
    {"Nor", nor2, &norTable, Z, Z},
    {"Xor", xor2, &xorTable, Z, Z},
    {"Xnor", xnor2, &xnorTable, Z, Z},
    {"Iand", iand2, &iandTable, Z, Z},
    {"Inand", inand2, &inandTable, Z, Z},
    {"CiOr", cior2, &ciorTable, Z, Z},
    {"CiNor", cinor2, &cinorTable, Z, Z},
    {"MultiLevelCompare", compare2, &compareTable, Z, Z},
    {"Tsb", tsb2, &tsbTable, Z, O},
};

// buildCircuit() takes a function without arguments, so the gate to place is passed through this
// global and must be set before the build.
PlaceTwo placeTwo;
// Serial numbers copied out of the build, since the Signal objects are gone once buildTwoInput()
// returns.
int wireA, wireB, wireOut;

void buildTwoInput() {
    Signal a(1, "a"), b(1, "b"), out(1, "out");
    placeTwo(SD("aa"), a, b, out);
    wireA = a.serialNumber[0];
    wireB = b.serialNumber[0];
    wireOut = out.serialNumber[0];
}

// Each family is built once and then driven through all 25 input pairs. Every pair starts from the
// family's base state, so the result does not depend on the pair before it.
TEST(GateTables, EveryFamilyOverAllFiveValuesWithTheSmallDelays) {
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        placeTwo = f.place;
        buildCircuit(buildTwoInput);
        const Table& t = *f.table;
        SignalValue base = t[f.baseA][f.baseB];
        // Any other base would pick the wrong Seen table below, so the test stops here.
        ASSERT_TRUE(base == ZERO || base == ONE);
        for (SignalValue a : allValues) {
            for (SignalValue b : allValues) {
                SCOPED_TRACE(testing::Message() << "a=" << a << " b=" << b);
                // Returning to the base and settling first fixes the last scheduled output value,
                // on which the two delayed steps depend.
                setInputs({{wireA, f.baseA}, {wireB, f.baseB}});
                ASSERT_TRUE(settle());
                ASSERT_EQ(wireValue(wireOut), base);
                setInputs({{wireA, a}, {wireB, b}});
                // setInputs() takes effect one time unit from now, and the expected times of 7 and
                // 10 count from that moment.
                SimTime asked = now() + 1;  // the gate evaluates when its inputs change
                const Seen& seen = (base == ZERO ? fromZero : fromOne)[t[a][b]];
                // A Nand rests at ONE with both inputs ZERO. Setting both to ONE asks for ZERO,
                // and fromOne gives XXX at 7, then ZERO at 10. When the pair equals the base
                // inputs, or the table gives the base value again, the expected list is empty.
                EXPECT_EQ(changesOf(wireOut, asked), expectedChanges(base, seen));
            }
        }
    }
}

TEST(GateTables, NotOverAllFiveValues) {
    //                          in:  ZERO UNINIT XXX HIZ ONE
    const SignalValue inverted[5] = {O, X, X, X, Z};
    // Not has one input, so the second Signal is ignored; wire b still exists in the circuit but
    // drives nothing. The lambda captures nothing and therefore converts to the function pointer
    // type.
    placeTwo = [](const SD& sd, const Signal& a, const Signal&, const Signal& o) { Not(sd, a, o); };
    buildCircuit(buildTwoInput);
    for (SignalValue a : allValues) {
        SCOPED_TRACE(testing::Message() << "a=" << a);
        setInputs({{wireA, ZERO}});
        ASSERT_TRUE(settle());
        // Input ZERO makes ONE the rest state in every round, so fromOne is the right table
        // throughout. An indeterminate input then asks for XXX, which shows as one change at the
        // lazy time.
        ASSERT_EQ(wireValue(wireOut), ONE);
        setInputs({{wireA, a}});
        SimTime asked = now() + 1;
        EXPECT_EQ(changesOf(wireOut, asked), expectedChanges(ONE, fromOne[inverted[a]]));
    }
}

// ---- Multi-input forms -----------------------------------------------------

typedef void (*PlaceVector)(const SD&, const Signal& in, const Signal& out);

struct VectorRow {
    const char* name;
    PlaceVector place;
    // The length of this list is also the width of the input Signal, down to zero for a gate over
    // nothing.
    std::vector<SignalValue> in;  // data input 0 first
    SignalValue out;
};

PlaceVector placeVector;
// Read by buildVector() during the build, so both this and placeVector are set before
// buildCircuit() is called.
int vectorWidth;
// Eight entries bound the width of a row; the widest rows below use all eight, and a wider one
// needs a larger array.
int vectorIn[8], vectorOut;

void buildVector() {
    Signal in(vectorWidth, "in"), out(1, "out");
    placeVector(SD("aa"), in, out);
    for (int i = 0; i < vectorWidth; i++) vectorIn[i] = in.serialNumber[i];
    vectorOut = out.serialNumber[0];
}

// A gate over no inputs gives the neutral value of its operation: ONE for And, ZERO for Or and
// Xor, and the opposite for Nand, Nor and Xnor. The other rows carry the two-input rules to more
// inputs: the minimum of ONE, U and XXX is U, and three ONEs have odd parity, so Xor gives ONE.
TEST(GateVectors, WideAndEmptyInputs) {
    PlaceVector andV = [](const SD& sd, const Signal& i, const Signal& o) { And(sd, i, o); };
    PlaceVector orV = [](const SD& sd, const Signal& i, const Signal& o) { Or(sd, i, o); };
    PlaceVector nandV = [](const SD& sd, const Signal& i, const Signal& o) { Nand(sd, i, o); };
    PlaceVector norV = [](const SD& sd, const Signal& i, const Signal& o) { Nor(sd, i, o); };
    PlaceVector xorV = [](const SD& sd, const Signal& i, const Signal& o) { Xor(sd, i, o); };
    PlaceVector xnorV = [](const SD& sd, const Signal& i, const Signal& o) { Xnor(sd, i, o); };
    // With no complemented inputs, Inand is a Nand over its true inputs that exchanges U and XXX:
    // a single XXX gives U here, where the Nand row above it gives XXX.
    PlaceVector inandV = [](const SD& sd, const Signal& i, const Signal& o) {
        Inand(sd, i, noWires(), o);
    };
    const VectorRow rows[] = {
        //  gate     data inputs     out
        {"And", andV, {}, O},
        {"Or", orV, {}, Z},
        {"Xor", xorV, {}, Z},
        {"Xnor", xnorV, {}, O},
        {"Nand", nandV, {}, Z},
        {"Nor", norV, {}, O},
        {"And", andV, {O, H}, H},
        {"And", andV, {O, U, X}, U},
        {"And", andV, {Z, X}, Z},
        {"Or", orV, {Z, U}, U},
        {"Or", orV, {X, H}, H},
        {"Or", orV, {O, X}, O},
        {"Nand", nandV, {X}, X},
        {"Inand", inandV, {X}, U},
        {"Inand", inandV, {U}, X},
        {"Xor", xorV, {O, O, O}, O},
        {"Xor", xorV, {O, H, O}, X},
        {"Xnor", xnorV, {O, H}, X},
        {"And", andV, {O, O, O, O, O, O, O, O}, O},
        {"Nor", norV, {Z, Z, Z, Z, Z, Z, Z, O}, Z},
    };
    for (const VectorRow& r : rows) {
        SCOPED_TRACE(testing::Message() << r.name << " over " << r.in.size() << " inputs");
        placeVector = r.place;
        // Has to precede the build, which sizes the input Signal from it.
        vectorWidth = (int)r.in.size();
        buildCircuit(buildVector);
        // The inputs hold their values from the start, so the gate's first
        // and only request starts from UNINITIALIZED, which every value the
        // gate asks for replaces as it is.
        for (int i = 0; i < vectorWidth; i++) phaseThree->currentSignals[vectorIn[i]] = r.in[i];
        ASSERT_TRUE(settle());
        EXPECT_EQ(wireValue(vectorOut), r.out);
    }
}

// Again a global, because the build lambda below cannot capture a local array.
int wideOut[3];

// Unlike And, Or and Not, which are split into one gate per output bit, Xnor with a 3-bit output
// stays one component that owns three outputs and drives the first.
TEST(GateVectors, OnlyBitZeroOfOutIsDriven) {
    buildCircuit([] {
        Signal in(2, "in"), out(3, "out");
        Xnor(SD("aa"), in, out);
        for (int i = 0; i < 3; i++) wideOut[i] = out.serialNumber[i];
    });
    ASSERT_TRUE(settle());
    EXPECT_EQ(phaseTwo->numberOfOutputs[0], 3);
    // The inputs are left UNINITIALIZED, for which the gate asks XXX. That differs from the start
    // value, so the driven bit can be told from the two untouched ones.
    EXPECT_EQ(wireValue(wideOut[0]), XXX);
    EXPECT_EQ(wireValue(wideOut[1]), UNINITIALIZED);
    EXPECT_EQ(wireValue(wideOut[2]), UNINITIALIZED);
}

// ---- Registration ----------------------------------------------------------

int saved[32];

// Copies a Signal's serial numbers to saved[from] and upward, bit 0 first. Callers choose offsets
// that do not overlap and stay within 32 entries; the largest use is 16 + 4 = 20.
void save(const Signal& s, int from) {
    for (int i = 0; i < s.length; i++) saved[from + i] = s.serialNumber[i];
}

// Sixteen inputs over four outputs make four gates of four inputs each. Gates are registered from
// the highest output bit down: component 0 drives bit 3 and reads input bits 15, 14, 13 and 12,
// component 3 drives bit 0 and reads bits 3 to 0.
TEST(GateRegistration, VectorAndSplitsInputsHighestBitFirst) {
    buildCircuit([] {
        Signal in(16, "in"), out(4, "out");
        save(in, 0);
        save(out, 16);
        And(SD("ab"), in, out);
    });
    // The loop indexes components 0 to 3, so a different count must end the test before it.
    ASSERT_EQ(phaseTwo->numberOfComponents, 4);
    for (int c = 0; c < 4; c++) {
        SCOPED_TRACE(c);
        int bit = 3 - c;
        EXPECT_EQ(phaseTwo->outputs[c][0], saved[16 + bit]);
        ASSERT_EQ(phaseTwo->numberOfDataInputs[c], 4);
        // The slice sub(4*bit, 4*bit+3) runs from the high end down.
        for (int k = 0; k < 4; k++) EXPECT_EQ(phaseTwo->dataInputs[c][k], saved[4 * bit + 3 - k]);
        // All the gates split from one call share the position given in that call.
        EXPECT_STREQ(phaseTwo->rcpos[c], "ab");
    }
}

// The one-wire operand is shared by all four gates, while the wide one supplies one bit to each.
// Layout of saved: a at 0, b at 1 to 4, out at 5 to 8.
TEST(GateRegistration, TwoInputFormWithOneWideOperand) {
    buildCircuit([] {
        Signal a(1, "a"), b(4, "b"), out(4, "out");
        save(a, 0);
        save(b, 1);
        save(out, 5);
        Or(SD("ab"), a, b, out);
    });
    ASSERT_EQ(phaseTwo->numberOfComponents, 4);
    for (int c = 0; c < 4; c++) {
        SCOPED_TRACE(c);
        int bit = 3 - c;
        ASSERT_EQ(phaseTwo->numberOfDataInputs[c], 2);
        EXPECT_EQ(phaseTwo->dataInputs[c][0], saved[1 + bit]);  // right operand lowest
        // The same index for each gate: this is the single wire of a.
        EXPECT_EQ(phaseTwo->dataInputs[c][1], saved[0]);
        EXPECT_EQ(phaseTwo->outputs[c][0], saved[5 + bit]);
    }
}

// Component 0 is the inverter of bit 3: it reads saved[3] and drives saved[7], as in occupies 0 to
// 3 and out 4 to 7.
TEST(GateRegistration, NotVectorBuildsOneInverterPerBitHighestFirst) {
    buildCircuit([] {
        Signal in(4, "in"), out(4, "out");
        save(in, 0);
        save(out, 4);
        Not(SD("ab"), in, out);
    });
    ASSERT_EQ(phaseTwo->numberOfComponents, 4);
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(phaseTwo->dataInputs[c][0], saved[3 - c]);
        EXPECT_EQ(phaseTwo->outputs[c][0], saved[7 - c]);
    }
}

struct RecordRow {
    const char* name;
    void (*build)();
    ComponentHook hook;
    // Icons are compared by the address of their array, decals by their text.
    const int* icon;
    const char* decal;
    // Whether the output may have several drivers, then the number of data and of control input
    // wires.
    int overloadable, data, control;
};

// The gates with complemented inputs take 2 true and 3 complemented wires, so the counts show
// which group is which: the complemented wires are registered as data inputs and the true ones as
// control inputs. The Tsb alone is marked overloadable, because several of them may share one bus
// wire.
TEST(GateRegistration, HooksIconsDecalsFlagsAndPorts) {
    // clang-format off
    const RecordRow rows[] = {
        // part      build                                          hook  icon decal  ovl data ctl
        {"Tsb", [] { Signal a(1, "a"), c(1, "c"), o(1, "o"); Tsb(SD("aa"), a, c, o); },
         tsb, tsbIcon, "Tsb", 1, 1, 1},
        {"Nand", [] { Signal a(3, "a"), o(1, "o"); Nand(SD("aa"), a, o); },
         nand, nandIcon, "Nand", 0, 3, 0},
        {"Nor", [] { Signal a(3, "a"), o(1, "o"); Nor(SD("aa"), a, o); },
         nor, norIcon, "Nor", 0, 3, 0},
        {"Xor", [] { Signal a(3, "a"), o(1, "o"); Xor(SD("aa"), a, o); },
         xor_, xorIcon, "Xor", 0, 3, 0},
        {"Xnor", [] { Signal a(3, "a"), o(1, "o"); Xnor(SD("aa"), a, o); },
         xnor, xnorIcon, "Xnor", 0, 3, 0},
        {"mLevCmp", [] { Signal a(2, "a"), o(1, "o"); MultiLevelCompare(SD("aa"), a, o); },
         multiLevelCompare, rectIcon, "mLevCmp", 0, 2, 0},
        {"Iand", [] { Signal t(2, "t"), c(3, "c"), o(1, "o"); Iand(SD("aa"), t, c, o); },
         iand, iAndIcon, "Iand", 0, 3, 2},
        {"Inand", [] { Signal t(2, "t"), c(3, "c"), o(1, "o"); Inand(SD("aa"), t, c, o); },
         inand, iNandIcon, "Inand", 0, 3, 2},
        {"CiOr", [] { Signal t(2, "t"), c(3, "c"), o(1, "o"); CiOr(SD("aa"), t, c, o); },
         cior, CiOrIcon, "CiOr", 0, 3, 2},
        {"CiNor", [] { Signal t(2, "t"), c(3, "c"), o(1, "o"); CiNor(SD("aa"), t, c, o); },
         cinor, CiNorIcon, "CiNor", 0, 3, 2},
        {"And", [] { Signal a(3, "a"), o(1, "o"); And(SD("aa"), a, o); },
         and_, andIcon, "And", 0, 3, 0},
        {"Or", [] { Signal a(3, "a"), o(1, "o"); Or(SD("aa"), a, o); },
         or_, orIcon, "Or", 0, 3, 0},
        {"Not", [] { Signal a(1, "a"), o(1, "o"); Not(SD("aa"), a, o); },
         not_, notIcon, "Not", 0, 1, 0},
    };
    // clang-format on
    for (const RecordRow& r : rows) {
        SCOPED_TRACE(r.name);
        buildCircuit(r.build);
        // Everything below reads component 0, and the inputs must not have been split into several
        // gates.
        ASSERT_EQ(phaseTwo->numberOfComponents, 1);
        EXPECT_EQ(phaseTwo->logicEvaluate[0], r.hook);
        EXPECT_EQ(phaseTwo->iconArray[0], r.icon);
        EXPECT_STREQ(phaseTwo->decal[0], r.decal);
        EXPECT_EQ(phaseTwo->outputOverloadable[0], r.overloadable);
        EXPECT_EQ(phaseTwo->selfActivating[0], 0);
        // A gate has no hook for drawing and none for X events; both entries must be null.
        EXPECT_EQ(phaseTwo->drawDynamic[0], nullptr);
        EXPECT_EQ(phaseTwo->xEventTriggered[0], nullptr);
        EXPECT_EQ(phaseTwo->numberOfDataInputs[0], r.data);
        EXPECT_EQ(phaseTwo->numberOfControlInputs[0], r.control);
        EXPECT_EQ(phaseTwo->numberOfOutputs[0], 1);
    }
}

// ---- Tri-state bus -----------------------------------------------------------

int busIn, busControl;

// One driver holds the bus at a time. A second one that asks for a definite value while another
// owns the wire is turned away with a message on standard output, and the simulation goes on to
// settle.
TEST(TriStateBus, SecondDriverOnAnOwnedBusIsRefused) {
    // An ASSERT that fails inside this lambda leaves the lambda, not the test, so the comparison
    // of the captured text below is still made.
    std::string out = captureStdout([] {
        buildCircuit([] {
            Signal in(1, "in"), control(1, "control"), bus(1, "bus");
            Tsb(SD("aa"), in, control, bus);
            // Input and control are both tied to One, so this driver claims the bus in the first
            // settle() and keeps it.
            Tsb(SD("ab"), One, One, bus);
            // Just the first buffer's inputs are saved, since the second one's are constant.
            busIn = in.serialNumber[0];
            busControl = control.serialNumber[0];
        });
        ASSERT_TRUE(settle());
        // Both drivers saw the bus HIZ at time 0; the second took it and
        // drives ONE. The first now asks for ZERO.
        setInputs({{busIn, ZERO}, {busControl, ONE}});
        // The refusal happens while this runs, when the buffer at aa is evaluated with its new
        // inputs.
        ASSERT_TRUE(settle());
    });
    // Equality also shows that the message is written once and that the first settle() printed
    // nothing.
    EXPECT_EQ(out, "Another Tsb at aa is trying to drive it to ZERO, this is not allowed\n");
}

// ---- Construction messages --------------------------------------------------

struct MessageRow {
    // Constructs one wrongly sized part; it is expected to end the process from within the call.
    void (*build)();
    const char* message;
};

// These parts stop at the first error instead of counting it, so the text has no closing line with
// a total. The rows reach each check from different sides: in the And row with widths 3, 2 and 3
// the operands disagree, and in the Or row with 4, 4 and 3 they agree with each other but not with
// the output.
TEST(GateMessagesDeathTest, EveryMessageTextExactWithStatusOne) {
    // clang-format off
    const MessageRow rows[] = {
        {[] { Signal a(2, "a"), c(1, "c"), o(1, "o"); Tsb(SD("ab"), a, c, o); },
         "ERROR -- Tsb (Tri-state-buffer) at ab length error:  control.length = 1 in.length = 2"
         " out.length = 1\n"},
        {[] { Signal a(3, "a"); And(SD("ab"), a, noWires()); },
         "ERROR -- And with out.length == 0 at ab  length error:  in.length = 3 out.length = 0\n"},
        {[] { Signal a(15, "a"), o(4, "o"); And(SD("ab"), a, o); },
         "ERROR -- And (vector) with inputs not divisible over outputs at ab length error:"
         "  in.length = 15 out.length = 4\n"},
        {[] { Signal a(3, "a"), b(2, "b"), o(3, "o"); And(SD("ab"), a, b, o); },
         "ERROR -- And (vector) component at ab length error:  in1.length = 3 in2.length = 2"
         " out.length = 3\n"},
        {[] { Signal a(3, "a"); Or(SD("ab"), a, noWires()); },
         "ERROR -- Or with out.length == 0 at ab  length error:  in.length = 3 out.length = 0\n"},
        {[] { Signal a(15, "a"), o(4, "o"); Or(SD("ab"), a, o); },
         "ERROR -- Or (vector) with inputs not divisible over outputs at ab length error:"
         "  in.length = 15 out.length = 4\n"},
        {[] { Signal a(4, "a"), b(4, "b"), o(3, "o"); Or(SD("ab"), a, b, o); },
         "ERROR -- Or (vector) component at ab length error:  in1.length = 4 in2.length = 4"
         " out.length = 3\n"},
        {[] { Signal a(2, "a"), o(1, "o"); Not(SD("ab"), a, o); },
         "ERROR -- Not (vector) at ab length error:  in.length = 2 out.length = 1\n"},
        // Parts that would have no wire to drive or to read.
        {[] { Signal a(2, "a"); Nand(SD("ab"), a, noWires()); },
         "ERROR -- Nand with out.length == 0 at ab  length error:  in.length = 2 out.length = 0\n"},
        {[] { Signal a(2, "a"); Nor(SD("ab"), a, noWires()); },
         "ERROR -- Nor with out.length == 0 at ab  length error:  in.length = 2 out.length = 0\n"},
        {[] { Signal a(2, "a"); Xor(SD("ab"), a, noWires()); },
         "ERROR -- Xor with out.length == 0 at ab  length error:  in.length = 2 out.length = 0\n"},
        {[] { Signal a(2, "a"); Xnor(SD("ab"), a, noWires()); },
         "ERROR -- Xnor with out.length == 0 at ab  length error:  in.length = 2 out.length = 0\n"},
        {[] { Signal a(1, "a"), o(1, "o"); MultiLevelCompare(SD("ab"), a, o); },
         "ERROR -- MultiLevelCompare at ab length error:  in.length = 1 out.length = 1\n"},
        {[] { Signal a(2, "a"); MultiLevelCompare(SD("ab"), a, noWires()); },
         "ERROR -- MultiLevelCompare at ab length error:  in.length = 2 out.length = 0\n"},
        {[] { Signal t(1, "t"), c(2, "c"); Iand(SD("ab"), t, c, noWires()); },
         "ERROR -- Iand with out.length == 0 at ab  length error:  inTrue.length = 1"
         " inComplement.length = 2 out.length = 0\n"},
        {[] { Signal t(1, "t"), c(2, "c"); Inand(SD("ab"), t, c, noWires()); },
         "ERROR -- Inand with out.length == 0 at ab  length error:  inTrue.length = 1"
         " inComplement.length = 2 out.length = 0\n"},
        {[] { Signal t(1, "t"), c(2, "c"); CiOr(SD("ab"), t, c, noWires()); },
         "ERROR -- CiOr with out.length == 0 at ab  length error:  inTrue.length = 1"
         " inComplement.length = 2 out.length = 0\n"},
        {[] { Signal t(1, "t"), c(2, "c"); CiNor(SD("ab"), t, c, noWires()); },
         "ERROR -- CiNor with out.length == 0 at ab  length error:  inTrue.length = 1"
         " inComplement.length = 2 out.length = 0\n"},
        {[] { Signal o(2, "o"); And(SD("ab"), noWires(), o); },
         "ERROR -- And (vector) with in.length == 0 at ab  length error:  in.length = 0"
         " out.length = 2\n"},
        {[] { Signal o(3, "o"); Or(SD("ab"), noWires(), o); },
         "ERROR -- Or (vector) with in.length == 0 at ab  length error:  in.length = 0"
         " out.length = 3\n"},
    };
    // clang-format on
    for (const MessageRow& r : rows) {
        SCOPED_TRACE(r.message);
        // Reset and construction both run in the child process, so the parent's kernel state is
        // untouched. A build that returned normally would fail the test, since no exit with status
        // 1 takes place.
        EXPECT_EXIT(
            {
                kernelResetForTest();
                r.build();
            },
            ::testing::ExitedWithCode(1),
            ::testing::Matcher<const std::string&>(exactly(r.message)));
    }
}

// Counterpart of the message rows above: 4 + 4 + 1 + 4 + 1 = 14 components show both that the
// widths are accepted and how many gates each call makes.
TEST(GateMessages, ValidWidthsRegisterQuietly) {
    // Widths at the edge of each check: nothing is written, all registered.
    std::string err = captureStderr([] {
        // The count checked below is absolute, so the component list has to start empty.
        kernelResetForTest();
        Signal a(1, "a"), b(4, "b"), o4(4, "o4"), o1(1, "o1"), in16(16, "in16");
        And(SD("aa"), a, b, o4);             // 4 gates
        Or(SD("aa"), b, a, o4);              // 4 gates
        // Accepted because there is one output wire; the same call with two output wires is
        // refused in the rows above.
        And(SD("aa"), noWires(), o1);        // 1 gate over nothing
        Or(SD("aa"), in16, o4);              // 4 gates
        // The input is wider than the two bits compared; the check asks for at least two, not
        // exactly two.
        MultiLevelCompare(SD("aa"), b, o1);  // reads bits 0 and 1
        EXPECT_EQ(phaseOne->componentList.numberOfComponents, 14);
    });
    EXPECT_EQ(err, "");
}

}  // namespace

// ---- Through the real entry point ----------------------------------------------

namespace {

// Runs two complete programs and checks what a user would see. Gates end the run at the first
// wrong width, with one message and no total. Parts such as Mux and Register report theirs and let
// the build finish, after which the total is printed. The exit status is 1 either way.
TEST(GateMessagesBlackBox, SmallPartStopsAtOnceCountedPartsAfterTheBuild) {
    std::string out, err;
    int status =
        runCommand(std::string(TOVRIN_FIXTURE_DIR) + "/fixture_gates_small -X", &out, &err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err,
              "ERROR -- Tsb (Tri-state-buffer) at ba length error:  control.length = 1"
              " in.length = 2 out.length = 1\n");

    // out and err are used again for the second program; the comparison below expects its text
    // alone.
    status = runCommand(std::string(TOVRIN_FIXTURE_DIR) + "/fixture_gates_counted -X", &out, &err);
    EXPECT_EQ(status, 1);
    // Both messages come in construction order before the total of 2, which shows that the first
    // error did not cut the build short.
    EXPECT_EQ(err,
              "I/O length error--Mux  at aa.ab dataIn.length = 32 controlIn.length = 2"
              " out.length = 16\n"
              "I/O lengths mismatch for Register  at aa.ac dataIn.length = 16 write.length = 2"
              " enable.length = 1 out.length = 16\n"
              "2 Fatal Diagnostic(s)--Can't Continue.\n");
}

}  // namespace
