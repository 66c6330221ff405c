// Execute stage and status register. The stage is placed alone (its word
// driven straight onto IR), behind an instruction register (so that words
// arrive with the processor's timing), and with the execute-stage stall
// unit and the memory-stage instruction register around it.
#include <gtest/gtest.h>

#include <vector>

#include "blocks.h"
#include "blocks_fixture.h"
#include "kernel/netlist.h"
#include "stages.h"
#include "tovrin.h"

namespace {

// ---- Status register -------------------------------------------------------------

Port pReset, pUpdate, pNi, pZi, pN, pZ;

void buildPSR() {
    Signal reset(1, "reset"), update(1, "update"), Ni(1, "Ni"), Zi(1, "Zi"), N(1, "N"), Z(1, "Z");
    PSR(SD("dd"), reset, update, Ni, Zi, N, Z);
    pReset.save(reset);
    pUpdate.save(update);
    pNi.save(Ni);
    pZi.save(Zi);
    pN.save(N);
    pZ.save(Z);
}

TEST(PSR, LoadsAtTheRisingEdgeClearsOnReset) {
    struct Row {
        int reset, Ni, Zi, update;
        int N, Z;
    };
    // clang-format off
    const Row rows[] = {
        // reset Ni Zi update  N  Z
        {1, 1, 1, 0, 0, 0},
        {-1, -1, -1, 1, 0, 0},   // no load under reset
        {0, -1, -1, 0, 0, 0},
        {-1, -1, -1, 1, 1, 1},   // rising edge loads both
        {-1, 0, 1, -1, 1, 1},    // holds between edges
        {-1, -1, -1, 0, 1, 1},
        {-1, -1, -1, 1, 0, 1},
        {1, -1, -1, -1, 0, 0},   // reset clears at once
    };
    // clang-format on
    build(buildPSR);
    int i = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(i++);
        if (r.reset >= 0) drive(pReset, r.reset);
        if (r.Ni >= 0) drive(pNi, r.Ni);
        if (r.Zi >= 0) drive(pZi, r.Zi);
        if (r.update >= 0) drive(pUpdate, r.update);
        ASSERT_TRUE(settle());
        EXPECT_EQ(value(pN), r.N);
        EXPECT_EQ(value(pZ), r.Z);
    }
}

// ---- Execute stage alone ---------------------------------------------------------------

struct ExPorts {
    Port reset, clock, stall, IR, alu1, alu2, alu3;
    Port branch, setlo, hilo, imm, N, Z, ALUo, DMAR, SMDR, Tag1, FR1, Tag2, FR2, s1, s2, s3;
};
ExPorts x;

// Places EX on the given word and stall lines; declares every other port.
void placeEX(const Signal& reset, const Signal& clock, const Signal& stall, const Signal& IR) {
    Signal alu1(16, "alu1"), alu2(16, "alu2"), alu3(16, "alu3");
    Signal exBranch(1, "exBranch"), exSetlo(1, "exSetlo"), exHilo(1, "exHilo");
    Signal exImm(1, "exImmediate"), N(1, "N"), Z(1, "Z");
    Signal ALUo(16, "ALUo"), DMAR(16, "DMAR"), SMDR(16, "SMDR");
    Signal Tag1(4, "Tag1"), FR1(16, "FR1"), Tag2(4, "Tag2"), FR2(16, "FR2");
    Signal s1(3, "exSRC1"), s2(3, "exSRC2"), s3(3, "exSRC3");
    EX(SD("fl-hn"), reset, clock, stall, IR, alu1, alu2, alu3, exBranch, exSetlo, exHilo, exImm, N,
       Z, ALUo, DMAR, SMDR, Tag1, FR1, Tag2, FR2, s1, s2, s3);
    // clang-format off
    Port* ports[] = {&x.reset, &x.clock, &x.stall, &x.IR, &x.alu1, &x.alu2, &x.alu3,
                     &x.branch, &x.setlo, &x.hilo, &x.imm, &x.N, &x.Z, &x.ALUo, &x.DMAR,
                     &x.SMDR, &x.Tag1, &x.FR1, &x.Tag2, &x.FR2, &x.s1, &x.s2, &x.s3};
    // clang-format on
    // clang-format off
    const Signal* sigs[] = {&reset, &clock, &stall, &IR, &alu1, &alu2, &alu3, &exBranch,
                            &exSetlo, &exHilo, &exImm, &N, &Z, &ALUo, &DMAR, &SMDR, &Tag1,
                            &FR1, &Tag2, &FR2, &s1, &s2, &s3};
    // clang-format on
    for (int i = 0; i < 23; i++) ports[i]->save(*sigs[i]);
}

void buildEX() {
    Signal reset(1, "reset"), clock(1, "clock"), stall(1, "stall"), IR(16, "IR");
    placeEX(reset, clock, stall, IR);
}

void startEX(void (*fixture)()) {
    build(fixture);
    drive(x.reset, 1);
    drive(x.stall, 0);
    drive(x.clock, 0);
    drive(x.IR, 0);
    drive(x.alu1, 0);
    drive(x.alu2, 0);
    drive(x.alu3, 0);
    ASSERT_TRUE(settle());
    drive(x.reset, 0);
    ASSERT_TRUE(settle());
}

void press(int clockValue) {
    drive(x.clock, clockValue);
    ASSERT_TRUE(settle());
}

// One word per row, set in the clock-low half: the decoder lines right
// away, the flags after the rising edge, the latches after the falling one.
// Tag2 and FR2 then hold the row before's Tag1 and FR1.
TEST(EX, OneWordPerCycle) {
    struct Row {
        unsigned word, alu1, alu2, alu3;
        const char* lines;  // exBranch exSetlo exHilo exImmediate
        int src1, src2, src3;
        int N, Z;  // after the rising edge
        unsigned result;
        int tag1;
    };
    const Row rows[] = {
        // word  alu1    alu2    alu3   lines  s1 s2 s3 N  Z  result tag1
        {0x0000, 0x0001, 0x0002, 0x0000, "0000", 0, 0, 0, 0, 0, 0x0003, 0x0},  // no-op
        {0x2C80, 0x0003, 0x0005, 0x0000, "0000", 0, 0, 5, 1, 0, 0xFFFE, 0xD},  // sub r5, flags
        {0xC0BF, 0x0020, 0xFFFE, 0x0000, "1000", 7, 7, 0, 1, 0, 0x001E, 0x0},  // branch: add
        {0x0400, 0x0004, 0xFFFC, 0x0000, "0000", 0, 0, 0, 0, 1, 0x0000, 0x0},  // add r0, flags
        {0x4C00, 0x0001, 0x0001, 0x0000, "0000", 0, 0, 1, 0, 1, 0x0002, 0x1},  // ld, bit 10
        {0x3634, 0x8000, 0x0034, 0x0000, "0110", 6, 4, 6, 1, 0, 0x8034, 0xE},  // setlo, flags
        {0x3B40, 0x1234, 0x0040, 0x0000, "0011", 0, 0, 7, 1, 0, 0x4000, 0xF},  // sethi, imm
        {0x982A, 0x0100, 0x0002, 0xBEEF, "0000", 5, 2, 3, 1, 0, 0x0102, 0x3},  // st
    };
    startEX(buildEX);
    int tag2 = 0;
    unsigned fr2 = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.word);
        // The word changes under a stall, which holds the flags' load line at
        // ONE, so only the rising clock edge loads them.
        drive(x.stall, 1);
        ASSERT_TRUE(settle());
        drive(x.IR, r.word);
        drive(x.alu1, r.alu1);
        drive(x.alu2, r.alu2);
        drive(x.alu3, r.alu3);
        ASSERT_TRUE(settle());
        drive(x.stall, 0);
        ASSERT_TRUE(settle());
        std::string lines;
        for (const Port* p : {&x.branch, &x.setlo, &x.hilo, &x.imm}) lines += '0' + value(*p);
        EXPECT_EQ(lines, r.lines);
        EXPECT_EQ(value(x.s1), r.src1);
        EXPECT_EQ(value(x.s2), r.src2);
        EXPECT_EQ(value(x.s3), r.src3);
        press(1);
        EXPECT_EQ(value(x.N), r.N);
        EXPECT_EQ(value(x.Z), r.Z);
        press(0);
        EXPECT_EQ(value(x.ALUo), (int)r.result);
        EXPECT_EQ(value(x.DMAR), (int)r.result);
        EXPECT_EQ(value(x.SMDR), (int)r.alu3);
        EXPECT_EQ(value(x.FR1), (int)r.result);
        EXPECT_EQ(value(x.Tag1), r.tag1);
        EXPECT_EQ(value(x.FR2), (int)fr2);
        EXPECT_EQ(value(x.Tag2), tag2);
        tag2 = r.tag1;
        fr2 = r.result;
    }
}

// A whole stalled cycle: no latch moves and the rising edge loads no flag.
// Reset clears every register and both flags.
TEST(EX, StallHoldsResetClears) {
    startEX(buildEX);
    drive(x.IR, 0x2C80);  // sub r5 with the flag-update bit
    drive(x.alu1, 1);
    drive(x.alu2, 2);
    drive(x.alu3, 0x00AA);
    ASSERT_TRUE(settle());
    press(1);
    press(0);
    ASSERT_EQ(value(x.N), 1);
    ASSERT_EQ(value(x.Tag1), 0xD);
    drive(x.stall, 1);
    drive(x.IR, 0x2480);  // sub r4, same flags rule
    drive(x.alu1, 2);
    drive(x.alu2, 2);
    drive(x.alu3, 0x00BB);
    ASSERT_TRUE(settle());
    press(1);
    press(0);
    EXPECT_EQ(value(x.N), 1);
    EXPECT_EQ(value(x.Z), 0);
    EXPECT_EQ(value(x.ALUo), 0xFFFF);
    EXPECT_EQ(value(x.DMAR), 0xFFFF);
    EXPECT_EQ(value(x.SMDR), 0x00AA);
    EXPECT_EQ(value(x.Tag1), 0xD);
    EXPECT_EQ(value(x.FR1), 0xFFFF);
    EXPECT_EQ(value(x.Tag2), 0x0);
    drive(x.reset, 1);
    ASSERT_TRUE(settle());
    // clang-format off
    const Port* cleared[] = {&x.N, &x.Z, &x.ALUo, &x.DMAR, &x.SMDR, &x.Tag1, &x.FR1, &x.Tag2,
                             &x.FR2};
    // clang-format on
    for (const Port* p : cleared) EXPECT_EQ(value(*p), 0);
}

// The latches take their inputs two gate delays after the clock wire reaches
// ZERO; the flags two gate delays after it reaches ONE.
TEST(EX, LatchAndFlagTiming) {
    startEX(buildEX);
    drive(x.IR, 0x2C80);
    drive(x.alu1, 1);
    drive(x.alu2, 2);
    ASSERT_TRUE(settle());
    SimTime t = now();
    drive(x.clock, 1);
    EXPECT_EQ(changesOf(x.N.w[0], t), (Changes{{43, XXX}, {47, ONE}}));
    t = now();
    drive(x.clock, 0);
    EXPECT_EQ(changesOf(x.ALUo.w[0], t), (Changes{{43, XXX}, {47, ONE}}));
}

// ---- Behind an instruction register ------------------------------------------------------

Port eIn;

void buildIREX() {
    Signal reset(1, "reset"), clock(1, "clock"), stall(1, "stall"), in(16, "in");
    Signal IR_EX(16, "IR_EX");
    IR(SD("il-in"), reset, clock, stall, in, IR_EX);
    placeEX(reset, clock, stall, IR_EX);
    eIn.save(in);
}

// The times at which psrSignal rises (a flag load), counted from the moment
// the clock wire reaches ZERO (ten units after the press), through the
// settling after one press.
std::vector<SimTime> flagLoadsAfterPress(int clockValue) {
    int psrSignal = wireNamed("psrSignal[0]");
    SimTime clockAt = now() + smallLazyTime;
    drive(x.clock, clockValue);
    std::vector<SimTime> loads;
    SignalValue last = wireValue(psrSignal);
    stepUntilSettled([&] {
        SignalValue v = wireValue(psrSignal);
        if (v == ONE && last != ONE) loads.push_back(now() - clockAt);
        last = v;
    });
    return loads;
}

// The word before, in the stage, and the word that follows it into the
// stage at the falling edge: besides the rising clock edge the flags load
// whenever the update line rises while the clock is ZERO.
TEST(EX, FlagLoadsWhenTheNextWordEnters) {
    struct Row {
        unsigned before, next;
        std::vector<SimTime> loads;  // after the falling edge
    };
    const Row rows[] = {
        {0x0480, 0x0080, {77}},  // flag word, then ALU word: bit 10 falls
        {0x0480, 0x4400, {94}},  // then a load with bit 10: only the class line falls
        {0x0480, 0xC400, {94}},  // ... or a branch with bit 10
        {0x0080, 0x4400, {94}},  // ALU word, then a load with bit 10: psr pulses
        {0x0080, 0x0480, {}},    // into a flag word: loads at the rising edge only
        {0x0080, 0x0000, {}},    // no flag word: never
        {0x0480, 0x0C80, {}},    // two flag words: at the rising edges only
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.before << " " << r.next);
        startEX(buildIREX);
        drive(eIn, r.before);
        ASSERT_TRUE(settle());
        press(1);
        press(0);
        ASSERT_EQ(value(x.IR), (int)r.before);
        press(1);
        drive(eIn, r.next);
        ASSERT_TRUE(settle());
        EXPECT_EQ(flagLoadsAfterPress(0), r.loads);
    }
}

// Two flag-setting words in a row: the flags load at each of the two rising
// edges (two gate delays after the clock reaches ONE) and at no other time.
TEST(EX, TwoFlagWordsLoadAtTheRisingEdgesOnly) {
    startEX(buildIREX);
    drive(eIn, 0x0C80);  // sub r1
    drive(x.alu1, 1);
    drive(x.alu2, 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(flagLoadsAfterPress(1), (std::vector<SimTime>{}));
    EXPECT_EQ(flagLoadsAfterPress(0), (std::vector<SimTime>{}));
    drive(eIn, 0x1480);  // sub r2
    ASSERT_TRUE(settle());
    EXPECT_EQ(flagLoadsAfterPress(1), (std::vector<SimTime>{20}));
    EXPECT_EQ(value(x.N), 1);
    EXPECT_EQ(value(x.Z), 0);
    EXPECT_EQ(flagLoadsAfterPress(0), (std::vector<SimTime>{}));
    drive(x.alu1, 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(flagLoadsAfterPress(1), (std::vector<SimTime>{20}));
    EXPECT_EQ(value(x.N), 0);
    EXPECT_EQ(value(x.Z), 1);
}

// ---- With the execute-stage stall unit ------------------------------------------------------

Port sIRMEM, sStall;

// The instruction-register pair of the execute and memory stages as the
// processor joins them: the stalled execute stage holds its word and hands
// the bubble to the memory stage, which never stalls.
void buildStalledEX() {
    Signal reset(1, "reset"), clock(1, "clock"), stallEX(1, "stallEX"), in(16, "in");
    Signal IR_EX(16, "IR_EX"), IR_MEM_in(16, "IR_MEM_in"), IR_MEM(16, "IR_MEM");
    Signal bubble(16, 0, "bubble");
    IR(SD("il-in"), reset, clock, stallEX, in, IR_EX);
    Stall_EX(SD("jl-jn"), Zero, in, IR_EX, IR_MEM, stallEX);
    placeEX(reset, clock, stallEX, IR_EX);
    Mux(SD("ip"), stallEX, (bubble, IR_EX), IR_MEM_in);
    IR(SD("ir-it"), reset, clock, Zero, IR_MEM_in, IR_MEM);
    eIn.save(in);
    sIRMEM.save(IR_MEM);
    sStall.save(stallEX);
}

// A flag-setting word directly behind a load on whose register it depends
// stalls one cycle and then sets the flags from its own result. The flags
// are checked after the stall, not during it: the stall's rise can load
// them from whatever the ALU shows.
TEST(EX, FlagWordBehindALoadSetsItsFlagsAfterTheStall) {
    build(buildStalledEX);
    drive(x.reset, 1);
    drive(x.clock, 0);
    drive(eIn, 0);
    drive(x.alu1, 1);
    drive(x.alu2, 2);
    drive(x.alu3, 0);
    ASSERT_TRUE(settle());
    drive(x.reset, 0);
    ASSERT_TRUE(settle());
    // sub r1 with flags (-1: N), then ld r2, then sub r3 = r2 - r2 with flags.
    const unsigned words[] = {0x0C80, 0x5000, 0x1C92};
    for (unsigned w : words) {
        drive(eIn, w);
        ASSERT_TRUE(settle());
        press(1);
        press(0);
    }
    EXPECT_EQ(value(x.IR), 0x1C92);
    EXPECT_EQ(value(sIRMEM), 0x5000);
    EXPECT_EQ(value(sStall), 1);
    // Stale operands during the stall, the loaded word's after it.
    drive(x.alu1, 0);
    drive(x.alu2, 3);
    drive(eIn, 0);
    ASSERT_TRUE(settle());
    press(1);
    press(0);
    EXPECT_EQ(value(x.IR), 0x1C92);  // held
    EXPECT_EQ(value(sIRMEM), 0);     // the bubble
    EXPECT_EQ(value(sStall), 0);     // one cycle only
    drive(x.alu1, 7);
    drive(x.alu2, 7);
    ASSERT_TRUE(settle());
    press(1);
    EXPECT_EQ(value(x.N), 0);
    EXPECT_EQ(value(x.Z), 1);
    press(0);
    EXPECT_EQ(value(x.FR1), 0);
    EXPECT_EQ(value(x.Tag1), 0xB);
}

// ---- Counts -------------------------------------------------------------------------------

TEST(ExecuteCounts, ComponentsWiresAndModuleBox) {
    const ModuleCount rows[] = {
        // module fixture   ports comps wires box in/out
        {"EX", buildEX, 170, 442, 319, 67, 103},
        {"PSR", buildPSR, 6, 3, 0, 4, 2},
    };
    for (const ModuleCount& r : rows) expectModuleCounts(r);
}

// The status register is the fifth placement, in its own cell.
TEST(ExecuteCounts, PlacementOrderOfEX) {
    build(buildEX);
    const struct {
        int index;
        const char* decal;
        const char* pos;
        // clang-format off
    } rows[] = {
        {1, "InstructionDecoder", "fl-hn.aa"}, {14, "PSR", "fl-hn.dd"},
        {15, "Dff", "fl-hn.dd.ba"},            {16, "Dff", "fl-hn.dd.bb"},
        {19, "Mux", "fl-hn.ab"},               {20, "ALU", "fl-hn.ac"},
        {329, "Reg16", "fl-hn.ad"},            {363, "Reg16", "fl-hn.cd"},
        {380, "Equals", "fl-hn.aa"},           {387, "DataForwRegs", "fl-hn.aa"},
        {430, "Link3", "fl-hn.aa"},
    };
    // clang-format on
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_STREQ(phaseTwo->decal[r.index], r.decal);
        EXPECT_STREQ(phaseTwo->rcpos[r.index], r.pos);
    }
}

}  // namespace
