// The register file, the 16-bit register and the 3- and 16-bit buffers,
// each placed alone in a fixture circuit and driven between settles.
#include <gtest/gtest.h>

#include "blocks.h"
#include "blocks_fixture.h"

namespace {

// ---- Register file -----------------------------------------------------------

Port rfReset, rfClock, rfLoad, rfSelect, rfData, rfReg[8];  // rfReg[k] is register k

void buildRegisters() {
    Signal reset(1, "reset"), clock(1, "clock"), load(1, "load"), select(3, "select");
    Signal data(16, "data");
    Signal r7(16, "Reg7"), r6(16, "Reg6"), r5(16, "Reg5"), r4(16, "Reg4");
    Signal r3(16, "Reg3"), r2(16, "Reg2"), r1(16, "Reg1"), r0(16, "Reg0");
    Registers(SD("av-dz"), reset, clock, load, select, data, r7, r6, r5, r4, r3, r2, r1, r0);
    rfReset.save(reset);
    rfClock.save(clock);
    rfLoad.save(load);
    rfSelect.save(select);
    rfData.save(data);
    const Signal* regs[8] = {&r0, &r1, &r2, &r3, &r4, &r5, &r6, &r7};
    for (int k = 0; k < 8; k++) rfReg[k].save(*regs[k]);
}

// Drives the inputs and lets the circuit settle.
void apply(int reset, int clock, int load, int select, int data) {
    if (reset >= 0) drive(rfReset, reset);
    if (clock >= 0) drive(rfClock, clock);
    if (load >= 0) drive(rfLoad, load);
    if (select >= 0) drive(rfSelect, select);
    if (data >= 0) drive(rfData, data);
    ASSERT_TRUE(settle());
}

void expectRegisters(const int (&want)[8]) {
    for (int k = 0; k < 8; k++) EXPECT_EQ(value(rfReg[k]), want[k]) << "register " << k;
}

// r0 is sixteen buffers of Zero: XXX 7 and ZERO 10 units into the run.
// r1..r7 show their flip-flops' first output, XXX, until reset acts.
TEST(Registers, StartValues) {
    build(buildRegisters);
    EXPECT_EQ(changesOf(rfReg[0].w[15], 0), (Changes{{7, XXX}, {10, ZERO}}));
    EXPECT_EQ(value(rfReg[0]), 0);
    for (int k = 1; k < 8; k++)
        for (int i = 0; i < 16; i++) EXPECT_EQ(bit(rfReg[k], i), XXX);
}

TEST(Registers, ResetClearsAndHolds) {
    build(buildRegisters);
    const int zero[8] = {};
    apply(1, 0, 1, 4, 0xABCD);
    expectRegisters(zero);
    apply(-1, 1, -1, -1, -1);  // a write clock under reset loads nothing
    expectRegisters(zero);
    apply(-1, 0, -1, 2, -1);
    apply(-1, 1, -1, -1, -1);
    expectRegisters(zero);
}

// Rows applied in order after reset: the inputs are set in the clock-low half,
// then the clock rises and falls; `written` is the register that the rising
// edge must write (-1: none), every other register must keep its value.
TEST(Registers, OnlyTheSelectedRegisterIsWritten) {
    struct Row {
        int select, load;
        int data;
        int written;
    };
    // clang-format off
    const Row rows[] = {
        // select load data    written
        {5, 1, 0x00F2, 5},
        {1, 1, 0x1111, 1},
        {7, 1, 0x7777, 7},
        {0, 1, 0xFFFF, -1},  // r0 has no write line
        {3, 0, 0x3333, -1},  // load ZERO
        {2, 1, 0x2222, 2},
        {3, 1, 0x3333, 3},
        {4, 1, 0x4444, 4},
        {6, 1, 0x6666, 6},
        {5, 1, 0x5555, 5},
        {1, 0, 0x0000, -1},
    };
    // clang-format on
    build(buildRegisters);
    apply(1, 0, 0, 0, 0);
    apply(0, -1, -1, -1, -1);
    int want[8] = {};
    int i = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(i++);
        apply(-1, -1, r.load, r.select, r.data);
        expectRegisters(want);  // nothing happens in the low half
        apply(-1, 1, -1, -1, -1);
        if (r.written >= 0) want[r.written] = r.data;
        expectRegisters(want);
        apply(-1, -1, -1, -1, r.data ^ 0xFFFF);  // data moving while clock is high
        apply(-1, 0, -1, -1, -1);                // and the falling edge write nothing
        expectRegisters(want);
    }
}

// The write line is a plain AND, not a clock edge detector: with clock and
// the select match ONE, a rising load writes. An indeterminate select writes
// nothing.
TEST(Registers, WriteLineIsAnAnd) {
    build(buildRegisters);
    apply(1, 0, 0, 0, 0);
    apply(0, -1, -1, -1, -1);
    int want[8] = {};
    apply(-1, 1, 0, 6, 0x6060);
    expectRegisters(want);
    apply(-1, -1, 1, -1, -1);
    want[6] = 0x6060;
    expectRegisters(want);
    apply(-1, 0, -1, -1, -1);
    driveText(rfSelect, "0X1");
    ASSERT_TRUE(settle());
    apply(-1, 1, -1, -1, 0x0F0F);
    expectRegisters(want);
}

// The And output rises one gate delay after the clock wire reaches ONE; the
// register's outputs follow 13 (XXX) and 17 units after that.
TEST(Registers, WriteTiming) {
    build(buildRegisters);
    apply(1, 0, 0, 0, 0);
    apply(0, -1, 1, 5, 0x00F2);
    SimTime t = now();
    int writeLine = wireNamed("write[4]");
    ASSERT_GE(writeLine, 0);
    drive(rfClock, 1);  // clock ONE at t + 10
    Changes line = changesOf(writeLine, t);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), std::make_pair(SimTime(20), ONE));
    EXPECT_EQ(value(rfReg[5]), 0x00F2);

    apply(-1, 0, -1, -1, 0x00F1);
    t = now();
    drive(rfClock, 1);
    EXPECT_EQ(changesOf(rfReg[5].w[0], t), (Changes{{33, XXX}, {37, ONE}}));
    EXPECT_EQ(value(rfReg[5]), 0x00F1);
}

// ---- 16-bit register and buffers ---------------------------------------------

Port rIn, rLoad, rReset, rOut;

void buildReg16() {
    Signal in(16, "in"), load(1, "load"), reset(1, "reset"), out(16, "out");
    Reg16(SD("aa"), in, load, reset, out);
    rIn.save(in);
    rLoad.save(load);
    rReset.save(reset);
    rOut.save(out);
}

// Values that are not definite are stored as they are.
TEST(Reg16, StoresEveryValueAtTheRisingLoad) {
    build(buildReg16);
    drive(rReset, 1);
    drive(rLoad, 0);
    ASSERT_TRUE(settle());
    drive(rReset, 0);
    driveText(rIn, "ZX01010000001111");
    ASSERT_TRUE(settle());
    EXPECT_EQ(value(rOut), 0);
    drive(rLoad, 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(bit(rOut, 15), HIZ);
    EXPECT_EQ(bit(rOut, 14), XXX);
    EXPECT_EQ(wireInt(rOut.w, 14), 0x140F);
}

Port lIn, lOut;

void buildLink3() {
    Signal in(3, "in"), out(3, "out");
    Link3(SD("aa"), in, out);
    lIn.save(in);
    lOut.save(out);
}

void buildLink16() {
    Signal in(16, "in"), out(16, "out");
    Link16(SD("aa"), in, out);
    lIn.save(in);
    lOut.save(out);
}

// Each output wire copies its input wire, whatever its value.
TEST(Link, CopiesEveryValue) {
    struct Row {
        void (*fixture)();
        const char* in;
    };
    const Row rows[] = {
        {buildLink3, "Z1X"},
        {buildLink3, "010"},
        {buildLink16, "01XZU01101110010"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        build(r.fixture);
        driveText(lIn, r.in);
        ASSERT_TRUE(settle());
        for (int i = 0; i < lIn.n; i++) EXPECT_EQ(bit(lOut, i), bit(lIn, i)) << i;
    }
}

// ---- Counts --------------------------------------------------------------------

// Each fixture holds one module and its ports; the module's own share of the
// flat netlist is everything but the two constants and the port wires.
TEST(RegisterCounts, ComponentsWiresAndModuleBox) {
    const ModuleCount rows[] = {
        // module       fixture         ports comps wires box in/out
        {"Registers", buildRegisters, 150, 144, 15, 22, 128},
        {"Reg16", buildReg16, 34, 17, 0, 18, 16},
        {"Link3", buildLink3, 6, 4, 0, 3, 3},
        {"Link16", buildLink16, 32, 17, 0, 16, 16},
    };
    for (const ModuleCount& r : rows) expectModuleCounts(r);
}

}  // namespace
