// Branch decision and the four stall units, each placed alone in a fixture
// circuit, and the stall chain joined as the processor joins it.
#include <gtest/gtest.h>

#include <string>

#include "blocks_fixture.h"
#include "kernel/netlist.h"
#include "stages.h"

namespace {

SignalValue valueOf(char c) {
    return c == '1' ? ONE : c == 'X' ? XXX : c == 'U' ? UNINITIALIZED : c == 'Z' ? HIZ : ZERO;
}

// ---- Branch decision -----------------------------------------------------------------

Port bIsBranch, bC, bLt, bEq, bBranch;

void buildBranch() {
    Signal isBranch(1, "isBranch"), c(3, "c"), lt(1, "lt"), eq(1, "eq"), branch(1, "branch");
    BranchDecision(SD("dm"), isBranch, c, lt, eq, branch);
    bIsBranch.save(isBranch);
    bC.save(c);
    bLt.save(lt);
    bEq.save(eq);
    bBranch.save(branch);
}

// Every condition over every pair of flags in ZERO, ONE and XXX, with
// isBranch ONE. Columns: (lt, eq) = 00 01 0X 10 11 1X X0 X1 XX.
TEST(BranchDecision, EveryConditionOverTheFlags) {
    const char* flags[9] = {"00", "01", "0X", "10", "11", "1X", "X0", "X1", "XX"};
    const char* taken[8] = {
        "111111111",  // 0 always
        "01X01X01X",  // 1 equal: eq
        "10X10X10X",  // 2 not equal
        "000111XXX",  // 3 less: lt
        "01X111X1X",  // 4 less or equal
        "10X000X0X",  // 5 greater: neither
        "111000XXX",  // 6 greater or equal: not lt
        "000000000",  // 7 never
    };
    build(buildBranch);
    drive(bIsBranch, 1);
    for (int c = 0; c < 8; c++)
        for (int f = 0; f < 9; f++) {
            SCOPED_TRACE(testing::Message() << "c " << c << " lt,eq " << flags[f]);
            drive(bC, c);
            driveBit(bLt, 0, valueOf(flags[f][0]));
            driveBit(bEq, 0, valueOf(flags[f][1]));
            ASSERT_TRUE(settle());
            EXPECT_EQ(bit(bBranch), valueOf(taken[c][f]));
        }
}

// A word that is not a branch is never taken; an indeterminate isBranch
// leaves only the conditions that are not met decided; an indeterminate
// condition bit makes every decoder line XXX.
TEST(BranchDecision, IsBranchAndIndeterminateCondition) {
    struct Row {
        const char* isBranch;
        const char* c;
        const char* lteq;
        SignalValue branch;
    };
    const Row rows[] = {
        {"0", "000", "00", ZERO}, {"0", "001", "01", ZERO}, {"0", "100", "XX", ZERO},
        {"X", "000", "00", XXX},  {"X", "111", "11", ZERO}, {"X", "001", "00", ZERO},
        {"1", "X00", "00", XXX},  {"1", "11X", "11", XXX},  {"Z", "001", "01", HIZ},  // HIZ passes
    };
    build(buildBranch);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.isBranch) + " " + r.c + " " + r.lteq);
        driveText(bIsBranch, r.isBranch);
        driveText(bC, r.c);
        driveBit(bLt, 0, valueOf(r.lteq[0]));
        driveBit(bEq, 0, valueOf(r.lteq[1]));
        ASSERT_TRUE(settle());
        EXPECT_EQ(bit(bBranch), r.branch);
    }
}

// Flags never driven keep their start value UNINITIALIZED. The gates pass
// it on, but a transition never schedules UNINITIALIZED from ZERO or XXX, so
// the lines behind them settle at XXX (or HIZ on the way): conditions 1 to 6
// give XXX, as with XXX flags.
TEST(BranchDecision, UninitializedFlags) {
    const SignalValue taken[8] = {ONE, XXX, XXX, XXX, XXX, XXX, XXX, ZERO};
    build(buildBranch);
    drive(bIsBranch, 1);
    for (int c = 0; c < 8; c++) {
        SCOPED_TRACE(c);
        drive(bC, c);
        ASSERT_TRUE(settle());
        ASSERT_EQ(bit(bLt), UNINITIALIZED);
        EXPECT_EQ(bit(bBranch), taken[c]);
    }
}

// ---- Stall units -------------------------------------------------------------------------

// One fixture per unit: the later stage's stall, the three words, the stall.
Port sLater, sID, sEX, sMEM, sOut;

void saveStall(const Signal& later, const Signal& id, const Signal& ex, const Signal& mem,
               const Signal& out) {
    sLater.save(later);
    sID.save(id);
    sEX.save(ex);
    sMEM.save(mem);
    sOut.save(out);
}

#define STALL_FIXTURE(Unit)                                                            \
    void build##Unit() {                                                               \
        Signal later(1, "later"), id(16, "IR_ID"), ex(16, "IR_EX"), mem(16, "IR_MEM"); \
        Signal stall(1, "stall");                                                      \
        Unit(SD("ja-jb"), later, id, ex, mem, stall);                                  \
        saveStall(later, id, ex, mem, stall);                                          \
    }
STALL_FIXTURE(Stall_IF)
STALL_FIXTURE(Stall_ID)
STALL_FIXTURE(Stall_EX)
#undef STALL_FIXTURE

void buildStall_MEM() {
    Signal id(16, "IR_ID"), ex(16, "IR_EX"), mem(16, "IR_MEM"), stall(1, "stall");
    Stall_MEM(SD("jr-jt"), id, ex, mem, stall);
    saveStall(Zero, id, ex, mem, stall);
}

struct StallRow {
    const char* later;  // the later stage's stall
    const char* id;
    const char* ex;
    const char* mem;
    SignalValue stall;
    const char* note;
};

void checkStall(void (*fixture)(), const StallRow* rows, int n) {
    build(fixture);
    for (int i = 0; i < n; i++) {
        const StallRow& r = rows[i];
        SCOPED_TRACE(r.note);
        if (sLater.w[0] != Zero.serialNumber[0]) driveText(sLater, r.later);
        driveText(sID, r.id);
        driveText(sEX, r.ex);
        driveText(sMEM, r.mem);
        ASSERT_TRUE(settle());
        EXPECT_EQ(bit(sOut), r.stall);
    }
}

// Words used below (class, destination, flag bit, operation, immediate, rs1, rs2).
#define NOP "0000000000000000"
#define LD_R2 "0101000000000000"   // ld r2 = [r0 + r0]
#define LD_R0 "0100000000000000"   // ld r0
#define ST_R2 "1001000000000000"   // st r2
#define ALU_R2 "0001000000000000"  // add r2 = r0 + r0
#define BR "1100000000010010"      // branch always, offset bits 010 010

TEST(Stall_IF, GivesWayToEveryDataAccess) {
    const StallRow rows[] = {
        // ID_stall IR_ID IR_EX IR_MEM        stall
        {"0", BR, ALU_R2, LD_R2, ONE, "load in the memory stage"},
        {"0", BR, ALU_R2, ST_R2, ONE, "store in the memory stage"},
        {"0", LD_R2, LD_R2, ALU_R2, ZERO, "ALU word: words in ID, EX not read"},
        {"0", ST_R2, ST_R2, BR, ZERO, "branch"},
        {"0", NOP, NOP, NOP, ZERO, "bubble"},
        {"1", NOP, NOP, ALU_R2, ONE, "decode stage stalled"},
        {"1", NOP, NOP, "X000000000000000", ONE, "stalled, class indeterminate"},
        {"0", NOP, NOP, "X000000000000000", XXX, "class indeterminate"},
        {"X", NOP, NOP, ALU_R2, XXX, "indeterminate decode stall"},
    };
    checkStall(buildStall_IF, rows, sizeof rows / sizeof rows[0]);
}

TEST(Stall_ID, CopiesTheExecuteStall) {
    const StallRow rows[] = {
        {"0", LD_R2, ALU_R2, LD_R2, ZERO, "0 whatever the words"},
        {"1", NOP, NOP, NOP, ONE, "1"},
        {"X", NOP, NOP, NOP, XXX, "XXX"},
        {"0", NOP, NOP, NOP, ZERO, "0 again"},
    };
    checkStall(buildStall_ID, rows, sizeof rows / sizeof rows[0]);
}

// The load-use hazard: fields compared as they stand.
TEST(Stall_EX, LoadUseHazards) {
    const StallRow rows[] = {
        // MEM_stall IR_ID IR_EX                 IR_MEM  stall
        {"0", NOP, "0010100000010001", LD_R2, ONE, "add r5 = r2 + r1"},
        {"0", NOP, "0010100000001010", LD_R2, ONE, "add r5 = r1 + r2"},
        {"0", NOP, "0010100000001011", LD_R2, ZERO, "add r5 = r1 + r3"},
        {"0", NOP, "0001000000001011", LD_R2, ZERO, "add r2 = r1 + r3: destination unread"},
        {"0", NOP, "0010100001001010", LD_R2, ONE, "immediate 2 compared as a register"},
        {"0", NOP, "1100000000010010", LD_R2, ZERO, "branch never stalls"},
        {"0", NOP, "1001000000001011", LD_R2, ONE, "store of r2"},
        {"0", NOP, "1000000000010000", LD_R2, ONE, "store addressed by r2"},
        {"0", NOP, "0100100000010000", LD_R2, ONE, "load addressed by r2"},
        {"0", NOP, "0001001000000000", LD_R2, ONE, "setlo r2 keeps its high byte"},
        {"0", NOP, "0001101000010011", LD_R2, ONE, "setlo r3, byte bits 5-3 = 010"},
        {"0", NOP, "0011001100000010", LD_R2, ONE, "sethi r6, byte bits 2-0 = 010"},
        {"0", NOP, "0001001100000000", LD_R2, ZERO, "sethi r2: destination unread"},
        {"0", NOP, "0000100000000011", LD_R0, ONE, "load to r0, word reads r0"},
        {"0", NOP, NOP, LD_R0, ONE, "load to r0, bubble behind it"},
        {"0", NOP, "0010100000010001", ST_R2, ZERO, "store in the memory stage"},
        {"0", NOP, "0010100000010001", ALU_R2, ZERO, "ALU word in the memory stage"},
        {"0", LD_R2, NOP, NOP, ZERO, "the decode-stage word is not read"},
        {"1", NOP, NOP, NOP, ONE, "memory stage stalled"},
        {"0", NOP, "0010100000001011", "X101000000000000", ZERO, "no field matches"},
        {"0", NOP, "0010100000010001", "X101000000000000", XXX, "a field matches"},
        {"1", NOP, "0010100000010001", "X101000000000000", ONE, "MEM_stall decides"},
    };
    checkStall(buildStall_EX, rows, sizeof rows / sizeof rows[0]);
}

TEST(Stall_MEM, NeverStalls) {
    const StallRow rows[] = {
        {"0", LD_R2, LD_R2, LD_R2, ZERO, "loads everywhere"},
        {"0", "XXXXXXXXXXXXXXXX", NOP, ST_R2, ZERO, "indeterminate word"},
    };
    checkStall(buildStall_MEM, rows, sizeof rows / sizeof rows[0]);
}

// The constant driver starts UNINITIALIZED like every wire and settles at
// the start of the run.
TEST(Stall_MEM, StartUpTrace) {
    build(buildStall_MEM);
    EXPECT_EQ(changesOf(sOut.w[0], 0), (Changes{{7, XXX}, {10, ZERO}}));
}

// ---- The stall chain ---------------------------------------------------------------------

Port cID, cEX, cMEM, cIF, cIDs, cEXs, cMEMs;

void buildChain() {
    Signal id(16, "IR_ID"), ex(16, "IR_EX"), mem(16, "IR_MEM");
    Signal stallIF(1, "stallIF"), stallID(1, "stallID"), stallEX(1, "stallEX");
    Signal stallMEM(1, "stallMEM");
    Stall_IF(SD("ja-jb"), stallID, id, ex, mem, stallIF);
    Stall_ID(SD("jf-jh"), stallEX, id, ex, mem, stallID);
    Stall_EX(SD("jl-jn"), stallMEM, id, ex, mem, stallEX);
    Stall_MEM(SD("jr-jt"), id, ex, mem, stallMEM);
    cID.save(id);
    cEX.save(ex);
    cMEM.save(mem);
    cIF.save(stallIF);
    cIDs.save(stallID);
    cEXs.save(stallEX);
    cMEMs.save(stallMEM);
}

TEST(StallChain, FromTheMemoryStageBackToFetch) {
    struct Row {
        const char* ex;
        const char* mem;
        const char* stalls;  // IF ID EX MEM
        const char* note;
    };
    const Row rows[] = {
        {"0010100000010001", ALU_R2, "0000", "no data access"},
        {"0010100000010001", ST_R2, "1000", "store: fetch gives way"},
        {"0010100000001011", LD_R2, "1000", "load, no hazard"},
        {"0010100000010001", LD_R2, "1110", "load-use hazard"},
        {NOP, NOP, "0000", "bubbles"},
    };
    build(buildChain);
    drive(cID, 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note);
        driveText(cEX, r.ex);
        driveText(cMEM, r.mem);
        ASSERT_TRUE(settle());
        std::string got;
        for (const Port* p : {&cIF, &cIDs, &cEXs, &cMEMs}) got += '0' + value(*p);
        EXPECT_EQ(got, r.stalls);
    }
}

// ---- Counts ----------------------------------------------------------------------------------

TEST(ControlCounts, ComponentsWiresAndModuleBox) {
    const ModuleCount rows[] = {
        // module          fixture         ports comps wires box in/out
        {"BranchDecision", buildBranch, 7, 14, 19, 6, 1},
        {"Stall_IF", buildStall_IF, 50, 12, 19, 49, 1},
        {"Stall_ID", buildStall_ID, 50, 2, 0, 49, 1},
        {"Stall_EX", buildStall_EX, 50, 44, 57, 49, 1},
        {"Stall_MEM", buildStall_MEM, 49, 2, 0, 48, 1},
    };
    for (const ModuleCount& r : rows) expectModuleCounts(r);
}

// Stall_EX: two decoders, three comparators, then its eight gates, the
// last of which drives the stall line.
TEST(ControlCounts, EightGatesOfStall_EX) {
    build(buildStall_EX);
    const int first = 36;
    const char* gates[8] = {"Or", "Or", "And", "Or", "And", "Or", "And", "Or"};
    EXPECT_STREQ(phaseTwo->decal[1], "InstructionDecoder");
    EXPECT_STREQ(phaseTwo->decal[11], "InstructionDecoder");
    for (int k = 21; k < first; k += 5) EXPECT_STREQ(phaseTwo->decal[k], "Equals") << k;
    for (int k = 0; k < 8; k++) EXPECT_STREQ(phaseTwo->decal[first + k], gates[k]) << k;
    EXPECT_EQ(phaseTwo->numberOfComponents, first + 8);
    EXPECT_EQ(phaseTwo->outputs[first + 7][0], sOut.w[0]);
}

}  // namespace
