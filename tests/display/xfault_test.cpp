// The X server going away under a running simulation: the lost connection
// ends the process from inside the display library, quickly, with no hang,
// after one line that says so.
#include <gtest/gtest.h>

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
