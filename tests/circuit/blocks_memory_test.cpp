// The processor's memory: the program ROM, the two RAM byte halves, the
// address decoding and the tri-state data bus, placed alone in a fixture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "blocks.h"
#include "blocks_fixture.h"
#include "kernel/netlist.h"

namespace {

Port mReq, mRead, mAddr, mDataIn, mDataOut;

void buildMemory() {
    Signal req(1, "memory"), read(1, "read"), addr(16, "AddrBus"), in(16, "DataWrite");
    Signal out(16, "DataBus");
    Memory(SD("ol-sn"), req, read, addr, in, out);
    mReq.save(req);
    mRead.save(read);
    mAddr.save(addr);
    mDataIn.save(in);
    mDataOut.save(out);
}

// A port made of the wires declared as <name>[0] .. <name>[n-1].
Port named(const char* name, int n) {
    Port p;
    p.n = n;
    for (int i = 0; i < n; i++)
        p.w[i] = wireNamed((std::string(name) + "[" + std::to_string(i) + "]").c_str());
    return p;
}

void idle() {
    drive(mReq, 0);
    drive(mRead, 1);
    ASSERT_TRUE(settle());
}

// A read as the processor makes it: address first, then the request.
int readWord(unsigned addr) {
    idle();
    drive(mAddr, addr);
    EXPECT_TRUE(settle());
    drive(mReq, 1);
    EXPECT_TRUE(settle());
    return value(mDataOut);
}

// A store: address and data, the request, then Read falls and rises again.
void writeWord(unsigned addr, unsigned data) {
    idle();
    drive(mAddr, addr);
    drive(mDataIn, data);
    ASSERT_TRUE(settle());
    drive(mReq, 1);
    ASSERT_TRUE(settle());
    drive(mRead, 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(value(mDataOut), (int)data);  // the word being written is on the bus
    drive(mRead, 1);
    ASSERT_TRUE(settle());
    driveText(mDataIn, "ZZZZZZZZZZZZZZZZ");  // the store data is driven no longer
    ASSERT_TRUE(settle());
}

// The program of the reference run, word by word.
// clang-format off
const int programWords[64] = {
    0x0A0C, 0x12C0, 0x1A30, 0x2201, 0x2A02, 0x3203, 0x3A04, 0x0000,  //  0- 7
    0x0000, 0x0000, 0x0000, 0x0813, 0x2021, 0x2829, 0x3031, 0x3839,  //  8-15
    0, 0, 0, 0, 0, 0, 0, 0,                                          // 16-23
    0, 0, 0, 0, 0, 0, 0, 0,                                          // 24-31
    0xFFFE, 0, 0, 0, 0, 0, 0, 0,                                     // 32-39
    0, 0, 0, 0, 0, 0, 0, 0,                                          // 40-47
    0, 0, 0, 0, 0, 0, 0, 0,                                          // 48-55
    0, 0, 0, 0, 0, 0, 0, 0,                                          // 56-63
};
// clang-format on

TEST(Memory, RomDump) {
    build(buildMemory);
    std::string conflicts = captureStdout([] {
        for (unsigned a = 0; a < 64; a++) {
            SCOPED_TRACE(a);
            EXPECT_EQ(readWord(a), programWords[a]);
        }
    });
    EXPECT_EQ(conflicts, "");
}

// Bits 15-7 of the address are not decoded: the map repeats every 128 words.
TEST(Memory, AddressesRepeat) {
    struct Row {
        unsigned addr;
        int word;
    };
    // clang-format off
    const Row rows[] = {
        {0x0080, 0x0A0C}, {0xFF8B, 0x0813}, {0x1220, 0xFFFE}, {0x7F8F, 0x3839},
    };
    // clang-format on
    build(buildMemory);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.addr);
        EXPECT_EQ(readWord(r.addr), r.word);
    }
}

TEST(Memory, RamStoreAndLoadThroughBothByteHalves) {
    build(buildMemory);
    std::string conflicts = captureStdout([] {
        writeWord(0x0045, 0x1234);
        EXPECT_EQ(readWord(0x0045), 0x1234);
        EXPECT_EQ(value(named("Ram1Out", 8)), 0x12);  // the high byte's RAM
        EXPECT_EQ(value(named("Ram2Out", 8)), 0x34);
        EXPECT_EQ(readWord(0x00C5), 0x1234);
        writeWord(0x0046, 0xA55A);
        EXPECT_EQ(readWord(0x0046), 0xA55A);
        EXPECT_EQ(readWord(0x0045), 0x1234);
        writeWord(0x0005, 0xFFFF);  // a store into the ROM half changes nothing
        EXPECT_EQ(readWord(0x0005), 0x3203);
        EXPECT_EQ(readWord(0x0045), 0x1234);
        writeWord(0x0045, 0x00FF);  // the whole word is replaced
        EXPECT_EQ(readWord(0x0045), 0x00FF);
    });
    EXPECT_EQ(conflicts, "");
}

// No driver passes a value that is not definite: an unwritten RAM word, and
// between accesses an undriven DataIn, leave the bus at HIZ.
TEST(Memory, UndrivenBusIsHiz) {
    build(buildMemory);
    readWord(0x0047);
    for (int i = 0; i < 16; i++) EXPECT_EQ(bit(mDataOut, i), HIZ) << i;
    idle();
    for (int i = 0; i < 16; i++) EXPECT_EQ(bit(mDataOut, i), HIZ) << i;
    drive(mDataIn, 0xBEEF);  // passed through while no read is under way
    ASSERT_TRUE(settle());
    EXPECT_EQ(value(mDataOut), 0xBEEF);
}

TEST(Memory, WriteWithIndeterminateAddress) {
    build(buildMemory);
    idle();
    driveText(mAddr, "000000000100000X");
    drive(mDataIn, 0x5A5A);
    ASSERT_TRUE(settle());
    drive(mReq, 1);
    ASSERT_TRUE(settle());
    drive(mRead, 0);
    std::string err = captureStderr([] { ASSERT_TRUE(settle()); });
    EXPECT_EQ(err,
              "ERROR-- Ram at ol-sn.ad-ed componentNumber = 2\n"
              "     Attempt to write with indeterminate write-port address.\n"
              "     The component is probably enabled when it shouldn't be.\n"
              "ERROR-- Ram at ol-sn.af-ef componentNumber = 3\n"
              "     Attempt to write with indeterminate write-port address.\n"
              "     The component is probably enabled when it shouldn't be.\n");
    drive(mRead, 1);
    ASSERT_TRUE(settle());
    driveText(mDataIn, "ZZZZZZZZZZZZZZZZ");
    for (unsigned a : {0x0040u, 0x0041u}) {  // nothing was stored
        readWord(a);
        for (int i = 0; i < 16; i++) EXPECT_EQ(bit(mDataOut, i), HIZ) << a << " " << i;
    }
}

TEST(Memory, Counts) {
    build(buildMemory);
    EXPECT_EQ(phaseTwo->numberOfComponents, 61);
    EXPECT_EQ(phaseTwo->numberOfSignals - 2 - 50, 39);
    EXPECT_STREQ(phaseTwo->decal[0], "Memory");
    EXPECT_EQ(phaseTwo->numberOfDataInputs[0], 34);
    EXPECT_EQ(phaseTwo->numberOfOutputs[0], 16);
    // The decoding modules' own parts: a box and two gates, a box and four.
    struct Row {
        const char* name;
        int components;
    };
    const Row rows[] = {{"MemAddr1", 3}, {"MemAddr2", 5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        int box = -1;
        for (int c = 0; c < phaseTwo->numberOfComponents; c++)
            if (strcmp(phaseTwo->decal[c], r.name) == 0) box = c;
        ASSERT_GE(box, 0);
        EXPECT_EQ(phaseTwo->numberOfDataInputs[box], 3);
        int parts = 0;
        for (int c = box + 1; c < phaseTwo->numberOfComponents; c++)
            if (phaseTwo->graphicLevel[c] > phaseTwo->graphicLevel[box]) parts++;
            else break;
        EXPECT_EQ(1 + parts, r.components);
    }
}

}  // namespace
