// Signals, the wire registry and descriptors.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "harness.h"
#include "kernel/driver.h"
#include "kernel/netlist.h"
#include "kernel/registration.h"

// Checks how signals get their wire numbers and names, how selections, slices and joins map back
// to those wires, and how descriptors build positions and labels. Wires are numbered in order of
// declaration after the two constants, so the first wire a test declares after a reset is number
// 2. Signals declared inside a circuit function are gone when it returns, so such functions copy
// what they saw into file-level variables for the test to compare. Errors are observed either as
// captured standard error plus a count in phaseOne, or as the exit of a child process.
static void noCircuit() {}

// Even an empty circuit has these two wires, and its display level is 1 rather than 0.
TEST(SignalRegistry, ConstantsOwnWiresZeroAndOne) {
    buildCircuit(noCircuit);
    EXPECT_EQ(phaseTwo->numberOfSignals, 2);
    EXPECT_EQ(phaseTwo->numberOfComponents, 0);
    EXPECT_EQ(phaseTwo->maxGraphicDisplayLevel, 1);
    EXPECT_STREQ(phaseTwo->signalNames[0], "Zero[0]");
    EXPECT_STREQ(phaseTwo->signalNames[1], "One[0]");
    EXPECT_EQ(phaseTwo->signalInitializations[0], ZERO);
    EXPECT_EQ(phaseTwo->signalInitializations[1], ONE);
    EXPECT_EQ(phaseTwo->constSignals[0], 1);
    EXPECT_EQ(phaseTwo->constSignals[1], 1);
    EXPECT_EQ(Zero.serialNumber[0], 0);
    EXPECT_EQ(One.serialNumber[0], 1);
    // A circuit with no components ends the run at once.
    EXPECT_EQ(done, 1);
}

// Filled by declareSome while its signals exist and read by the test after the build.
static int pcBit15, pcLen;
static std::string pcBit15Name, joinedName, joinedBit3Name, clockBitName;
static int joined[16], sliceKeep[4], sliceRev[4];

static void declareSome() {
    Signal pc(16, "PC");
    Signal bit = pc[15];
    pcBit15 = bit.serialNumber[0];
    pcLen = bit.length;
    pcBit15Name = bit.nameTag;
    Signal none(0, "none");
    Signal a(8, "a"), b(8, "b");
    // The parentheses are needed: without them the comma would separate two declarations instead
    // of calling the joining operator. The left operand supplies the high bits.
    Signal ab = (a, b);
    joinedName = ab.nameTag;
    joinedBit3Name = ab[3].nameTag;
    for (int i = 0; i < 16; i++) joined[i] = ab.serialNumber[i];
    // The second argument of sub names the source bit that becomes bit 0, and the first the one
    // that becomes the top bit. So sub(3, 0) keeps the order and sub(0, 3) reverses it: rev's bit
    // 0 is PC[3], wire 5.
    Signal keep = pc.sub(3, 0), rev = pc.sub(0, 3);
    for (int i = 0; i < 4; i++) {
        sliceKeep[i] = keep.serialNumber[i];
        sliceRev[i] = rev.serialNumber[i];
    }
    Signal clock(1, "clock");
    clockBitName = clock[0].nameTag;
}

// The total also shows that selecting, slicing and joining register no wires of their own: they
// reuse the numbers of their sources.
TEST(SignalRegistry, DeclarationSelectionSlicingConcatenation) {
    buildCircuit(declareSome);
    // PC is wires 2..17; the empty signal registers nothing; a is 18..25, b 26..33.
    EXPECT_EQ(phaseTwo->numberOfSignals, 2 + 16 + 16 + 1);
    EXPECT_STREQ(phaseTwo->signalNames[2], "PC[0]");
    EXPECT_STREQ(phaseTwo->signalNames[17], "PC[15]");
    EXPECT_EQ(phaseTwo->signalInitializations[17], UNINITIALIZED);
    EXPECT_EQ(phaseTwo->constSignals[17], 0);
    EXPECT_EQ(pcBit15, 17);
    EXPECT_EQ(pcLen, 1);
    EXPECT_EQ(pcBit15Name, "PC[15]");
    EXPECT_EQ(joinedName, "a,b");
    EXPECT_EQ(joinedBit3Name, "a,b[3]");
    EXPECT_EQ(joined[0], 26);   // b's bit 0
    EXPECT_EQ(joined[15], 25);  // a's bit 7
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(sliceKeep[i], 2 + i);
        EXPECT_EQ(sliceRev[i], 2 + 3 - i);
    }
    EXPECT_STREQ(phaseTwo->signalNames[34], "clock[0]");
    // Selecting from a signal one wire wide keeps the plain name, although the registry lists that
    // wire with its index.
    EXPECT_EQ(clockBitName, "clock");
}

static void subscript(int s) {
    Signal pc(16, "PC");
    Signal bit = pc[s];
    (void)bit;
}

// Both rows sit just outside the valid range 0 to 15. The expected text is a regular expression,
// hence the escaped brackets, and each call runs in a child process because the bad subscript ends
// the program.
TEST(SignalRegistryDeathTest, SubscriptOutOfRangeEndsWithStatusOne) {
    struct Row {
        int sub;
        const char* text;
    } rows[] = {{-1, "  -- Signal = PC sub = -1"}, {16, "  -- Signal = PC sub = 16"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sub);
        EXPECT_EXIT(subscript(r.sub), ::testing::ExitedWithCode(1),
                    std::string("Signal :: operator\\[\\] subscript out of range--\n") +
                        "  -- Signal = PC sub = " + std::to_string(r.sub));
    }
    // A signal with no wires has no valid subscript, so even 0 fails.
    EXPECT_EXIT(noWires()[0], ::testing::ExitedWithCode(1), "Signal = UnNamed sub = 0");
}

static int badSliceWires[3];
// The slice is 3 wide: bit 0 is s[3], wire 2 + 3 = 5, while bits 1 and 2 would be source bits 4
// and 5, which s does not have.
static void badSlice() {
    Signal s(4, "s");
    Signal t = s.sub(5, 3);
    for (int i = 0; i < 3; i++) badSliceWires[i] = t.serialNumber[i];
}

TEST(SignalRegistry, BadSliceIsReportedAndCountedAsConstructionError) {
    std::string err = captureStderr([] {
        kernelResetForTest();
        badSlice();
    });
    EXPECT_EQ(err, "Signal member sub(int,int)--bad range: 5,3\nSource length = 4\n");
    EXPECT_EQ(phaseOne->fatalDiagnosticCount, 1);
    // Positions beyond the source read the constant Zero wire.
    EXPECT_EQ(badSliceWires[0], 5);
    EXPECT_EQ(badSliceWires[1], 0);
    EXPECT_EQ(badSliceWires[2], 0);
}

// Bad slices of every width are reported and counted the same way; up to
// maxBadSliceWidth wires they keep their requested width, beyond it they
// get no wires instead of an allocation of gigabytes.
TEST(SignalRegistry, AbsurdSliceGetsNoWires) {
    // The second and third rows straddle the limit: 65536 wires are kept, 65537 are not. The last
    // two ask for widths of 4000000001 and 2^32, which do not fit in a 32-bit int, so the width
    // cannot be computed in plain int arithmetic.
    struct Row {
        int start, end;
        int length;
    } rows[] = {
        // start        end          length of the result
        {0, 9, 10},
        {0, 65535, 65536},
        {0, 65536, 0},
        {0, 2000000000, 0},
        {-2000000000, 3, 0},
        {2000000000, -2000000000, 0},
        {INT_MIN, INT_MAX, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.start) + "," + std::to_string(r.end));
        // Starts at a value no row expects, so a length that was never set cannot pass for an
        // empty result.
        int length = -1;
        std::string err = captureStderr([&] {
            kernelResetForTest();
            Signal s(4, "s");
            Signal t = s.sub(r.start, r.end);
            length = t.length;
            // The last bit is source bit 0, the first wire of s.
            if (length > 0) {
                EXPECT_EQ(t.serialNumber[length - 1], 2);
            }
        });
        EXPECT_EQ(err, "Signal member sub(int,int)--bad range: " + std::to_string(r.start) + "," +
                           std::to_string(r.end) + "\nSource length = 4\n");
        // The count is 1 in every row because each one resets the kernel first.
        EXPECT_EQ(phaseOne->fatalDiagnosticCount, 1);
        EXPECT_EQ(length, r.length);
    }
}

// After the assignment a still holds its own wire 2, not b's wire 3.
TEST(SignalRegistry, AssignmentOnlyPrintsItsMessage) {
    std::string err = captureStderr([] {
        kernelResetForTest();
        Signal a(1, "a"), b(1, "b");
        a = b;
        EXPECT_EQ(a.serialNumber[0], 2);
    });
    EXPECT_EQ(err,
              "Assignment from SignalName = b to Signal Name = a not implemented.\n"
              "  Try to use initialization instead -- or talk to the Prof.\n");
}

TEST(SignalRegistry, SignalValueNames) {
    std::string err = captureStderr([] {
        // Value 5 lies one past the last named value and must give the fallback text. The bars
        // mark where each name ends, so an empty or run-on name would show.
        for (int v = 0; v <= 5; v++) {
            saySignalValue((SignalValue)v);
            std::cerr << "|";
        }
    });
    EXPECT_EQ(err, "ZERO|UNINITIALIZED|XXX|HIZ|ONE|NOT A SIGNAL|");
}

// The level counts the chain of parents, not the dots in the text: "ad.ac-ae" is level 1, while a
// child of "ab" is level 2.
TEST(Descriptor, LevelsPositionsAndLabels) {
    SD top("ol-sn");
    EXPECT_EQ(top.graphicLevel, 1);
    EXPECT_STREQ(top.graphicPosition, "ol-sn");
    EXPECT_EQ(top.decal, nullptr);
    SD twoFields("ad.ac-ae");
    EXPECT_EQ(twoFields.graphicLevel, 1);
    SD parent("ab");
    SD child(parent, "cd");
    SD grandChild(child, "ef");
    EXPECT_EQ(child.graphicLevel, 2);
    EXPECT_STREQ(child.graphicPosition, "ab.cd");
    EXPECT_EQ(grandChild.graphicLevel, 3);
    EXPECT_STREQ(grandChild.graphicPosition, "ab.cd.ef");

    // Labels join parent first, as X and Y give XY. When just one side has a label it is used
    // alone, and when neither has one the result is a null pointer, not an empty string.
    SD px("ab", "X");
    EXPECT_STREQ(SD(px, "cd", "Y").decal, "XY");
    EXPECT_STREQ(SD(px, "cd").decal, "X");
    EXPECT_STREQ(SD(parent, "cd", "Y").decal, "Y");
    EXPECT_EQ(SD(parent, "cd").decal, nullptr);
}
