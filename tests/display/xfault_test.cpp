// The X server going away under a running simulation: the lost connection
// ends the process from inside the display library, quickly, with no hang.
#include <gtest/gtest.h>

#include "xsession.h"

using namespace xsession;

namespace {

// An X server of this test's own, which the test may kill.
struct OwnServer {
    pid_t pid = 0;
    std::string name;
    OwnServer() {
        if (!onPath("Xvfb")) return;
        for (int n = 300 + getpid() % 200; n < 600; n++) {
            struct stat st;
            if (stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &st) == 0) continue;
            std::string d = ":" + std::to_string(n);
            pid_t p = fork();
            if (p == 0) {
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                FILE* null = std::fopen("/dev/null", "w");
                dup2(fileno(null), 1);
                dup2(fileno(null), 2);
                execlp("Xvfb", "Xvfb", d.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                       "tcp", (char*)nullptr);
                _exit(127);
            }
            for (int t = 0; t < 100; t++) {
                pause(50);
                if (waitpid(p, nullptr, WNOHANG) == p) break;
                if (Display* x = XOpenDisplay(d.c_str())) {
                    XCloseDisplay(x);
                    pid = p;
                    name = d;
                    return;
                }
            }
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
        }
    }
    void killNow() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = 0;
        }
    }
    ~OwnServer() { killNow(); }
};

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
        OwnServer server;
        ASSERT_GT(server.pid, 0) << "no X server of the test's own: Xvfb is not installed";
        pid_t sim = startProgram(server.name, r.args);
        // Let it open its window and draw.
        pause(1500);
        ASSERT_EQ(waitpid(sim, nullptr, WNOHANG), 0) << "the program ended before the fault";
        server.killNow();
        EXPECT_EQ(waitExit(sim, 5000), 1);
    }
}
