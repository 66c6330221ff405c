// Memory checks with valgrind's memcheck: the processor's test bench
// (build/tovrin -X -T 222), the headless fixture circuits (clock, power-on
// part, switches, probes, ROM, RAM, text outputs, counter, counted and
// immediate construction errors) and every case of the bad-circuit fixture
// run under memcheck. Any invalid read or write or any use of an
// uninitialised value fails the test; so does a missing valgrind.
//
// Each run's own output must be what it is without memcheck: its exit
// status, and its error stream where a golden file holds it. Memcheck's
// reports go to a log file of their own. The runs are spread over a few
// worker threads to keep the test within about half a minute.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

#if defined(__SANITIZE_ADDRESS__)
#define TOVRIN_ASAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVRIN_ASAN_BUILD 1
#endif
#endif

namespace {

struct MemcheckRun {
    std::string env;      // environment assignments before the command, or empty
    std::string program;  // path of the executable
    std::string options;
    int status;          // expected exit status; -2: 0 or 1, as the case decides
    std::string golden;  // expected error stream (file in tests/golden), or empty
};

struct Result {
    int status = 0;
    std::string err;
    std::string report;  // memcheck's log
};

std::string bin(const char* name) { return std::string(TOVRIN_BIN_DIR) + "/" + name; }
std::string fixture(const char* name) {
    return std::string(TOVRIN_FIXTURE_DIR) + "/fixture_" + name;
}

Result underMemcheck(const MemcheckRun& r) {
    char logPath[] = "/tmp/tovrin_memcheckXXXXXX";
    int fd = mkstemp(logPath);
    close(fd);
    std::string cmd = r.env + " valgrind --error-exitcode=99 --track-origins=yes -q" +
                      " --leak-check=no --log-file=" + logPath + " " + r.program + " " + r.options;
    Result res;
    std::string out;
    res.status = runCommand(cmd, &out, &res.err, 180);
    res.report = readFile(logPath);
    unlink(logPath);
    return res;
}

// The fixture rely_bad lists its case names when no case is named.
std::vector<std::string> badCases() {
    std::string out, err;
    runCommand(fixture("rely_bad") + " -X", &out, &err, 30);
    std::vector<std::string> names;
    std::istringstream in(err);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) names.push_back(line);
    return names;
}

TEST(Memcheck, NoInvalidAccessOrUninitialisedValue) {
#ifdef TOVRIN_ASAN_BUILD
    GTEST_SKIP() << "memcheck cannot run executables built with AddressSanitizer; "
                    "the plain build runs this test";
#endif
    std::string out, err;
    if (runCommand("command -v valgrind", &out, &err, 10) != 0)
        FAIL() << "valgrind is not installed: the memory checks cannot run "
                  "(install the valgrind package)";

    std::vector<MemcheckRun> runs = {
        //  env  program                     options        status  golden
        {"", bin("tovrin"), "-X -T 222", 0, "testbench_X_T222.stderr"},
        {"", bin("tovrin"), "-h", 0, "kernel_help.stderr"},
        {"", fixture("stim_probes"), "-X -T 100", 0, "stim_probes_T100.stderr"},
        {"", fixture("stim_probes"), "-X -T 1000", 0, "stim_probes.stderr"},
        {"", fixture("stim_ram"), "-X -T 1000", 0, "stim_ram.stderr"},
        {"", fixture("stim_textout"), "-X -T 1000", 0, "stim_textout.stderr"},
        {"", fixture("gates_counter"), "-X -T 2000", 0, ""},
        {"", fixture("gates_small"), "-X -T 100", 1, ""},
        {"", fixture("gates_counted"), "-X -T 100", 1, ""},
        {"", fixture("kernel_badslice"), "-X -T 100", 1, ""},
        {"", fixture("kernel_empty"), "-X -E", 0, ""},
        // Never ends by itself without a window: built, flattened, not run.
        {"", fixture("display_probes"), "-X -E", 0, ""},
    };
    std::vector<std::string> cases = badCases();
    EXPECT_GT(cases.size(), 50u) << "fixture_rely_bad listed too few cases";
    for (const std::string& c : cases)
        runs.push_back({"TOVRIN_BAD_CASE=" + c, fixture("rely_bad"), "-X -T 100", -2, ""});

    std::vector<Result> results(runs.size());
    std::atomic<size_t> next{0};
    unsigned workers = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; w++)
        pool.emplace_back([&] {
            for (size_t i = next++; i < runs.size(); i = next++)
                results[i] = underMemcheck(runs[i]);
        });
    for (std::thread& t : pool) t.join();

    for (size_t i = 0; i < runs.size(); i++) {
        const MemcheckRun& r = runs[i];
        const Result& res = results[i];
        SCOPED_TRACE(r.env + " " + r.program + " " + r.options);
        EXPECT_NE(res.status, 99) << "memcheck found errors:\n" << res.report;
        EXPECT_EQ(res.report, "");
        if (r.status == -2) {
            EXPECT_TRUE(res.status == 0 || res.status == 1) << "status " << res.status;
        } else {
            EXPECT_EQ(res.status, r.status);
        }
        if (!r.golden.empty()) {
            EXPECT_EQ(res.err, readFile(std::string(TOVRIN_GOLDEN_DIR) + "/" + r.golden));
        }
    }
}

}  // namespace
