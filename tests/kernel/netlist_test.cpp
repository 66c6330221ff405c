// Registration, flattening, connectivity warnings and activation lists.
#include <gtest/gtest.h>

#include "display/icons.h"
#include "harness.h"
#include "kernel/driver.h"
#include "kernel/netlist.h"
#include "kernel/registration.h"

// Builds small circuits of components that do nothing and compares the tables the kernel derives
// from them with values worked out by hand. A circuit function declares wires and places
// components; buildCircuit runs it, and the tests then read the results from the globals phaseTwo
// and phaseThree. Components are numbered from 0 in the order they are placed, so the indices in
// the expectations hold only while the calls in keysAndLevels and connectivity keep their order.
static void nop(int) {}

// Registers a component with the given ports at level-1 position "aa".
static void place(const Signal& in, const Signal& ctl, const Signal& out, int selfAct = 0,
                  const SD& sd = SD("aa")) {
    addStandardComponent(nop, rectIcon, nullptr, nullptr, 0, selfAct, "Part", sd, in, ctl, out, 0,
                         nullptr, 0, nullptr, 0, 0, 0);
}

// The loop uses up indices 0 to 11, so the key added after it gets 12, the index that the next
// placed component takes. Moving the add call changes the number the test expects.
static void keysAndLevels() {
    Signal w(20, "w");
    for (int i = 0; i < 12; i++) place(noWires(), noWires(), w[i]);
    // 12 components exist: the key binds to component 12.
    phaseOne->switchList.add(57, '1');
    // Each SD built on another lies one level deeper, so l3 is at level 3, the deepest here, and
    // its position joins all three fields.
    SD top("ab");
    SD l2(top, "cd");
    SD l3(l2, "ef");
    place(noWires(), noWires(), w[12], 0, l3);
    place(noWires(), noWires(), w[13], 0, SD("ab", "ALU"));
    const int params[2] = {5, 6};
    addStandardComponent(nop, rectIcon, nullptr, nullptr, 1, 0, "Box", l2, w.sub(1, 0), noWires(),
                         w[14], 2, params, 0, nullptr, 3, 0, 2);
}

TEST(Netlist, FlatteningCopiesRecordsKeysAndLevels) {
    buildCircuit(keysAndLevels);
    EXPECT_EQ(phaseTwo->numberOfComponents, 15);
    EXPECT_EQ(phaseTwo->numberOfSwitches, 1);
    // The record holds the key's character code ('1' is 49 in ASCII), the component number and the
    // first argument of add.
    EXPECT_EQ(phaseTwo->activationsFromWindow[0][0], 49);
    EXPECT_EQ(phaseTwo->activationsFromWindow[0][1], 12);
    EXPECT_EQ(phaseTwo->activationsFromWindow[0][2], 57);
    EXPECT_EQ(phaseTwo->maxGraphicDisplayLevel, 3);
    EXPECT_STREQ(phaseTwo->rcpos[12], "ab.cd.ef");
    EXPECT_STREQ(phaseTwo->decal[12], "Part");
    EXPECT_STREQ(phaseTwo->decal[13], "ALU");
    EXPECT_EQ(phaseTwo->numberOfControlInputs[0], 0);
    EXPECT_EQ(phaseTwo->controlInputs[0], nullptr);
    EXPECT_EQ(phaseTwo->numberOfDataInputs[14], 2);
    EXPECT_EQ(phaseTwo->integerParameters[14][1], 6);
    EXPECT_EQ(phaseTwo->numberOfInternal32BitVariables[14], 3);
    EXPECT_NE(phaseTwo->internal8BitVariables[14], nullptr);
    EXPECT_EQ(phaseTwo->outputOverloadable[14], 1);
    EXPECT_EQ(phaseTwo->iconArray[0], rectIcon);
}

// The 10 signals are the 8 wires of w plus the two constants. EXPECT_EXIT runs its block in a
// child process, so neither the exit nor the raised error count reaches this one.
TEST(Netlist, PhaseOneReportsCountsOrStopsOnCountedErrors) {
    std::string err = captureStderr([] {
        kernelResetForTest();
        Signal w(8, "w");
        place(noWires(), noWires(), w[0]);
        place(noWires(), noWires(), w[1]);
        place(noWires(), noWires(), w[2]);
        phaseOne->endPhase();
    });
    EXPECT_EQ(err, "There are 3 components.\nThere are 10 signals.\n");
    EXPECT_EXIT(
        {
            kernelResetForTest();
            phaseOne->fatalDiagnosticCount = 1;
            phaseOne->endPhase();
        },
        ::testing::ExitedWithCode(1), "^1 Fatal Diagnostic\\(s\\)--Can't Continue.\n$");
}

static int undriven, readByOthers;
// Wires 0 and 1 belong to Zero and One, so u is wire 2 and y[i] is wire 3 + i, 11 in all. The
// numbers at the line ends are component indices, which the warnings and activation lists refer
// to.
static void connectivity() {
    Signal u(1, "u");
    Signal y(8, "y");
    undriven = u.serialNumber[0];
    place(Zero, One, y[0]);             // 0: constants never warn
    place(noWires(), noWires(), y[1]);  // 1
    place(noWires(), noWires(), y[2]);  // 2
    place(y[0], noWires(), y[3]);       // 3: driven input
    place(u, noWires(), y[4]);          // 4
    // 5: a tri-state style driver of y[5]
    addStandardComponent(nop, tsbIcon, nullptr, nullptr, 1, 0, "Tsb", SD("aa"), noWires(),
                         noWires(), y[5], 0, nullptr, 0, nullptr, 0, 0, 0);
    place(noWires(), u, y[6]);             // 6
    place(y[5], noWires(), y[7]);          // 7
    // The inner parentheses make the comma join two signals into one data input; without them they
    // would be two separate arguments.
    place((y[3], y[3]), y[3], noWires());  // 8: reads y[3] three times
    place(u, noWires(), noWires());        // 9
    // 10: self-activating, output y[1] read by 7? no: y[2] is read by 11 and 1
    place(noWires(), noWires(), y[2], 1);
    place(y[2], noWires(), noWires());  // 11
    readByOthers = y.serialNumber[2];
}

// Warnings go by reader, not by wire: the single undriven wire u gives three, from components 4, 6
// and 9.
TEST(Netlist, ConnectivityWarningsInComponentOrder) {
    std::string err = captureStderr([] { buildCircuit(connectivity); });
    std::string expected =
        "There are 12 components.\nThere are 11 signals.\n"
        "Warning -- signal[2] u[0] has no driver, cmp = 4 Part at aa has unconnected DATA input, "
        "position = 0\n"
        "Warning -- signal[2] has no driver, cmp = 6 Part at aa has unconnected CONTROL input, "
        "position = 0\n"
        "Warning -- signal[2] u[0] has no driver, cmp = 9 Part at aa has unconnected DATA input, "
        "position = 0\n"
        "There are 3 inputUnconnectedWarnings\n";
    EXPECT_EQ(err, expected);
    // Each reader once, ascending; a self-activating driver joins its own output's list.
    int w3 = phaseTwo->outputs[3][0];
    ASSERT_EQ(phaseThree->lengthOfActivationList[w3], 1);
    EXPECT_EQ(phaseThree->activationList[w3][0], 8);
    int w2 = readByOthers;
    // Components 2 and 10 both drive y[2], but only 10 was placed with selfAct set, so 2 is absent
    // from the list.
    ASSERT_EQ(phaseThree->lengthOfActivationList[w2], 2);
    EXPECT_EQ(phaseThree->activationList[w2][0], 10);
    EXPECT_EQ(phaseThree->activationList[w2][1], 11);
    // Nothing reads y[7].
    EXPECT_EQ(phaseThree->lengthOfActivationList[phaseTwo->outputs[7][0]], 0);
}
