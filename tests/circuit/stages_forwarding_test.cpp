// Operand forwarding: the forwarding registers, the forwarding selector and
// the three operand units, each placed in a fixture circuit and driven from
// the test between settles.
#include <gtest/gtest.h>

#include <string>

#include "blocks_fixture.h"
#include "kernel/netlist.h"
#include "stages.h"

namespace {

// ---- Forwarding registers ------------------------------------------------------

Port frReset, frUpdate, frValid, frReg, frValue, frTag1, frFR1, frTag2, frFR2;

void buildForwRegs() {
    Signal reset(1, "reset"), update(1, "update"), valid(1, "valid"), reg(3, "reg");
    Signal val(16, "value"), Tag1(4, "Tag1"), FR1(16, "FR1"), Tag2(4, "Tag2"), FR2(16, "FR2");
    DataForwRegs(SD("aa"), reset, update, valid, reg, val, Tag1, FR1, Tag2, FR2);
    frReset.save(reset);
    frUpdate.save(update);
    frValid.save(valid);
    frReg.save(reg);
    frValue.save(val);
    frTag1.save(Tag1);
    frFR1.save(FR1);
    frTag2.save(Tag2);
    frFR2.save(FR2);
}

// Rows applied in order: the entry's inputs are set, then update is raised
// and lowered again (or only lowered, reset, ...); -1 leaves an input as it is.
TEST(DataForwRegs, ShiftsTwoDeepHoldsAndClears) {
    struct Row {
        int reset, valid, reg, value, update;
        int tag1, fr1, tag2, fr2;
    };
    // clang-format off
    const Row rows[] = {
        // reset valid reg value  update  Tag1 FR1    Tag2 FR2
        {1, 1, 3, 0x0011, 0, 0x0, 0x0000, 0x0, 0x0000},   // reset clears
        {-1, -1, -1, -1, 1, 0x0, 0x0000, 0x0, 0x0000},    // no shift under reset
        {-1, -1, -1, -1, 0, 0x0, 0x0000, 0x0, 0x0000},
        {0, -1, -1, -1, -1, 0x0, 0x0000, 0x0, 0x0000},    // released
        {-1, -1, -1, -1, 1, 0xB, 0x0011, 0x0, 0x0000},    // shift (1, 3, 0x0011)
        {-1, 0, 5, 0x0022, -1, 0xB, 0x0011, 0x0, 0x0000}, // no edge: holds
        {-1, -1, -1, -1, 0, 0xB, 0x0011, 0x0, 0x0000},    // falling: holds
        {-1, -1, -1, -1, 1, 0x5, 0x0022, 0xB, 0x0011},    // shift (0, 5, 0x0022)
        {-1, 1, 2, 0x0033, 0, 0x5, 0x0022, 0xB, 0x0011},
        {-1, -1, -1, -1, 1, 0xA, 0x0033, 0x5, 0x0022},    // shift (1, 2, 0x0033)
        {1, -1, -1, -1, -1, 0x0, 0x0000, 0x0, 0x0000},    // reset clears at once
    };
    // clang-format on
    build(buildForwRegs);
    drive(frUpdate, 0);
    int i = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(i++);
        if (r.reset >= 0) drive(frReset, r.reset);
        if (r.valid >= 0) drive(frValid, r.valid);
        if (r.reg >= 0) drive(frReg, r.reg);
        if (r.value >= 0) drive(frValue, r.value);
        if (r.update >= 0) drive(frUpdate, r.update);
        ASSERT_TRUE(settle());
        EXPECT_EQ(value(frTag1), r.tag1);
        EXPECT_EQ(value(frFR1), r.fr1);
        EXPECT_EQ(value(frTag2), r.tag2);
        EXPECT_EQ(value(frFR2), r.fr2);
    }
}

// Bits are stored as they are: an XXX entry shifts through like any other.
TEST(DataForwRegs, StoresIndeterminateBits) {
    build(buildForwRegs);
    drive(frReset, 0);
    drive(frUpdate, 0);
    driveText(frValid, "X");
    driveText(frReg, "1X0");
    driveText(frValue, "000000000000000X");
    ASSERT_TRUE(settle());
    for (int k = 0; k < 2; k++) {
        drive(frUpdate, 1);
        ASSERT_TRUE(settle());
        drive(frUpdate, 0);
        ASSERT_TRUE(settle());
    }
    EXPECT_EQ(bit(frTag2, 3), XXX);
    EXPECT_EQ(bit(frTag2, 2), ONE);
    EXPECT_EQ(bit(frTag2, 1), XXX);
    EXPECT_EQ(bit(frTag2, 0), ZERO);
    EXPECT_EQ(bit(frFR2, 0), XXX);
    EXPECT_EQ(bit(frFR2, 1), ZERO);
}

// ---- Forwarding selector ---------------------------------------------------------

Port gpReg, gpValid, gpTag, gpFr, gpOther, gpOut;

void buildSelector() {
    Signal reg(3, "reg"), valid(1, "valid"), tag(3, "tag"), fr(16, "fr"), other(16, "other");
    Signal out(16, "out");
    GP_DataForwCircuit(SD("aa"), reg, valid, tag, fr, other, out);
    gpReg.save(reg);
    gpValid.save(valid);
    gpTag.save(tag);
    gpFr.save(fr);
    gpOther.save(other);
    gpOut.save(out);
}

TEST(GP_DataForwCircuit, ForwardsOnlyOnAValidMatch) {
    enum { FR, OTHER, ALLX };
    struct Row {
        const char* reg;
        const char* valid;
        const char* tag;
        int out;
    };
    // clang-format off
    const Row rows[] = {
        // reg    valid tag    out
        {"011", "1", "011", FR},     {"011", "1", "010", OTHER},  {"011", "0", "011", OTHER},
        {"011", "0", "111", OTHER},  {"000", "1", "000", FR},     // r0 forwards if offered
        {"111", "1", "111", FR},     {"101", "1", "0X1", OTHER},  // bit 2 differs: decided
        {"101", "1", "10X", ALLX},   {"101", "X", "101", ALLX},   {"101", "X", "100", OTHER},
        {"101", "0", "XXX", OTHER},  {"U01", "1", "101", ALLX},   {"101", "Z", "101", ALLX},
    };
    // clang-format on
    build(buildSelector);
    drive(gpFr, 0xF00F);
    drive(gpOther, 0x0FF0);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.reg) + " " + r.valid + " " + r.tag);
        driveText(gpReg, r.reg);
        driveText(gpValid, r.valid);
        driveText(gpTag, r.tag);
        ASSERT_TRUE(settle());
        if (r.out == ALLX) {
            for (int b = 0; b < 16; b++) EXPECT_EQ(bit(gpOut, b), XXX) << b;
        } else {
            EXPECT_EQ(value(gpOut), r.out == FR ? 0xF00F : 0x0FF0);
        }
    }
}

// ---- Operand units -------------------------------------------------------------------

// The three units wired as in the processor: they share the tags and values
// on offer, and ALU1's alu3 input is ALU3's output.
Port uPC1, uA, uB, uD, uIR1, uBranch, uSetlo, uHilo, uImm, uReg1, uReg2, uReg3;
Port uTag1, uFR1, uTag2, uFR2, uWBD, uLMDR, uAlu1, uAlu2, uAlu3;

void buildUnits() {
    Signal PC1(16, "PC1"), A(16, "A"), B(16, "B"), D(16, "D"), IR1(16, "IR1");
    Signal branch(1, "branch"), setlo(1, "setlo"), hilo(1, "hilo"), imm(1, "immediate");
    Signal reg1(3, "exSRC1"), reg2(3, "exSRC2"), reg3(3, "exSRC3");
    Signal Tag1(4, "Tag1"), FR1(16, "FR1"), Tag2(4, "Tag2"), FR2(16, "FR2");
    Signal WBD(4, "WBD"), LMDR(16, "LMDR");
    Signal alu1(16, "alu1"), alu2(16, "alu2"), alu3(16, "alu3");
    ALU1(SD("gj"), PC1, A, alu3, branch, setlo, reg1, Tag1, FR1, Tag2, FR2, WBD, LMDR, alu1);
    ALU2(SD("gj"), B, IR1, branch, hilo, imm, reg2, Tag1, FR1, Tag2, FR2, WBD, LMDR, alu2);
    ALU3(SD("gj"), D, reg3, Tag1, FR1, Tag2, FR2, WBD, LMDR, alu3);
    // clang-format off
    Port* ports[] = {&uPC1, &uA, &uB, &uD, &uIR1, &uBranch, &uSetlo, &uHilo, &uImm, &uReg1,
                     &uReg2, &uReg3, &uTag1, &uFR1, &uTag2, &uFR2, &uWBD, &uLMDR,
                     &uAlu1, &uAlu2, &uAlu3};
    // clang-format on
    // clang-format off
    const Signal* sigs[] = {&PC1, &A, &B, &D, &IR1, &branch, &setlo, &hilo, &imm, &reg1,
                            &reg2, &reg3, &Tag1, &FR1, &Tag2, &FR2, &WBD, &LMDR,
                            &alu1, &alu2, &alu3};
    // clang-format on
    for (int i = 0; i < 21; i++) ports[i]->save(*sigs[i]);
}

const int vPC1 = 0x1111, vA = 0x0A0A, vB = 0x0B0B, vD = 0x0D0D, vIR1 = 0x2222;
const int vFR1 = 0x0F01, vFR2 = 0x0F02, vLMDR = 0x0C0C;

void startUnits() {
    build(buildUnits);
    drive(uPC1, vPC1);
    drive(uA, vA);
    drive(uB, vB);
    drive(uD, vD);
    drive(uIR1, vIR1);
    drive(uFR1, vFR1);
    drive(uFR2, vFR2);
    drive(uLMDR, vLMDR);
    drive(uBranch, 0);
    drive(uSetlo, 0);
    drive(uHilo, 0);
    drive(uImm, 0);
    drive(uTag1, 0);
    drive(uTag2, 0);
    drive(uWBD, 0);
    ASSERT_TRUE(settle());
}

// Every combination of the three tags, each (a) valid and naming the unit's
// register, (b) valid and naming another register or (c) naming it with the
// valid bit clear: the last matching step of Tag2, Tag1, WBD wins, else the
// latched value. All three units read register 3.
TEST(OperandUnits, ForwardingPriorityOverEveryTagCombination) {
    const unsigned tagOf[3] = {0x8 | 3, 0x8 | 6, 3};  // match, other register, invalid
    const char* what[3] = {"match", "other", "invalid"};
    startUnits();
    drive(uReg1, 3);
    drive(uReg2, 3);
    drive(uReg3, 3);
    for (int t2 = 0; t2 < 3; t2++)
        for (int t1 = 0; t1 < 3; t1++)
            for (int wb = 0; wb < 3; wb++) {
                SCOPED_TRACE(std::string("Tag2 ") + what[t2] + ", Tag1 " + what[t1] + ", WBD " +
                             what[wb]);
                drive(uTag2, tagOf[t2]);
                drive(uTag1, tagOf[t1]);
                drive(uWBD, tagOf[wb]);
                ASSERT_TRUE(settle());
                int won = wb == 0 ? vLMDR : t1 == 0 ? vFR1 : t2 == 0 ? vFR2 : -1;
                EXPECT_EQ(value(uAlu1), won < 0 ? vA : won);
                EXPECT_EQ(value(uAlu2), won < 0 ? vB : won);
                EXPECT_EQ(value(uAlu3), won < 0 ? vD : won);
            }
}

// Each unit matches its own register only.
TEST(OperandUnits, EachUnitReadsItsOwnRegister) {
    struct Row {
        int reg1, reg2, reg3;
        unsigned tag2, tag1, wbd;
        int alu1, alu2, alu3;
    };
    // clang-format off
    const Row rows[] = {
        // reg1 reg2 reg3  Tag2 Tag1 WBD     alu1   alu2   alu3
        {1, 2, 4, 0x9, 0xA, 0xC, vFR2, vFR1, vLMDR},
        {1, 2, 4, 0xC, 0x9, 0xA, vFR1, vLMDR, vFR2},
        {1, 2, 4, 0xB, 0xD, 0xF, vA, vB, vD},            // no unit's register
        {0, 0, 0, 0x8, 0x0, 0x0, vFR2, vFR2, vFR2},      // a valid r0 tag forwards
        {0, 0, 0, 0x0, 0x0, 0x0, vA, vB, vD},            // after reset: none valid
        {5, 5, 5, 0xD, 0xD, 0x5, vFR1, vFR1, vFR1},      // WBD invalid: FR1 stays
    };
    // clang-format on
    startUnits();
    int i = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(i++);
        drive(uReg1, r.reg1);
        drive(uReg2, r.reg2);
        drive(uReg3, r.reg3);
        drive(uTag2, r.tag2);
        drive(uTag1, r.tag1);
        drive(uWBD, r.wbd);
        ASSERT_TRUE(settle());
        EXPECT_EQ(value(uAlu1), r.alu1);
        EXPECT_EQ(value(uAlu2), r.alu2);
        EXPECT_EQ(value(uAlu3), r.alu3);
    }
}

// The source choice of ALU1 and ALU2 over their select lines, with FR1
// forwarded to every unit's register (so the forwarded value is 0x0F01).
TEST(OperandUnits, SourceChoice) {
    enum { FWD = -1, ALLX = -2 };
    struct Row {
        const char* branch;
        const char* setlo;
        const char* hilo;
        const char* imm;
        int alu1, alu2;
    };
    // clang-format off
    const Row rows[] = {
        // branch setlo hilo imm   alu1   alu2
        {"0", "0", "0", "0", FWD, FWD},     {"1", "0", "0", "0", vPC1, vIR1},
        {"0", "1", "1", "0", vFR2, vIR1},   // setlo: ALU3's output, r4 from FR2
        {"1", "1", "1", "0", vPC1, vIR1},   // branch outranks setlo
        {"0", "0", "1", "0", FWD, vIR1},    // sethi
        {"0", "0", "0", "1", FWD, vIR1},    // immediate flag, any class
        {"1", "0", "0", "1", vPC1, vIR1},   {"X", "0", "0", "0", ALLX, ALLX},
        {"0", "X", "0", "0", ALLX, FWD},    {"0", "0", "X", "0", FWD, ALLX},
        {"0", "0", "X", "1", FWD, vIR1},    // the Or is decided by a ONE
        {"0", "0", "0", "U", FWD, ALLX},
    };
    // clang-format on
    startUnits();
    drive(uReg1, 2);
    drive(uReg2, 2);
    drive(uReg3, 4);
    drive(uTag1, 0x8 | 2);
    drive(uTag2, 0x8 | 4);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.branch) + r.setlo + r.hilo + r.imm);
        driveText(uBranch, r.branch);
        driveText(uSetlo, r.setlo);
        driveText(uHilo, r.hilo);
        driveText(uImm, r.imm);
        ASSERT_TRUE(settle());
        const Port* outs[2] = {&uAlu1, &uAlu2};
        const int want[2] = {r.alu1 == FWD ? vFR1 : r.alu1, r.alu2 == FWD ? vFR1 : r.alu2};
        for (int u = 0; u < 2; u++) {
            SCOPED_TRACE(u + 1);
            if (want[u] == ALLX) {
                for (int b = 0; b < 16; b++) EXPECT_EQ(bit(*outs[u], b), XXX) << b;
            } else {
                EXPECT_EQ(value(*outs[u]), want[u]);
            }
        }
        EXPECT_EQ(value(uAlu3), vFR2);  // ALU3 reads register 4 from FR2 throughout
    }
}

// An undecidable match makes that step XXX; a later matching step still
// replaces it, a later non-matching one passes the XXX on.
TEST(OperandUnits, IndeterminateTagIsReplacedByALaterMatch) {
    startUnits();
    drive(uReg3, 3);
    driveText(uTag2, "X011");
    drive(uTag1, 0x8 | 6);
    drive(uWBD, 0);
    ASSERT_TRUE(settle());
    for (int b = 0; b < 16; b++) EXPECT_EQ(bit(uAlu3, b), XXX) << b;
    drive(uTag1, 0x8 | 3);
    ASSERT_TRUE(settle());
    EXPECT_EQ(value(uAlu3), vFR1);
}

// ---- Counts ------------------------------------------------------------------------------

void buildALU1() {
    Signal PC1(16, "PC1"), A(16, "A"), alu3(16, "alu3"), branch(1, "branch"), setlo(1, "setlo");
    Signal reg(3, "reg"), Tag1(4, "Tag1"), FR1(16, "FR1"), Tag2(4, "Tag2"), FR2(16, "FR2");
    Signal WBD(4, "WBD"), LMDR(16, "LMDR"), out(16, "out");
    ALU1(SD("aa"), PC1, A, alu3, branch, setlo, reg, Tag1, FR1, Tag2, FR2, WBD, LMDR, out);
}

void buildALU2() {
    Signal B(16, "B"), IR1(16, "IR1"), branch(1, "branch"), hilo(1, "hilo"), imm(1, "imm");
    Signal reg(3, "reg"), Tag1(4, "Tag1"), FR1(16, "FR1"), Tag2(4, "Tag2"), FR2(16, "FR2");
    Signal WBD(4, "WBD"), LMDR(16, "LMDR"), out(16, "out");
    ALU2(SD("aa"), B, IR1, branch, hilo, imm, reg, Tag1, FR1, Tag2, FR2, WBD, LMDR, out);
}

void buildALU3() {
    Signal D(16, "D"), reg(3, "reg"), Tag1(4, "Tag1"), FR1(16, "FR1"), Tag2(4, "Tag2");
    Signal FR2(16, "FR2"), WBD(4, "WBD"), LMDR(16, "LMDR"), out(16, "out");
    ALU3(SD("aa"), D, reg, Tag1, FR1, Tag2, FR2, WBD, LMDR, out);
}

// Each fixture holds one module and its ports; the module's own share of the
// flat netlist is everything but the two constants and the port wires.
TEST(ForwardingCounts, ComponentsWiresAndModuleBox) {
    const ModuleCount rows[] = {
        // module              fixture        ports comps wires box in/out
        {"DataForwRegs", buildForwRegs, 62, 43, 0, 22, 40},
        {"GP_DataForwCircuit", buildSelector, 55, 8, 5, 39, 16},
        {"ALU1", buildALU1, 129, 27, 79, 113, 16},
        {"ALU2", buildALU2, 114, 27, 64, 98, 16},
        {"ALU3", buildALU3, 95, 25, 47, 79, 16},
    };
    for (const ModuleCount& r : rows) expectModuleCounts(r);
}

// The units' parts in placement order: the three selectors, then the
// multiplexers (ALU2: the Or first), the final one one cell to the right.
TEST(ForwardingCounts, PlacementOrderOfALU1) {
    build(buildALU1);
    const int boxes[] = {1, 9, 17};  // GP_DataForwCircuit boxes
    for (int c : boxes) EXPECT_STREQ(phaseTwo->decal[c], "GP_DataForwCircuit") << c;
    EXPECT_STREQ(phaseTwo->rcpos[25], "aa.aa");
    EXPECT_STREQ(phaseTwo->rcpos[26], "aa.ab");
    EXPECT_STREQ(phaseTwo->decal[26], "Mux");
}

}  // namespace
