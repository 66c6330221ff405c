// The X server going away under a running simulation: the lost connection
// ends the process from inside the display library, quickly, with no hang,
// after one line that says so.
#include <gtest/gtest.h>

#include <cstdlib>

#include "xsession.h"

using namespace xsession;

TEST(XFaults, KilledServerEndsTheRunWithStatusOne) {
    struct Row {
        const char* what;
        std::vector<std::string> args;
    } rows[] = {
        {"idle run, queue empty", {}},
        {"slowed run with the status line", {"-t", "-K", "22"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A server of this row's own, which the test kills.
        Server server(24);
        ASSERT_NE(server.display, nullptr) << "no X server of the test's own: " << server.failure;
        Program sim(std::string(TOVRIN_BIN_DIR) + "/tovrin", r.args, &server);
        ASSERT_NE(findWindow("Tovrin v20190215", 10000, server.display), 0u) << sim.err();
        ASSERT_TRUE(sim.running()) << "the program ended before the fault";
        server.stop(SIGKILL);
        EXPECT_EQ(sim.wait(5000), 1) << sim.err();
        std::string err = sim.err();
        size_t lost = err.find("The connection to the X server was lost\n");
        ASSERT_NE(lost, std::string::npos) << err;
        EXPECT_EQ(lost + 40, err.size()) << "one line, the last: " << err;
    }
}

// Whether process pid ignores SIGPIPE (its SigIgn mask in /proc).
static bool ignoresSigpipe(pid_t pid) {
    std::string status = readAll("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("\nSigIgn:");
    if (at == std::string::npos) return false;
    unsigned long long mask = std::strtoull(status.c_str() + at + 8, nullptr, 16);
    return (mask >> (SIGPIPE - 1)) & 1;
}

// The server killed while the program draws at full speed: Xlib's write
// to the dead connection must fail and reach the same end, not raise
// SIGPIPE, which the program therefore ignores. Whether a write or a read
// meets the loss first is a race, repeated here on a server of each
// trial's own.
TEST(XFaults, KilledServerUnderADrawingRunEndsWithStatusOne) {
    const int trials = 60;
    int asPromised = 0;
    for (int trial = 0; trial < trials; trial++) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        Server server(24);
        ASSERT_NE(server.display, nullptr) << "no X server of the test's own: " << server.failure;
        Program sim(fixture("display_clock"), {}, &server);
        Window w = findWindow("Tovrin v20190215", 10000, server.display);
        ASSERT_NE(w, 0u) << sim.err();
        // Under way: the probe's pane changes between two pictures.
        ASSERT_TRUE(waitFor([&] {
            Picture before = grab(w, server.display);
            pause(20);
            return grab(w, server.display) != before;
        })) << sim.err();
        ASSERT_TRUE(sim.running()) << "the program ended before the fault";
        EXPECT_TRUE(ignoresSigpipe(sim.processId()));
        server.stop();
        int status = sim.wait(5000);
        std::string err = sim.err();
        const std::string line = "The connection to the X server was lost\n";
        bool promised = status == 1 && err.size() >= line.size() &&
                        err.compare(err.size() - line.size(), line.size(), line) == 0;
        EXPECT_TRUE(promised) << "status " << status << ", error stream:\n" << err;
        asPromised += promised;
    }
    EXPECT_EQ(asPromised, trials);
}
