// Memory-access and write-back stages, each placed alone in a fixture
// circuit and driven from the test between settles.
#include <gtest/gtest.h>

#include <string>

#include "blocks_fixture.h"
#include "kernel/netlist.h"
#include "stages.h"

namespace {

// ---- Memory-access stage ---------------------------------------------------------

Port mReset, mClock, mStall, mIR, mALUo, mDMAR, mSMDR, mDataIn;
Port mMemory, mLd, mALUo1, mLMDR, mAddr, mData, mEn;

void buildMEM() {
    Signal reset(1, "reset"), clock(1, "clock"), stall(1, "stall"), IR(16, "IR");
    Signal ALUo(16, "ALUo"), DMAR(16, "DMAR"), SMDR(16, "SMDR"), dataIn(16, "dataIn");
    Signal memory(1, "memory"), ld(1, "ld"), ALUo1(16, "ALUo1"), LMDR(16, "LMDR");
    Signal addrOut(16, "addrOut"), dataOut(16, "dataOut"), enableTSB(1, "enableTSB");
    MEM(SD("fr-ht"), reset, clock, stall, IR, ALUo, DMAR, SMDR, dataIn, memory, ld, ALUo1, LMDR,
        addrOut, dataOut, enableTSB);
    // clang-format off
    Port* ports[] = {&mReset, &mClock, &mStall, &mIR,  &mALUo,  &mDMAR, &mSMDR, &mDataIn,
                     &mMemory, &mLd,   &mALUo1, &mLMDR, &mAddr, &mData, &mEn};
    // clang-format on
    // clang-format off
    const Signal* sigs[] = {&reset,  &clock, &stall, &IR,   &ALUo,    &DMAR,    &SMDR, &dataIn,
                            &memory, &ld,    &ALUo1, &LMDR, &addrOut, &dataOut, &enableTSB};
    // clang-format on
    for (int i = 0; i < 15; i++) ports[i]->save(*sigs[i]);
}

void startMEM() {
    build(buildMEM);
    drive(mReset, 1);
    drive(mStall, 0);
    drive(mClock, 0);
    drive(mIR, 0);
    drive(mALUo, 0);
    drive(mDMAR, 0x0041);
    drive(mSMDR, 0xBEEF);
    drive(mDataIn, 0);
    ASSERT_TRUE(settle());
    drive(mReset, 0);
    ASSERT_TRUE(settle());
}

// All bits of a port HIZ?
bool undriven(const Port& p) {
    for (int b = 0; b < p.n; b++)
        if (bit(p, b) != HIZ) return false;
    return true;
}

// The buses and request lines for each kind of word in each clock half,
// stalled or not. -1 on a bus: all HIZ.
TEST(MEM, BusesAndRequestPerWord) {
    struct Row {
        unsigned word;
        int clock, stall;
        int addr, data, enableTSB, memory, ld;
    };
    const Row rows[] = {
        // word  clock stall addrOut dataOut enTSB memory ld
        {0x9800, 1, 0, 0x0041, 0xBEEF, 0, 1, 0},  // store
        {0x5800, 1, 0, 0x0041, -1, 0, 1, 1},      // load
        {0x2800, 1, 0, -1, -1, 1, 0, 0},          // ALU word
        {0xC800, 1, 0, -1, -1, 1, 0, 0},          // branch
        {0x0000, 1, 0, -1, -1, 1, 0, 0},          // no-operation
        {0x9800, 0, 0, -1, -1, 1, 0, 0},          // store, clock low
        {0x5800, 0, 0, -1, -1, 1, 0, 1},          // load, clock low: ld stays
        {0x9800, 1, 1, -1, -1, 1, 0, 0},          // stalled store
        {0x5800, 1, 1, -1, -1, 1, 0, 1},          // stalled load
    };
    startMEM();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.word << " " << r.clock << r.stall);
        drive(mStall, r.stall);
        drive(mIR, r.word);
        drive(mClock, r.clock);
        ASSERT_TRUE(settle());
        EXPECT_EQ(undriven(mAddr), r.addr < 0);
        if (r.addr >= 0) {
            EXPECT_EQ(value(mAddr), r.addr);
        }
        EXPECT_EQ(undriven(mData), r.data < 0);
        if (r.data >= 0) {
            EXPECT_EQ(value(mData), r.data);
        }
        EXPECT_EQ(value(mEn), r.enableTSB);
        EXPECT_EQ(value(mMemory), r.memory);
        EXPECT_EQ(value(mLd), r.ld);
        drive(mClock, 0);  // back to the low half without a stalled edge
        drive(mStall, 1);
        ASSERT_TRUE(settle());
    }
}

// ALUo1 and LMDR load at the falling edge for every word, hold while
// stalled, clear at once on reset; reset does not gate the buses.
TEST(MEM, LatchesLoadHoldAndClear) {
    struct Row {
        int reset, stall, clock;
        unsigned aluo, dataIn;
        unsigned aluo1, lmdr;
    };
    const Row rows[] = {
        // reset stall clock ALUo   dataIn  ALUo1   LMDR
        {-1, -1, 1, 0x1111, 0xAAAA, 0x0000, 0x0000},
        {-1, -1, 0, 0x1111, 0xAAAA, 0x1111, 0xAAAA},  // falling edge loads
        {-1, -1, 1, 0x2222, 0xBBBB, 0x1111, 0xAAAA},
        {-1, 1, -1, 0x2222, 0xBBBB, 0x2222, 0xBBBB},  // stall rising, clock ONE
        {-1, -1, 0, 0x3333, 0xCCCC, 0x2222, 0xBBBB},  // stalled edge holds
        {-1, 0, 1, 0x3333, 0xCCCC, 0x2222, 0xBBBB},
        {-1, -1, 0, 0x3333, 0xCCCC, 0x3333, 0xCCCC},
        {1, -1, -1, 0x4444, 0xDDDD, 0x0000, 0x0000},  // reset clears
        {-1, -1, 1, 0x4444, 0xDDDD, 0x0000, 0x0000},
        {-1, -1, 0, 0x4444, 0xDDDD, 0x0000, 0x0000},
    };
    startMEM();
    int i = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(i++);
        drive(mALUo, r.aluo);
        drive(mDataIn, r.dataIn);
        ASSERT_TRUE(settle());
        if (r.reset >= 0) drive(mReset, r.reset);
        if (r.stall >= 0) drive(mStall, r.stall);
        if (r.clock >= 0) drive(mClock, r.clock);
        ASSERT_TRUE(settle());
        EXPECT_EQ(value(mALUo1), (int)r.aluo1);
        EXPECT_EQ(value(mLMDR), (int)r.lmdr);
    }
    drive(mIR, 0x5800);  // a load under reset still drives the address
    drive(mClock, 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(value(mAddr), 0x0041);
    EXPECT_EQ(value(mMemory), 1);
}

// The falling edge that ends a load: the access enable falls 10 units after
// the clock wire reaches ZERO (+10), the address buffers let go 7 later,
// enableTSB rises at +30 and memory falls at +40, while LMDR samples dataIn
// at +30 (its outputs move at +43 and +47).
TEST(MEM, EndOfALoadTiming) {
    startMEM();
    drive(mIR, 0x5800);
    drive(mDMAR, 0x0001);
    drive(mDataIn, 0x0004);
    drive(mClock, 1);
    ASSERT_TRUE(settle());
    const int wires[] = {wireNamed("enableTSB_temp[0]"), mAddr.w[0], mEn.w[0], mMemory.w[0],
                         mLMDR.w[2]};
    // clang-format off
    const Changes want[] = {
        {{17, XXX}, {20, ZERO}}, {{27, HIZ}}, {{24, XXX}, {30, ONE}},
        {{34, XXX}, {40, ZERO}}, {{43, XXX}, {47, ONE}},
    };
    // clang-format on
    History h;
    h.wires.assign(wires, wires + 5);
    h.note();
    SimTime t = now();
    drive(mClock, 0);
    h.stepUntilSettled();
    for (int k = 0; k < 5; k++) expectRecord(h, k, t, want[k]);
}

// Buffers pass only ZERO and ONE: other bits reach the buses as HIZ. A word
// whose class is not definite drives nothing and makes the request XXX.
TEST(MEM, IndeterminateValues) {
    startMEM();
    driveText(mDMAR, "000000000000X001");
    driveText(mSMDR, "U000000000000001");
    drive(mIR, 0x9800);
    drive(mClock, 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(bit(mAddr, 3), HIZ);
    EXPECT_EQ(bit(mAddr, 0), ONE);
    EXPECT_EQ(bit(mData, 15), HIZ);
    EXPECT_EQ(bit(mData, 0), ONE);
    driveText(mIR, "X001100000000000");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(undriven(mAddr));
    EXPECT_TRUE(undriven(mData));
    EXPECT_EQ(bit(mMemory), XXX);
    EXPECT_EQ(bit(mEn), XXX);
}

// ---- Write-back stage -----------------------------------------------------------------

Port wClock, wIR, wALUo1, wLMDR, wWrite, wSel, wInput, wValid;

void buildWB() {
    Signal clock(1, "clock"), IR(16, "IR"), ALUo1(16, "ALUo1"), LMDR(16, "LMDR");
    Signal write(1, "writeRegister"), sel(3, "regSelect"), input(16, "registerInput");
    Signal valid(1, "validateLMDR");
    WB(SD("fx-hz"), clock, IR, ALUo1, LMDR, write, sel, input, valid);
    wClock.save(clock);
    wIR.save(IR);
    wALUo1.save(ALUo1);
    wLMDR.save(LMDR);
    wWrite.save(write);
    wSel.save(sel);
    wInput.save(input);
    wValid.save(valid);
}

TEST(WB, WriteBackPerWord) {
    enum { ALUO1 = 0x1111, LMDR = 0x2222, ALLX = -1 };
    struct Row {
        const char* word;
        SignalValue write;
        int sel, input;
        SignalValue valid;
    };
    const Row rows[] = {
        // word               write regSelect input  validateLMDR
        {"0101100000000000", ONE, 3, LMDR, ONE},     // load r3
        {"0100000000000000", ONE, 0, LMDR, ZERO},    // load r0: not forwarded
        {"1001100000000000", ZERO, 3, ALUO1, ZERO},  // store
        {"1100100000000000", ZERO, 1, ALUO1, ZERO},  // branch
        {"0010100000000000", ONE, 5, ALUO1, ZERO},   // ALU word to r5
        {"0000000000000000", ONE, 0, ALUO1, ZERO},   // bubble: writes r0
        {"X101100000000000", XXX, 3, ALLX, XXX},     // class not definite
        {"X100000000000000", XXX, 0, ALLX, ZERO},    // ... to r0: never valid
    };
    build(buildWB);
    drive(wClock, 0);
    drive(wALUo1, ALUO1);
    drive(wLMDR, LMDR);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.word);
        driveText(wIR, r.word);
        ASSERT_TRUE(settle());
        EXPECT_EQ(bit(wWrite), r.write);
        EXPECT_EQ(value(wSel), r.sel);
        if (r.input == ALLX) {
            for (int b = 0; b < 16; b++) EXPECT_EQ(bit(wInput, b), XXX) << b;
        } else {
            EXPECT_EQ(value(wInput), r.input);
        }
        EXPECT_EQ(bit(wValid), r.valid);
    }
}

// ---- Counts ----------------------------------------------------------------------------

TEST(MemoryStageCounts, ComponentsWiresAndModuleBox) {
    const ModuleCount rows[] = {
        // module fixture   ports comps wires box in/out
        {"MEM", buildMEM, 150, 86, 25, 83, 67},
        {"WB", buildWB, 70, 24, 24, 49, 21},
    };
    for (const ModuleCount& r : rows) expectModuleCounts(r);
}

// The 32 buffers share the cell "ea", store data first, each set bit 15
// first; LMDR's register sits between them.
TEST(MemoryStageCounts, PlacementOrderOfMEM) {
    build(buildMEM);
    const struct {
        int index;
        const char* decal;
        const char* pos;
        int input;  // serial of its data input, or -1
        // clang-format off
    } rows[] = {
        {14, "Reg16", "fr-ht.ad-ae", -1},         {31, "Or", "fr-ht.ba", -1},
        {34, "Tsb", "fr-ht.ea", mSMDR.w[15]},     {49, "Tsb", "fr-ht.ea", mSMDR.w[0]},
        {50, "Reg16", "fr-ht.dd-de", -1},         {67, "Tsb", "fr-ht.ea", mDMAR.w[15]},
        {82, "Tsb", "fr-ht.ea", mDMAR.w[0]},      {85, "Not", "fr-ht.da", -1},
    };
    // clang-format on
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_STREQ(phaseTwo->decal[r.index], r.decal);
        EXPECT_STREQ(phaseTwo->rcpos[r.index], r.pos);
        if (r.input >= 0) {
            EXPECT_EQ(phaseTwo->dataInputs[r.index][0], r.input);
        }
    }
}

}  // namespace
