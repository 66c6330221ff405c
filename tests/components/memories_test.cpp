// Memories: Rom, Ram and RegisterFile. Inputs are set by events posted
// straight into the queue one unit ahead (a clean change, no XXX between),
// and listed as outputs of a module box so that they count as driven.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "kernel/netlist.h"
#include "memories.h"
#include "probes.h"

namespace {

// A word as letters, most significant bit first: 0 1 U X Z.
std::string word(const std::vector<int>& wires) {
    static const char letters[] = "0UXZ1";
    std::string s;
    for (size_t i = wires.size(); i-- > 0;) s += letters[wireValue(wires[i])];
    return s;
}

// Settles the circuit and lists every change of the word as "time letters".
std::string traceWord(const std::vector<int>& wires) {
    std::string out, last = word(wires);
    stepUntilSettled([&] {
        if (word(wires) != last) {
            last = word(wires);
            if (!out.empty()) out += ", ";
            out += std::to_string(now()) + " " + last;
        }
    });
    return out;
}

// ---- The RAM of the processor's memory: 64 words of 8 bits, one read and
// one write port, control (enable, strobe, write address, read address).
std::vector<int> raddr, waddr, data, out;
int strobe, enable, ramIndex;
int ramWords = 64;
bool registerFile = false;

void buildRam() {
    Signal ra(6, "ra"), wa(6, "wa"), st(1, "st"), en(1, "en"), d(8, "d"), o(8, "o");
    raddr = serials(ra);
    waddr = serials(wa);
    data = serials(d);
    out = serials(o);
    strobe = st.serialNumber[0];
    enable = en.serialNumber[0];
    Module(SD("za"), "drv", noWires(), (en, st, wa, ra, d));
    ramIndex = 1;
    if (registerFile) RegisterFile(SD("ra"), (en, st, wa, ra), d, o, ramWords, 8, 6, 1, 1);
    else Ram(SD("ra"), (en, st, wa, ra), d, o, ramWords, 8, 6, 1, 1);
}

void startRam(int words = 64, bool file = false) {
    ramWords = words;
    registerFile = file;
    buildCircuit(buildRam);
}

// One strobe pulse with the given enable, write address and data; the
// read address is set too. Returns the changes of the output word.
std::string writeWord(SignalValue en, int address, uint64_t d, int readAddress) {
    injectChange(enable, en);
    injectWord(waddr, address);
    injectWord(data, d);
    injectWord(raddr, readAddress);
    injectChange(strobe, ZERO);
    traceWord(out);
    injectChange(strobe, ONE);
    std::string changes = traceWord(out);
    injectChange(strobe, ZERO);
    traceWord(out);
    return changes;
}

}  // namespace

TEST(Ram, FirstEvaluationPostsXXXThenReadsUninitialized) {
    startRam();
    ASSERT_TRUE(phaseFour->runIteration());
    EXPECT_EQ(now(), 10u);
    EXPECT_EQ(word(out), "XXXXXXXX");
    injectWord(raddr, 5);
    EXPECT_EQ(traceWord(out), "21 UUUUUUUU");
}

TEST(Ram, WriteThenReadInTheSameEvaluation) {
    startRam();
    settle();
    injectChange(enable, ONE);
    injectWord(waddr, 5);
    injectWord(data, 0xA5);
    injectWord(raddr, 5);
    injectChange(strobe, ZERO);
    EXPECT_EQ(traceWord(out), "21 UUUUUUUU");
    // The strobe rises at 22; the word read back is posted for 32.
    injectChange(strobe, ONE);
    EXPECT_EQ(traceWord(out), "32 10100101");
    // The write port waits in state 3 for the strobe to fall.
    EXPECT_EQ(phaseTwo->internal8BitVariables[ramIndex][0], 3);
    injectChange(strobe, ZERO);
    traceWord(out);
    // A second rise with the enable ZERO stores nothing.
    EXPECT_EQ(writeWord(ZERO, 5, 0x3C, 5), "");
    EXPECT_EQ(word(out), "10100101");
    // An enable that rises while the strobe is high does not write either.
    injectChange(strobe, ONE);
    traceWord(out);
    injectChange(enable, ONE);
    EXPECT_EQ(traceWord(out), "");
    EXPECT_EQ(word(out), "10100101");
}

TEST(Ram, ReadAddressChangeAndDataOnlyChange) {
    startRam();
    settle();
    writeWord(ONE, 6, 0x5A, 5);
    writeWord(ONE, 5, 0xA5, 5);
    SimTime t = now();
    // 5 -> 6 gives word 6 ten units after the address changes, no XXX.
    injectWord(raddr, 6);
    EXPECT_EQ(traceWord(out), std::to_string(t + 11) + " 01011010");
    // A data change alone makes the read port post its unchanged word.
    t = now();
    injectWord(data, 0xFF);
    EXPECT_EQ(traceWord(out), "");
    EXPECT_EQ(now(), t + 11);
}

TEST(Ram, IndeterminateWriteAddress) {
    startRam();
    settle();
    writeWord(ONE, 5, 0xA5, 5);
    injectChange(enable, ONE);
    injectWord(waddr, 5);
    injectChange(waddr[2], XXX);
    injectWord(data, 0x11);
    injectWord(raddr, 5);
    injectChange(raddr[0], XXX);
    traceWord(out);
    std::string err = captureStderr([] {
        injectChange(strobe, ONE);
        traceWord(out);
    });
    EXPECT_EQ(err,
              "ERROR-- Ram at ra componentNumber = 1\n"
              "     Attempt to write with indeterminate write-port address.\n"
              "     The component is probably enabled when it shouldn't be.\n");
    EXPECT_EQ(word(out), "XXXXXXXX");
    injectWord(raddr, 5);
    traceWord(out);
    EXPECT_EQ(word(out), "10100101");
    injectWord(raddr, 1);
    traceWord(out);
    EXPECT_EQ(word(out), "UUUUUUUU");
}

TEST(Ram, HizIsStoredAsXXX) {
    startRam();
    settle();
    injectChange(enable, ONE);
    injectWord(waddr, 9);
    injectWord(raddr, 9);
    injectWord(data, 0xA5);
    injectChange(strobe, ZERO);
    traceWord(out);
    injectChange(data[3], HIZ);
    injectChange(data[6], UNINITIALIZED);
    traceWord(out);
    injectChange(strobe, ONE);
    traceWord(out);
    EXPECT_EQ(word(out), "1U10X101");
}

TEST(Ram, StorageIsClearedAtRestart) {
    startRam();
    settle();
    writeWord(ONE, 5, 0xA5, 5);
    ASSERT_EQ(word(out), "10100101");
    reStart = 1;
    ASSERT_TRUE(phaseFour->runIteration());
    settle();
    injectWord(raddr, 5);
    traceWord(out);
    EXPECT_EQ(word(out), "UUUUUUUU");
}

TEST(Ram, AddressesBeyondTheLastWord) {
    // 48 words behind a 6-bit address: 48 to 63 store nothing and read XXX.
    startRam(48);
    settle();
    writeWord(ONE, 47, 0x81, 47);
    EXPECT_EQ(word(out), "10000001");
    std::string err = captureStderr([] { writeWord(ONE, 50, 0x7E, 50); });
    EXPECT_EQ(err,
              "ERROR-- Ram at ra componentNumber = 1\n"
              "     Attempt to write at write-port address 50, beyond the last word 47.\n"
              "     Nothing is stored.\n");
    EXPECT_EQ(word(out), "XXXXXXXX");
    injectWord(raddr, 47);
    traceWord(out);
    EXPECT_EQ(word(out), "10000001");
}

TEST(RegisterFile, WordZeroReadsZero) {
    startRam(64, true);
    EXPECT_STREQ(phaseTwo->decal[ramIndex], "RegFile");
    settle();
    // Word 0 reads ZERO even before anything is written.
    injectWord(raddr, 0);
    traceWord(out);
    EXPECT_EQ(word(out), "00000000");
    writeWord(ONE, 0, 0xFF, 0);
    EXPECT_EQ(word(out), "00000000");
    writeWord(ONE, 1, 0x5A, 1);
    EXPECT_EQ(word(out), "01011010");
}

// Two read and two write ports, 2-bit addresses, words of 4 bits:
// control (en1, st1, wa1, en0, st0, wa0, ra1, ra0), data (d1, d0),
// out (o1, o0).
namespace {
std::vector<int> ra0, ra1, wa0, wa1, d0, d1, o0, o1;
int st0, st1, en0, en1;
void buildTwoPorts() {
    Signal r0(2, "r0"), r1(2, "r1"), a0(2, "a0"), a1(2, "a1"), s0(1, "s0"), s1(1, "s1"),
        e0(1, "e0"), e1(1, "e1"), w0(4, "w0"), w1(4, "w1"), q0(4, "q0"), q1(4, "q1");
    ra0 = serials(r0);
    ra1 = serials(r1);
    wa0 = serials(a0);
    wa1 = serials(a1);
    d0 = serials(w0);
    d1 = serials(w1);
    o0 = serials(q0);
    o1 = serials(q1);
    st0 = s0.serialNumber[0];
    st1 = s1.serialNumber[0];
    en0 = e0.serialNumber[0];
    en1 = e1.serialNumber[0];
    Signal control = (e1, s1, a1, e0, s0, a0, r1, r0);
    Module(SD("za"), "drv", noWires(), (control, w1, w0));
    Ram(SD("ra"), control, (w1, w0), (q1, q0), 4, 4, 2, 2, 2);
}
}  // namespace

TEST(Ram, PortLayout) {
    buildCircuit(buildTwoPorts);
    ASSERT_EQ(phaseTwo->numberOfControlInputs[1], 12);
    settle();
    injectChange(en0, ONE);
    injectChange(en1, ONE);
    injectChange(st0, ZERO);
    injectChange(st1, ZERO);
    injectWord(wa0, 1);
    injectWord(wa1, 2);
    injectWord(d0, 0x6);
    injectWord(d1, 0x9);
    injectWord(ra0, 2);
    injectWord(ra1, 1);
    settle();
    injectChange(st0, ONE);
    injectChange(st1, ONE);
    settle();
    EXPECT_EQ(word(o0), "1001");
    EXPECT_EQ(word(o1), "0110");
}

// Words wider than 16 wires take several storage variables each.
namespace {
std::vector<int> wideAddr, wideData, wideOut;
int wideStrobe;
void buildWide() {
    Signal ra(2, "ra"), wa(2, "wa"), st(1, "st"), d(20, "d"), o(20, "o");
    wideAddr = serials((wa, ra));
    wideData = serials(d);
    wideOut = serials(o);
    wideStrobe = st.serialNumber[0];
    Module(SD("za"), "drv", noWires(), (st, wa, ra, d));
    Ram(SD("ra"), (One, st, wa, ra), d, o, 4, 20, 2, 1, 1);
}
}  // namespace

TEST(Ram, WordsWiderThanSixteenWires) {
    buildCircuit(buildWide);
    EXPECT_EQ(phaseTwo->integerParameters[1][5], 2);  // storeWordsPerSimWord
    EXPECT_EQ(phaseTwo->integerParameters[1][6], 8);  // numberOf32BitWords
    settle();
    for (int a = 0; a < 4; a++) {
        injectWord(wideAddr, a << 2 | a);  // write and read address a
        injectWord(wideData, 0xABCDE + a);
        injectChange(wideStrobe, ZERO);
        settle();
        injectChange(wideStrobe, ONE);
        settle();
    }
    for (int a = 0; a < 4; a++) {
        SCOPED_TRACE(a);
        injectWord(wideAddr, a);
        settle();
        EXPECT_EQ(wireInt(wideOut.data(), 20), 0xABCDE + a);
    }
}

namespace {
void ramShortControl() {
    Ram(SD("ra"), Signal(13, "c"), Signal(8, "d"), Signal(8, "o"), 64, 8, 6, 1, 1);
}
void registerFileBadWidths() {
    RegisterFile(SD("rf", "Regs"), Signal(10, "c"), Signal(16, "d"), Signal(24, "o"), 8, 8, 3, 2,
                 2);
}
}  // namespace

TEST(Ram, ConstructionErrors) {
    expectCounted(ramShortControl,
                  "Error--Ram  at ra: I/O length error\n"
                  " dataIn.length = 8 should match: 8\n"
                  " controlIn.length = 13 should match: 14\n"
                  " out.length = 8 should match: 8\n");
    expectCounted(registerFileBadWidths,
                  "Error--RegisterFile Regs at rf: I/O length error\n"
                  " dataIn.length = 16 should match: 16\n"
                  " controlIn.length = 10 should match: 16\n"
                  " out.length = 24 should match: 16\n");
}

// ---- ROM --------------------------------------------------------------------

namespace {
std::vector<int> romIn, romOut;
unsigned char romBytes[128];
int romWidth = 6, romWords = 64, romBits = 16;

void buildRom() {
    Signal a(romWidth, "a"), o(romBits, "o");
    romIn = serials(a);
    romOut = serials(o);
    Module(SD("za"), "drv", noWires(), a);
    Rom(SD("ro"), a, o, romWords, romBits, romBytes);
}
}  // namespace

TEST(Rom, WordsFromContents) {
    for (int k = 0; k < 128; k++) romBytes[k] = (unsigned char)k;
    romWidth = 6, romWords = 64, romBits = 16;
    buildCircuit(buildRom);
    EXPECT_STREQ(phaseTwo->decal[1], "Rom");
    settle();
    EXPECT_EQ(word(romOut), std::string(16, 'X'));
    struct Row {
        int address;
        int word;
    } rows[] = {
        // address  bytes 2a (bits 15-8) and 2a+1 (bits 7-0)
        {1, 0x0203},
        {0, 0x0001},
        {63, 0x7E7F},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.address);
        injectWord(romIn, r.address);
        settle();
        EXPECT_EQ(wireInt(romOut.data(), 16), r.word);
    }
    injectChange(romIn[4], XXX);
    settle();
    EXPECT_EQ(word(romOut), std::string(16, 'X'));
}

TEST(Rom, OutputDelays) {
    for (int k = 0; k < 128; k++) romBytes[k] = (unsigned char)k;
    romWidth = 6, romWords = 64, romBits = 16;
    buildCircuit(buildRom);
    settle();
    injectWord(romIn, 1);
    settle();
    SimTime t = now();
    // Word 1 (0x0203) to word 2 (0x0405): the address changes at t + 1;
    // bits 10, 9, 2 and 1 change.
    injectWord(romIn, 2);
    std::string expected = std::to_string(t + 18) + " 00000XX000000XX1, " + std::to_string(t + 24) +
                           " 0000010000000101";
    EXPECT_EQ(traceWord(romOut), expected);
}

TEST(Rom, WordNarrowerThanItsBytes) {
    // 4 words of 12 bits, 2 bytes each: word 3 is the low nibble of byte 6
    // and byte 7.
    unsigned char bytes[8] = {0, 0, 0, 0, 0, 0, 0xF5, 0xA3};
    for (int k = 0; k < 8; k++) romBytes[k] = bytes[k];
    romWidth = 2, romWords = 4, romBits = 12;
    buildCircuit(buildRom);
    EXPECT_EQ(phaseTwo->integerParameters[1][2], 2);
    EXPECT_EQ(phaseTwo->numberOfByteParameters[1], 8);
    injectWord(romIn, 3);
    settle();
    EXPECT_EQ(wireInt(romOut.data(), 12), 0x5A3);
}

namespace {
void romFewAddressWires() { Rom(SD("ro"), Signal(5, "a"), Signal(16, "o"), 64, 16, romBytes); }
void romWideOut() { Rom(SD("ro", "P"), Signal(2, "a"), Signal(9, "o"), 4, 8, romBytes); }
// 2 to the power 32 is no int: no word count can match 32 address wires.
void romHugeAddress() { Rom(SD("ro"), Signal(32, "a"), Signal(8, "o"), 1, 8, romBytes); }
}  // namespace

TEST(Rom, ConstructionErrors) {
    expectCounted(romFewAddressWires,
                  "I/O length error--Rom  at ro in.length = 5 words = 64 out.length = 16 "
                  "bitsPerWord = 16 allocatedBytesPerWord = 2\n");
    expectCounted(romWideOut,
                  "I/O length error--Rom P at ro in.length = 2 words = 4 "
                  "out.length = 9 bitsPerWord = 8 allocatedBytesPerWord = 1\n");
    expectCounted(romHugeAddress,
                  "I/O length error--Rom  at ro in.length = 32 words = 1 "
                  "out.length = 8 bitsPerWord = 8 allocatedBytesPerWord = 1\n");
}

// Black-box: ROM words copied into a RAM at each rise of one clock and read
// back through IntOut at the rises of a later clock, under -X, until a stop.
TEST(Ram, HeadlessRunThroughTheEntryPoint) {
    std::string out, err;
    EXPECT_EQ(runCommand(std::string(TOVRIN_FIXTURE_DIR) + "/fixture_stim_ram -X", &out, &err, 30),
              0);
    EXPECT_EQ(err, readFile(std::string(TOVRIN_GOLDEN_DIR) + "/stim_ram.stderr"));
}
