// The processor on small programs of its own: forwarding, load and store
// stalls, bubbles and branches. The bench is the processor with the
// system's memory holding the test's 64-word image in its ROM, and the two
// operator switches. After key 0 each cycle is two presses of key 1, each
// made once the circuit has settled.
#include <gtest/gtest.h>

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "blocks.h"
#include "harness.h"
#include "processor.h"
#include "readme.h"
#include "testbench.h"
#include "tovrin.h"

namespace {

// ---- Instruction words --------------------------------------------------------

enum Op { ADD = 0, SUB = 1, AND = 2, OR = 3 };
enum Cond { ALWAYS = 0, EQ = 1, NE = 2, LT = 3, LE = 4, GT = 5, GE = 6, NEVER = 7 };

int alu(int op, int rd, int rs1, int rs2, int flags = 0) {
    return rd << 11 | flags << 10 | op << 7 | rs1 << 3 | rs2;
}
int alui(int op, int rd, int rs1, int imm, int flags = 0) {
    return rd << 11 | flags << 10 | op << 7 | 1 << 6 | rs1 << 3 | (imm & 7);
}
int setlo(int rd, int byte, int flags = 0) { return rd << 11 | flags << 10 | 0x200 | byte; }
int sethi(int rd, int byte, int flags = 0) { return rd << 11 | flags << 10 | 0x300 | byte; }
int ld(int rd, int rs1, int rs2) { return 0x4000 | rd << 11 | rs1 << 3 | rs2; }
int st(int rs, int rs1, int rs2) { return 0x8000 | rs << 11 | rs1 << 3 | rs2; }
int ldi(int rd, int rs1, int imm) { return ld(rd, rs1, imm & 7) | 1 << 6; }
int sti(int rs, int rs1, int imm) { return st(rs, rs1, imm & 7) | 1 << 6; }
int br(int cond, int offset) { return 0xC000 | cond << 11 | (offset & 0x7FF); }
const int NOP = 0x0000;
const int HALT = br(ALWAYS, 0);  // with the no-operation after it, loops for ever

// ---- The bench --------------------------------------------------------------------

unsigned char image[romImageBytes];

struct Bus {
    int s[16];
    int n;
};
Bus pcBus, irId, irEx, irMem, irWb, regs[8], dataBus, addrBus, dataWrite, aluo, lmdr;
int sStallIF, sStallID, sStallEX, sStallMEM, sBranch, sN, sZ, sMemory, sRead;

void save(Bus& b, const Signal& s) {
    b.n = s.length;
    for (int i = 0; i < s.length; i++) b.s[i] = s.serialNumber[i];
}

void bench() {
    const TestBenchNets n(false);
    Processor(n);
    MemoryWithRom(SD("ol-sn"), n.memory, n.read, n.AddrBus, n.DataWrite, n.DataBus, image);
    Switch(SD("ad.ac-ae"), n.reset, '0', One, "0:RST");
    Switch(SD("bd.ac-ae"), n.clock, '1', Zero, "1:CLK");

    save(pcBus, n.PC);
    save(irId, n.IR_ID);
    save(irEx, n.IR_EX);
    save(irMem, n.IR_MEM);
    save(irWb, n.IR_WB);
    const Signal* r[8] = {&n.Reg0, &n.Reg1, &n.Reg2, &n.Reg3, &n.Reg4, &n.Reg5, &n.Reg6, &n.Reg7};
    for (int k = 0; k < 8; k++) save(regs[k], *r[k]);
    save(dataBus, n.DataBus);
    save(addrBus, n.AddrBus);
    save(dataWrite, n.DataWrite);
    save(aluo, n.ALUo);
    save(lmdr, n.LMDR);
    sStallIF = n.stallIF.serialNumber[0];
    sStallID = n.stallID.serialNumber[0];
    sStallEX = n.stallEX.serialNumber[0];
    sStallMEM = n.stallMEM.serialNumber[0];
    sBranch = n.branchDecision.serialNumber[0];
    sN = n.N.serialNumber[0];
    sZ = n.Z.serialNumber[0];
    sMemory = n.memory.serialNumber[0];
    sRead = n.read.serialNumber[0];
}

int busValue(const Bus& b) { return wireInt(b.s, b.n); }

// What the pipeline holds after one press.
struct State {
    int pc, id, ex, mem, wb, aluo, lmdr;  // -1 when not all ZERO or ONE
    std::string stalls;                   // stallIF, stallID, stallEX, stallMEM as 0/1/X
    SignalValue branch, n, z;
    int reg[8];
    // The memory port: request and read line as 0/1/X, the address, and the
    // store-data bus (-2 when all HIZ).
    char memory, read;
    int addr, dataOut;
    SimTime settledIn;  // from the press to the circuit's last change
};

char bitChar(int serial) {
    SignalValue v = wireValue(serial);
    return v == ZERO ? '0' : v == ONE ? '1' : 'X';
}

State observe() {
    State s;
    s.pc = busValue(pcBus);
    s.id = busValue(irId);
    s.ex = busValue(irEx);
    s.mem = busValue(irMem);
    s.wb = busValue(irWb);
    s.stalls = {bitChar(sStallIF), bitChar(sStallID), bitChar(sStallEX), bitChar(sStallMEM)};
    s.branch = wireValue(sBranch);
    s.n = wireValue(sN);
    s.z = wireValue(sZ);
    for (int k = 0; k < 8; k++) s.reg[k] = busValue(regs[k]);
    s.aluo = busValue(aluo);
    s.lmdr = busValue(lmdr);
    s.memory = bitChar(sMemory);
    s.read = bitChar(sRead);
    s.addr = busValue(addrBus);
    bool hiz = true;
    for (int i = 0; i < 16; i++) hiz = hiz && wireValue(dataWrite.s[i]) == HIZ;
    s.dataOut = hiz ? -2 : busValue(dataWrite);
    s.settledIn = 0;
    return s;
}

std::string captured;

// Loads the program into the fixture ROM, builds the bench, settles the
// start-up and releases reset.
void start(const std::vector<int>& program) {
    captured.clear();
    std::memset(image, 0, sizeof image);
    for (size_t k = 0; k < program.size(); k++) {
        image[2 * k] = program[k] >> 8;
        image[2 * k + 1] = program[k] & 0xFF;
    }
    captured += captureStderr([] {
        buildCircuit(bench);
        settle();
        pressKey('0');
        settle();
    });
}

// Presses key 1 and returns the time the circuit took to settle.
SimTime press() {
    const SimTime pressedAt = now();
    captured += captureStderr([] {
        pressKey('1');
        settle();
    });
    return now() - pressedAt;
}

// Runs a program for `cycles` cycles; states[p] is the state after press p
// (states[0] after the release of reset).
std::vector<State> run(const std::vector<int>& program, int cycles) {
    start(program);
    std::vector<State> states{observe()};
    for (int p = 1; p <= 2 * cycles; p++) {
        const SimTime settledIn = press();
        states.push_back(observe());
        states.back().settledIn = settledIn;
    }
    return states;
}

// ---- Register results of whole programs -------------------------------------------

struct ProgramCase {
    const char* name;
    int cycles;  // machine cycles run after the release of reset
    std::vector<int> program;
    int expect[8];           // r0 to r7 at the end; -1: not checked
    const char* flags = "";  // N and Z at the end as 0, 1 or X ("01"); "": not checked
};

// clang-format off
const ProgramCase kPrograms[] = {
    // name, cycles
    //  program
    //  r0..r7 at the end (-1: not checked), then N and Z if checked
    {"ALU result one word ahead comes from FR1", 40,
     {setlo(1, 5), alu(ADD, 2, 1, 1), HALT, NOP},
     {0, 5, 10, 0, 0, 0, 0, 0}},
    {"ALU result two words ahead comes from FR2", 40,
     {setlo(1, 5), NOP, alu(ADD, 2, 1, 1), HALT, NOP},
     {0, 5, 10, 0, 0, 0, 0, 0}},
    {"ALU result three words ahead is read from the register file as it is written", 40,
     {setlo(1, 5), NOP, NOP, alu(ADD, 2, 1, 1), HALT, NOP},
     {0, 5, 10, 0, 0, 0, 0, 0}},
    {"FR1 outranks FR2 when both tags name the register", 40,
     {setlo(1, 1), setlo(1, 2), alu(ADD, 2, 1, 0), HALT, NOP},
     {0, 2, 2, 0, 0, 0, 0, 0}},
    {"a store's tag names the register but is not valid, so FR2 serves", 40,
     {setlo(1, 7), st(1, 0, 0), alu(ADD, 2, 1, 0), HALT, NOP},
     {0, 7, 7, 0, 0, 0, 0, 0}},
    {"a load in write-back outranks an ALU word in memory access", 40,
     {setlo(6, 20), NOP, NOP, ld(1, 6, 0), sethi(1, 0x12), alu(ADD, 2, 1, 0), HALT, NOP,
      NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, 0x0ABC},
     {0, 0x1200, 0x0ABC, 0, 0, 0, 20, 0}},
    {"register 0 is never forwarded", 40,
     {setlo(2, 9), setlo(0, 5), alu(ADD, 2, 0, 0), HALT, NOP},
     {0, 0, 0, 0, 0, 0, 0, 0}},
    {"setlo after an ALU word on its destination keeps the new high byte", 40,
     {sethi(1, 0xAB), setlo(1, 0xCD), HALT, NOP},
     {0, 0xABCD, 0, 0, 0, 0, 0, 0}},
    {"store right after the word that wrote its data, then loaded back", 40,
     {setlo(5, 0x40), NOP, NOP, setlo(1, 0x42), st(1, 5, 0), NOP, NOP, ld(3, 5, 0), HALT, NOP},
     {0, 0x42, 0, 0x42, 0, 0x40, 0, 0}},
    {"load-use: the dependent word waits a cycle and takes LMDR", 40,
     {setlo(6, 20), NOP, NOP, ld(1, 6, 0), alu(ADD, 2, 1, 1), setlo(3, 1), HALT, NOP,
      NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, 0x0005},
     {0, 5, 10, 1, 0, 0, 20, 0}},
    {"taken branch: the delay slot runs, then the target", 40,
     {br(ALWAYS, 3), setlo(1, 1), setlo(2, 2), setlo(3, 3), HALT, NOP},
     {0, 1, 0, 3, 0, 0, 0, 0}},
    {"branch offset 1: the word after the branch runs twice", 40,
     {br(ALWAYS, 1), alui(ADD, 1, 1, 1), HALT, NOP},
     {0, 2, 0, 0, 0, 0, 0, 0}},
    {"equal after a flag-setting subtract: taken", 40,
     {setlo(1, 5), setlo(2, 5), alu(SUB, 3, 1, 2, 1), br(EQ, 3), setlo(4, 1), setlo(5, 1),
      setlo(6, 1), HALT, NOP},
     {0, 5, 5, 0, 1, 0, 1, 0}},
    {"not equal after a flag-setting subtract of equal values: not taken", 40,
     {setlo(1, 5), setlo(2, 5), alu(SUB, 3, 1, 2, 1), br(NE, 3), setlo(4, 1), setlo(5, 1),
      setlo(6, 1), HALT, NOP},
     {0, 5, 5, 0, 1, 1, 1, 0}},
    {"a taken branch is dropped while a store is in memory access", 40,
     {setlo(5, 0x40), NOP, NOP, NOP, st(1, 5, 0), NOP, br(ALWAYS, 4), setlo(1, 1), setlo(2, 2),
      setlo(3, 3), setlo(4, 4), HALT, NOP},
     {0, 1, 2, 3, 4, 0x40, 0, 0}},
    {"a taken branch is dropped while a load that EX does not use is in memory access", 40,
     {setlo(6, 20), NOP, NOP, NOP, ld(7, 6, 0), NOP, br(ALWAYS, 4), setlo(1, 1), setlo(2, 2),
      setlo(3, 3), setlo(4, 4), HALT, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, 0x0077},
     {0, 1, 2, 3, 4, 0, 20, 0x77}},
    // ld r2; ld r3; st r2,[r3+1], then the stored word loaded back into r4:
    // the store gets the old r2 (0x11), not the loaded 0x0ABC.
    {"two loads, then a word reading both: the first load's old value", 40,
     {setlo(2, 0x11), setlo(6, 20), NOP, NOP, ld(2, 6, 0), ldi(3, 6, 1), sti(2, 3, 1), NOP, NOP,
      NOP, ldi(4, 3, 1), HALT, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, 0x0ABC, 0x0040},
     {0, 0, 0x0ABC, 0x40, 0x11, 0, 20, 0}},
    {"load, flag-setting use, branch: the branch waits in decode and sees the new flags", 40,
     {setlo(6, 20), NOP, NOP, ld(1, 6, 0), alu(SUB, 2, 1, 1, 1), br(EQ, 3), setlo(4, 1),
      setlo(5, 1), setlo(3, 1), HALT, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, 0x0005},
     {0, 5, 0, 1, 1, 0, 20, 0}},
    {"a branch in the delay slot of a taken branch", 40,
     {br(ALWAYS, 4), br(ALWAYS, 5), setlo(1, 1), setlo(2, 1), setlo(3, 1), setlo(4, 1),
      setlo(5, 1), HALT, NOP},
     {0, 0, 0, 1, 0, 1, 0, 0}},
    {"always and never decide on XXX flags", 40,
     {alu(ADD, 1, 0, 0, 1), setlo(2, 3), NOP, br(ALWAYS, 3), setlo(3, 1), setlo(4, 1),
      br(NEVER, 3), setlo(5, 1), setlo(6, 1), setlo(7, 1), HALT, NOP},
     {0, 0, 3, 1, 0, 1, 1, 1}},
    {"countdown loop: subtract with flags and a backward branch on greater", 40,
     {setlo(1, 3), setlo(2, 0), NOP, alui(SUB, 1, 1, 1, 1), br(GT, -1), alui(ADD, 2, 2, 1), HALT,
      NOP},
     {0, 0, 3, 0, 0, 0, 0, 0}},
    {"sum 1 to 10, store it, load it back", 60,
     {setlo(1, 10),           // 0: r1 = 10, the count
      setlo(5, 0x40),         // 1: r5 = 0x40, the address of RAM word 0
      NOP,                    // 2
      alu(ADD, 2, 2, 1),      // 3: r2 = r2 + r1
      alui(SUB, 1, 1, 1, 1),  // 4: r1 = r1 - 1, setting N and Z
      br(NE, -2),             // 5: back to word 3 while r1 is not 0
      NOP,                    // 6: the word after a branch always runs
      st(2, 5, 0),            // 7: memory[r5] = r2
      ld(3, 5, 0),            // 8: r3 = memory[r5]
      NOP,                    // 9
      HALT, NOP},             // 10: a branch to itself, and the word after it
     {0, 0, 0x37, 0x37, 0, 0x40, 0, 0}, "XX"},
};
// clang-format on

// The registers and flags after a run beside a row's expectation, registers
// in hexadecimal ("----" where not checked, "XXXX" where not all 0 or 1).
std::string resultTable(const ProgramCase& c, const State& end) {
    auto hex = [](int v) {
        char buf[8];
        if (v < 0) return std::string(v == -1 ? "XXXX" : "----");
        std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
        return std::string(buf);
    };
    auto flag = [](SignalValue v) { return v == ZERO ? '0' : v == ONE ? '1' : 'X'; };
    std::string got = "got:   ", want = "want:  ", head = "       ";
    for (int k = 0; k < 8; k++) {
        head += "  r" + std::to_string(k) + " ";
        got += hex(end.reg[k]) + " ";
        want += hex(c.expect[k] >= 0 ? c.expect[k] : -2) + " ";
    }
    head += " N Z";
    got += std::string(" ") + flag(end.n) + " " + flag(end.z);
    want += *c.flags ? std::string(" ") + c.flags[0] + " " + c.flags[1] : std::string(" - -");
    return head + "\n" + got + "\n" + want + "\n";
}

// One CTest case per row, named after it: "taken branch: the delay slot
// runs, then the target" runs as RegisterResults/taken_branch_the_delay_slot_runs_then_the_target.
class ProgramRow : public testing::TestWithParam<ProgramCase> {};

// A failing case names its row.
void PrintTo(const ProgramCase& c, std::ostream* out) { *out << '"' << c.name << '"'; }

TEST_P(ProgramRow, RegisterResults) {
    const ProgramCase& c = GetParam();
    std::vector<State> s = run(c.program, c.cycles);
    const State& end = s.back();
    bool same =
        std::string(c.flags).empty() || (bitChar(sN) == c.flags[0] && bitChar(sZ) == c.flags[1]);
    for (int k = 0; k < 8; k++) same = same && (c.expect[k] < 0 || end.reg[k] == c.expect[k]);
    EXPECT_TRUE(same) << "after " << c.cycles << " cycles:\n" << resultTable(c, end);
    // The write-back register always takes the memory-access word.
    for (size_t p = 2; p < s.size(); p += 2) EXPECT_EQ(s[p].wb, s[p - 2].mem) << "press " << p;
    // Exactly one of fetch and data access owns the port in a high half.
    for (size_t p = 1; p < s.size(); p += 2) EXPECT_EQ(s[p].stalls[3], '0') << "press " << p;
    EXPECT_EQ(captured.find("TIME WARP"), std::string::npos);
    // The processor benchmark's clock leaves every half cycle time to settle.
    for (size_t p = 1; p < s.size(); p++)
        EXPECT_LT(s[p].settledIn, (SimTime)benchClockDuration) << "press " << p;
}

std::string rowName(const testing::TestParamInfo<ProgramCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; p++) {
        if (std::isalnum((unsigned char)*p)) {
            name += *p;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    if (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

INSTANTIATE_TEST_SUITE_P(PipePrograms, ProgramRow, testing::ValuesIn(kPrograms), rowName);

// ---- The instruction-register chain, press by press -------------------------

struct ChainCase {
    const char* name;
    std::vector<int> program;
    int press;  // the falling press after which the state is read
    int pc, id, ex, mem, wb;
    const char* stalls;  // stallIF stallID stallEX stallMEM after that press
};

// clang-format off
const std::vector<int> kLoadUse = {setlo(6, 20), NOP, NOP, ld(1, 6, 0), alu(ADD, 2, 1, 1),
                                        setlo(3, 1), HALT, NOP};
// clang-format on
// clang-format off
const std::vector<int> kStore = {setlo(5, 0x40), NOP, NOP, st(1, 5, 0), setlo(2, 1),
                                      setlo(3, 1), HALT, NOP};
// clang-format on
// clang-format off
const std::vector<int> kTwoStores = {setlo(5, 0x40), NOP, NOP, st(1, 5, 0), st(2, 5, 1),
                                          setlo(3, 1), HALT, NOP};
// clang-format on
const std::vector<int> kLoadR0 = {setlo(6, 20), NOP, NOP, ld(0, 6, 0), NOP, NOP, HALT, NOP};
// clang-format off
const std::vector<int> kLoadImm = {setlo(6, 20), NOP, NOP, ld(1, 6, 0), alui(ADD, 2, 3, 1),
                                        NOP, HALT, NOP};
// clang-format on
// clang-format off
const std::vector<int> kLoadSetlo = {setlo(6, 20), NOP, NOP, ld(1, 6, 0), setlo(1, 0),
                                          NOP, HALT, NOP};
// clang-format on
// clang-format off
const std::vector<int> kLoadSethi = {setlo(6, 20), NOP, NOP, ld(1, 6, 0), sethi(1, 0),
                                          NOP, HALT, NOP};
// clang-format on

// clang-format off
const ChainCase kChain[] = {
    // name, program, press, PC, IR_ID, IR_EX, IR_MEM, IR_WB, stalls
    {"after reset", kLoadUse, 0, 0, 0, 0, 0, 0, "0000"},
    {"load-use: hazard seen", kLoadUse, 12, 6, setlo(3, 1), alu(ADD, 2, 1, 1), ld(1, 6, 0), NOP,
     "1110"},
    {"load-use: bubble into memory access, the rest holds", kLoadUse, 14, 6, setlo(3, 1),
     alu(ADD, 2, 1, 1), NOP, ld(1, 6, 0), "0000"},
    {"load-use: moving again", kLoadUse, 16, 7, HALT, setlo(3, 1), alu(ADD, 2, 1, 1), NOP,
     "0000"},
    {"store: only the fetch stalls", kStore, 12, 6, setlo(3, 1), setlo(2, 1), st(1, 5, 0), NOP,
     "1000"},
    {"store: bubble into decode, PC holds", kStore, 14, 6, NOP, setlo(3, 1), setlo(2, 1),
     st(1, 5, 0), "0000"},
    {"store: fetch resumes", kStore, 16, 7, HALT, NOP, setlo(3, 1), setlo(2, 1), "0000"},
    {"two stores: first", kTwoStores, 12, 6, setlo(3, 1), st(2, 5, 1), st(1, 5, 0), NOP, "1000"},
    {"two stores: second", kTwoStores, 14, 6, NOP, setlo(3, 1), st(2, 5, 1), st(1, 5, 0), "1000"},
    {"two stores: two bubbles, PC held twice", kTwoStores, 16, 6, NOP, NOP, setlo(3, 1),
     st(2, 5, 1), "0000"},
    {"two stores: fetch resumes", kTwoStores, 18, 7, HALT, NOP, NOP, setlo(3, 1), "0000"},
    {"load into r0 then the no-operation stalls", kLoadR0, 12, 6, NOP, NOP, ld(0, 6, 0), NOP,
     "1110"},
    {"immediate constant read as a register number stalls", kLoadImm, 12, 6, NOP,
     alui(ADD, 2, 3, 1), ld(1, 6, 0), NOP, "1110"},
    {"setlo on the load's destination stalls", kLoadSetlo, 12, 6, NOP, setlo(1, 0),
     ld(1, 6, 0), NOP, "1110"},
    {"sethi on the load's destination does not", kLoadSethi, 12, 6, NOP, sethi(1, 0),
     ld(1, 6, 0), NOP, "1000"},
};
// clang-format on

TEST(PipePrograms, InstructionRegisterChain) {
    for (const ChainCase& c : kChain) {
        SCOPED_TRACE(c.name);
        std::vector<State> s = run(c.program, c.press / 2 + 1);
        const State& st = s[c.press];
        EXPECT_EQ(st.pc, c.pc);
        EXPECT_EQ(st.id, c.id);
        EXPECT_EQ(st.ex, c.ex);
        EXPECT_EQ(st.mem, c.mem);
        EXPECT_EQ(st.wb, c.wb);
        EXPECT_EQ(st.stalls, c.stalls);
    }
}

// The branch decision on the flags: in the low half of the branch's decode
// cycle it shows the older flags, and it changes when the flag-setting word
// ahead of it loads them at the rising edge.
const ProgramCase& programNamed(const char* prefix) {
    for (const ProgramCase& c : kPrograms)
        if (std::strncmp(c.name, prefix, std::strlen(prefix)) == 0) return c;
    ADD_FAILURE() << "no program " << prefix;
    return kPrograms[0];
}

TEST(PipePrograms, BranchDecisionFollowsTheFlagsLoadedAtTheRisingEdge) {
    std::vector<State> s = run(programNamed("equal after").program, 6);
    // The branch (word 3) is in decode after press 8.
    EXPECT_EQ(s[8].id, br(EQ, 3));
    EXPECT_EQ(s[8].z, ZERO);
    EXPECT_EQ(s[8].branch, ZERO);
    EXPECT_EQ(s[9].z, ONE);
    EXPECT_EQ(s[9].branch, ONE);
    EXPECT_EQ(s[10].pc, 6);  // the target
}

TEST(PipePrograms, SetloAfterFlagSettingWordLeavesTheFlagsXXX) {
    std::vector<State> s = run(programNamed("always and never").program, 40);
    // The setlo (word 1) has entered execute after press 6.
    EXPECT_EQ(s[5].z, ONE);
    EXPECT_EQ(s[6].n, XXX);
    EXPECT_EQ(s[6].z, XXX);
    EXPECT_EQ(s.back().n, XXX);
    EXPECT_EQ(s.back().z, XXX);
}

// The flags after the word that set them, once the next word has entered
// the execute stage: most words leave them, a setlo or sethi without flag
// update and a branch with a negative offset turn them XXX.
TEST(PipePrograms, FlagsAfterTheWordThatSetThem) {
    struct Row {
        const char* next;
        int word;
        SignalValue n, z;
    };
    const Row rows[] = {
        // next word                   word                  N     Z
        {"no-operation", NOP, ZERO, ONE},
        {"add", alu(ADD, 4, 1, 2), ZERO, ONE},
        {"subtract", alu(SUB, 4, 1, 2), ZERO, ONE},
        {"and", alu(AND, 4, 1, 2), ZERO, ONE},
        {"or", alu(OR, 4, 1, 2), ZERO, ONE},
        {"load", ld(6, 0, 0), ZERO, ONE},
        {"store", st(6, 0, 0), ZERO, ONE},
        {"branch, offset +2", br(NEVER, 2), ZERO, ONE},
        {"setlo", setlo(4, 1), XXX, XXX},
        {"sethi", sethi(4, 1), XXX, XXX},
        {"branch, offset -2", br(NEVER, -2), XXX, XXX},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.next);
        // Word 3 sets Z from 5 - 5; word 4 follows it.
        std::vector<State> s = run(
            {setlo(1, 5), setlo(2, 5), NOP, alu(SUB, 3, 1, 2, 1), r.word, NOP, NOP, HALT, NOP}, 8);
        EXPECT_EQ(s[11].n, ZERO);  // loaded at the rising edge, word 3 in EX
        EXPECT_EQ(s[11].z, ONE);
        EXPECT_EQ(s[12].ex, r.word);
        EXPECT_EQ(s.back().n, r.n);
        EXPECT_EQ(s.back().z, r.z);
    }
}

// Two loads in a row, then a word that reads both loaded registers: it
// stalls once behind the second load, and during that stall the first load
// leaves the write-back stage, taking its LMDR and WBD with it. The word's
// operand was latched in decode before that load wrote the register file, so
// it stores the old r2 (0x11) where the loaded 0x0ABC was meant.
TEST(PipePrograms, WordAfterTwoLoadsGetsTheFirstLoadsOldValue) {
    std::vector<State> s = run(programNamed("two loads").program, 20);
    const int store = sti(2, 3, 1);
    EXPECT_EQ(s[16].ex, store);
    EXPECT_EQ(s[16].mem, ldi(3, 6, 1));
    EXPECT_EQ(s[16].wb, ld(2, 6, 0));
    EXPECT_EQ(s[16].stalls, "1110");
    EXPECT_EQ(s[16].lmdr, 0x0ABC);
    // One stall: the first load has gone, the second is in write-back.
    EXPECT_EQ(s[18].ex, store);
    EXPECT_EQ(s[18].wb, ldi(3, 6, 1));
    EXPECT_EQ(s[18].stalls, "0000");
    EXPECT_EQ(s[18].lmdr, 0x40);
    EXPECT_EQ(s[18].reg[2], 0x0ABC);
    // The store's high half: the old r2 goes to RAM word 0x41.
    EXPECT_EQ(s[21].mem, store);
    EXPECT_EQ(s[21].read, '0');
    EXPECT_EQ(s[21].addr, 0x41);
    EXPECT_EQ(s[21].dataOut, 0x11);
}

// After a flag-setting setlo or sethi the flags load once more as the next
// word enters the execute stage (psr falls while the clock is low), and the
// ALU outputs they take are XXX whenever that word changes bit 9, the
// operation bit that setlo and sethi have set: every word but a setlo or
// sethi. A flag-setting next word keeps psr at ONE, so nothing loads then
// and the word sets the flags itself at the rising edge.
TEST(PipePrograms, FlagsAfterAFlagSettingSetloOrSethi) {
    struct Row {
        const char* name;
        int first, next;
        SignalValue n, z;  // once the next word has run
    };
    const int setsN = sethi(3, 0x80, 1), setsZ = setlo(3, 0x00, 1);
    const Row rows[] = {
        // name                          first  next                     N     Z
        {"sethi, no-operation", setsN, NOP, XXX, XXX},
        {"sethi, add", setsN, alu(ADD, 4, 1, 2), XXX, XXX},
        {"sethi, add immediate", setsN, alui(ADD, 4, 1, 1), XXX, XXX},
        {"sethi, load", setsN, ld(6, 0, 0), XXX, XXX},
        {"sethi, store", setsN, st(6, 0, 0), XXX, XXX},
        {"sethi, branch, offset +2", setsN, br(NEVER, 2), XXX, XXX},
        {"sethi, setlo", setsN, setlo(4, 1), ONE, ZERO},
        {"sethi, sethi", setsN, sethi(4, 1), ONE, ZERO},
        {"sethi, flag-setting add", setsN, alu(ADD, 4, 1, 2, 1), ZERO, ZERO},
        {"setlo, no-operation", setsZ, NOP, XXX, XXX},
        {"setlo, or", setsZ, alu(OR, 4, 1, 2), XXX, XXX},
        {"setlo, sethi", setsZ, sethi(4, 1), ZERO, ONE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<State> s =
            run({setlo(1, 5), setlo(2, 5), NOP, r.first, r.next, NOP, NOP, HALT, NOP}, 8);
        // Loaded at the rising edge with the first word in EX.
        EXPECT_EQ(s[11].n, r.first == setsN ? ONE : ZERO);
        EXPECT_EQ(s[11].z, r.first == setsN ? ZERO : ONE);
        EXPECT_EQ(s[12].ex, r.next);
        EXPECT_EQ(s.back().n, r.n);
        EXPECT_EQ(s.back().z, r.z);
    }
}

// A branch in the execute stage adds its offset to its own address, even
// when a valid tag names the register its offset bits spell.
TEST(PipePrograms, BranchInExecuteAddsItsOffsetToItsAddress) {
    std::vector<int> program(30, NOP);
    program[0] = setlo(3, 9);
    program[1] = br(ALWAYS, 27);  // offset bits 5-3 and 2-0 both read as r3
    program[28] = HALT;
    std::vector<State> s = run(program, 12);
    EXPECT_EQ(s[6].ex, br(ALWAYS, 27));
    EXPECT_EQ(s[8].aluo, 28);  // the branch has left the execute stage
    EXPECT_EQ(s.back().reg[3], 9);
    EXPECT_EQ(s.back().pc & ~1, 28);
}

// Who owns the memory port, half cycle by half cycle.
TEST(PipePrograms, MemoryPortOwner) {
    struct Row {
        const char* name;
        const std::vector<int>* program;
        int press;
        char memory, read;
        int addr;     // -3: the program counter
        int dataOut;  // -2: all HIZ
    };
    const int PC = -3, HIZ_ = -2;
    // clang-format off
    const std::vector<int> store = {setlo(5, 0x40), NOP, NOP, setlo(1, 0x42), st(1, 5, 0), NOP,
                                    NOP, NOP, HALT, NOP};
    // clang-format on
    const Row rows[] = {
        // name                  program     press mem read addr   data
        {"low half", &kLoadUse, 12, '0', '1', PC, HIZ_},
        {"fetch", &kLoadUse, 11, '1', '1', PC, HIZ_},
        {"load", &kLoadUse, 13, '1', '1', 20, HIZ_},
        {"after the load", &kLoadUse, 14, '0', '1', PC, HIZ_},
        {"store", &store, 15, '1', '0', 0x40, 0x42},
        {"after the store", &store, 16, '0', '1', PC, HIZ_},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<State> s = run(*r.program, r.press / 2 + 1);
        const State& st = s[r.press];
        EXPECT_EQ(st.memory, r.memory);
        EXPECT_EQ(st.read, r.read);
        EXPECT_EQ(st.addr, r.addr == PC ? st.pc : r.addr);
        EXPECT_EQ(st.dataOut, r.dataOut);
        // After a store the memory-stage latch holds the stored word.
        if (r.program == &store && r.press == 16) {
            EXPECT_EQ(st.lmdr, 0x42);
        }
    }
}

// Reset clears the processor but not the RAM; a restart empties the RAM.
// The program loads RAM word 0 before it stores 0x42 there.
TEST(PipePrograms, ResetKeepsTheRamAndRestartEmptiesIt) {
    std::vector<State> s =
        run({setlo(5, 0x40), NOP, NOP, ld(3, 5, 0), setlo(1, 0x42), st(1, 5, 0), HALT, NOP}, 20);
    EXPECT_EQ(s.back().reg[3], -1);  // never written: the bus was HIZ
    EXPECT_EQ(s.back().reg[1], 0x42);
    auto again = [] {
        std::vector<State> t;
        for (int p = 1; p <= 40; p++) {
            press();
            t.push_back(observe());
        }
        return t;
    };
    captured += captureStderr([] {
        pressKey('0');  // reset asserted, with the clock low
        settle();
        pressKey('0');  // and released
        settle();
    });
    EXPECT_EQ(observe().reg[1], 0);
    EXPECT_EQ(again().back().reg[3], 0x42);
    captured += captureStderr([] {
        reStart = 1;
        phaseFour->runIteration();
        settle();
        pressKey('0');
        settle();
    });
    EXPECT_EQ(again().back().reg[3], -1);
}

// The shared memory port during a store: the data is on the bus before
// the address, the address before the request, and the read line falls
// last; at the falling edge the data is released first.
TEST(PipePrograms, StorePortTimeline) {
    start(kStore);
    for (int p = 1; p <= 12; p++) press();
    // The store is in memory access; the next press raises the clock.
    struct Sample {
        int offset;
        int line;  // 0 DataWrite, 1 AddrBus, 2 memory, 3 read
        const char* value;
    };
    // clang-format off
    const Sample rising[] = {
        // +time line value
        {29, 0, "X"},    {30, 0, "0000"}, {46, 1, "X"}, {47, 1, "0040"},
        {49, 2, "X"},    {50, 2, "1"},    {56, 3, "X"}, {57, 3, "0"},
    };
    // clang-format on
    // clang-format off
    const Sample falling[] = {
        {26, 0, "0000"}, {27, 0, "Z"},    {56, 3, "X"}, {57, 3, "1"},
    };
    // clang-format on
    for (int edge = 0; edge < 2; edge++) {
        SimTime t = now();
        History h;
        for (int i = 0; i < 16; i++) h.wires.push_back(dataWrite.s[i]);
        for (int i = 0; i < 16; i++) h.wires.push_back(addrBus.s[i]);
        h.wires.push_back(sMemory);
        h.wires.push_back(sRead);
        captured += captureStderr([&] {
            pressKey('1');
            h.stepUntilSettled();
        });
        // A line's reading at a time: a bus as hex when known, Z when all
        // HIZ, else X; a one-wire line as 0, 1 or X.
        auto line = [&](int which, SimTime at) -> std::string {
            if (which >= 2) {
                SignalValue v = h.at(32 + which - 2, at);
                return v == ZERO ? "0" : v == ONE ? "1" : "X";
            }
            int value = 0;
            bool known = true, hiz = true;
            for (int i = 0; i < 16; i++) {
                SignalValue v = h.at(16 * which + i, at);
                known = known && (v == ZERO || v == ONE);
                hiz = hiz && v == HIZ;
                if (v == ONE) value |= 1 << i;
            }
            if (hiz) return "Z";
            if (!known) return "X";
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04X", value & 0xFFFF);
            return buf;
        };
        const char* names[] = {"DataWrite", "AddrBus", "memory", "read"};
        for (const Sample& s : edge == 0 ? std::vector<Sample>(rising, rising + 8)
                                         : std::vector<Sample>(falling, falling + 4))
            EXPECT_EQ(line(s.line, t + s.offset), s.value)
                << (edge ? "falling: " : "rising: ") << names[s.line] << " at +" << s.offset;
    }
}

}  // namespace

// ---- The README's examples --------------------------------------------------------

namespace {

std::vector<int> wordsOf(const unsigned char* bytes) {
    std::vector<int> words;
    for (int k = 0; k < romImageBytes / 2; k++)
        words.push_back(bytes[2 * k] << 8 | bytes[2 * k + 1]);
    return words;
}

// The README's ROM example: its lines, each "program[i] = 0xNN;", added to
// the shipped program as the README says: the press at which r1 first
// shows 0x55, the shipped words that still run (r2 to r7 as in the shipped
// program, r1 overwritten by word 11 at the press the README gives), and
// the clean start, where r1 keeps 0x55 and the other registers stay 0.
TEST(ReadmeExamples, RomExample) {
    unsigned char program[romImageBytes], clean[romImageBytes];
    romProgram(program);
    std::memset(clean, 0, sizeof clean);
    const std::vector<std::string> lines = readmeBlockLines("rom-example");
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        int index = -1;
        unsigned value = 0;
        char end = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), " program[%d] = 0x%x%c", &index, &value, &end), 3)
            << line;
        ASSERT_EQ(end, ';') << line;
        ASSERT_TRUE(index >= 0 && index < romImageBytes && value <= 0xFF) << line;
        program[index] = value;
        clean[index] = value;
    }
    const std::vector<std::string> shows =
        readmeMatch("r1 shows 0x55 from press ([0-9]+), the first press of cycle ([0-9]+)");
    const std::vector<std::string> turns = readmeMatch(
        "turns r1 to 0x00F0 at press ([0-9]+)\\. For a clean start, put "
        "`memset\\(program, 0, romImageBytes\\);` before your bytes");
    ASSERT_EQ(shows.size(), 2u);
    ASSERT_EQ(turns.size(), 1u);
    const int from = std::stoi(shows[0]), until = std::stoi(turns[0]);
    EXPECT_EQ(std::stoi(shows[1]), (from + 1) / 2);
    std::vector<State> s = run(wordsOf(program), 40);
    for (int p = 0; p < (int)s.size(); p++) {
        const int want = p < from ? 0 : p < until ? 0x55 : 0xF0;
        EXPECT_EQ(s[p].reg[1], want) << "press " << p;
    }
    unsigned char shipped[romImageBytes];
    romProgram(shipped);
    const State plain = run(wordsOf(shipped), 40).back();
    for (int k = 2; k < 8; k++) EXPECT_EQ(s.back().reg[k], plain.reg[k]) << "r" << k;
    s = run(wordsOf(clean), 40);
    for (int p = 0; p < (int)s.size(); p++) {
        EXPECT_EQ(s[p].reg[1], p < from ? 0 : 0x55) << "press " << p;
        for (int k = 2; k < 8; k++) EXPECT_EQ(s[p].reg[k], 0) << "press " << p << ", r" << k;
    }
}

// The shipped program without a halt: after its last ROM word the fetch
// runs on into the empty RAM, and from press 130 the undriven words it reads
// turn the pipeline XXX, stage after stage, while the registers keep theirs.
TEST(ReadmeExamples, ShippedProgramRunsOffTheRom) {
    unsigned char program[romImageBytes];
    romProgram(program);
    std::vector<State> s = run(wordsOf(program), 70);
    EXPECT_EQ(s[128].pc, 64);  // the first RAM word
    EXPECT_EQ(s[129].id, 0);
    EXPECT_EQ(s[130].id, -1);
    for (const State& st : {s[136], s.back()}) {
        EXPECT_EQ(st.pc, -1);
        EXPECT_EQ(st.id, -1);
        EXPECT_EQ(st.ex, -1);
        EXPECT_EQ(st.mem, -1);
        EXPECT_EQ(st.wb, -1);
        EXPECT_EQ(st.reg[1], 0xF0);
    }
}

// The instruction examples, each word as the README writes it and run on
// the processor: the registers it sets up first, then what the word does.
TEST(ReadmeExamples, InstructionExamples) {
    struct Row {
        int word;
        const char* text;  // the README's line after the word
        std::vector<int> program;
        int expect[8];
    };
    // clang-format off
    const Row rows[] = {
        {0x0A0C, "setlo r1, 0x0C", {0x0A0C, HALT, NOP}, {0, 0x0C, 0, 0, 0, 0, 0, 0}},
        {0x0813, "add r1 = r2 + r3", {setlo(2, 5), setlo(3, 7), 0x0813, HALT, NOP},
         {0, 12, 5, 7, 0, 0, 0, 0}},
        {0x5030, "ld r2 = memory[r6]",
         {setlo(6, 20), NOP, NOP, 0x5030, NOP, HALT, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP,
          NOP, NOP, NOP, NOP, NOP, 0x1234},
         {0, 0, 0x1234, 0, 0, 0, 20, 0}},
        {0x9059, "st r2 to memory[r3 + 1]",
         {setlo(3, 0x40), setlo(2, 0x66), NOP, NOP, 0x9059, NOP, NOP, ldi(4, 3, 1), NOP, HALT, NOP},
         {0, 0, 0x66, 0x40, 0x66, 0, 0, 0}},
        {0xC003, "branch always, 3 words on",
         {0xC003, setlo(1, 1), setlo(2, 2), setlo(3, 3), HALT, NOP}, {0, 1, 0, 3, 0, 0, 0, 0}},
        {0xFFFE, "branch never (the ROM's word 32)",
         {setlo(1, 1), 0xFFFE, setlo(2, 2), setlo(3, 3), HALT, NOP}, {0, 1, 2, 3, 0, 0, 0, 0}},
    };
    // clang-format on
    std::string listed;
    for (const Row& r : rows) {
        char word[8];
        std::snprintf(word, sizeof word, "%04X  ", r.word);
        listed += word + std::string(r.text) + "\n";
    }
    EXPECT_EQ(readmeBlock("instruction-examples"), listed);
    unsigned char shipped[romImageBytes];
    romProgram(shipped);
    EXPECT_EQ(wordsOf(shipped)[32], 0xFFFE);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const State end = run(r.program, 20).back();
        for (int k = 0; k < 8; k++) EXPECT_EQ(end.reg[k], r.expect[k]) << "r" << k;
    }
}

// The README's failing row: the program row given too few cycles, and the
// table it prints.
TEST(ReadmeExamples, FailingRowsTable) {
    const std::vector<std::string> lines = readmeBlockLines("program-row-failure");
    ASSERT_FALSE(lines.empty());
    int cycles = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "after %d cycles:", &cycles), 1) << lines[0];
    const ProgramCase& c = programNamed("sum 1 to 10");
    std::string shown;
    for (const std::string& line : lines) shown += line + "\n";
    EXPECT_EQ(shown, "after " + std::to_string(cycles) + " cycles:\n" +
                         resultTable(c, run(c.program, cycles).back()));
}

// The README's command for one row builds this executable and runs it with
// a filter that selects the row's case alone.
TEST(ReadmeExamples, ProgramRowRunsAlone) {
    const std::string command = readmeBlock("program-row-run");
    const std::string opening = "--gtest_filter='", build = "--target circuit_pipe_programs_test";
    // The set-up command configures build/ with the tests off.
    EXPECT_EQ(command.rfind("cmake -S . -B build -DBUILD_TESTING=ON && cmake --build build ", 0),
              0u)
        << command;
    const size_t at = command.find(opening);
    ASSERT_NE(at, std::string::npos) << command;
    EXPECT_NE(command.find(build + " && ./build/tests/circuit_pipe_programs_test "),
              std::string::npos)
        << command;
    const size_t from = at + opening.size();
    const std::string filter = command.substr(from, command.find('\'', from) - from);
    std::vector<std::string> selected;
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    for (int i = 0; i < all.total_test_suite_count(); i++) {
        const testing::TestSuite& suite = *all.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); j++) {
            const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(j)->name();
            if (fnmatch(filter.c_str(), name.c_str(), 0) == 0) selected.push_back(name);
        }
    }
    EXPECT_EQ(selected, std::vector<std::string>{"PipePrograms/ProgramRow.RegisterResults/"
                                                 "sum_1_to_10_store_it_load_it_back"});
}

// The README's program row is one of this file's rows, as it stands here.
TEST(ReadmeExamples, ProgramRowIsATableRow) {
    const std::string row = readmeBlock("program-row");
    ASSERT_FALSE(row.empty());
    const std::string source =
        readFile(std::string(TOVRIN_SOURCE_DIR) + "/tests/circuit/pipe_programs_test.cpp");
    EXPECT_NE(source.find(row), std::string::npos) << row;
}

}  // namespace
