// Timing of the register file and its read ports in the test bench, as the
// transition rule decides it: a change from ZERO to XXX takes the quick
// delay, from ONE to XXX the lazy one, and from XXX to a value the lazy one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "kernel/netlist.h"
#include "simnet.h"

namespace {

// Wires of the processor's internal nets in the test bench (its first
// internal net begins at wire 508).
const int kSrc1 = 508 + 213, kSrc1Sel = 508 + 230, kSrc2 = 508 + 126;
const int kReg0 = 195, kReg1 = 260;  // test-bench nets

TEST(PipeTiming, ReadPortWithSelectZeroFollows17AfterSelectAndReg0) {
    captureStderr([] {
        buildCircuit(simnet);
        EXPECT_STREQ(phaseTwo->signalNames[kSrc1], "src1[0]");
        EXPECT_STREQ(phaseTwo->signalNames[kSrc1Sel], "src1_sel[0]");
        History h;
        for (int i = 0; i < 16; i++) h.wires.push_back(kSrc1 + i);
        for (int i = 0; i < 3; i++) h.wires.push_back(kSrc1Sel + i);
        for (int i = 0; i < 16; i++) h.wires.push_back(kReg0 + i);
        h.stepUntilSettled();
        for (size_t i = 0; i < h.wires.size(); i++) EXPECT_EQ(h.changes[i].back().second, ZERO);
        SimTime port = h.lastChange(0, 16), sel = h.lastChange(16, 3), reg0 = h.lastChange(19, 16);
        EXPECT_EQ(reg0, 10u);
        EXPECT_EQ(port, std::max(sel, reg0) + 17);
    });
}

// Press 31 writes r1 = 00F0 over 000C while word 14 in the decode stage
// selects r1 on read port 2: bits 4 to 7 rise, bits 2 and 3 fall.
TEST(PipeTiming, WriteAndReadInOneCycle) {
    struct Sample {
        int offset;
        int wire;
        SignalValue value;
    };
    // clang-format off
    const Sample samples[] = {
        // +time wire          value
        {32, kReg1 + 4, ZERO}, {33, kReg1 + 4, XXX},  {37, kReg1 + 4, ONE},
        {32, kReg1 + 2, ONE},  {33, kReg1 + 2, XXX},  {37, kReg1 + 2, ZERO},
        {45, kSrc2 + 4, ZERO}, {46, kSrc2 + 4, XXX},  {53, kSrc2 + 4, XXX},
        {54, kSrc2 + 4, ONE},  {49, kSrc2 + 2, ONE},  {50, kSrc2 + 2, XXX},
        {53, kSrc2 + 2, XXX},  {54, kSrc2 + 2, ZERO}, {54, kSrc2 + 0, ZERO},
        {54, kSrc2 + 8, ZERO},
    };
    // clang-format on
    captureStderr([&] {
        buildCircuit(simnet);
        EXPECT_STREQ(phaseTwo->signalNames[kSrc2], "src2[0]");
        settle();
        pressKey('0');
        settle();
        for (int p = 1; p < 31; p++) {
            pressKey('1');
            settle();
        }
        SimTime t1 = now();
        pressKey('1');
        History h;
        for (const Sample& s : samples) h.wires.push_back(s.wire);
        h.stepUntilSettled();
        for (size_t i = 0; i < h.wires.size(); i++)
            EXPECT_EQ(h.at(i, t1 + samples[i].offset), samples[i].value)
                << phaseTwo->signalNames[samples[i].wire] << " at T1+" << samples[i].offset;
    });
}

}  // namespace
