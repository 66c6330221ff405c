/*
 * Builds a circuit in the global kernel objects, steps its event loop and reads wires back, and
 * collects what code or whole programs write. buildCircuit has to come before settle, runUntil and
 * the wire readers, which work on the phaseThree and phaseFour state it prepares. Output is
 * captured by pointing a file descriptor at a temporary file, either in this process or in a
 * forked child, and reading that file back afterwards.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "display/operator.h"
#include "kernel/driver.h"
#include "kernel/registration.h"

void buildCircuit(void (*build)(), bool withWindow, const std::vector<std::string>& options) {
    kernelResetForTest();
    resetOptions();
    if (!options.empty()) {
        std::vector<std::string> words{"tovrin"};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);
        commandLine(int(words.size()), argv.data());
    }
    // Set after the options are read, so withWindow has the last word on the display.
    useXDisplay = withWindow ? 1 : 0;
    startUp(build, "tovrin");
    phaseFour->runStartup();
}

bool settle(uint64_t maxIterations) {
    for (uint64_t i = 0; i < maxIterations; i++) {
        if (done) return false;
        if (phaseFour->settled()) return true;
        if (!phaseFour->runIteration()) return false;
    }
    return false;
}

void runUntil(SimTime t) {
    while (!done) {
        if (phaseFour->settled()) return;
        if (!phaseFour->skewHeap.isEmpty() && phaseFour->skewHeap.min().time > t &&
            phaseFour->time <= t) {
            // Evaluate what is activated at the present time, but do not advance.
            if (!anyActivated()) return;
        }
        // With t = 10, the time at 8 and the next event at 12, a pending activation lets one more
        // iteration run; if that moves the time to 12, the loop ends here.
        if (phaseFour->time > t) return;
        if (!phaseFour->runIteration()) return;
    }
}

SimTime now() { return phaseFour->time; }

SignalValue wireValue(int serial) { return phaseThree->currentSignals[serial]; }

int wireInt(const int* serials, int n) {
    // Wires ONE, ZERO, ONE give 1 + 4 = 5. Keep n to 31 at most, so that a value never turns
    // negative and -1 stays distinct.
    int v = 0;
    for (int i = 0; i < n; i++) {
        SignalValue s = phaseThree->currentSignals[serials[i]];
        if (s == ONE) v |= 1 << i;
        else if (s != ZERO) return -1;
    }
    return v;
}

void pressKey(char keyChar) { CharacterKeyOperate((signed char)keyChar); }

std::vector<int> serials(const Signal& s) {
    return std::vector<int>(s.serialNumber, s.serialNumber + s.length);
}

void expectCounted(void (*build)(), const std::string& message) {
    kernelResetForTest();
    EXPECT_EQ(captureStderr(build), message);
    EXPECT_EQ(phaseOne->fatalDiagnosticCount, 1);
    EXPECT_EQ(phaseOne->componentList.numberOfComponents, 1);
    // The build runs a second time here, in gtest's child process, because the driver's stop would
    // otherwise end the whole test program. The child's error stream must hold the message again,
    // followed by the count line.
    EXPECT_EXIT(buildCircuit(build), ::testing::ExitedWithCode(1),
                ::testing::Eq(message + "1 Fatal Diagnostic(s)--Can't Continue.\n"));
}

void throwFatalExit(int status) { throw FatalExitThrown{status}; }

static std::string captureFd(int fd, const std::function<void()>& f) {
    // Text buffered before the capture goes out to the old target first, or it would end up in the
    // captured file.
    fflush(nullptr);
    char path[] = "/tmp/tovrin_capXXXXXX";
    int tmp = mkstemp(path);
    int saved = dup(fd);
    dup2(tmp, fd);
    f();
    // Whatever f left in stdio buffers must reach the file before the descriptor is restored.
    fflush(nullptr);
    dup2(saved, fd);
    close(saved);
    close(tmp);
    std::string s = readFile(path);
    unlink(path);
    return s;
}

std::string captureStderr(const std::function<void()>& f) { return captureFd(2, f); }
std::string captureStdout(const std::function<void()>& f) { return captureFd(1, f); }

Messages captureMessages(const std::function<void()>& f) {
    Messages m;
    // The error capture is nested inside the output capture, so f runs just once for both texts.
    m.outputText = captureStdout([&] { m.errorText = captureStderr(f); });
    return m;
}

void expectMessages(const std::function<void()>& f, const std::string& errorText,
                    const std::string& outputText) {
    Messages m = captureMessages(f);
    EXPECT_EQ(m.errorText, errorText) << "on the error stream";
    EXPECT_EQ(m.outputText, outputText) << "on standard output";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int runCommand(const std::string& cmd, std::string* out, std::string* err, int timeoutSeconds) {
    char outPath[] = "/tmp/tovrin_outXXXXXX";
    char errPath[] = "/tmp/tovrin_errXXXXXX";
    int fo = mkstemp(outPath);
    int fe = mkstemp(errPath);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fo, 1);
        dup2(fe, 2);
        // The child leads its own process group, so the kill(-pid) on timeout also reaches the
        // processes the shell started.
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(fo);
    close(fe);
    int status = 0;
    int waited = 0;
    int result = -1;
    while (true) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            // A command ended by signal 9 gives 128 + 9 = 137.
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Each poll sleeps 10 ms, so 100 polls make a second and a 60 second limit is 6000 polls.
        if (waited >= timeoutSeconds * 100) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            result = -1;
            break;
        }
        usleep(10000);
        waited++;
    }
    if (out) *out = readFile(outPath);
    if (err) *err = readFile(errPath);
    unlink(outPath);
    unlink(errPath);
    return result;
}
