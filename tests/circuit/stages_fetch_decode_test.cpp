// Fetch and decode stages, each placed alone in a fixture circuit: clock,
// stall, reset and the stage's inputs are driven from the test between
// settles, as the processor's key presses would.
#include <gtest/gtest.h>

#include <string>

#include "blocks_fixture.h"
#include "kernel/netlist.h"
#include "stages.h"

namespace {

// ---- Fetch stage ---------------------------------------------------------------

Port fReset, fClock, fStall, fBranch, fBrAddr, fDataIn, fMemory, fRead, fPC, fPCtmp, fInstr;

void buildIF() {
    Signal reset(1, "reset"), clock(1, "clock"), stall(1, "stall"), branch(1, "branch");
    Signal brAddr(16, "branchAddr"), dataIn(16, "dataIn"), memory(1, "memory"), read(1, "read");
    Signal PC(16, "PC"), PCtmp(16, "PCtmp"), instr(16, "instruction");
    IF(SD("fa-hb"), reset, clock, stall, branch, brAddr, dataIn, memory, read, PC, PCtmp, instr);
    fReset.save(reset);
    fClock.save(clock);
    fStall.save(stall);
    fBranch.save(branch);
    fBrAddr.save(brAddr);
    fDataIn.save(dataIn);
    fMemory.save(memory);
    fRead.save(read);
    fPC.save(PC);
    fPCtmp.save(PCtmp);
    fInstr.save(instr);
}

void startIF() {
    build(buildIF);
    drive(fReset, 1);
    drive(fStall, 0);
    drive(fClock, 0);
    drive(fBranch, 0);
    drive(fBrAddr, 0);
    drive(fDataIn, 0);
    ASSERT_TRUE(settle());
}

// Rows of inputs applied in order, each followed by a settle; -1 leaves an
// input as it is. read is ONE throughout.
TEST(IF, LoadsAtTheFallingEdgeHoldsWhileStalledBranches) {
    struct Row {
        int reset, stall, branch, brAddr, clock;
        int pc, pctmp, memory;
    };
    // clang-format off
    const Row rows[] = {
        // reset stall branch brAddr clock   PC      PCtmp   memory
        {-1, -1, -1, -1, -1, 0x0000, 0x0000, 0},
        {-1, -1, -1, -1, 1, 0x0000, 0x0000, 1},   // memory = clock under reset
        {-1, -1, -1, -1, 0, 0x0000, 0x0000, 0},   // no load under reset
        {0, -1, -1, -1, -1, 0x0000, 0x0000, 0},   // release in the low half
        {-1, -1, -1, -1, 1, 0x0000, 0x0000, 1},
        {-1, -1, -1, -1, 0, 0x0001, 0x0000, 0},   // PC + 1, PCtmp the old PC
        {-1, -1, -1, -1, 1, 0x0001, 0x0000, 1},
        {-1, -1, -1, -1, 0, 0x0002, 0x0001, 0},
        {-1, 1, -1, -1, -1, 0x0002, 0x0001, 0},   // stall: no fetch request
        {-1, -1, -1, -1, 1, 0x0002, 0x0001, 0},
        {-1, -1, -1, -1, 0, 0x0002, 0x0001, 0},   // and no load
        {-1, 0, 1, 0xFFFF, -1, 0x0002, 0x0001, 0},
        {-1, -1, -1, -1, 1, 0x0002, 0x0001, 1},
        {-1, -1, -1, -1, 0, 0xFFFF, 0x0002, 0},   // branch taken
        {-1, -1, 0, -1, 1, 0xFFFF, 0x0002, 1},
        {-1, -1, -1, -1, 0, 0x0000, 0xFFFF, 0},   // carry out of bit 15 dropped
        {-1, -1, -1, -1, 1, 0x0000, 0xFFFF, 1},
        {-1, 1, -1, -1, -1, 0x0001, 0x0000, 0},   // stall rising with clock ONE loads
        {1, -1, -1, -1, -1, 0x0000, 0x0000, 0},   // reset clears at once
    };
    // clang-format on
    startIF();
    int i = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(i++);
        if (r.reset >= 0) drive(fReset, r.reset);
        if (r.stall >= 0) drive(fStall, r.stall);
        if (r.branch >= 0) drive(fBranch, r.branch);
        if (r.brAddr >= 0) drive(fBrAddr, r.brAddr);
        if (r.clock >= 0) drive(fClock, r.clock);
        ASSERT_TRUE(settle());
        EXPECT_EQ(value(fPC), r.pc);
        EXPECT_EQ(value(fPCtmp), r.pctmp);
        EXPECT_EQ(value(fMemory), r.memory);
        EXPECT_EQ(bit(fRead), ONE);
    }
}

// The fetch request rises three gate delays after clock reaches ONE (+10)
// and falls three after it reaches ZERO; PC loads two gate delays after the
// falling edge and its outputs move 13 (XXX) and 17 units after that.
TEST(IF, FallingEdgeAndRequestTiming) {
    startIF();
    drive(fReset, 0);
    ASSERT_TRUE(settle());
    SimTime t = now();
    drive(fClock, 1);
    EXPECT_EQ(changesOf(fMemory.w[0], t), (Changes{{34, XXX}, {40, ONE}}));
    t = now();
    drive(fClock, 0);
    EXPECT_EQ(changesOf(fMemory.w[0], t), (Changes{{31, XXX}, {40, ZERO}}));
    EXPECT_EQ(value(fPC), 1);
    drive(fClock, 1);
    ASSERT_TRUE(settle());
    t = now();
    drive(fClock, 0);
    EXPECT_EQ(changesOf(fPC.w[0], t), (Changes{{43, XXX}, {47, ZERO}}));
    EXPECT_EQ(value(fPC), 2);
    EXPECT_EQ(value(fPCtmp), 1);
}

// An indeterminate branch line makes every bit of the next PC XXX, and the
// increment keeps it XXX until reset.
TEST(IF, IndeterminateBranchSpoilsPCUntilReset) {
    startIF();
    drive(fReset, 0);
    driveText(fBranch, "X");
    ASSERT_TRUE(settle());
    for (int k = 0; k < 2; k++) {
        drive(fClock, 1);
        ASSERT_TRUE(settle());
        drive(fClock, 0);
        ASSERT_TRUE(settle());
        drive(fBranch, 0);
    }
    for (int b = 0; b < 16; b++) EXPECT_EQ(bit(fPC, b), XXX) << b;
    drive(fReset, 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(value(fPC), 0);
}

// instruction is dataIn through buffers that pass every value, beginning
// with the start value UNINITIALIZED of the undriven dataIn.
TEST(IF, InstructionPassesEveryValue) {
    build(buildIF);
    ASSERT_TRUE(settle());
    const char* words[] = {"UUUUUUUUUUUUUUUU", "1100011111111110", "ZZZZZZZZZZZZZZZZ",
                           "ZX01ZX01ZX01ZX01"};
    for (const char* w : words) {
        SCOPED_TRACE(w);
        if (w[0] != 'U') driveText(fDataIn, w);
        ASSERT_TRUE(settle());
        std::string got;
        for (int b = 15; b >= 0; b--) {
            SignalValue v = bit(fInstr, b);
            got += v == ZERO ? '0' : v == ONE ? '1' : v == XXX ? 'X' : v == HIZ ? 'Z' : 'U';
        }
        EXPECT_EQ(got, w);
    }
}

// ---- Decode stage ----------------------------------------------------------------

Port dReset, dClock, dStall, dIR, dPCtmp, dSrc1, dSrc2, dSrc3;
Port dSel1, dSel2, dSel3, dPC1, dA, dB, dIR1, dD, dBranch, dBrAddr;

void buildID() {
    Signal reset(1, "reset"), clock(1, "clock"), stall(1, "stall"), IR(16, "IR");
    Signal PCtmp(16, "PCtmp"), src1(16, "src1"), src2(16, "src2"), src3(16, "src3");
    Signal sel1(3, "src1_sel"), sel2(3, "src2_sel"), sel3(3, "src3_sel");
    Signal PC1(16, "PC1"), A(16, "A"), B(16, "B"), IR1(16, "IR1"), D(16, "D");
    Signal branch(1, "branch"), brAddr(16, "brAddr");
    ID(SD("ff-hh"), reset, clock, stall, IR, PCtmp, src1, src2, src3, sel1, sel2, sel3, PC1, A, B,
       IR1, D, branch, brAddr);
    // clang-format off
    Port* ports[] = {&dReset, &dClock, &dStall, &dIR, &dPCtmp, &dSrc1, &dSrc2, &dSrc3, &dSel1,
                     &dSel2, &dSel3, &dPC1, &dA, &dB, &dIR1, &dD, &dBranch, &dBrAddr};
    // clang-format on
    // clang-format off
    const Signal* sigs[] = {&reset, &clock, &stall, &IR, &PCtmp, &src1, &src2, &src3, &sel1,
                            &sel2, &sel3, &PC1, &A, &B, &IR1, &D, &branch, &brAddr};
    // clang-format on
    for (int i = 0; i < 18; i++) ports[i]->save(*sigs[i]);
}

void startID() {
    build(buildID);
    drive(dReset, 1);
    drive(dStall, 0);
    drive(dClock, 0);
    drive(dIR, 0);
    drive(dPCtmp, 0);
    drive(dSrc1, 0);
    drive(dSrc2, 0);
    drive(dSrc3, 0);
    ASSERT_TRUE(settle());
    drive(dReset, 0);
    ASSERT_TRUE(settle());
}

void clockCycleID() {
    drive(dClock, 1);
    ASSERT_TRUE(settle());
    drive(dClock, 0);
    ASSERT_TRUE(settle());
}

// The combinational outputs from IR and PCtmp, and the constant as IR1
// latches it at the next falling edge.
TEST(ID, FieldsConstantAndBranchTarget) {
    struct Row {
        unsigned word, pctmp;
        int sel1, sel2, sel3, branch;
        unsigned constant, brAddr;
    };
    const Row rows[] = {
        // word   PCtmp  rs1 rs2 rd br  constant brAddr
        {0x0000, 0x0007, 0, 0, 0, 0, 0x0000, 0x0007},  // no-operation
        {0xC7FE, 0x0020, 7, 6, 0, 1, 0xFFFE, 0x001E},  // branch always, offset -2
        {0xC3FF, 0x0020, 7, 7, 0, 1, 0x03FF, 0x041F},  // offset +1023
        {0xFC01, 0x0003, 0, 1, 7, 1, 0xFC01, 0xFC04},  // condition 7, offset -1023
        {0x03A5, 0x0000, 4, 5, 0, 0, 0x00A5, 0x00A5},  // sethi: bit 7 in both fields
        {0x325A, 0x0000, 3, 2, 6, 0, 0x005A, 0x005A},  // setlo r6, 0x5A
        {0x0005, 0x0000, 0, 5, 0, 0, 0xFFFD, 0xFFFD},  // add, bits 2-0 = 101: -3
        {0x0045, 0x0000, 0, 5, 0, 0, 0xFFFD, 0xFFFD},  // the same with the immediate flag
        {0x43A5, 0x0000, 4, 5, 0, 0, 0xFFFD, 0xFFFD},  // load never takes the byte
        {0x8203, 0x0010, 0, 3, 0, 0, 0x0003, 0x0013},  // store
        {0x302B, 0x0000, 5, 3, 6, 0, 0x0003, 0x0003},  // add r6 = r5 + r3
    };
    startID();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.word);
        drive(dIR, r.word);
        drive(dPCtmp, r.pctmp);
        ASSERT_TRUE(settle());
        EXPECT_EQ(value(dSel1), r.sel1);
        EXPECT_EQ(value(dSel2), r.sel2);
        EXPECT_EQ(value(dSel3), r.sel3);
        EXPECT_EQ(value(dBranch), r.branch);
        EXPECT_EQ(value(dBrAddr), (int)r.brAddr);
        clockCycleID();
        EXPECT_EQ(value(dIR1), (int)r.constant);
        EXPECT_EQ(value(dPC1), (int)r.pctmp);
    }
}

// The five registers load together at the falling edge, for every word;
// they hold while stalled and clear at once on reset.
TEST(ID, RegistersLoadHoldAndClear) {
    struct Row {
        int reset, stall, clock;
        unsigned base;  // PCtmp, src1, src2, src3 = base + 0, 1, 2, 3
        unsigned pc1, a, b, d;
    };
    const Row rows[] = {
        // reset stall clock base    PC1     A       B       D
        {-1, -1, 1, 0x1000, 0x0000, 0x0000, 0x0000, 0x0000},
        {-1, -1, 0, 0x1000, 0x1000, 0x1001, 0x1002, 0x1003},  // falling edge loads
        {-1, -1, 1, 0x2000, 0x1000, 0x1001, 0x1002, 0x1003},  // rising edge does not
        {-1, 1, -1, 0x2000, 0x2000, 0x2001, 0x2002, 0x2003},  // stall rising, clock ONE
        {-1, -1, 0, 0x3000, 0x2000, 0x2001, 0x2002, 0x2003},  // stalled edge holds
        {-1, -1, 1, 0x3000, 0x2000, 0x2001, 0x2002, 0x2003},
        {-1, -1, 0, 0x3000, 0x2000, 0x2001, 0x2002, 0x2003},
        {-1, 0, -1, 0x3000, 0x2000, 0x2001, 0x2002, 0x2003},  // released in the low half
        {-1, -1, 1, 0x3000, 0x2000, 0x2001, 0x2002, 0x2003},
        {-1, -1, 0, 0x3000, 0x3000, 0x3001, 0x3002, 0x3003},
        {1, -1, -1, 0x4000, 0x0000, 0x0000, 0x0000, 0x0000},  // reset clears
        {-1, -1, 1, 0x4000, 0x0000, 0x0000, 0x0000, 0x0000},
        {-1, -1, 0, 0x4000, 0x0000, 0x0000, 0x0000, 0x0000},  // and holds cleared
    };
    startID();
    int i = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(i++);
        drive(dPCtmp, r.base);
        drive(dSrc1, r.base + 1);
        drive(dSrc2, r.base + 2);
        drive(dSrc3, r.base + 3);
        ASSERT_TRUE(settle());
        if (r.reset >= 0) drive(dReset, r.reset);
        if (r.stall >= 0) drive(dStall, r.stall);
        if (r.clock >= 0) drive(dClock, r.clock);
        ASSERT_TRUE(settle());
        EXPECT_EQ(value(dPC1), (int)r.pc1);
        EXPECT_EQ(value(dA), (int)r.a);
        EXPECT_EQ(value(dB), (int)r.b);
        EXPECT_EQ(value(dD), (int)r.d);
    }
}

// The registers take their inputs two gate delays after the clock wire
// reaches ZERO (+10); their outputs move at +43 (XXX) and +47.
TEST(ID, FallingEdgeTiming) {
    startID();
    drive(dSrc1, 1);
    drive(dClock, 1);
    ASSERT_TRUE(settle());
    SimTime t = now();
    drive(dClock, 0);
    EXPECT_EQ(changesOf(dA.w[0], t), (Changes{{43, XXX}, {47, ONE}}));
}

// A class bit that is not definite spoils branch, the constant and brAddr;
// IR1 takes XXX at the next load.
TEST(ID, IndeterminateClass) {
    startID();
    driveText(dIR, "X000000000000101");
    ASSERT_TRUE(settle());
    EXPECT_EQ(bit(dBranch), XXX);
    EXPECT_EQ(bit(dBrAddr, 15), XXX);
    clockCycleID();
    for (int b = 0; b < 16; b++) EXPECT_EQ(bit(dIR1, b), XXX) << b;
}

// ---- Counts ------------------------------------------------------------------------

TEST(FetchDecodeCounts, ComponentsWiresAndModuleBox) {
    const ModuleCount rows[] = {
        // module fixture  ports comps wires box in/out
        {"IF", buildIF, 86, 154, 98, 36, 50},
        {"ID", buildID, 189, 209, 116, 83, 106},
    };
    for (const ModuleCount& r : rows) expectModuleCounts(r);
}

// Both registers of IF share the cell "da-dp"; the adder sits beside them.
TEST(FetchDecodeCounts, PlacementOrderOfIF) {
    build(buildIF);
    // box, Not, Or, Not, Or, Link16 (17), Mux, Reg16 (17), Plus (97), Reg16
    const struct {
        int index;
        const char* decal;
        const char* pos;
        // clang-format off
    } rows[] = {
        {0, "IF", "fa-hb"},       {1, "Not", "fa-hb.aa"},     {4, "Or", "fa-hb.aa"},
        {5, "Link16", "fa-hb.aa"}, {22, "Mux", "fa-hb.ca-cp"}, {23, "Reg16", "fa-hb.da-dp"},
        {40, "Plus", "fa-hb.cq-ds"}, {137, "Reg16", "fa-hb.da-dp"},
    };
    // clang-format on
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_STREQ(phaseTwo->decal[r.index], r.decal);
        EXPECT_STREQ(phaseTwo->rcpos[r.index], r.pos);
    }
}

}  // namespace
