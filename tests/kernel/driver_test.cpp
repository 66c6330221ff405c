// The driver's error contract: every fatal exit of the build goes through
// fatalExit, so a harness whose hook throws ends the build where it catches
// the exception, with the status the program would have ended with, and can
// then build again.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "kernel/fatal.h"
#include "kernel/netlist.h"
#include "storage.h"
#include "tovrin.h"

namespace {

// Counted: the Register is registered, the driver stops after the build.
void badRegister() {
    Signal e(1, "e"), w(1, "w"), d(3, "d"), o(4, "o");
    Register(SD("ab"), e, w, d, o);
}
// At once: the gate stops the build before anything of it is registered.
void badAnd() { And(SD("ab"), Signal(3, "a"), noWires()); }
void oneNot() { Not(SD("aa"), Zero, Signal(1, "n")); }

}  // namespace

TEST(FatalExit, AThrowingHookEndsTheBuildAndTheNextBuildRuns) {
    struct Row {
        void (*build)();
        const char* stderrText;
    } rows[] = {
        {badRegister,
         "I/O lengths mismatch for Register  at ab dataIn.length = 3 write.length = 1"
         " enable.length = 1 out.length = 4\n"
         "1 Fatal Diagnostic(s)--Can't Continue.\n"},
        {badAnd,
         "ERROR -- And with out.length == 0 at ab  length error:  in.length = 3 out.length = 0\n"},
    };
    fatalExitHook = throwFatalExit;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stderrText);
        int status = -1;
        std::string err = captureStderr([&] {
            try {
                buildCircuit(r.build);
            } catch (const FatalExitThrown& thrown) {
                status = thrown.status;
            }
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, r.stderrText);
        // What the failed build left is cleared by the next one.
        EXPECT_EQ(captureStderr([] { buildCircuit(oneNot); }),
                  "There are 1 components.\nThere are 3 signals.\n");
        EXPECT_EQ(phaseTwo->numberOfComponents, 1);
    }
    fatalExitHook = nullptr;
}
