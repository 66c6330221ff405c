// The X server going away under a running simulation: the lost connection
// ends the process from inside the display library, quickly, with no hang.
#include <gtest/gtest.h>

#include "xsession.h"

using namespace xsession;

namespace {

// Runs the program against the given display; returns its pid.
pid_t startProgram(const std::string& display, const std::vector<std::string>& args) {
    std::string path = std::string(TOVRIN_BIN_DIR) + "/tovrin";
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        FILE* null = std::fopen("/dev/null", "w");
        dup2(fileno(null), 1);
        dup2(fileno(null), 2);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Exit status within ms milliseconds, 128 + signal when killed, -1 if it runs on.
int waitExit(pid_t pid, int ms) {
    int status = 0;
    for (int t = 0; t < ms / 10; t++) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pause(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace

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
        pid_t sim = startProgram(server.name, r.args);
        ASSERT_NE(findWindow("Tovrin v20190215", 10000, server.display), 0u);
        ASSERT_EQ(waitpid(sim, nullptr, WNOHANG), 0) << "the program ended before the fault";
        server.stop(SIGKILL);
        EXPECT_EQ(waitExit(sim, 5000), 1);
    }
}
