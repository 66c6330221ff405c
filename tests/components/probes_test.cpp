// Probes and layout parts: registration of Probe (with partitions), ProbeH,
// the byte probes, Space and Module; the probe text line without a window;
// the byte probes' width check at their first drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/components.h"
#include "display/icons.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "probes.h"
#include "stimulus.h"

namespace {

// The parts registered, in order: P for a probe, . for an empty cell.
std::string layout() {
    std::string s;
    // Components are walked in registration order, so each character's index is the component
    // number. An icon of another kind becomes '?', which makes the comparison with an expected
    // layout fail.
    for (int c = 0; c < phaseTwo->numberOfComponents; c++)
        s += phaseTwo->iconArray[c] == circleIcon  ? 'P'
             : phaseTwo->iconArray[c] == spaceIcon ? '.'
                                                   : '?';
    return s;
}

// Copies each decal into a string so that tests compare text and not pointers. Comparing the whole
// vector also checks how many components were registered.
std::vector<std::string> decals() {
    std::vector<std::string> v;
    for (int c = 0; c < phaseTwo->numberOfComponents; c++) v.push_back(phaseTwo->decal[c]);
    return v;
}

// The wire serials are kept here because the Signal is local to the build function and is gone
// when the test looks at the components.
int pcSerial[16];
// Registers 16 + 1 + 2 + 1 = 20 probes: components 0 to 15 come from pp, 16 from pq, 17 and 18
// from pr, and 19 from ps.
void buildColumn() {
    Signal pc(16, "PC");
    for (int i = 0; i < 16; i++) pcSerial[i] = pc.serialNumber[i];
    Probe(SD("pp"), pc, "", 0, nullptr);
    Probe(SD("pq"), pc[12], "", 0, nullptr);
    Probe(SD("pr"), pc.sub(1, 0), "lbl", 0, nullptr);
    // Both a name in the SD and a label are given here; the test expects the name "D" to win over
    // "lbl". With neither, as at pp, the decal is the wire's own name.
    Probe(SD("ps", "D"), pc[0], "lbl", 0, nullptr);
}

}  // namespace

TEST(Probe, ColumnHighestBitFirst) {
    buildCircuit(buildColumn);
    ASSERT_EQ(phaseTwo->numberOfComponents, 20);
    std::vector<std::string> d = decals();
    // Component c watches bit 15 - c: component 0 is PC[15] and component 15 is PC[0].
    for (int c = 0; c < 16; c++) {
        SCOPED_TRACE(c);
        EXPECT_EQ(d[c], "PC[" + std::to_string(15 - c) + "]");
        EXPECT_EQ(phaseTwo->numberOfDataInputs[c], 1);
        // The serial is checked as well as the decal, so a probe with the right text on the wrong
        // wire still fails.
        EXPECT_EQ(phaseTwo->dataInputs[c][0], pcSerial[15 - c]);
        EXPECT_STREQ(phaseTwo->rcpos[c], "pp");
    }
    EXPECT_EQ(d[16], "PC[12]");
    EXPECT_EQ(phaseTwo->dataInputs[16][0], pcSerial[12]);
    EXPECT_EQ(d[17], "lbl");
    EXPECT_EQ(d[18], "lbl");
    EXPECT_EQ(d[19], "D");
    for (int c = 0; c < 20; c++) {
        EXPECT_EQ(phaseTwo->iconArray[c], circleIcon);
        EXPECT_EQ(phaseTwo->drawDynamic[c], probe);
        // A probe takes no part in the simulation's logic: its drawing hook is set, while the
        // evaluation and event hooks stay null and it has no outputs.
        EXPECT_EQ(phaseTwo->logicEvaluate[c], nullptr);
        EXPECT_EQ(phaseTwo->xEventTriggered[c], nullptr);
        EXPECT_EQ(phaseTwo->selfActivating[c], 0);
        EXPECT_EQ(phaseTwo->outputOverloadable[c], 0);
        EXPECT_EQ(phaseTwo->numberOfOutputs[c], 0);
    }
}

namespace {
// The build function takes no arguments, so its parameters travel through these variables. Set
// them before calling buildCircuit.
int partWidth, partCount;
const int* partSizes;
void buildPartitioned() { Probe(SD("pp"), Signal(partWidth, "s"), "", partCount, partSizes); }
}  // namespace

TEST(Probe, Partitions) {
    static const int four[] = {4};
    static const int eightFour[] = {8, 4};
    static const int oneTwoThree[] = {1, 2, 3};
    struct Row {
        int width, partitions;
        const int* sizes;
        const char* layout;
    } rows[] = {
        // width partitions sizes        parts registered
        {16, 1, four, "PPPP.PPPP.PPPP.PPPP"},
        {16, 2, eightFour, "PPPPPPPP.PPPP.PPPP"},  // the last size repeats
        {5, 3, oneTwoThree, "P.PP.PP"},
        {16, 0, nullptr, "PPPPPPPPPPPPPPPP"},
        {3, -1, nullptr, "PPP"},
        {4, 1, four, "PPPP"},  // no empty cell after the last group
    };
    // In the row {5, 3, oneTwoThree} the groups take 1 and 2 wires, and the third asks for 3 but
    // gets the 2 that are left. With {8, 4} on 16 wires, 12 are used up and the size 4 serves once
    // more for the rest.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.layout);
        partWidth = r.width;
        partCount = r.partitions;
        partSizes = r.sizes;
        buildCircuit(buildPartitioned);
        EXPECT_EQ(layout(), r.layout);
    }
    // The empty cells carry no wires, no hooks and an empty decal.
    partWidth = 16, partCount = 1, partSizes = four;
    buildCircuit(buildPartitioned);
    // Component 4 is the empty cell after the first group of four, s[15] to s[12]. The cell takes
    // a component number but no wire, so component 5 carries on with s[11].
    EXPECT_STREQ(phaseTwo->decal[4], "");
    EXPECT_EQ(phaseTwo->drawDynamic[4], nullptr);
    EXPECT_EQ(phaseTwo->numberOfDataInputs[4], 0);
    EXPECT_EQ(phaseTwo->decal[5], std::string("s[11]"));
}

TEST(Probe, PartitionsWithoutList) {
    partWidth = 16, partCount = 1, partSizes = nullptr;
    // A missing list is fatal only when the partition count is positive; the rows with counts 0
    // and -1 above pass nullptr and build. EXPECT_EXIT runs the statement in a child process, so
    // the exit does not end the test program.
    EXPECT_EXIT(buildCircuit(buildPartitioned), ::testing::ExitedWithCode(1),
                ::testing::Eq(std::string("ERROR--Partitioned Probe at pp with no partitionSize "
                                          "list, in.length = 16 -- can't continue.\n")));
}

namespace {
int rowWidth;
std::string rowLabel;
void buildRow() {
    // Nesting one SD in another joins the positions to "ab.cd" and puts the row at graphic level
    // 2, which the test reads back.
    SD top("ab");
    ProbeH(SD(top, "cd"), Signal(rowWidth, "h"), rowLabel);
}
}  // namespace

TEST(ProbeH, RowBitZeroFirst) {
    struct Row {
        int width;
        const char* label;
        std::vector<std::string> decals;
    } rows[] = {
        // width label  decals, bit 0 first
        {3, "A", {"A[0]", "A[1]", "A[2]"}},
        {1, "A", {"A"}},
        {2, "", {"h[0]", "h[1]"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.width);
        rowWidth = r.width;
        rowLabel = r.label;
        buildCircuit(buildRow);
        EXPECT_EQ(decals(), r.decals);
        for (int b = 0; b < r.width; b++) {
            // The column letter counts down from 'z' as the bit number rises: bit 0 is at
            // "ab.cd.1z", bit 2 at "ab.cd.1x".
            EXPECT_EQ(phaseTwo->rcpos[b], std::string("ab.cd.1") + char('z' - b));
            EXPECT_EQ(phaseTwo->graphicLevel[b], 2);
        }
    }
    // Columns down from 'z' name 75 bits; the last sits in column '0'.
    rowWidth = 75;
    rowLabel = "";
    buildCircuit(buildRow);
    // In ASCII 'z' is 122, and 122 - 74 = 48 is '0'.
    EXPECT_STREQ(phaseTwo->rcpos[74], "ab.cd.10");
}

TEST(ProbeH, TooWideForItsColumnLetters) {
    rowWidth = 76;
    rowLabel = "";
    // A 76th wire would need character 122 - 75 = 47, which is '/' and no longer a digit or
    // letter, so the width is refused.
    EXPECT_EXIT(buildCircuit(buildRow), ::testing::ExitedWithCode(1),
                ::testing::Eq(std::string("ERROR -- ProbeH at ab.cd length error:  "
                                          "in.length = 76 should be at most 75\n")));
}

namespace {
// The module is component 0, so the two byte probes are components 1 and 2. It lists the byte as
// its output, which gives the wires a driver.
void buildByteProbes() {
    Signal b(8, "byte");
    Module(SD("za"), "drv", noWires(), b);
    ProbeByte(SD("pa"), b, "");
    ProbeByteH(SD("pb"), b, "lbl");
}
// The constants Zero and One supply the wires, so no module is needed and the signal count stays
// at 2.
void buildNarrowByteProbe() { ProbeByte(SD("pc"), (Zero, One, Zero, One), ""); }
void buildWideByteProbeH() {
    ProbeByteH(SD("pd"), (One, Zero, One, Zero, One, Zero, One, Zero, One), "w");
}
}  // namespace

TEST(ProbeByte, RegistrationAndWidthCheck) {
    // Eight wires: no text output without a window.
    expectMessages(
        [] {
            // Ten signals are the 8 wires of the byte plus the constants Zero and One.
            buildCircuit(buildByteProbes);
            settle();
        },
        "There are 3 components.\nThere are 10 signals.\n");
    EXPECT_STREQ(phaseTwo->decal[1], "byte");
    EXPECT_STREQ(phaseTwo->decal[2], "lbl");
    EXPECT_EQ(phaseTwo->drawDynamic[1], probebyte);
    EXPECT_EQ(phaseTwo->drawDynamic[2], probebyteh);
    EXPECT_EQ(phaseTwo->iconArray[1], circleIcon);
    EXPECT_EQ(phaseTwo->numberOfDataInputs[2], 8);
    // Other widths are accepted when built and stop the first drawing.
    EXPECT_EXIT(buildCircuit(buildNarrowByteProbe), ::testing::ExitedWithCode(1),
                ::testing::Eq(
                    std::string("There are 1 components.\nThere are 2 signals.\n"
                                "ERROR -- Probe8 at pc length error: cannot has more than 8 inputs "
                                ",you have 4 inputs \n")));
    // The two count lines come before the error in the expected text, which shows that
    // construction had finished when the width was checked.
    EXPECT_EXIT(buildCircuit(buildWideByteProbeH), ::testing::ExitedWithCode(1),
                ::testing::Eq(
                    std::string("There are 1 components.\nThere are 2 signals.\n"
                                "ERROR -- Probe8 at pd length error: cannot has more than 8 inputs "
                                ",you have 9 inputs \n")));
}

namespace {
// PowerOn is component 0 and the probes are 1 to 3. The probes at pa and pb watch the same wire,
// so each change is expected to give two lines, pa first.
void buildWatchedPowerOn() {
    Signal w(1, "w");
    PowerOn(SD("aa"), w, 30, Zero);
    Probe(SD("pa"), w, "", 0, nullptr);
    Probe(SD("pb", "Q"), w, "", 0, nullptr);
    // Graphic level 2: not drawn at the display level 1.
    Probe(SD(SD("pc"), "cd"), w, "", 0, nullptr);
}
}  // namespace

TEST(Probe, TextLineWithoutWindow) {
    std::string err = captureStderr([] {
        buildCircuit(buildWatchedPowerOn);
        settle();
    });
    // The start-up drawing comes before the run's initialisation, and the
    // first iteration draws every activated probe again at time 0.
    const char* times[] = {"0", "0", "7", "10", "34", "39"};
    const char* values[] = {"UNINITIALIZED", "UNINITIALIZED", "XXX", "ZERO", "XXX", "ONE"};
    // The count of 4 includes the probe at pc, although it writes no line. The 3 signals are w,
    // Zero and One.
    std::string expected = "There are 4 components.\nThere are 3 signals.\n";
    for (int i = 0; i < 6; i++) {
        expected +=
            std::string("Time = ") + times[i] + "  Probe for w at pa  Value = " + values[i] + "\n";
        expected +=
            std::string("Time = ") + times[i] + "  Probe for Q at pb  Value = " + values[i] + "\n";
    }
    // The whole text is compared, so a line from the probe at pc would make this fail too.
    EXPECT_EQ(err, expected);
    // With a window the probe draws its pane instead of writing.
    useXDisplay = 1;
    // Calls the drawing hook directly for component 1, the probe at pa, and expects no message.
    expectMessages([] { probe(1); }, "");
    // The flag is global and outlives this test, so it is put back to 0 for whatever runs next in
    // the process.
    useXDisplay = 0;
}

namespace {
int inSerial[2], outSerial[3];
// Three modules share the same in and out wires and differ only in how the decal is chosen: the
// default "Module", then the type argument "Alu", then the SD's name "Own", which wins over "Alu".
void buildLayoutParts() {
    Signal in(2, "in"), out(3, "out");
    for (int i = 0; i < 2; i++) inSerial[i] = in.serialNumber[i];
    for (int i = 0; i < 3; i++) outSerial[i] = out.serialNumber[i];
    Module(SD("ma"), in, out);
    Module(SD("mb"), "Alu", in, out);
    Module(SD("mc", "Own"), "Alu", in, out);
    Space(SD("sa"));
}
}  // namespace

TEST(Layout, ModuleAndSpace) {
    buildCircuit(buildLayoutParts);
    EXPECT_EQ(decals(), (std::vector<std::string>{"Module", "Alu", "Own", ""}));
    for (int c = 0; c < 3; c++) {
        SCOPED_TRACE(c);
        EXPECT_EQ(phaseTwo->iconArray[c], rectIcon);
        // Modules are expected to have this flag set, unlike Probe and Space, which have 0.
        EXPECT_EQ(phaseTwo->outputOverloadable[c], 1);
        EXPECT_EQ(phaseTwo->selfActivating[c], 0);
        EXPECT_EQ(phaseTwo->logicEvaluate[c], nullptr);
        EXPECT_EQ(phaseTwo->drawDynamic[c], nullptr);
        EXPECT_EQ(phaseTwo->xEventTriggered[c], nullptr);
        ASSERT_EQ(phaseTwo->numberOfDataInputs[c], 2);
        ASSERT_EQ(phaseTwo->numberOfOutputs[c], 3);
        EXPECT_EQ(phaseTwo->numberOfControlInputs[c], 0);
        EXPECT_EQ(phaseTwo->dataInputs[c][1], inSerial[1]);
        EXPECT_EQ(phaseTwo->outputs[c][2], outSerial[2]);
    }
    EXPECT_EQ(phaseTwo->iconArray[3], spaceIcon);
    EXPECT_EQ(phaseTwo->outputOverloadable[3], 0);
    // Neither count can be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(phaseTwo->numberOfDataInputs[3] + phaseTwo->numberOfOutputs[3], 0);
    EXPECT_EQ(phaseTwo->drawDynamic[3], nullptr);
}

// Black-box: the real entry point under -X. The stop part ends the run at
// 159; with -T 100 the loop ends after the events of 116 are applied,
// before anything is drawn at that time.
TEST(Probe, HeadlessRunThroughTheEntryPoint) {
    struct Row {
        const char* options;
        const char* golden;
    } rows[] = {
        {" -X", "stim_probes.stderr"},
        {" -X -T 100", "stim_probes_T100.stderr"},
    };
    // The options are appended straight to the program's path, so each string must begin with a
    // space. Both runs are expected to exit with status 0, whether the stop part or the time limit
    // ends them.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.options);
        std::string out, err;
        EXPECT_EQ(runCommand(std::string(TOVRIN_FIXTURE_DIR) + "/fixture_stim_probes" + r.options,
                             &out, &err, 30),
                  0);
        EXPECT_EQ(err, readFile(std::string(TOVRIN_GOLDEN_DIR) + "/" + r.golden));
    }
}
