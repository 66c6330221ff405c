// What the processor's build leaves in the netlist: its wires and
// components in their fixed order, its module box and its 28 placements,
// and the test bench's numbering around it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blocks.h"
#include "components/components.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "pipe.h"
#include "simnet.h"
#include "stages.h"
#include "tovrin.h"

namespace {

// The processor alone, on port nets of its own (487 wires after the two
// constants).
int loneFirstWire;
// The port nets are declared in the order the AdvancedPipe call takes them, inputs first: reset,
// clock and DataBusIn make 18 wires, and memory down to FR2 makes 469, together the 487 that the
// wire test expects. The processor is the fixture's one placement, so each component counted after
// this build belongs to it.
void loneProcessor() {
    Signal reset(1, "reset"), clock(1, "clock"), DataBusIn(16, "DataBusIn");
    Signal memory(1, "memory"), read(1, "read"), AddrBusOut(16, "AddrBusOut");
    Signal DataBusOut(16, "DataBusOut"), PC(16, "PC"), PCtmp(16, "PCtmp"), IR_ID(16, "IR_ID");
    Signal PC1(16, "PC1"), A(16, "A"), B(16, "B"), IR1(16, "IR1"), D(16, "D");
    Signal IR_EX(16, "IR_EX"), ALUo(16, "ALUo"), DMAR(16, "DMAR"), SMDR(16, "SMDR");
    Signal N(1, "N"), Z(1, "Z"), IR_MEM(16, "IR_MEM"), ALUo1(16, "ALUo1"), LMDR(16, "LMDR");
    Signal IR_WB(16, "IR_WB"), Reg0(16, "Reg0"), Reg1(16, "Reg1"), Reg2(16, "Reg2");
    Signal Reg3(16, "Reg3"), Reg4(16, "Reg4"), Reg5(16, "Reg5"), Reg6(16, "Reg6");
    Signal Reg7(16, "Reg7"), stallIF(1, "stallIF"), stallID(1, "stallID");
    Signal stallEX(1, "stallEX"), stallMEM(1, "stallMEM"), branchDecision(1, "branchDecision");
    Signal validateLMDR(1, "validateLMDR"), registerSelect(3, "registerSelect");
    Signal Tag1(4, "Tag1"), FR1(16, "FR1"), Tag2(4, "Tag2"), FR2(16, "FR2");
    // FR2 must stay the last net declared here. Wires are numbered in declaration order, bit 0
    // first, so the number after FR2's bit 15 is the first one the processor's own nets receive: 2
    // constants + 487 port wires = 489. A net added after FR2 would be counted as one of the
    // processor's.
    loneFirstWire = FR2.serialNumber[15] + 1;
    AdvancedPipe(SD("la-sj"), reset, clock, DataBusIn, memory, read, AddrBusOut, DataBusOut, PC,
                 PCtmp, IR_ID, PC1, A, B, IR1, D, IR_EX, ALUo, DMAR, SMDR, N, Z, IR_MEM, ALUo1,
                 LMDR, IR_WB, Reg0, Reg1, Reg2, Reg3, Reg4, Reg5, Reg6, Reg7, stallIF, stallID,
                 stallEX, stallMEM, branchDecision, validateLMDR, registerSelect, Tag1, FR1, Tag2,
                 FR2);
}

// Builds the given circuit and returns its component count. The build replaces whatever phaseTwo
// described before, so a caller that needs an earlier circuit has to read it first. The text
// captured from stderr is dropped, which keeps the many builds of the count test out of the test
// output.
int componentsOf(void (*build)()) {
    int n = 0;
    captureStderr([&] {
        buildCircuit(build);
        n = phaseTwo->numberOfComponents;
    });
    return n;
}

TEST(PipeAssembly, ProcessorDeclares1143Wires) {
    captureStderr([] { buildCircuit(loneProcessor); });
    EXPECT_EQ(loneFirstWire, 2 + 487);
    // Everything numbered from loneFirstWire on was created inside the AdvancedPipe call, nets of
    // nested modules included, so the difference leaves out the constants and the port wires.
    EXPECT_EQ(phaseTwo->numberOfSignals - loneFirstWire, 1143);
    EXPECT_STREQ(phaseTwo->signalNames[loneFirstWire], "writeRegister[0]");
    // The processor declares 253 wires directly, at offsets 0 to 252, with isBranch as the last.
    // The nested modules add the other 1143 - 253 = 890.
    EXPECT_STREQ(phaseTwo->signalNames[loneFirstWire + 252], "isBranch[0]");
    // The register file's own nets follow the processor's.
    EXPECT_STREQ(phaseTwo->signalNames[loneFirstWire + 253], "write[0]");
}

// The component count, derived from the placements: the box, each placed
// module's own count (measured on the module built alone) and ten library
// parts (nine Mux and one Or).
#define S(w) Signal(w, "s")
// The table has one entry per placement, not per module type, so IR stands in it four times. Its
// 18 modules and the ten library parts make up the 28 placements of kWiring. The lambdas capture
// nothing and so convert to the plain function pointers that componentsOf takes. The throwaway
// nets made by S add wires but no components, so they leave the counts alone.
TEST(PipeAssembly, ComponentCountFollowsFromThePlacements) {
    // clang-format off
    void (*const modules[])() = {
        [] { Registers(SD("a"), S(1), S(1), S(1), S(3), S(16), S(16), S(16), S(16), S(16),
                       S(16), S(16), S(16), S(16)); },
        [] { Stall_IF(SD("a"), S(1), S(16), S(16), S(16), S(1)); },
        [] { IF(SD("a"), S(1), S(1), S(1), S(1), S(16), S(16), S(1), S(1), S(16), S(16),
                S(16)); },
        [] { IR(SD("a"), S(1), S(1), S(1), S(16), S(16)); },
        [] { Stall_ID(SD("a"), S(1), S(16), S(16), S(16), S(1)); },
        [] { ID(SD("a"), S(1), S(1), S(1), S(16), S(16), S(16), S(16), S(16), S(3), S(3), S(3),
                S(16), S(16), S(16), S(16), S(16), S(1), S(16)); },
        [] { IR(SD("a"), S(1), S(1), S(1), S(16), S(16)); },
        [] { Stall_EX(SD("a"), S(1), S(16), S(16), S(16), S(1)); },
        [] { EX(SD("a"), S(1), S(1), S(1), S(16), S(16), S(16), S(16), S(1), S(1), S(1), S(1),
                S(1), S(1), S(16), S(16), S(16), S(4), S(16), S(4), S(16), S(3), S(3), S(3)); },
        [] { ALU1(SD("a"), S(16), S(16), S(16), S(1), S(1), S(3), S(4), S(16), S(4), S(16),
                  S(4), S(16), S(16)); },
        [] { ALU2(SD("a"), S(16), S(16), S(1), S(1), S(1), S(3), S(4), S(16), S(4), S(16),
                  S(4), S(16), S(16)); },
        [] { ALU3(SD("a"), S(16), S(3), S(4), S(16), S(4), S(16), S(4), S(16), S(16)); },
        [] { IR(SD("a"), S(1), S(1), S(1), S(16), S(16)); },
        [] { Stall_MEM(SD("a"), S(16), S(16), S(16), S(1)); },
        [] { MEM(SD("a"), S(1), S(1), S(1), S(16), S(16), S(16), S(16), S(16), S(1), S(1),
                 S(16), S(16), S(16), S(16), S(1)); },
        [] { BranchDecision(SD("a"), S(1), S(3), S(1), S(1), S(1)); },
        [] { IR(SD("a"), S(1), S(1), S(1), S(16), S(16)); },
        [] { WB(SD("a"), S(1), S(16), S(16), S(16), S(1), S(3), S(16), S(1)); },
    };
    // clang-format on
    int expected = 1 + 10;
    // Each module is built in a circuit of its own, and just the number is carried over to the
    // sum. A module that gains a part raises both sides of the comparison, while a placement added
    // to the processor needs a new entry here or a higher library count.
    for (auto build : modules) expected += componentsOf(build);
    EXPECT_EQ(componentsOf(loneProcessor), expected);
}
#undef S

// ---- Placement in the test bench ------------------------------------------------

class InTestBench : public ::testing::Test {
protected:
    static std::string err;
    // GoogleTest runs this once, before the first test of the suite, and the tests below share
    // that one circuit. They may read phaseTwo but must not build another circuit, or the tests
    // after them would see the wrong netlist. The circuit is built but not run, so err holds the
    // messages of the build.
    static void SetUpTestSuite() {
        err = captureStderr([] { buildCircuit(simnet); });
    }
    // Finds a top-level module box by its label. The label alone is not enough, since a part can
    // bear the same text: a box also sits at level 1 and has neither an evaluate nor a draw
    // function. The first match wins, and -1 means there is none.
    static int findBox(const char* label) {
        for (int c = 0; c < phaseTwo->numberOfComponents; c++)
            if (!std::strcmp(phaseTwo->decal[c], label) && phaseTwo->graphicLevel[c] == 1 &&
                phaseTwo->logicEvaluate[c] == nullptr && phaseTwo->drawDynamic[c] == nullptr)
                return c;
        return -1;
    }
};
std::string InTestBench::err;

TEST_F(InTestBench, WireNumbering) {
    // The total splits into 508 wires numbered before the processor's own nets, its 1143, and 39
    // from the memory onwards: 508 + 1143 + 39 = 1690.
    EXPECT_EQ(phaseTwo->numberOfSignals, 1690);
    // In the test bench the processor's wires are 508 to 1650.
    EXPECT_STREQ(phaseTwo->signalNames[508], "writeRegister[0]");
    // The same offset as in the lone fixture, 508 + 252 = 760: the surroundings shift the
    // processor's nets as a block and leave their order unchanged.
    EXPECT_STREQ(phaseTwo->signalNames[760], "isBranch[0]");
    EXPECT_STREQ(phaseTwo->signalNames[1651], "RW[0]");  // the memory's first net
    EXPECT_NE(err.find("There are 1690 signals.\n"), std::string::npos);
    EXPECT_EQ(err.find("Warning -- "), std::string::npos) << err.substr(0, 400);
}

// Component 0 is the processor's box, so the processor has to be the first thing the test bench
// places. Leads are numbered from the last port upwards: with 18 inputs, reset is 17, clock 16 and
// the data bus 15 to 0. On the output side Reg0 starts at 176, and seven registers of 16 wires
// later Reg7 starts at 64.
TEST_F(InTestBench, ModuleBox) {
    EXPECT_STREQ(phaseTwo->decal[0], "AdvancedPipe");
    EXPECT_STREQ(phaseTwo->rcpos[0], "la-sj");
    EXPECT_EQ(phaseTwo->graphicLevel[0], 1);
    EXPECT_EQ(phaseTwo->outputOverloadable[0], 1);
    ASSERT_EQ(phaseTwo->numberOfDataInputs[0], 18);
    EXPECT_EQ(phaseTwo->numberOfControlInputs[0], 0);
    // The two lead counts are asserted, not just expected, because the table below indexes the
    // lead arrays up to 17 and 468.
    ASSERT_EQ(phaseTwo->numberOfOutputs[0], 469);
    struct Lead {
        bool output;
        int bit;
        const char* name;
    };
    // clang-format off
    const Lead leads[] = {
        // out   bit  wire name
        {false, 17, "reset[0]"},      {false, 16, "clock[0]"},
        {false, 15, "DataBus[15]"},   {false, 0, "DataBus[0]"},
        {true, 468, "memory[0]"},     {true, 467, "read[0]"},
        {true, 466, "AddrBus[15]"},   {true, 450, "DataWrite[15]"},
        {true, 434, "PC[15]"},        {true, 176, "Reg0[15]"},
        {true, 64, "Reg7[15]"},       {true, 48, "stallIF[0]"},
        {true, 44, "branchDecision[0]"}, {true, 43, "WBD[3]"},
        {true, 42, "WBD[2]"},         {true, 40, "WBD[0]"},
        {true, 39, "Tag1[3]"},        {true, 16, "Tag2[0]"},
        {true, 0, "FR2[0]"},
    };
    // clang-format on
    for (const Lead& l : leads) {
        int wire = l.output ? phaseTwo->outputs[0][l.bit] : phaseTwo->dataInputs[0][l.bit];
        EXPECT_STREQ(phaseTwo->signalNames[wire], l.name) << (l.output ? "out " : "in ") << l.bit;
    }
}

// The 28 placements in order, one level below the processor, and what
// each is wired to, read from the wire names on its module
// box (or, for a library part, on its inputs and outputs). A list names
// the nets of a bundle from its highest part down; "name:w" is a net of w
// wires (16 when no width is given), "name[k]" one wire of a net. Port
// nets bear the test bench's names, internal nets the processor's own.
struct Wiring {
    const char* part;  // module tag or the library part's default label
    // Relative to the processor: the test puts "la-sj." in front before comparing.
    const char* position;
    // Null means that the control inputs are not compared. The Or has none listed and is null like
    // the modules.
    const char* control;  // library parts only
    const char* inputs;
    const char* outputs;
};
// Row order is part of the check, because the test pairs row k with the k-th placement it meets.
// Position or label alone would not identify a row: ALU1, ALU2 and ALU3 share "gj", an Or and a
// Mux share "ds", and IR occurs four times. A placement added in the middle needs its row at the
// same point.
const Wiring kWiring[28] = {
    {"Registers", "av-dz", nullptr, "reset:1 clock:1 writeRegister:1 WBD:3 registerInput",
     "Reg7 Reg6 Reg5 Reg4 Reg3 Reg2 Reg1 Reg0"},
    {"Stall_IF", "ja-jb", nullptr, "stallID:1 IR_ID IR_EX IR_MEM", "stallIF:1"},
    {"IF", "fa-hb", nullptr, "reset:1 clock:1 stallIF:1 branchDecision:1 brAddr DataBus",
     "memrq_IF:1 rw_IF:1 PC PCtmp instruction"},
    {"Mux", "ic", "stallIF:1", "Reg0 instruction", "IR_ID_in"},
    {"IR", "if-ih", nullptr, "reset:1 clock:1 stallID:1 IR_ID_in", "IR_ID"},
    {"Stall_ID", "jf-jh", nullptr, "stallEX:1 IR_ID IR_EX IR_MEM", "stallID:1"},
    {"ID", "ff-hh", nullptr, "reset:1 clock:1 stallID:1 IR_ID PCtmp src1 src2 src3",
     "src1_sel:3 src2_sel:3 src3_sel:3 PC1 A B IR1 D isBranch:1 brAddr"},
    {"Mux", "bg", "src1_sel:3", "Reg7 Reg6 Reg5 Reg4 Reg3 Reg2 Reg1 Reg0", "src1"},
    {"Mux", "cg", "src2_sel:3", "Reg7 Reg6 Reg5 Reg4 Reg3 Reg2 Reg1 Reg0", "src2"},
    {"Mux", "dg", "src3_sel:3", "Reg7 Reg6 Reg5 Reg4 Reg3 Reg2 Reg1 Reg0", "src3"},
    {"Mux", "ij", "stallID:1", "Reg0 IR_ID", "IR_EX_in"},
    {"IR", "il-in", nullptr, "reset:1 clock:1 stallEX:1 IR_EX_in", "IR_EX"},
    {"Stall_EX", "jl-jn", nullptr, "stallMEM:1 IR_ID IR_EX IR_MEM", "stallEX:1"},
    {"EX", "fl-hn", nullptr, "reset:1 clock:1 stallEX:1 IR_EX alu1 alu2 alu3",
     "exBranch:1 exSetlo:1 exHilo:1 exImmediate:1 N:1 Z:1 ALUo DMAR SMDR Tag1:4 FR1 Tag2:4 FR2 "
     "exSRC1:3 exSRC2:3 exSRC3:3"},
    {"ALU1", "gj", nullptr,
     "PC1 A alu3 exBranch:1 exSetlo:1 exSRC1:3 Tag1:4 FR1 Tag2:4 FR2 WBD:4 LMDR", "alu1"},
    {"ALU2", "gj", nullptr,
     "B IR1 exBranch:1 exHilo:1 exImmediate:1 exSRC2:3 Tag1:4 FR1 Tag2:4 FR2 WBD:4 LMDR", "alu2"},
    {"ALU3", "gj", nullptr, "D exSRC3:3 Tag1:4 FR1 Tag2:4 FR2 WBD:4 LMDR", "alu3"},
    {"Mux", "ip", "stallEX:1", "Reg0 IR_EX", "IR_MEM_in"},
    {"IR", "ir-it", nullptr, "reset:1 clock:1 stallMEM:1 IR_MEM_in", "IR_MEM"},
    {"Stall_MEM", "jr-jt", nullptr, "IR_ID IR_EX IR_MEM", "stallMEM:1"},
    {"MEM", "fr-ht", nullptr, "reset:1 clock:1 stallMEM:1 IR_MEM ALUo DMAR SMDR DataBus",
     "memrq_MEM:1 rw_MEM:1 ALUo1 LMDR aOut DataWrite MemReq:1"},
    {"BranchDecision", "dm", nullptr, "isBranch:1 src3_sel:3 N:1 Z:1", "branchDecision:1"},
    {"Mux", "iv", "stallMEM:1", "Reg0 IR_MEM", "IR_WB_in"},
    {"IR", "ix-iz", nullptr, "reset:1 clock:1 Zero:1 IR_WB_in", "IR_WB"},
    {"WB", "fx-hz", nullptr, "clock:1 IR_WB ALUo1 LMDR",
     "writeRegister:1 WBD:3 registerInput WBD[3]"},
    {"Or", "ds", nullptr, "memrq_IF:1 memrq_MEM:1", "memory:1"},
    {"Mux", "ds", "memrq_MEM:1", "rw_MEM:1 rw_IF:1", "read:1"},
    {"Mux", "aa", "MemReq:1", "PC aOut", "AddrBus"},
};

// The wire names of a bundle written as a list, bit 0 of the bundle first.
std::vector<std::string> bundle(const char* list) {
    std::vector<std::string> tokens;
    std::string t;
    // The loop also handles the terminating zero, so that the last token is stored before the
    // break. Empty tokens are skipped, which lets lists contain doubled or trailing spaces and
    // keeps the back() call below off an empty string.
    for (const char* p = list;; p++) {
        if (*p == ' ' || *p == 0) {
            if (!t.empty()) tokens.push_back(t);
            t.clear();
            if (*p == 0) break;
        } else {
            t += *p;
        }
    }
    std::vector<std::string> names;
    // Lists start with the highest part but the result starts with bit 0, so the tokens are walked
    // backwards. For "stallID:1 IR_ID" the result is IR_ID[0] to IR_ID[15], then stallID[0].
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        // A token with an index is already a full wire name. In WB's outputs the closing WBD[3]
        // becomes bit 0, registerInput takes bits 1 to 16, WBD[0] to WBD[2] bits 17 to 19, and
        // writeRegister bit 20.
        if (it->back() == ']') {
            names.push_back(*it);
            continue;
        }
        size_t colon = it->find(':');
        // "Tag1:4" gives width 4. Without a colon the width is 16, and substr with npos then
        // returns the whole token as the net's name.
        int width = colon == std::string::npos ? 16 : std::stoi(it->substr(colon + 1));
        std::string net = it->substr(0, colon);
        for (int b = 0; b < width; b++) names.push_back(net + "[" + std::to_string(b) + "]");
    }
    return names;
}

// Copies the names into strings so that the comparison with bundle() goes by text and not by
// pointer. Comparing whole vectors checks width, order and names at once.
std::vector<std::string> wireNames(int n, const int* wires) {
    std::vector<std::string> names;
    for (int i = 0; i < n; i++) names.push_back(phaseTwo->signalNames[wires[i]]);
    return names;
}

TEST_F(InTestBench, PlacementWiring) {
    int memoryBox = findBox("Memory");
    int k = 0;
    // Starts behind the processor's own box at 0 and stops at the memory's box, which follows the
    // processor's components. The bound on k keeps the row lookup inside the table.
    for (int c = 1; c < memoryBox && k < 28; c++) {
        std::string pos = phaseTwo->rcpos[c];
        // Each level of nesting adds a dot to the position. "la-sj.av-dz" has one and is a
        // placement; two or more dots mark a part inside a placed module, which is skipped.
        if (pos.find('.') != pos.rfind('.')) continue;
        const Wiring& w = kWiring[k++];
        SCOPED_TRACE("placement " + std::to_string(k) + " at " + w.position);
        EXPECT_STREQ(phaseTwo->decal[c], w.part);
        EXPECT_EQ(pos, std::string("la-sj.") + w.position);
        EXPECT_EQ(phaseTwo->graphicLevel[c], 2);
        EXPECT_EQ(wireNames(phaseTwo->numberOfDataInputs[c], phaseTwo->dataInputs[c]),
                  bundle(w.inputs));
        EXPECT_EQ(wireNames(phaseTwo->numberOfOutputs[c], phaseTwo->outputs[c]), bundle(w.outputs));
        if (w.control) {
            EXPECT_EQ(wireNames(phaseTwo->numberOfControlInputs[c], phaseTwo->controlInputs[c]),
                      bundle(w.control));
        }
    }
    // Catches missing placements. The loop stops after 28, so a surplus one at the end shows up in
    // the position checks below, which count back from the memory's box.
    EXPECT_EQ(k, 28);
    // The processor's last three components are the memory-port parts.
    EXPECT_STREQ(phaseTwo->rcpos[memoryBox - 3], "la-sj.ds");
    EXPECT_STREQ(phaseTwo->rcpos[memoryBox - 1], "la-sj.aa");
}

TEST_F(InTestBench, ComponentNumbering) {
    int memoryBox = findBox("Memory");
    EXPECT_STREQ(phaseTwo->rcpos[memoryBox], "ol-sn");
    // The memory's 61 parts, then the probe on PC bit 15; the probe on
    // Reg7 bit 0 is the last component.
    int pc15 = memoryBox + 61;
    EXPECT_EQ(phaseTwo->drawDynamic[pc15], probe);
    EXPECT_STREQ(phaseTwo->signalNames[phaseTwo->dataInputs[pc15][0]], "PC[15]");
    int last = phaseTwo->numberOfComponents - 1;
    EXPECT_EQ(phaseTwo->drawDynamic[last], probe);
    EXPECT_STREQ(phaseTwo->signalNames[phaseTwo->dataInputs[last][0]], "Reg7[0]");
    // Counts from the PC probe to the last component, both included, so the last one is pc15 +
    // 489.
    EXPECT_EQ(phaseTwo->numberOfComponents - pc15, 490);
}

// Each row of the key table starts with the key's character, and its second entry is the index of
// the component that the key works. Looking up the decal through that index shows that key 0 leads
// to the RST switch and key 1 to the CLK switch.
TEST_F(InTestBench, KeyTable) {
    ASSERT_EQ(phaseTwo->numberOfSwitches, 2);
    EXPECT_EQ(phaseTwo->activationsFromWindow[0][0], '0');
    EXPECT_EQ(phaseTwo->activationsFromWindow[0][2], 452);
    EXPECT_EQ(phaseTwo->activationsFromWindow[1][0], '1');
    EXPECT_EQ(phaseTwo->activationsFromWindow[1][2], 159);
    EXPECT_STREQ(phaseTwo->decal[phaseTwo->activationsFromWindow[0][1]], "0:0:RST");
    EXPECT_STREQ(phaseTwo->decal[phaseTwo->activationsFromWindow[1][1]], "1:1:CLK");
}

}  // namespace
