// The gate-level adder and subtracter slices, the ALU and the 16-bit adder,
// each placed alone in a fixture circuit and driven between settles.
#include <gtest/gtest.h>

#include <random>

#include "blocks.h"
#include "blocks_fixture.h"

namespace {

// ---- One-bit slices ----------------------------------------------------------

Port sCin, sA, sB, sCout, sOut;

void saveSlice(const Signal& cin, const Signal& a, const Signal& b, const Signal& cout,
               const Signal& out) {
    sCin.save(cin);
    sA.save(a);
    sB.save(b);
    sCout.save(cout);
    sOut.save(out);
}

void buildAdder() {
    Signal cin(1, "cin"), a(1, "a"), b(1, "b"), cout(1, "cout"), sum(1, "sum");
    Adder(SD("aa"), cin, a, b, cout, sum);
    saveSlice(cin, a, b, cout, sum);
}

void buildSubtracter() {
    Signal cin(1, "cin"), a(1, "a"), b(1, "b"), cout(1, "cout"), s(1, "s");
    Subtracter(SD("aa"), cin, a, b, cout, s);
    saveSlice(cin, a, b, cout, s);
}

void buildSlice() {
    Signal cin(1, "cin"), a(1, "a"), b(1, "b"), c(2, "c"), cout(1, "cout"), s(1, "s");
    ALUComponent(SD("aa"), cin, a, b, c, cout, s);
    saveSlice(cin, a, b, cout, s);
}

struct SliceRow {
    int cin, a, b;
    int cout, out;
};

void checkSlice(void (*fixture)(), const SliceRow (&rows)[8]) {
    build(fixture);
    for (const SliceRow& r : rows) {
        SCOPED_TRACE(testing::Message() << r.cin << r.a << r.b);
        drive(sCin, r.cin);
        drive(sA, r.a);
        drive(sB, r.b);
        ASSERT_TRUE(settle());
        EXPECT_EQ(value(sCout), r.cout);
        EXPECT_EQ(value(sOut), r.out);
    }
}

TEST(Adder, FullAdderExhaustive) {
    const SliceRow rows[8] = {
        // cin a  b   cout sum
        {0, 0, 0, 0, 0}, {0, 0, 1, 0, 1}, {0, 1, 0, 0, 1}, {0, 1, 1, 1, 0},
        {1, 0, 0, 0, 1}, {1, 0, 1, 1, 0}, {1, 1, 0, 1, 0}, {1, 1, 1, 1, 1},
    };
    checkSlice(buildAdder, rows);
}

TEST(Subtracter, FullSubtracterExhaustive) {
    const SliceRow rows[8] = {
        // cin a  b   borrow difference (a - b - cin)
        {0, 0, 0, 0, 0}, {0, 0, 1, 1, 1}, {0, 1, 0, 0, 1}, {0, 1, 1, 0, 0},
        {1, 0, 0, 1, 1}, {1, 0, 1, 1, 0}, {1, 1, 0, 0, 0}, {1, 1, 1, 1, 1},
    };
    checkSlice(buildSubtracter, rows);
}

// ---- ALU ---------------------------------------------------------------------

Port aluA, aluB, aluC, aluOut, aluN, aluZ;

void buildALU() {
    Signal a(16, "a"), b(16, "b"), c(3, "c"), out(16, "out"), N(1, "N"), Z(1, "Z");
    ALU(SD("aa"), a, b, c, out, N, Z);
    aluA.save(a);
    aluB.save(b);
    aluC.save(c);
    aluOut.save(out);
    aluN.save(N);
    aluZ.save(Z);
}

TEST(ALU, EdgeValues) {
    struct Row {
        unsigned c, a, b;
        int out, N, Z;
    };
    const Row rows[] = {
        // c  a       b       out     N  Z
        {0, 0x7FFF, 0x0001, 0x8000, 1, 0},  // no overflow flag
        {0, 0xFFFF, 0x0001, 0x0000, 0, 1},  // the carry out is lost
        {1, 0x0000, 0x0001, 0xFFFF, 1, 0},
        {1, 0x1234, 0x1234, 0x0000, 0, 1},
        {1, 0x0003, 0x0005, 0xFFFE, 1, 0},
        {1, 0x8000, 0x0001, 0x7FFF, 0, 0},
        {2, 0x0F0F, 0x00FF, 0x000F, 0, 0},
        {2, 0xAAAA, 0x5555, 0x0000, 0, 1},
        {3, 0x00C0, 0x0030, 0x00F0, 0, 0},
        {4, 0x1234, 0xFFAB, 0x12AB, 0, 0},  // setlo: b's high byte is not read
        {5, 0x1234, 0x00AB, 0x12AB, 0, 0},
        {6, 0x1234, 0x00AB, 0xAB00, 1, 0},  // sethi: a is not read
        {7, 0xFFFF, 0x12AB, 0xAB00, 1, 0},
        {6, 0xFFFF, 0xFF00, 0x0000, 0, 1},
    };
    build(buildALU);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.c << " " << std::hex << r.a << " " << r.b);
        drive(aluC, r.c);
        drive(aluA, r.a);
        drive(aluB, r.b);
        ASSERT_TRUE(settle());
        EXPECT_EQ(value(aluOut), r.out);
        EXPECT_EQ(value(aluN), r.N);
        EXPECT_EQ(value(aluZ), r.Z);
    }
}

unsigned reference(unsigned c, unsigned a, unsigned b) {
    switch (c) {
    case 0: return (a + b) & 0xFFFF;
    case 1: return (a - b) & 0xFFFF;
    case 2: return a & b;
    case 3: return a | b;
    case 4:
    case 5: return (a & 0xFF00) | (b & 0x00FF);
    default: return (b & 0x00FF) << 8;
    }
}

TEST(ALU, RandomPairsAgainstReference) {
    std::mt19937 rng(20261219);
    build(buildALU);
    for (unsigned c = 0; c < 8; c++) {
        drive(aluC, c);
        for (int k = 0; k < 32; k++) {
            unsigned a = rng() & 0xFFFF, b = rng() & 0xFFFF;
            SCOPED_TRACE(testing::Message() << c << " " << std::hex << a << " " << b);
            drive(aluA, a);
            drive(aluB, b);
            ASSERT_TRUE(settle());
            int want = (int)reference(c, a, b);
            ASSERT_EQ(value(aluOut), want);
            EXPECT_EQ(value(aluN), want >> 15);
            EXPECT_EQ(value(aluZ), want == 0 ? 1 : 0);
        }
    }
}

// An operation bit that is not definite spoils only what it selects; a known
// ZERO into an And (or ONE into an Or) still decides an indeterminate operand.
TEST(ALU, IndeterminateInputs) {
    struct Row {
        const char* c;
        const char* a;
        unsigned b;
        int out;  // -1: every bit XXX
        SignalValue N, Z;
    };
    const Row rows[] = {
        {"X00", "0001001000110100", 0x00AB, -1, XXX, XXX},
        {"0X0", "0001001000110100", 0x00AB, -1, XXX, XXX},
        {"1X0", "0001001000110100", 0x00AB, -1, XXX, XXX},  // bit 1 picks the merge
        {"10X", "0001001000110100", 0x00AB, 0x12AB, ZERO, ZERO},
        {"010", "000000000000X000", 0x0000, 0x0000, ZERO, ONE},
        {"011", "000000000000X000", 0xFFFF, 0xFFFF, ONE, ZERO},
    };
    build(buildALU);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.c);
        driveText(aluC, r.c);
        driveText(aluA, r.a);
        drive(aluB, r.b);
        ASSERT_TRUE(settle());
        if (r.out < 0) {
            for (int i = 0; i < 16; i++) EXPECT_EQ(bit(aluOut, i), XXX) << i;
        } else {
            EXPECT_EQ(value(aluOut), r.out);
        }
        EXPECT_EQ(bit(aluN), r.N);
        EXPECT_EQ(bit(aluZ), r.Z);
    }
}

// ---- 16-bit adder --------------------------------------------------------------

Port plusA, plusB, plusOut;

void buildPlus() {
    Signal a(16, "a"), b(16, "b"), out(16, "out");
    Plus(SD("aa"), a, b, out);
    plusA.save(a);
    plusB.save(b);
    plusOut.save(out);
}

TEST(Plus, EdgesAndRandomSums) {
    struct Row {
        unsigned a, b;
        int out;
    };
    const Row rows[] = {
        {0xFFFF, 0x0001, 0x0000},  // counts over to 0
        {0x0005, 0xFFFE, 0x0003},  // b = -2 steps two words back
        {0x0000, 0xFFFE, 0xFFFE},
        {0x7FFF, 0x7FFF, 0xFFFE},
    };
    build(buildPlus);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.a << " " << r.b);
        drive(plusA, r.a);
        drive(plusB, r.b);
        ASSERT_TRUE(settle());
        EXPECT_EQ(value(plusOut), r.out);
    }
    std::mt19937 rng(7);
    for (int k = 0; k < 32; k++) {
        unsigned a = rng() & 0xFFFF, b = rng() & 0xFFFF;
        SCOPED_TRACE(testing::Message() << std::hex << a << " " << b);
        drive(plusA, a);
        drive(plusB, b);
        ASSERT_TRUE(settle());
        EXPECT_EQ(value(plusOut), (int)((a + b) & 0xFFFF));
    }
}

// ---- Counts --------------------------------------------------------------------

// Each fixture holds one module and its ports; the module's own share of the
// flat netlist is everything but the two constants and the port wires.
TEST(ArithmeticCounts, ComponentsWiresAndModuleBox) {
    const ModuleCount rows[] = {
        // module        fixture          ports comps wires box in/out
        {"Adder", buildAdder, 5, 6, 3, 3, 2},
        {"Subtracter", buildSubtracter, 5, 8, 5, 3, 2},
        {"ALUComponent", buildSlice, 7, 19, 14, 5, 2},
        {"ALU", buildALU, 53, 309, 272, 35, 18},
        {"Plus", buildPlus, 48, 97, 64, 32, 16},
    };
    for (const ModuleCount& r : rows) expectModuleCounts(r);
}

}  // namespace
