// The reference run of the ROM program on the whole test bench, in-process:
// the start-up settles, key 0 releases reset, then key 1 is pressed 140
// times, each press once the event queue is empty, exactly as the display
// calls the switches' key hooks. At every press the probe panel is read by
// caption (each probe's wire found through its decal and position in the
// flat netlist) and checked against the run's listed values, the settle
// times and the pipeline's decay past the ROM. Then reset is asserted and
// released again and the run repeated, and a restart gives the same run at
// the same times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "blocks.h"
#include "components/components.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "readme.h"
#include "simnet.h"

namespace {

const int kPresses = 140;

// ---- The probe panel, read by caption --------------------------------------

// caption: what the row's labels spell; net: the watched net; first: the
// position of the row's first probe; width: probes in the row.
struct PanelRow {
    const char* caption;
    const char* net;
    const char* first;
    int width;
};

const PanelRow kPanel[] = {
    {"IF: PC", "PC", "aa.aa", 16},
    {"IF: PCtmp", "PCtmp", "ba.aa", 16},
    {"MemRq", "memory", "ak.aa-ac", 1},
    {"Address Bus", "AddrBus", "ak.ae", 16},
    {"R/W", "read", "bk.aa-ac", 1},
    {"Data Bus", "DataBus", "bk.ae", 16},
    {"ID: IR", "IR_ID", "da-ea.aa", 16},
    {"EX: IR", "IR_EX", "dd-ed.ad", 16},
    {"MEM: IR", "IR_MEM", "dh-eh.ab", 16},
    {"WB: IR", "IR_WB", "dk-ek.ae", 16},
    {"Stall_IF", "stallIF", "ca", 1},
    {"Branch?", "branchDecision", "cb", 1},
    {"Stall_ID", "stallID", "cd", 1},
    {"Stall_EX", "stallEX", "cg", 1},
    {"Stall_MEM", "stallMEM", "ck", 1},
    {"Tag2", "Tag2", "ae.ad", 4},
    {"FR2", "FR2", "af.ae", 16},
    {"Tag1", "Tag1", "be.ad", 4},
    {"FR1", "FR1", "bf.ae", 16},
    {"WBD", "WBD", "ce.ad", 4},
    {"ID: PC1", "PC1", "fa.aa", 16},
    {"ID: A", "A", "ga.aa", 16},
    {"ID: B", "B", "ha.aa", 16},
    {"ID: IR1", "IR1", "ia.aa", 16},
    {"ID: D", "D", "ja.aa", 16},
    {"N", "N", "ff.aa-ab", 1},
    {"Z", "Z", "ff.ad-ae", 1},
    {"EX: ALUo", "ALUo", "gd.ad", 16},
    {"EX: DMAR", "DMAR", "hd.ad", 16},
    {"EX: SMDR", "SMDR", "jd.ad", 16},
    {"MEM: ALUo1", "ALUo1", "gh.ab", 16},
    {"MEM: LMDR", "LMDR", "jh.ab", 16},
    {"Reg0", "Reg0", "fk.ae", 16},
    {"Reg1", "Reg1", "gk.ae", 16},
    {"Reg2", "Reg2", "hk.ae", 16},
    {"Reg3", "Reg3", "ik.ae", 16},
    {"Reg4", "Reg4", "jk.ae", 16},
    {"Reg5", "Reg5", "kk.ae", 16},
    {"Reg6", "Reg6", "lk.ae", 16},
    {"Reg7", "Reg7", "mk.ae", 16},
};
const int kRows = sizeof kPanel / sizeof kPanel[0];

// The panel's probe wires, most significant bit first, per row; filled
// from the flat netlist after the build. A row is found by its first
// probe's position; each of its probes must carry the caption's character
// as decal, or (for a blank and past the caption) its wire's name, and
// watch the bit of the named net that its place in the row gives.
std::vector<std::vector<int>> panelWires;
std::string panelError;

void findPanel() {
    panelWires.assign(kRows, {});
    for (int r = 0; r < kRows; r++) {
        const PanelRow& row = kPanel[r];
        int first = -1;
        for (int c = 0; c < phaseTwo->numberOfComponents; c++)
            if (phaseTwo->drawDynamic[c] == probe && !std::strcmp(phaseTwo->rcpos[c], row.first))
                first = c;
        if (first < 0) {
            panelError += std::string("no probe at ") + row.first + "; ";
            continue;
        }
        std::string caption = row.caption;
        for (int k = 0; k < row.width; k++) {
            int c = first + k;
            int bit = row.width - 1 - k;
            int wire = phaseTwo->dataInputs[c][0];
            std::string name = std::string(row.net) + "[" + std::to_string(bit) + "]";
            std::string decal = name;
            if (row.width == 1) decal = caption;
            else if (k < (int)caption.size() && caption[k] != ' ')
                decal = std::string(1, caption[k]);
            if (phaseTwo->drawDynamic[c] != probe || decal != phaseTwo->decal[c] ||
                name != phaseTwo->signalNames[wire])
                panelError += std::string("row ") + row.caption + " probe " + std::to_string(k) +
                              " (decal " + phaseTwo->decal[c] + ", wire " +
                              phaseTwo->signalNames[wire] + "); ";
            panelWires[r].push_back(wire);
        }
    }
}

int rowIndex(const char* caption) {
    for (int r = 0; r < kRows; r++)
        if (std::strcmp(kPanel[r].caption, caption) == 0) return r;
    ADD_FAILURE() << "no panel row captioned " << caption;
    return 0;
}

// A row's reading: a 16-bit row as four hex digits, a 4-bit tag as four
// binary digits, a one-bit row as its value's name; a row whose bits all
// hold the same other value as that value's name; anything else as one
// character per bit (0 1 U X Z), most significant first.
std::string rowText(int r) {
    const std::vector<int>& w = panelWires[r];
    if (w.size() == 1) return valueName(wireValue(w[0]));
    bool known = true, uniform = true;
    unsigned v = 0;
    for (int wire : w) {
        SignalValue s = wireValue(wire);
        if (s != ZERO && s != ONE) known = false;
        if (s != wireValue(w[0])) uniform = false;
        v = v << 1 | (s == ONE);
    }
    char buf[20];
    if (known && w.size() == 16) {
        std::snprintf(buf, sizeof buf, "%04X", v);
        return buf;
    }
    if (known) {
        std::string bits;
        for (int wire : w) bits += wireValue(wire) == ONE ? '1' : '0';
        return bits;
    }
    if (uniform) return valueName(wireValue(w[0]));
    std::string bits;
    for (int wire : w) bits += "0UXZ1"[wireValue(wire)];
    return bits;
}

typedef std::vector<std::string> Snapshot;

Snapshot snapshot() {
    Snapshot s;
    for (int r = 0; r < kRows; r++) s.push_back(rowText(r));
    return s;
}

// ---- The runs ----------------------------------------------------------------

struct Press {
    SimTime at;         // time at which the key was pressed
    SimTime settledAt;  // time of the last event it caused
    Snapshot panel;     // the panel once settled
};

struct Run {
    SimTime startSettled = 0;
    Snapshot start;
    SimTime key0At = 0, key0Settled = 0;
    Snapshot afterKey0;
    std::vector<Press> presses;
};

// One press of key, made now (the circuit has settled), then settled.
Press pressAndSettle(char key) {
    Press p;
    p.at = now();
    pressKey(key);
    EXPECT_TRUE(settle()) << "key " << key << " pressed at " << p.at << " does not settle";
    p.settledAt = now();
    p.panel = snapshot();
    return p;
}

// From the settled start: key 0 once, then key 1 kPresses times.
void operate(Run& run) {
    run.startSettled = now();
    run.start = snapshot();
    Press k0 = pressAndSettle('0');
    run.key0At = k0.at;
    run.key0Settled = k0.settledAt;
    run.afterKey0 = k0.panel;
    for (int n = 1; n <= kPresses; n++) run.presses.push_back(pressAndSettle('1'));
}

// A bit of a flip-flop row that held ONE when reset was asserted again.
struct HeldOne {
    int row;
    int wire;
};
struct ReassertTrace {
    SimTime at = 0;
    std::vector<HeldOne> ones;
    std::vector<SignalValue> at22, at23, at26, at27;  // per held bit
};

// Rows whose probes watch flip-flop outputs.
const char* const kFlipFlopRows[] = {
    "IF: PC", "IF: PCtmp", "ID: IR",   "EX: IR",   "MEM: IR",    "WB: IR",    "Tag2",  "FR2",
    "Tag1",   "FR1",       "ID: PC1",  "ID: A",    "ID: B",      "ID: IR1",   "ID: D", "N",
    "Z",      "EX: ALUo",  "EX: DMAR", "EX: SMDR", "MEM: ALUo1", "MEM: LMDR", "Reg1",  "Reg2",
    "Reg3",   "Reg4",      "Reg5",     "Reg6",     "Reg7",
};

Run first, again, restarted;
ReassertTrace reassert;
std::string capturedErr, capturedOut;

class ReferenceRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        capturedOut = captureStdout([] {
            capturedErr = captureStderr([] {
                buildCircuit(simnet);
                findPanel();
                settle();
                operate(first);

                // Reset asserted again after an even number of presses: the
                // flip-flops that hold ONE pass through XXX to ZERO.
                reassert.at = now();
                for (const char* caption : kFlipFlopRows) {
                    int r = rowIndex(caption);
                    for (int wire : panelWires[r])
                        if (wireValue(wire) == ONE) reassert.ones.push_back({r, wire});
                }
                pressKey('0');
                History h;
                for (const HeldOne& one : reassert.ones) h.wires.push_back(one.wire);
                h.stepUntilSettled();
                for (size_t i = 0; i < reassert.ones.size(); i++) {
                    reassert.at22.push_back(h.at(i, reassert.at + 22));
                    reassert.at23.push_back(h.at(i, reassert.at + 23));
                    reassert.at26.push_back(h.at(i, reassert.at + 26));
                    reassert.at27.push_back(h.at(i, reassert.at + 27));
                }
                settle();
                operate(again);

                // Restart: the same run from time 0.
                reStart = 1;
                phaseFour->runIteration();
                settle();
                operate(restarted);
            });
        });
    }
};

std::string at(int press, const char* caption) {
    return "press " + std::to_string(press) + ", probe \"" + caption + "\"";
}

const Snapshot& panelAfter(int press) { return first.presses[press - 1].panel; }

std::string reading(int press, const char* caption) { return panelAfter(press)[rowIndex(caption)]; }

// ---- The program in the ROM ----------------------------------------------------

unsigned romWord(int k) {
    switch (k) {
    case 0: return 0x0A0C;
    case 1: return 0x12C0;
    case 2: return 0x1A30;
    case 3: return 0x2201;
    case 4: return 0x2A02;
    case 5: return 0x3203;
    case 6: return 0x3A04;
    case 11: return 0x0813;
    case 12: return 0x2021;
    case 13: return 0x2829;
    case 14: return 0x3031;
    case 15: return 0x3839;
    case 32: return 0xFFFE;
    default: return 0x0000;  // words 7-10, 16-31, 33-63 and, before the run, no word
    }
}

std::string hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

// ---- Tests ------------------------------------------------------------------------

TEST_F(ReferenceRun, PanelIsFoundByCaption) {
    EXPECT_EQ(panelError, "");
    int probes = 0;
    for (const PanelRow& r : kPanel) probes += r.width;
    EXPECT_EQ(probes, 469);
}

TEST_F(ReferenceRun, BuildReportsTheSignalCount) {
    EXPECT_NE(capturedErr.find("There are 1690 signals.\n"), std::string::npos);
}

TEST_F(ReferenceRun, NoTimingWarningAndNoBusConflict) {
    for (const std::string* s : {&capturedErr, &capturedOut}) {
        EXPECT_EQ(s->find("TIME WARP"), std::string::npos);
        EXPECT_EQ(s->find("Another Tsb at "), std::string::npos);
    }
}

TEST_F(ReferenceRun, StartStateAndReleaseOfReset) {
    EXPECT_EQ(first.startSettled, 223u);
    for (int r = 0; r < kRows; r++) {
        SCOPED_TRACE(kPanel[r].caption);
        std::string want = kPanel[r].width == 1 ? "ZERO" : "0000";
        if (std::strcmp(kPanel[r].caption, "R/W") == 0) want = "ONE";
        if (std::strcmp(kPanel[r].caption, "Data Bus") == 0) want = "HIZ";
        EXPECT_EQ(first.start[r], want);
    }
    EXPECT_EQ(first.key0Settled - first.key0At, 10u);
    EXPECT_EQ(first.afterKey0, first.start);
}

// The values the reference run lists, press by press.
struct Reading {
    int press;
    const char* caption;
    const char* value;
};
const Reading kListed[] = {
    // press caption         value
    {1, "MemRq", "ONE"},
    {1, "Data Bus", "0A0C"},
    {2, "IF: PC", "0001"},
    {2, "ID: IR", "0A0C"},
    {2, "MEM: LMDR", "0A0C"},
    {2, "Address Bus", "0001"},
    {2, "Data Bus", "HIZ"},
    {4, "IF: PCtmp", "0001"},
    {4, "ID: IR", "12C0"},
    {4, "EX: IR", "0A0C"},
    {4, "ID: IR1", "000C"},
    {6, "MEM: IR", "0A0C"},
    {6, "EX: ALUo", "000C"},
    {6, "Tag1", "1001"},
    {6, "FR1", "000C"},
    {6, "ID: PC1", "0001"},
    {8, "WB: IR", "0A0C"},
    {8, "Tag2", "1001"},
    {8, "FR2", "000C"},
    {8, "Tag1", "1010"},
    {8, "FR1", "00C0"},
    {8, "WBD", "0001"},
    {8, "MEM: ALUo1", "000C"},
    {28, "EX: IR", "2021"},
    {28, "ID: A", "0001"},
    {28, "ID: B", "000C"},
    {28, "ID: D", "0001"},
    {28, "ID: IR1", "0001"},
    {28, "Tag1", "1001"},
    {28, "FR1", "00F0"},
    {28, "EX: ALUo", "00F0"},
    {30, "EX: ALUo", "00F1"},
    {30, "Tag2", "1001"},
    {30, "FR2", "00F0"},
    {30, "EX: SMDR", "0001"},
    {31, "Reg1", "00F0"},
    {32, "ID: B", "00F0"},
    {32, "EX: ALUo", "00F2"},
    {66, "ID: IR", "FFFE"},
    {68, "EX: IR", "FFFE"},
    {68, "N", "XXX"},
    {68, "Z", "XXX"},
    // Fetch past the ROM's last word.
    {128, "IF: PC", "0040"},
    {129, "Data Bus", "HIZ"},
    {130, "ID: IR", "HIZ"},
    {130, "MEM: LMDR", "HIZ"},
    {130, "Branch?", "XXX"},
    {132, "IF: PC", "XXX"},
    {132, "Address Bus", "XXX"},
    {132, "ID: A", "XXX"},
    {132, "ID: B", "XXX"},
    {132, "ID: IR1", "XXX"},
    {132, "ID: D", "XXX"},
    {132, "EX: IR", "HIZ"},
    {134, "IF: PCtmp", "XXX"},
    {134, "EX: ALUo", "XXX"},
    {134, "EX: DMAR", "XXX"},
    {134, "EX: SMDR", "XXX"},
    {134, "FR1", "XXX"},
    {134, "Stall_IF", "XXX"},
    {134, "Stall_ID", "XXX"},
    {134, "Stall_EX", "XXX"},
    {134, "MEM: IR", "HIZ"},
    {136, "MEM: IR", "XXX"},
    {136, "WB: IR", "HIZ"},
    {138, "WB: IR", "XXX"},
};

TEST_F(ReferenceRun, ListedValues) {
    ASSERT_EQ((int)first.presses.size(), kPresses);
    for (const Reading& r : kListed) {
        EXPECT_EQ(reading(r.press, r.caption), r.value) << at(r.press, r.caption);
    }
}

// From press 138 on every cycle looks the same.
TEST_F(ReferenceRun, DecayedCycleRepeats) {
    const char* const hiz[] = {"ID: IR", "EX: IR", "MEM: LMDR"};
    // clang-format off
    const char* const xxx[] = {"MEM: IR", "WB: IR",   "IF: PC",   "IF: PCtmp", "ID: A",
                               "ID: B",   "ID: IR1",  "ID: D",    "EX: ALUo",  "EX: DMAR",
                               "EX: SMDR", "MEM: ALUo1", "FR1",   "WBD"};
    // clang-format on
    for (int p = 138; p <= kPresses; p++) {
        for (const char* c : hiz) EXPECT_EQ(reading(p, c), "HIZ") << at(p, c);
        for (const char* c : xxx) EXPECT_EQ(reading(p, c), "XXX") << at(p, c);
        EXPECT_EQ(reading(p, "ID: PC1"), "0041") << at(p, "ID: PC1");
        EXPECT_EQ(reading(p, "Tag2"), "0000") << at(p, "Tag2");
        EXPECT_EQ(reading(p, "FR2"), "0000") << at(p, "FR2");
        bool rising = p % 2 == 1;
        EXPECT_EQ(reading(p, "MemRq"), rising ? "XXX" : "ZERO") << at(p, "MemRq");
        EXPECT_EQ(reading(p, "R/W"), rising ? "XXX" : "ONE") << at(p, "R/W");
    }
}

// Register writes: r1 to r7 at the presses listed, unchanged in between,
// and kept to the end of the run.
TEST_F(ReferenceRun, RegisterFileAtEveryPress) {
    struct Write {
        int press;
        const char* reg;
        unsigned value;
    };
    const Write writes[] = {
        {9, "Reg1", 0x000C},  {11, "Reg2", 0x00C0}, {13, "Reg3", 0x0030}, {15, "Reg4", 0x0001},
        {17, "Reg5", 0x0002}, {19, "Reg6", 0x0003}, {21, "Reg7", 0x0004}, {31, "Reg1", 0x00F0},
        {33, "Reg4", 0x00F1}, {35, "Reg5", 0x00F2}, {37, "Reg6", 0x00F3}, {39, "Reg7", 0x00F4},
    };
    const char* const regs[] = {"Reg0", "Reg1", "Reg2", "Reg3", "Reg4", "Reg5", "Reg6", "Reg7"};
    for (int p = 1; p <= kPresses; p++)
        for (const char* reg : regs) {
            unsigned want = 0;
            for (const Write& w : writes)
                if (w.press <= p && std::strcmp(w.reg, reg) == 0) want = w.value;
            EXPECT_EQ(reading(p, reg), hex(want)) << at(p, reg);
        }
}

// Word k of the ROM is in the decode stage after press 2k+2, in execute
// after 2k+4, in memory access after 2k+6 and in write-back after 2k+8;
// the program counters, the bus, the stall and branch lines and the flags
// follow, until the fetch runs past the ROM.
struct Stage {
    const char* caption;
    int enter;  // press after which word 0 is there
};
const Stage kStages[] = {{"ID: IR", 2}, {"EX: IR", 4}, {"MEM: IR", 6}, {"WB: IR", 8}};
// Word k's result is in the register file from press 2k + kWritten.
const int kWritten = 9;

TEST_F(ReferenceRun, PipelineAtEveryPress) {
    for (int p = 1; p <= kPresses; p++) {
        for (const Stage& s : kStages) {
            int k = p < s.enter ? -1 : (p - s.enter) / 2;
            if (k <= 63) {
                EXPECT_EQ(reading(p, s.caption), hex(romWord(k))) << at(p, s.caption);
            }
        }
        if (p <= 129) {
            EXPECT_EQ(reading(p, "IF: PC"), hex(p / 2)) << at(p, "IF: PC");
            EXPECT_EQ(reading(p, "Branch?"), "ZERO") << at(p, "Branch?");
        }
        if (p <= 131) {
            EXPECT_EQ(reading(p, "Address Bus"), reading(p, "IF: PC")) << at(p, "Address Bus");
        }
        if (p <= 133) {
            EXPECT_EQ(reading(p, "IF: PCtmp"), hex(p < 2 ? 0 : p / 2 - 1)) << at(p, "IF: PCtmp");
            EXPECT_EQ(reading(p, "MemRq"), p % 2 ? "ONE" : "ZERO") << at(p, "MemRq");
            EXPECT_EQ(reading(p, "R/W"), "ONE") << at(p, "R/W");
            std::string bus = p % 2 && p <= 127 ? hex(romWord((p - 1) / 2)) : "HIZ";
            EXPECT_EQ(reading(p, "Data Bus"), bus) << at(p, "Data Bus");
            for (const char* stall : {"Stall_IF", "Stall_ID", "Stall_EX"}) {
                EXPECT_EQ(reading(p, stall), "ZERO") << at(p, stall);
            }
        }
        if (p <= 135) {
            EXPECT_EQ(reading(p, "ID: PC1"), hex(p < 4 ? 0 : p / 2 - 2)) << at(p, "ID: PC1");
        }
        if (p <= 130 && p % 2 == 0) {
            EXPECT_EQ(reading(p, "MEM: LMDR"), reading(p, "ID: IR")) << at(p, "MEM: LMDR");
        }
        EXPECT_EQ(reading(p, "Stall_MEM"), "ZERO") << at(p, "Stall_MEM");
        EXPECT_EQ(reading(p, "EX: DMAR"), reading(p, "EX: ALUo")) << at(p, "EX: DMAR");
        for (const char* flag : {"N", "Z"}) {
            EXPECT_EQ(reading(p, flag), p < 68 ? "ZERO" : "XXX") << at(p, flag);
        }
    }
}

// Rising presses settle within 97 units, falling ones within 578, the
// longest being press 6.
TEST_F(ReferenceRun, SettleTimes) {
    SimTime longestRising = 0, longestFalling = 0;
    int longestPress = 0;
    for (int p = 1; p <= kPresses; p++) {
        const Press& pr = first.presses[p - 1];
        SimTime d = pr.settledAt - pr.at;
        if (p % 2) {
            longestRising = std::max(longestRising, d);
        } else if (d > longestFalling) {
            longestFalling = d;
            longestPress = p;
        }
    }
    EXPECT_EQ(longestRising, 97u);
    EXPECT_EQ(longestFalling, 578u);
    EXPECT_EQ(longestPress, 6);
}

TEST_F(ReferenceRun, ReassertedResetClearsFlipFlopsAt27) {
    ASSERT_FALSE(reassert.ones.empty());
    for (size_t i = 0; i < reassert.ones.size(); i++) {
        const char* row = kPanel[reassert.ones[i].row].caption;
        SCOPED_TRACE(std::string(row) + " wire " + phaseTwo->signalNames[reassert.ones[i].wire]);
        EXPECT_EQ(reassert.at22[i], ONE);
        EXPECT_EQ(reassert.at23[i], XXX);
        EXPECT_EQ(reassert.at26[i], XXX);
        EXPECT_EQ(reassert.at27[i], ZERO);
    }
}

// Released again after an even number of presses, the presses repeat the
// reference run from press 1 (the RAM keeps its contents, which this
// program never writes).
TEST_F(ReferenceRun, ReleasedAgainRepeatsTheRun) {
    EXPECT_EQ(again.key0Settled - again.key0At, 10u);
    ASSERT_EQ(again.presses.size(), first.presses.size());
    for (int p = 1; p <= kPresses; p++) {
        const Press& a = first.presses[p - 1];
        const Press& b = again.presses[p - 1];
        EXPECT_EQ(b.settledAt - b.at, a.settledAt - a.at) << "press " << p;
        for (int r = 0; r < kRows; r++)
            EXPECT_EQ(b.panel[r], a.panel[r]) << at(p, kPanel[r].caption);
    }
}

TEST_F(ReferenceRun, RestartGivesTheSameRunAtTheSameTimes) {
    EXPECT_EQ(restarted.startSettled, 223u);
    EXPECT_EQ(restarted.start, first.start);
    EXPECT_EQ(restarted.key0At, first.key0At);
    EXPECT_EQ(restarted.key0Settled, first.key0Settled);
    ASSERT_EQ(restarted.presses.size(), first.presses.size());
    for (int p = 1; p <= kPresses; p++) {
        const Press& a = first.presses[p - 1];
        const Press& b = restarted.presses[p - 1];
        EXPECT_EQ(b.at, a.at) << "press " << p;
        EXPECT_EQ(b.settledAt, a.settledAt) << "press " << p;
        for (int r = 0; r < kRows; r++)
            EXPECT_EQ(b.panel[r], a.panel[r]) << at(p, kPanel[r].caption);
    }
}

// ---- The README's account of the run -----------------------------------------------

// A tested block's line cut at every run of two or more blanks.
std::vector<std::string> columns(const std::string& line) {
    std::vector<std::string> cols;
    std::string col;
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] == ' ' && i + 1 < line.size() && line[i + 1] == ' ') {
            if (!col.empty()) cols.push_back(col);
            col.clear();
            while (i + 1 < line.size() && line[i + 1] == ' ') i++;
        } else {
            col += line[i];
        }
    }
    if (!col.empty()) cols.push_back(col);
    return cols;
}

bool startsWithDigit(const std::string& s) {
    return !s.empty() && std::isdigit((unsigned char)s[0]);
}

// The README's run-off table: each line "press  row  value" says that the
// row turns to the value at that press and shows it until the row's next
// line, or to the end of the run.
TEST_F(ReferenceRun, RunOffAsTheReadmeTellsIt) {
    struct From {
        int press;
        std::string value;
    };
    std::map<std::string, std::vector<From>> rows;
    for (const std::string& line : readmeBlockLines("run-off")) {
        const std::vector<std::string> cols = columns(line);
        if (cols.size() < 3 || !startsWithDigit(cols[0])) continue;
        rows[cols[1]].push_back({std::stoi(cols[0]), cols[2]});
    }
    for (const char* caption : {"IF: PC", "ID: IR", "EX: IR", "MEM: IR", "WB: IR"})
        EXPECT_EQ(rows.count(caption), 1u) << "the run-off table has no row " << caption;
    for (const auto& row : rows) {
        const char* caption = row.first.c_str();
        rowIndex(caption);
        const std::vector<From>& from = row.second;
        for (size_t i = 0; i < from.size(); i++) {
            const int first = from[i].press;
            const int last = i + 1 < from.size() ? from[i + 1].press - 1 : kPresses;
            ASSERT_TRUE(first > 1 && first <= last) << caption << " from press " << first;
            EXPECT_NE(reading(first - 1, caption), from[i].value) << at(first - 1, caption);
            for (int p = first; p <= last; p++)
                EXPECT_EQ(reading(p, caption), from[i].value) << at(p, caption);
        }
    }
}

// A ROM word as the README's program listing names it.
std::string wordText(unsigned w) {
    const unsigned cls = w >> 14, rd = w >> 11 & 7, op = w >> 7 & 7, rs1 = w >> 3 & 7, rs2 = w & 7;
    char buf[64];
    if (w == 0) return "no-operation";
    if (cls == 0 && op >= 4) {
        std::snprintf(buf, sizeof buf, "%s r%u, 0x%02X", op >= 6 ? "sethi" : "setlo", rd, w & 0xFF);
    } else if (cls == 0 && !(w >> 6 & 1) && !(w >> 10 & 1)) {
        const char* const name[] = {"add", "subtract", "and", "or"};
        const char sign[] = "+-&|";
        std::snprintf(buf, sizeof buf, "%s r%u = r%u %c r%u", name[op], rd, rs1, sign[op], rs2);
    } else if (cls == 3) {
        const char* const cond[] = {"always",    "if Z",       "if not Z", "if N",
                                    "if N or Z", "if neither", "if not N", "never"};
        int offset = (int)(w & 0x7FF) - (w & 0x400 ? 0x800 : 0);
        std::snprintf(buf, sizeof buf, "branch %s, offset %d", cond[rd], offset);
    } else {
        std::snprintf(buf, sizeof buf, "word %04X", w);
    }
    return buf;
}

// The README's listing of the shipped program: every ROM word once, in
// order, as romProgram fills it, named by its fields; and each write it
// lists is the press at which the register (or the flags) first shows it.
TEST_F(ReferenceRun, ShippedProgramAsTheReadmeListsIt) {
    unsigned char rom[romImageBytes];
    romProgram(rom);
    int next = 0, writes = 0;
    const std::regex regWrite("r([0-7]) = ([0-9A-F]{4}) at press ([0-9]+)");
    const std::regex flags("N and Z turn XXX at press ([0-9]+)");
    for (const std::string& line : readmeBlockLines("shipped-program")) {
        const std::vector<std::string> cols = columns(line);
        if (cols.empty() || !startsWithDigit(cols[0])) continue;
        ASSERT_GE(cols.size(), 3u) << line;
        int first = 0, last = 0;
        if (std::sscanf(cols[0].c_str(), "%d-%d", &first, &last) < 2) last = first;
        EXPECT_EQ(first, next) << line;
        for (int k = first; k <= last && k < romImageBytes / 2; k++) {
            const unsigned word = rom[2 * k] << 8 | rom[2 * k + 1];
            EXPECT_EQ(cols[1], hex(word)) << "word " << k;
            EXPECT_EQ(cols[2], wordText(word)) << "word " << k;
        }
        next = last + 1;
        std::smatch m;
        const std::string said = cols.size() > 3 ? cols[3] : "";
        if (std::regex_match(said, m, regWrite)) {
            const std::string reg = "Reg" + m[1].str();
            const int press = std::stoi(m[3]);
            EXPECT_EQ(first, last) << line;
            EXPECT_EQ(press, 2 * first + kWritten) << line;
            EXPECT_NE(reading(press - 1, reg.c_str()), m[2].str()) << at(press - 1, reg.c_str());
            EXPECT_EQ(reading(press, reg.c_str()), m[2].str()) << at(press, reg.c_str());
            writes++;
        } else if (std::regex_match(said, m, flags)) {
            const int press = std::stoi(m[1]);
            for (const char* flag : {"N", "Z"}) {
                EXPECT_NE(reading(press - 1, flag), "XXX") << at(press - 1, flag);
                EXPECT_EQ(reading(press, flag), "XXX") << at(press, flag);
            }
        } else {
            EXPECT_EQ(said, "") << line;
        }
    }
    EXPECT_EQ(next, romImageBytes / 2);
    EXPECT_EQ(writes, 12);
}

// The README's rule for the shipped program's timing is the one the run
// shows at every press (PipelineAtEveryPress, ShippedProgramAsTheReadmeListsIt).
TEST_F(ReferenceRun, StageTimingAsTheReadmeStatesIt) {
    const std::vector<std::string> n = readmeMatch(
        "word k is in ID: IR from press 2k\\+([0-9]+), in EX: IR from 2k\\+([0-9]+), in MEM: IR "
        "from 2k\\+([0-9]+) and in WB: IR from 2k\\+([0-9]+); its result is in the register file "
        "from press 2k\\+([0-9]+)");
    ASSERT_EQ(n.size(), 5u);
    for (int s = 0; s < 4; s++) EXPECT_EQ(std::stoi(n[s]), kStages[s].enter) << kStages[s].caption;
    EXPECT_EQ(std::stoi(n[4]), kWritten);
}

// The pipeline's registers load only on even presses (the clock falls),
// the register file is written only on odd ones (the clock rises).
TEST_F(ReferenceRun, EvenPressesMoveThePipelineOddPressesWriteRegisters) {
    const char* const latches[] = {
        "IF: PC",  "IF: PCtmp", "ID: IR",   "EX: IR",   "MEM: IR",  "WB: IR",     "Tag2",
        "FR2",     "Tag1",      "FR1",      "WBD",      "ID: PC1",  "ID: A",      "ID: B",
        "ID: IR1", "ID: D",     "EX: ALUo", "EX: DMAR", "EX: SMDR", "MEM: ALUo1", "MEM: LMDR"};
    const char* const regs[] = {"Reg0", "Reg1", "Reg2", "Reg3", "Reg4", "Reg5", "Reg6", "Reg7"};
    int moved = 0, written = 0;
    for (int p = 2; p <= kPresses; p++) {
        for (const char* c : latches)
            if (reading(p, c) != reading(p - 1, c)) {
                EXPECT_EQ(p % 2, 0) << at(p, c) << " changes";
                moved++;
            }
        for (const char* c : regs)
            if (reading(p, c) != reading(p - 1, c)) {
                EXPECT_EQ(p % 2, 1) << at(p, c) << " changes";
                written++;
            }
    }
    EXPECT_GT(moved, 0);
    EXPECT_EQ(written, 12);
}

// What the README's glossary says of the rows, press by press while the
// program runs in the ROM: PCtmp is the address of the word in decode, PC1
// of the word in execute; FR1 with Tag1 hold the result of the word in
// memory access, FR2 with Tag2 that of the word in write-back (a tag is
// bit 3 valid for an ALU word into a register other than r0, bits 2-0 the
// destination), WBD the write-back word's destination; ALUo1 is ALUo one
// stage on, and the address bus carries the PC while the clock is high.
TEST_F(ReferenceRun, RowsHoldWhatTheGlossarySays) {
    auto tag = [](unsigned word) {
        unsigned rd = word >> 11 & 7, valid = word >> 14 == 0 && rd != 0;
        std::string t;
        for (int b = 3; b >= 0; b--) t += ((valid << 3 | rd) >> b & 1) ? '1' : '0';
        return t;
    };
    auto word = [](const std::string& text) { return (unsigned)std::stoul(text, nullptr, 16); };
    for (int p = 4; p <= 128; p++) {
        EXPECT_EQ(reading(p, "ID: IR"), hex(romWord(word(reading(p, "IF: PCtmp")))))
            << at(p, "IF: PCtmp");
        EXPECT_EQ(reading(p, "EX: IR"), hex(romWord(word(reading(p, "ID: PC1")))))
            << at(p, "ID: PC1");
        EXPECT_EQ(reading(p, "FR1"), reading(p, "EX: ALUo")) << at(p, "FR1");
        EXPECT_EQ(reading(p, "Tag1"), tag(word(reading(p, "MEM: IR")))) << at(p, "Tag1");
        if (p >= 8) {
            EXPECT_EQ(reading(p, "FR2"), reading(p, "MEM: ALUo1")) << at(p, "FR2");
            EXPECT_EQ(reading(p, "Tag2"), tag(word(reading(p, "WB: IR")))) << at(p, "Tag2");
            EXPECT_EQ(reading(p, "WBD"), "0" + tag(word(reading(p, "WB: IR"))).substr(1))
                << at(p, "WBD");
        }
        if (p % 2 == 0 && p >= 6) {
            EXPECT_EQ(reading(p, "MEM: ALUo1"), reading(p - 2, "EX: ALUo")) << at(p, "MEM: ALUo1");
        }
        if (p % 2) {
            EXPECT_EQ(reading(p, "Address Bus"), reading(p, "IF: PC")) << at(p, "Address Bus");
        }
    }
}

// The README's glossary names every row of the panel once: a line's first
// column is a caption, captions joined by ", ", or a range "A to B" of
// captions in the panel's order.
TEST_F(ReferenceRun, GlossaryNamesEveryRow) {
    std::map<std::string, int> named;
    for (const std::string& line : readmeBlockLines("probe-rows")) {
        const std::vector<std::string> cols = columns(line);
        if (cols.size() < 2) continue;
        std::string list = cols[0];
        const size_t to = list.find(" to ");
        if (to != std::string::npos) {
            const int a = rowIndex(list.substr(0, to).c_str());
            const int b = rowIndex(list.substr(to + 4).c_str());
            for (int r = a; r <= b; r++) named[kPanel[r].caption]++;
            continue;
        }
        size_t from = 0;
        while (true) {
            const size_t comma = list.find(", ", from);
            named[list.substr(from, comma - from)]++;
            if (comma == std::string::npos) break;
            from = comma + 2;
        }
    }
    for (const PanelRow& row : kPanel) EXPECT_EQ(named[row.caption], 1) << row.caption;
    EXPECT_EQ(named.size(), (size_t)kRows);
}

}  // namespace
