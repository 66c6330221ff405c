// Text output parts: Stderr, IntOut and HexOut, driven through their strobe
// cycle. Inputs are set by events posted one unit ahead and listed as
// outputs of a module box so that they count as driven.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "harness.h"
#include "probes.h"
#include "textout.h"

namespace {

// What the circuit writes on the error stream until it settles.
std::string settled() {
    return captureStderr([] { settle(); });
}

std::string undefinedBits(const char* part) {
    return std::string("\nERROR -- ") + part +
           " component trying to output uninitialized bits \n or bits in transition. state = 4\n";
}

std::vector<int> code;
int strobe, enable;
void buildStderr() {
    Signal en(1, "en"), st(1, "st"), c(8, "c");
    code = serials(c);
    strobe = st.serialNumber[0];
    enable = en.serialNumber[0];
    Module(SD("za"), "drv", noWires(), (en, st, c));
    Stderr(SD("to"), (en, st, c));
}

// One firing: the code is set with the strobe low, then the strobe rises.
std::string strobeOut() {
    injectChange(strobe, ZERO);
    settle();
    injectChange(strobe, ONE);
    return settled();
}

}  // namespace

TEST(Stderr, Characters) {
    buildCircuit(buildStderr);
    injectChange(enable, ONE);
    settle();
    struct Row {
        int code;  // -1: bit 2 XXX
        const char* written;
        // clang-format off
    } rows[] = {
        // code  written
        {65, "A"},      {10, "\n"},    {0, "^@"},     {9, "^I"},     {31, "^_"},
        {32, " "},      {127, "\x7f"}, {128, "|^@"},  {138, "|^J"},  {160, "| "},
        {200, "|H"},    {255, "|\x7f"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        injectWord(code, r.code);
        EXPECT_EQ(strobeOut(), r.written);
    }
    injectWord(code, 65);
    settle();
    injectChange(code[2], XXX);
    EXPECT_EQ(strobeOut(), undefinedBits("Stderr"));
}

// The strobe cycle: one write per rise of the strobe during which the
// enable is ONE when the strobe is first seen ONE.
TEST(Stderr, StrobeCycle) {
    buildCircuit(buildStderr);
    injectWord(code, 65);
    settle();
    struct Step {
        SignalValue enable, strobe;  // HIZ here: leave the wire as it is
        const char* written;
        // clang-format off
    } steps[] = {
        //  enable  strobe  written
        {ZERO, ZERO, ""},  // armed
        {HIZ, ONE, ""},    // strobe seen with the enable ZERO
        {ONE, HIZ, ""},    // an enable that rises meanwhile does nothing
        {HIZ, ZERO, ""},   // armed again
        {HIZ, ONE, "A"},   // fires
        {HIZ, XXX, ""},    // a strobe in transition is still high
        {HIZ, ONE, ""},
        {HIZ, ZERO, ""},
        {HIZ, XXX, ""},    // armed: only ONE fires
        {HIZ, ONE, "A"},
        {XXX, ZERO, ""},
        {HIZ, ONE, ""},    // enable not ONE at the rise
        {ONE, ZERO, ""},
        {HIZ, ONE, "A"},
    };
    // clang-format on
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        if (s.enable != HIZ) injectChange(enable, s.enable);
        if (s.strobe != HIZ) injectChange(strobe, s.strobe);
        EXPECT_EQ(settled(), s.written);
    }
}

TEST(Stderr, StrobeAlreadyHighWhenTheEnableBecomesDefinite) {
    buildCircuit(buildStderr);
    injectWord(code, 65);
    injectChange(strobe, ONE);
    EXPECT_EQ(settled(), "");  // waiting for a definite enable
    injectChange(enable, ONE);
    EXPECT_EQ(settled(), "");  // armed in this evaluation
    injectWord(code, 66);
    EXPECT_EQ(settled(), "B");  // the next evaluation fires
}

namespace {
std::vector<int> data;
int dataWidth;
int ctlStrobe, ctlEnable;
void buildNumbers(bool hex, bool both) {
    Signal en(1, "en"), st(1, "st"), d(dataWidth, "d");
    data = serials(d);
    ctlStrobe = st.serialNumber[0];
    ctlEnable = en.serialNumber[0];
    Module(SD("za"), "drv", noWires(), (en, st, d));
    if (hex || both) HexOut(SD("hx"), (en, st), d);
    if (!hex || both) IntOut(SD("io"), (en, st), d);
}
void buildIntOut() { buildNumbers(false, false); }
void buildHexOut() { buildNumbers(true, false); }
void buildHexThenInt() { buildNumbers(true, true); }

// Sets the data (with one wire optionally indefinite) and fires once.
std::string fire(uint64_t value, int oddBit = -1, SignalValue odd = XXX) {
    injectChange(ctlEnable, ONE);
    injectChange(ctlStrobe, ZERO);
    injectWord(data, value);
    settle();
    if (oddBit >= 0) {
        injectChange(data[oddBit], odd);
        settle();
    }
    injectChange(ctlStrobe, ONE);
    return settled();
}
}  // namespace

TEST(IntOut, Numbers) {
    struct Row {
        int width;
        uint64_t value;
        int oddBit;
        const char* written;
    } rows[] = {
        // width value                  odd bit  written
        {8, 200, -1, "200\n"},
        {0, 0, -1, "0\n"},
        {1, 1, -1, "1\n"},
        {32, 0x80000000u, -1, "2147483648\n"},
        {32, 0xFFFFFFFFu, -1, "4294967295\n"},
        {40, (uint64_t(1) << 39) + 5, -1, "549755813893\n"},
        {64, ~uint64_t(0), -1, "18446744073709551615\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.written);
        dataWidth = r.width;
        buildCircuit(buildIntOut);
        EXPECT_EQ(fire(r.value, r.oddBit), r.written);
        // Data changes alone write nothing.
        injectWord(data, r.value ^ 1);
        EXPECT_EQ(settled(), "");
    }
    dataWidth = 8;
    buildCircuit(buildIntOut);
    EXPECT_EQ(fire(200, 3, HIZ), undefinedBits("IntOut"));
}

TEST(HexOut, Digits) {
    struct Row {
        int width;
        uint64_t value;
        int oddBit;
        std::string written;
    } rows[] = {
        // width value  odd bit  written
        {10, 0x2F5, -1, "2f5"},
        {8, 0x0A, -1, "0a"},
        {3, 5, -1, "5"},
        {0, 0, -1, ""},
        {16, 0xBEEF, -1, "beef"},
        // An indefinite group writes the error lines in place of its digit.
        {8, 0x07, 5, undefinedBits("HexOut") + "7"},
        {9, 0x1FF, 8, undefinedBits("HexOut") + "ff"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.written);
        dataWidth = r.width;
        buildCircuit(buildHexOut);
        EXPECT_EQ(fire(r.value, r.oddBit), r.written);
    }
}

TEST(HexOut, StreamIsDecimalAgainAfterwards) {
    // HexOut is evaluated before IntOut in the same pass.
    dataWidth = 8;
    buildCircuit(buildHexThenInt);
    EXPECT_EQ(fire(0x1A), "1a26\n");
    // Also after an evaluation that does not fire.
    injectChange(ctlStrobe, ZERO);
    EXPECT_EQ(captureStderr([] {
                  settle();
                  std::cerr << 26;
              }),
              "26");
}

namespace {
// Settles with the error stream on /dev/full: true when the failed write
// ended the run (done set, the loop stopped) and the stream shows it.
bool lostWriteEndsTheRun() {
    fflush(nullptr);
    int full = open("/dev/full", O_WRONLY);
    int saved = dup(2);
    dup2(full, 2);
    bool settledNormally = settle();
    dup2(saved, 2);
    close(saved);
    close(full);
    bool failed = std::cerr.fail();
    std::cerr.clear();
    return !settledNormally && done == 1 && failed;
}
void fireStderr() {
    buildCircuit(buildStderr);
    injectChange(enable, ONE);
    injectWord(code, 65);
    injectChange(strobe, ZERO);
    settle();
    injectChange(strobe, ONE);
}
void fireNumber(void (*build)(), int oddBit) {
    dataWidth = 8;
    buildCircuit(build);
    injectChange(ctlEnable, ONE);
    injectChange(ctlStrobe, ZERO);
    injectWord(data, 200);
    settle();
    if (oddBit >= 0) {
        injectChange(data[oddBit], HIZ);
        settle();
    }
    injectChange(ctlStrobe, ONE);
}
}  // namespace

TEST(TextOut, LostWriteEndsTheRun) {
    struct Row {
        const char* what;
        void (*prepare)();
    } rows[] = {
        {"Stderr", fireStderr},
        {"IntOut", [] { fireNumber(buildIntOut, -1); }},
        {"IntOut error lines", [] { fireNumber(buildIntOut, 3); }},
        {"HexOut", [] { fireNumber(buildHexOut, -1); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.prepare();
        EXPECT_TRUE(lostWriteEndsTheRun());
    }
}

namespace {
void stderrNarrow() { Stderr(SD("to"), Signal(9, "in")); }
void intOutWideControl() { IntOut(SD("io"), Signal(3, "c"), Signal(8, "d")); }
void intOutTooWide() { IntOut(SD("io"), Signal(2, "c"), Signal(65, "d")); }
void hexOutNarrowControl() { HexOut(SD("hx"), Signal(1, "c"), Signal(8, "d")); }
}  // namespace

TEST(TextOut, ConstructionErrors) {
    expectCounted(stderrNarrow, "I/O length error--Stderr() at to in.length = 9 should be 10.\n");
    expectCounted(intOutWideControl,
                  "I/O length error--IntOut() at io control.length = 3 should be 2.\n");
    expectCounted(intOutTooWide,
                  "I/O length error--IntOut() at io data.length = 65 should be at most 64.\n");
    expectCounted(hexOutNarrowControl,
                  "I/O length error--HexOut() at hx control.length = 1 should be 2.\n");
}

// Black-box: the real entry point under -X writes the characters, decimal
// and hexadecimal numbers of a ROM's words at each clock rise, and the
// error lines of an IntOut on undriven wires; a stop part ends the run.
TEST(TextOut, HeadlessRunThroughTheEntryPoint) {
    std::string out, err;
    EXPECT_EQ(
        runCommand(std::string(TOVRIN_FIXTURE_DIR) + "/fixture_stim_textout -X", &out, &err, 30),
        0);
    EXPECT_EQ(err, readFile(std::string(TOVRIN_GOLDEN_DIR) + "/stim_textout.stderr"));
}
