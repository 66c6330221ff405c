// Instruction decoder, register comparator and instruction register, each
// placed alone in a fixture circuit and driven from the test between settles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks.h"
#include "blocks_fixture.h"
#include "readme.h"

namespace {

// ---- Instruction decoder ---------------------------------------------------

Port decIR, decOut[9];

void buildDecoder() {
    Signal ir(16, "IR");
    // clang-format off
    Signal o[9] = {Signal(1, "alu"),   Signal(1, "ld"),    Signal(1, "st"),
                   Signal(1, "branch"), Signal(1, "sethi"), Signal(1, "setlo"),
                   Signal(1, "hilo"),  Signal(1, "psr"),   Signal(1, "immediate")};
    // clang-format on
    InstructionDecoder(SD("aa"), ir, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8]);
    decIR.save(ir);
    for (int i = 0; i < 9; i++) decOut[i].save(o[i]);
}

// The nine outputs as a text, in port order: 0, 1, or X for XXX.
std::string decoded() {
    std::string s;
    for (const Port& p : decOut) {
        SignalValue v = bit(p);
        s += v == ONE ? '1' : v == ZERO ? '0' : v == XXX ? 'X' : '?';
    }
    return s;
}

struct DecodedWord {
    unsigned word;
    const char* out;  // alu ld st branch sethi setlo hilo psr immediate
};

// Builds the decoder and checks that each word decodes as its row says.
void expectDecodes(const std::vector<DecodedWord>& rows) {
    build(buildDecoder);
    for (const DecodedWord& r : rows) {
        SCOPED_TRACE(r.word);
        drive(decIR, r.word);
        ASSERT_TRUE(settle());
        EXPECT_EQ(decoded(), r.out);
    }
}

TEST(InstructionDecoder, EdgeWords) {
    expectDecodes({
        {0x0000, "100000000"},  // the no-operation
        {0xFFFE, "000100001"},  // branch never, offset -2: bit 10 set, psr 0
        {0x0A0C, "100001100"},  // setlo, operation 100
        {0x12C0, "100001101"},  // setlo, operation 101, constant bit 6 set
        {0x0480, "100000010"},  // subtract with the flag-update bit
        {0x4780, "010000000"},  // load with operation 111 and bit 10
        {0x8740, "001000001"},  // store with operation 110 and bit 6
        {0x0340, "100010101"},  // sethi, immediate bit set
    });
}

// The README's instruction examples, each word at the start of its line,
// decode as the kinds the README names them.
TEST(InstructionDecoder, ReadmeExamples) {
    const std::vector<DecodedWord> rows = {
        {0x0A0C, "100001100"},  // setlo
        {0x0813, "100000000"},  // add, registers
        {0x5030, "010000000"},  // load, registers
        {0x9059, "001000001"},  // store, constant offset
        {0xC003, "000100000"},  // branch
        {0xFFFE, "000100001"},  // branch, bits 10 and 6 set
    };
    std::vector<unsigned> listed, words;
    for (const std::string& line : readmeBlockLines("instruction-examples"))
        listed.push_back(std::stoul(line.substr(0, 4), nullptr, 16));
    for (const DecodedWord& r : rows) words.push_back(r.word);
    EXPECT_EQ(listed, words);
    expectDecodes(rows);
}

// Every class with every operation code, with and without bits 10 and 6.
TEST(InstructionDecoder, EveryClassAndOperation) {
    build(buildDecoder);
    for (unsigned cls = 0; cls < 4; cls++)
        for (unsigned op = 0; op < 8; op++)
            for (unsigned flags = 0; flags < 4; flags++) {
                unsigned b10 = flags & 1, b6 = flags >> 1;
                // destination 101, rs1 011, rs2 101
                unsigned word = cls << 14 | 5u << 11 | b10 << 10 | op << 7 | b6 << 6 | 0x1D;
                SCOPED_TRACE(word);
                drive(decIR, word);
                ASSERT_TRUE(settle());
                bool alu = cls == 0;
                std::string want;
                want += alu ? '1' : '0';
                want += cls == 1 ? '1' : '0';
                want += cls == 2 ? '1' : '0';
                want += cls == 3 ? '1' : '0';
                want += alu && op >= 6 ? '1' : '0';
                want += alu && (op == 4 || op == 5) ? '1' : '0';
                want += alu && op >= 4 ? '1' : '0';
                want += alu && b10 ? '1' : '0';
                want += b6 ? '1' : '0';
                EXPECT_EQ(decoded(), want);
            }
}

// A class or operation bit that is not definite: the decoder's lines go XXX,
// the gates behind them follow the minimum and maximum rules.
TEST(InstructionDecoder, IndeterminateBits) {
    struct Row {
        const char* word;
        const char* out;  // alu ld st branch sethi setlo hilo psr immediate
    };
    const Row rows[] = {
        {"X000000000000000", "XXXX00000"},  // class XXX, operation add
        {"X000010000000000", "XXXX000X0"},  // ... with bit 10: psr follows alu
        {"X000001100000000", "XXXXX0X00"},  // ... with operation 110: sethi XXX
        {"0000001X01000000", "1000XXX01"},  // ALU class, an operation bit XXX
        {"0100001X00000000", "010000000"},  // load: a ZERO alu decides sethi, setlo
        {"U000000000000000", "XXXX00000"},  // an uninitialized class bit
    };
    build(buildDecoder);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.word);
        driveText(decIR, r.word);
        ASSERT_TRUE(settle());
        EXPECT_EQ(decoded(), r.out);
    }
}

// ---- Register comparator -----------------------------------------------------

Port eqA, eqB, eqOut;

void buildEquals() {
    Signal a(3, "a"), b(3, "b"), e(1, "equals");
    Equals(SD("aa"), a, b, e);
    eqA.save(a);
    eqB.save(b);
    eqOut.save(e);
}

TEST(Equals, EqualUnequalAndIndeterminate) {
    struct Row {
        const char* a;
        const char* b;
        SignalValue equals;
    };
    // clang-format off
    const Row rows[] = {
        {"101", "101", ONE},  {"101", "100", ZERO}, {"000", "000", ONE},
        {"111", "011", ZERO}, {"101", "11X", ZERO},  // bit 1 differs: decided
        {"101", "10X", XXX},  {"10Z", "101", XXX},  {"U01", "001", XXX},
        {"X00", "X01", ZERO},
    };
    // clang-format on
    build(buildEquals);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.a) + " " + r.b);
        driveText(eqA, r.a);
        driveText(eqB, r.b);
        ASSERT_TRUE(settle());
        EXPECT_EQ(bit(eqOut), r.equals);
    }
}

// ---- Instruction register ----------------------------------------------------

Port irReset, irClock, irStall, irIn, irOut;

void buildIR() {
    Signal reset(1, "reset"), clock(1, "clock"), stall(1, "stall");
    Signal in(16, "in"), out(16, "out");
    IR(SD("aa"), reset, clock, stall, in, out);
    irReset.save(reset);
    irClock.save(clock);
    irStall.save(stall);
    irIn.save(in);
    irOut.save(out);
}

// Rows of inputs applied in order, each followed by a settle; -1 leaves an
// input as it is.
TEST(IR, LoadsAtTheFallingEdgeHoldsWhileStalledClearsOnReset) {
    struct Row {
        int reset, stall, clock;
        int in;
        int out;
    };
    // clang-format off
    const Row rows[] = {
        // reset stall clock  in      out
        {1, 0, 0, 0x1234, 0x0000},  // reset asserted at start
        {-1, -1, 1, -1, 0x0000},    // clock edges do nothing under reset
        {-1, -1, 0, -1, 0x0000},
        {0, -1, -1, -1, 0x0000},  // release in the low half: no edge yet
        {-1, -1, 1, -1, 0x0000},  // rising clock: load line falls
        {-1, -1, 0, -1, 0x1234},  // falling clock loads
        {-1, -1, -1, 0xBEEF, 0x1234},
        {-1, -1, 1, -1, 0x1234},  // rising clock never loads
        {-1, -1, 0, -1, 0xBEEF},
        {-1, 1, -1, 0x5555, 0xBEEF},  // stalled: two whole cycles hold
        {-1, -1, 1, -1, 0xBEEF},
        {-1, -1, 0, -1, 0xBEEF},
        {-1, -1, 1, -1, 0xBEEF},
        {-1, -1, 0, -1, 0xBEEF},
        {-1, 0, -1, -1, 0xBEEF},  // stall released in the low half
        {-1, -1, 1, -1, 0xBEEF},
        {-1, -1, 0, -1, 0x5555},
        {-1, -1, 1, 0x0F0F, 0x5555},
        {-1, 1, -1, -1, 0x0F0F},  // stall rising while clock is ONE loads
        {1, -1, -1, -1, 0x0000},  // reset clears at once
        {-1, 0, 0, -1, 0x0000},
        {-1, -1, 1, -1, 0x0000},
    };
    // clang-format on
    build(buildIR);
    int i = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(i++);
        if (r.reset >= 0) drive(irReset, r.reset);
        if (r.stall >= 0) drive(irStall, r.stall);
        if (r.clock >= 0) drive(irClock, r.clock);
        if (r.in >= 0) drive(irIn, r.in);
        ASSERT_TRUE(settle());
        EXPECT_EQ(value(irOut), r.out);
    }
}

// The capture comes two gate delays after the clock wire reaches ZERO, the
// outputs 13 (XXX) and 17 units after that.
TEST(IR, FallingEdgeTiming) {
    build(buildIR);
    drive(irReset, 1);
    drive(irStall, 0);
    drive(irClock, 1);
    drive(irIn, 0x00FF);
    ASSERT_TRUE(settle());
    drive(irReset, 0);
    ASSERT_TRUE(settle());
    SimTime t = now();
    drive(irClock, 0);  // clock ZERO at t + 10
    EXPECT_EQ(changesOf(irOut.w[0], t), (Changes{{43, XXX}, {47, ONE}}));
    EXPECT_EQ(value(irOut), 0x00FF);
}

// ---- Counts ------------------------------------------------------------------

// Each fixture holds one module and its ports; the module's own share of the
// flat netlist is everything but the two constants and the port wires.
TEST(DecodeCounts, ComponentsWiresAndModuleBox) {
    const ModuleCount rows[] = {
        // module              fixture       ports comps wires box in/out
        {"InstructionDecoder", buildDecoder, 25, 10, 10, 16, 9},
        {"Equals", buildEquals, 7, 5, 3, 6, 1},
        {"IR", buildIR, 35, 20, 2, 19, 16},
    };
    for (const ModuleCount& r : rows) expectModuleCounts(r);
}

}  // namespace
