// Arithmetic and selection parts: value rows over five-valued inputs, the
// medium delays, registration and every construction message with its
// counted error.
#include <gtest/gtest.h>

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

// A bit pattern written most significant bit first: 0 1 X U H.
std::vector<SignalValue> bits(const std::string& s) {
    std::vector<SignalValue> v;
    // The string is read from its right end, so element 0 of the result is bit 0: "0011" gives
    // ONE, ONE, ZERO, ZERO. A character outside the five adds a failure but no element, so the
    // result comes out shorter than the string.
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        switch (*it) {
        case '0': v.push_back(ZERO); break;
        case '1': v.push_back(ONE); break;
        case 'X': v.push_back(XXX); break;
        case 'U': v.push_back(UNINITIALIZED); break;
        case 'H': v.push_back(HIZ); break;
        default: ADD_FAILURE() << "bad pattern " << s;
        }
    }
    return v;
}

// Inverse of bits(): wires come bit 0 first, the text most significant bit first, so an expected
// output can be written like an input row. Values are read at the moment of the call, hence after
// settle().
std::string pattern(const std::vector<int>& wires) {
    std::string s;
    for (auto it = wires.rbegin(); it != wires.rend(); ++it) {
        switch (wireValue(*it)) {
        case ZERO: s += '0'; break;
        case ONE: s += '1'; break;
        case XXX: s += 'X'; break;
        case UNINITIALIZED: s += 'U'; break;
        case HIZ: s += 'H'; break;
        }
    }
    return s;
}

// Wires of the part under test, bit 0 first: its input groups and outputs.
std::vector<std::vector<int>> groups;
// The build lambdas capture nothing, because they are passed as plain function pointers, so they
// hand their wire numbers back through these two globals. Each build assigns both afresh. The
// Signal objects are local to the build, and what remains for the test is their serial numbers.
std::vector<int> outs;

// The inputs hold the row's values from the start, so every value the part
// asks for replaces the outputs' start value UNINITIALIZED as it is.
std::string evaluate(void (*build)(), const std::vector<std::string>& inputs) {
    // The build has to come first: it fills groups, which the loop below indexes, and it gives
    // every row a new circuit with no values left over from the row before.
    buildCircuit(build);
    for (size_t g = 0; g < inputs.size(); g++) {
        std::vector<SignalValue> v = bits(inputs[g]);
        // A row of the wrong width is reported here without stopping the test. The loop below is
        // bounded by both lengths, so such a row cannot index past either vector.
        EXPECT_EQ(v.size(), groups[g].size());
        for (size_t i = 0; i < v.size() && i < groups[g].size(); i++)
            phaseThree->currentSignals[groups[g][i]] = v[i];
    }
    // The outputs are read after the circuit has settled; a pattern taken earlier could show a
    // value still on its way.
    EXPECT_TRUE(settle());
    return pattern(outs);
}

struct Row {
    // Element g is written to groups[g], so a row lists its inputs in the order in which the build
    // lambda fills groups. At least one element is needed, since checkRows() reads the first for
    // its trace.
    std::vector<std::string> in;
    const char* out;
};

// Runs each row through evaluate(), which builds the circuit again, so the rows are independent
// and may stand in any order.
void checkRows(void (*build)(), const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        // The trace names up to three input patterns, which covers the widest rows here: select, X
        // and Y of the multiplexer.
        SCOPED_TRACE(testing::Message() << r.in[0] << (r.in.size() > 1 ? " " + r.in[1] : "")
                                        << (r.in.size() > 2 ? " " + r.in[2] : ""));
        EXPECT_EQ(evaluate(build, r.in), r.out);
    }
}

// A carry is definite as soon as two of its three inputs agree. For 000X + 0001, bit 0 gives XXX
// with an indeterminate carry; bit 1 adds 0 + 0 to it, so its sum is XXX but its carry out is
// ZERO, and bits 2 and 3 are definite again: 00XX. For 0U11 + 0001 the carry into bit 2 is ONE and
// meets U and 0, which do not agree, so bits 2 and 3 are both XXX.
TEST(AdderPart, RippleCarrySettlesWhereTwoInputsAgree) {
    checkRows(
        [] {
            Signal first(4, "first"), second(4, "second"), sum(4, "sum");
            Adder(SD("aa"), (second, first), sum);
            groups = {serials(first), serials(second)};
            outs = serials(sum);
        },
        {
            // first   second   sum
            {{"0011", "0001"}, "0100"},
            {{"1111", "0001"}, "0000"},  // no carry out
            {{"0101", "0011"}, "1000"},
            {{"1010", "0110"}, "0000"},
            {{"000X", "0000"}, "000X"},  // every carry ZERO
            {{"000X", "0001"}, "00XX"},  // bit 1's carry is ZERO again
            {{"0U11", "0001"}, "XX00"},
            {{"H000", "0000"}, "X000"},
        });
}

// While the carry runs, an indeterminate bit becomes XXX and passes the carry on. For 01X1, bit 0
// turns to 0, bit 1 to X, bit 2 from 1 to 0, and bit 3 from 0 to 1, where the carry stops: 10X0.
// Above that point bits are copied unchanged, which is why H and U survive in 0H11 and U0X1
// whereas UUUU becomes XXXX.
TEST(IncrementPart, CarriesThroughIndeterminateBits) {
    checkRows(
        [] {
            Signal in(4, "in"), out(4, "out");
            Increment(SD("aa"), in, out);
            groups = {serials(in)};
            outs = serials(out);
        },
        {
            //  in     out
            {{"0111"}, "1000"},
            {{"1111"}, "0000"},
            {{"01X1"}, "10X0"},  // carried on as if XXX were ONE
            {{"0H10"}, "0H11"},  // copied once the carry has stopped
            {{"U0X0"}, "U0X1"},
            {{"UUUU"}, "XXXX"},
        });
}

// Six input bits feed four outputs. The two surplus high bits are XXX, yet 0011 still becomes a
// fully definite 0100, and the extra width is accepted without an error.
TEST(IncrementPart, WiderInputReadsOnlyTheLowBits) {
    checkRows(
        [] {
            Signal in(6, "in"), out(4, "out");
            Increment(SD("aa"), in, out);
            groups = {serials(in)};
            outs = serials(out);
        },
        {{{"XX0011"}, "0100"}});
}

// In the concatenation (x, y) the right operand y takes the low bits and so is word 0, chosen by
// select ZERO. An indeterminate select gives XXXX even when both words are equal, as the H row
// shows. The chosen word passes through with its H and U intact.
TEST(MuxPart, TwoWaySelectsWordsAsTheyAre) {
    checkRows(
        [] {
            Signal sel(1, "sel"), x(4, "X"), y(4, "Y"), out(4, "out");
            Mux(SD("aa"), sel, (x, y), out);
            groups = {serials(sel), serials(x), serials(y)};
            outs = serials(out);
        },
        {
            // sel  X       Y        out
            {{"0", "1111", "0101"}, "0101"},
            {{"1", "1111", "0101"}, "1111"},
            {{"X", "1111", "0101"}, "XXXX"},
            {{"U", "1111", "0101"}, "XXXX"},
            {{"H", "0000", "0000"}, "XXXX"},
            {{"1", "H01U", "0000"}, "H01U"},
        });
}

// All eight words differ, so a wrong choice shows in the result. Word 5 is 0x5555 + 3 = 0x5558,
// and the largest, word 7, is 0x777A, which still fits 16 bits.
TEST(MuxPart, EightWayOfSixteenBitWords) {
    buildCircuit([] {
        Signal sel(3, "sel"), data(128, "data"), out(16, "out");
        Mux(SD("aa"), sel, data, out);
        groups = {serials(sel), serials(data)};
        outs = serials(out);
    });
    // Word k carries 0x1111 * k + 3 (16 bits); select 5.
    for (int k = 0; k < 8; k++)
        for (int b = 0; b < 16; b++)
            phaseThree->currentSignals[groups[1][16 * k + b]] =
                ((0x1111 * k + 3) >> b) & 1 ? ONE : ZERO;
    // Select bit 0 is the least significant: 5 is binary 101, so wires 0 and 2 are ONE and wire 1
    // is ZERO.
    for (int b = 0; b < 3; b++)
        phaseThree->currentSignals[groups[0][b]] = (5 >> b) & 1 ? ONE : ZERO;
    ASSERT_TRUE(settle());
    EXPECT_EQ(wireInt(outs.data(), 16), 0x1111 * 5 + 3);
}

// The output goes through XXX at the quick time and reaches ONE at the lazy time. The value tables
// above read the settled output, so the intermediate step is checked here.
TEST(MuxPart, MediumDelaysOnEachOutput) {
    buildCircuit([] {
        Signal sel(1, "sel"), data(2, "data"), out(1, "out");
        Mux(SD("aa"), sel, data, out);
        groups = {serials(sel), serials(data)};
        outs = serials(out);
    });
    phaseThree->currentSignals[groups[0][0]] = ONE;
    // Data bit 1 is the word that select ONE chooses. Data bit 0 is not set by the test, so the
    // expected ONE can come from bit 1 alone.
    phaseThree->currentSignals[groups[1][1]] = ONE;
    History h;
    // The wires to watch are named before the first step, because the record is made while the
    // simulation advances.
    h.wires = outs;
    ASSERT_TRUE(h.stepUntilSettled());
    expectRecord(h, 0, 0, {{mediumQuickTime, XXX}, {mediumLazyTime, ONE}});
}

// Line n is ONE for input value n: 101 is 5, the third character from the left when lines are
// written 7 to 0. Enable ZERO gives all ZERO even with indeterminate inputs. Otherwise one
// indeterminate bit, in the enable or the number, makes all eight lines XXX.
TEST(DecoderPart, OneLineForTheValueWhileEnabled) {
    checkRows(
        [] {
            Signal enable(1, "enable"), in(3, "in"), out(8, "out");
            Decoder(SD("aa"), enable, in, out);
            groups = {serials(enable), serials(in)};
            outs = serials(out);
        },
        {
            // enable  in      lines 7..0
            {{"1", "101"}, "00100000"},
            {{"1", "000"}, "00000001"},
            {{"1", "111"}, "10000000"},
            {{"0", "101"}, "00000000"},
            {{"0", "X0U"}, "00000000"},
            {{"X", "101"}, "XXXXXXXX"},
            {{"H", "101"}, "XXXXXXXX"},
            {{"1", "1U1"}, "XXXXXXXX"},
        });
}

TEST(EncoderPart, HighestRequestWinsUnlessAnyLineIsIndeterminate) {
    checkRows(
        [] {
            Signal in(8, "in"), out(3, "out"), valid(1, "valid");
            Encoder(SD("aa"), in, out, valid);
            groups = {serials(in)};
            // Putting valid on the left makes it the highest bit, so it is the first character of
            // each expected pattern.
            outs = serials((valid, out));
        },
        {
            // lines 7..0     valid,number
            {{"01000100"}, "1110"},
            {{"00000000"}, "0000"},
            {{"10000000"}, "1111"},
            {{"00000001"}, "1000"},
            {{"1000000X"}, "XXXX"},  // even below the winner
            {{"0000H000"}, "XXXX"},
            {{"U0000000"}, "XXXX"},
        });
}

// ---- Registration and construction messages --------------------------------------

struct RecordRow {
    const char* name;
    void (*build)();
    // Compared as a function address with the hook stored for the component.
    ComponentHook hook;
    const char* decal;
    // Expected port widths in wires and the number of integer parameters, not numbers of signals:
    // the Mux row has 16 data wires for four words of four bits, and the Encoder's 3 outputs are
    // two number bits and valid.
    int data, control, outputs, integers;
};

TEST(ArithRegistration, HooksDecalsPortsAndParameters) {
    // clang-format off
    const RecordRow rows[] = {
        {"Adder", [] { Signal d(8, "d"), o(4, "o"); Adder(SD("aa"), d, o); }, adder, "Adder",
         8, 0, 4, 1},
        {"Increment", [] { Signal d(4, "d"), o(4, "o"); Increment(SD("aa"), d, o); }, increment,
         "Increment", 4, 0, 4, 0},
        {"Mux", [] { Signal s(2, "s"), d(16, "d"), o(4, "o"); Mux(SD("aa"), s, d, o); }, mux,
         "Mux", 16, 2, 4, 0},
        {"Decoder", [] { Signal e(1, "e"), d(2, "d"), o(4, "o"); Decoder(SD("aa"), e, d, o); },
         decoder, "Decoder", 2, 1, 4, 0},
        {"Encoder", [] { Signal d(4, "d"), o(2, "o"), v(1, "v"); Encoder(SD("aa"), d, o, v); },
         encoder, "Encoder", 4, 0, 3, 0},
    };
    // clang-format on
    for (const RecordRow& r : rows) {
        SCOPED_TRACE(r.name);
        buildCircuit(r.build);
        // Fatal on purpose: the checks below all index component 0, which must exist.
        ASSERT_EQ(phaseTwo->numberOfComponents, 1);
        EXPECT_EQ(phaseTwo->logicEvaluate[0], r.hook);
        EXPECT_EQ(phaseTwo->iconArray[0], rectIcon);
        EXPECT_STREQ(phaseTwo->decal[0], r.decal);
        EXPECT_EQ(phaseTwo->outputOverloadable[0], 0);
        EXPECT_EQ(phaseTwo->selfActivating[0], 0);
        EXPECT_EQ(phaseTwo->numberOfDataInputs[0], r.data);
        EXPECT_EQ(phaseTwo->numberOfControlInputs[0], r.control);
        EXPECT_EQ(phaseTwo->numberOfOutputs[0], r.outputs);
        EXPECT_EQ(phaseTwo->numberOfIntegerParameters[0], r.integers);
    }
    // The loop has left the Encoder as the current circuit, so the Adder of row 0 is built once
    // more before its parameter is read.
    buildCircuit(rows[0].build);
    EXPECT_EQ(phaseTwo->integerParameters[0][0], 4);  // bitWidth
}

struct MessageRow {
    void (*build)();
    const char* message;
};

// Widths must fit exactly: a 2-bit select over 16-bit words needs 64 data wires, so 32 are
// refused. In the 31-bit row data and output are both empty, so a plain product check would find 0
// equal to 0; the refusal has to rest on the select width itself. Rows with width 32 would pass if
// a shift by 32 wrapped round to 1. The unnamed parts keep two spaces before "at"; the ALU row
// shows where a name goes.
TEST(ArithMessages, EachMessageIsCountedAndThePartRegistered) {
    // clang-format off
    const MessageRow rows[] = {
        {[] { Signal d(7, "d"), o(4, "o"); Adder(SD("ab"), d, o); },
         "I/O length error--Adder  at ab dataIn.length = 7 out.length = 4\n"},
        {[] { Signal d(6, "d"), o(5, "o"); Adder(SD("ab", "ALU"), d, o); },
         "I/O length error--Adder ALU at ab dataIn.length = 6 out.length = 5\n"},
        {[] { Signal d(3, "d"), o(4, "o"); Increment(SD("ab"), d, o); },
         "I/O length error--Increment  at ab in.length = 3 out.length = 4\n"},
        {[] { Signal s(2, "s"), d(32, "d"), o(16, "o"); Mux(SD("ab"), s, d, o); },
         "I/O length error--Mux  at ab dataIn.length = 32 controlIn.length = 2 out.length = 16\n"},
        {[] { Signal e(1, "e"), d(3, "d"), o(7, "o"); Decoder(SD("ab"), e, d, o); },
         "I/O length error--Decoder  at ab dataIn.length = 3 controlIn.length = 1"
         " out.length = 7\n"},
        {[] { Signal e(2, "e"), d(3, "d"), o(8, "o"); Decoder(SD("ab"), e, d, o); },
         "I/O length error--Decoder  at ab dataIn.length = 3 controlIn.length = 2"
         " out.length = 8\n"},
        {[] { Signal d(6, "d"), o(3, "o"), v(1, "v"); Encoder(SD("ab"), d, o, v); },
         "I/O length error--Encoder  at ab dataIn.length = 6 out.length = 3 valid.length = 1\n"},
        {[] { Signal d(8, "d"), o(3, "o"), v(2, "v"); Encoder(SD("ab"), d, o, v); },
         "I/O length error--Encoder  at ab dataIn.length = 8 out.length = 3 valid.length = 2\n"},
        // Widths whose powers of two do not fit: refused instead of overflowing.
        {[] { Signal s(31, "s"), none(0, "none"); Mux(SD("ab"), s, none, none); },
         "I/O length error--Mux  at ab dataIn.length = 0 controlIn.length = 31 out.length = 0\n"},
        {[] { Signal s(32, "s"), d(1, "d"), o(1, "o"); Mux(SD("ab"), s, d, o); },
         "I/O length error--Mux  at ab dataIn.length = 1 controlIn.length = 32 out.length = 1\n"},
        {[] { Signal e(1, "e"), d(32, "d"), o(1, "o"); Decoder(SD("ab"), e, d, o); },
         "I/O length error--Decoder  at ab dataIn.length = 32 controlIn.length = 1"
         " out.length = 1\n"},
        {[] { Signal d(1, "d"), o(32, "o"), v(1, "v"); Encoder(SD("ab"), d, o, v); },
         "I/O length error--Encoder  at ab dataIn.length = 1 out.length = 32 valid.length = 1\n"},
    };
    // clang-format on
    for (const MessageRow& r : rows) {
        SCOPED_TRACE(r.message);
        // Clears the count and the component list, so that the ones expected below belong to this
        // row alone.
        kernelResetForTest();
        // The part is constructed directly, without buildCircuit(), which would end the process on
        // a counted error, as the death test below shows.
        std::string err = captureStderr(r.build);
        EXPECT_EQ(err, r.message);
        EXPECT_EQ(phaseOne->fatalDiagnosticCount, 1);
        // A refused part still enters the component list, so construction carries on and later
        // errors can be reported in the same run.
        EXPECT_EQ(phaseOne->componentList.numberOfComponents, 1);
    }
    kernelResetForTest();
}

TEST(ArithMessagesDeathTest, CountedErrorStopsTheDriverAfterTheBuild) {
    // EXPECT_EXIT runs the build in a child process, so its exit leaves the test program running.
    // The std::string matcher demands that the whole standard error be equal; a bare string would
    // be taken as a regular expression, in which the parentheses of "Diagnostic(s)" have a meaning
    // of their own.
    EXPECT_EXIT(buildCircuit([] {
                    Signal s(2, "s"), d(32, "d"), o(16, "o");
                    Mux(SD("ab"), s, d, o);
                }),
                ::testing::ExitedWithCode(1),
                ::testing::Matcher<const std::string&>(std::string(
                    "I/O length error--Mux  at ab dataIn.length = 32 controlIn.length = 2"
                    " out.length = 16\n"
                    "1 Fatal Diagnostic(s)--Can't Continue.\n")));
}

}  // namespace
