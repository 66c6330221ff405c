// The sanitizer build run by hand, without the LSAN_OPTIONS that CTest
// sets: a clean run, headless or in a window closed with F10, ends with
// its own status and error stream, the phases' arrays suppressed by the
// list built into the library; a real leak is still reported and fails the
// run. Built and registered only in the sanitizer build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../display/xsession.h"
#include "harness.h"

namespace {

std::string bin(const char* name) { return std::string(TOVRIN_BIN_DIR) + "/" + name; }
std::string golden(const char* name) {
    return readFile(std::string(TOVRIN_GOLDEN_DIR) + "/" + name);
}
const char* const withoutOptions = "env -u LSAN_OPTIONS -u ASAN_OPTIONS ";
const char* const leakReport = "ERROR: LeakSanitizer: detected memory leaks";

TEST(Sanitizer, CleanRunsEndAsTheyDoWithoutLeakOptions) {
    struct Row {
        std::string program;
        const char* options;
        int status;
        std::string err;  // the whole error stream, or empty: not compared
    } rows[] = {
        {bin("tovrin"), "-X -T 222", 0, golden("testbench_X_T222.stderr")},
        {bin("tovrin"), "-h", 0, golden("kernel_help.stderr")},
        {xsession::fixture("stim_textout"), "-X -T 1000", 0, golden("stim_textout.stderr")},
        {xsession::fixture("stim_ram"), "-X -T 1000", 0, golden("stim_ram.stderr")},
        {xsession::fixture("kernel_empty"), "-X -E", 0, ""},
        {xsession::fixture("gates_counted"), "-X -T 100", 1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.program + " " + r.options);
        std::string out, err;
        EXPECT_EQ(runCommand(withoutOptions + r.program + " " + r.options, &out, &err), r.status)
            << err;
        EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
        if (!r.err.empty()) {
            EXPECT_EQ(err, r.err);
        }
    }
}

TEST(Sanitizer, WindowRunClosedWithF10EndsWithStatusZero) {
    REQUIRE_X_SERVER();
    // The program inherits the test's environment.
    unsetenv("LSAN_OPTIONS");
    unsetenv("ASAN_OPTIONS");
    xsession::Program sim(bin("tovrin"), {});
    Window w = xsession::findWindow();
    ASSERT_NE(w, 0u) << sim.err();
    xsession::key(w, "F10");
    EXPECT_EQ(sim.wait(), 0) << sim.err();
    EXPECT_EQ(sim.err().find("Sanitizer"), std::string::npos) << sim.err();
}

TEST(Sanitizer, ARealLeakIsStillReported) {
    std::string out, err;
    int status =
        runCommand(withoutOptions + xsession::fixture("sanitizer_leak") + " -X -E", &out, &err);
    EXPECT_NE(status, 0);
    size_t report = err.find(leakReport);
    ASSERT_NE(report, std::string::npos) << err;
    // The lost array, allocated in the circuit's build.
    EXPECT_NE(err.find("256 byte(s) in 1 object(s)"), std::string::npos) << err;
    EXPECT_NE(err.find("in simnet"), std::string::npos) << err;
}

}  // namespace
