// The command line and the entry point, in-process and through the real
// executable.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <sstream>
#include <vector>

#include "../display/xsession.h"
#include "harness.h"

// Runs commandLine over the given words (the program name first).
static std::string parse(std::vector<std::string> words) {
    resetOptions();
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    return captureStderr([&] { commandLine((int)words.size(), argv.data()); });
}

TEST(CommandLine, DefaultsWithoutOptions) {
    EXPECT_EQ(parse({"tovrin"}), "");
    EXPECT_EQ(useXDisplay, 1);
    EXPECT_EQ(stopTime, 0u);
    EXPECT_EQ(displayTimeFlag, 0);
    EXPECT_EQ(profRunTimeFlag[0], -1);
    EXPECT_EQ(userRunTimeFlag[15], -1);
    EXPECT_EQ(done + reStart + haltFlag + stallLevel, 0);
}

TEST(CommandLine, ValuesGroupingAndAttachedArguments) {
    parse({"tovrin", "-C", "10", "20", "30", "-X"});
    EXPECT_EQ(red_fg, 10);
    EXPECT_EQ(green_fg, 20);
    EXPECT_EQ(blue_fg, 30);
    EXPECT_EQ(useXDisplay, 0);
    parse({"tovrin", "-C10", "20", "30", "-tX"});
    EXPECT_EQ(red_fg + green_fg + blue_fg, 60);
    EXPECT_EQ(displayTimeFlag, 1);
    EXPECT_EQ(useXDisplay, 0);
    parse({"tovrin", "-t", "-t"});
    EXPECT_EQ(displayTimeFlag, 0);
    parse({"tovrin", "-Ft", "-K", "0003", "-W", "lab", "-g", "10x10+1+1", "-m", "-E"});
    EXPECT_STREQ(FunctionKeyString, "t");
    EXPECT_STREQ(CursorKeyString, "0003");
    EXPECT_STREQ(WindowLabelString, "lab");
    EXPECT_STREQ(XW_geometry, "10x10+1+1");
    EXPECT_EQ(connectMuxOnlyFlag, 1);
    EXPECT_EQ(earlyExitFlag, 1);
    parse(
        {"tovrin", "-p", "3", "0x10", "-u", "4", "010", "-u", "5", "-7", "-z", "1", "2", "3", "4"});
    EXPECT_EQ(profRunTimeFlag[3], 16);
    EXPECT_EQ(numberOfProfRunTimeFlags, 1);
    EXPECT_EQ(userRunTimeFlag[4], 8);
    EXPECT_EQ(userRunTimeFlag[5], -7);
    EXPECT_EQ(numberOfUserRunTimeFlags, 2);
    EXPECT_EQ(zFlagSet, 1);
    EXPECT_EQ(zSetXa + zSetYa * 10 + zSetXb * 100 + zSetYb * 1000, 4321);
    // -T is a 64-bit time.
    parse({"tovrin", "-T", "8589934592"});
    EXPECT_EQ(stopTime, 8589934592u);
    parse({"tovrin", "-T", "0"});
    EXPECT_EQ(stopTime, 0u);
    // A word that is not an option ends the scan.
    parse({"tovrin", "word", "-X"});
    EXPECT_EQ(useXDisplay, 1);
    parse({"tovrin", "--", "-X"});
    EXPECT_EQ(useXDisplay, 1);
}

TEST(CommandLine, BadOptionsReportAndRunOn) {
    struct Row {
        std::vector<std::string> words;
        const char* err;
    } rows[] = {
        {{"tovrin", "-Q", "-X"}, "tovrin: illegal option -- Q\n"},
        {{"tovrin", "-T"}, "tovrin: option requires an argument -- T\n"},
        {{"tovrin", "-C", "1", "2"}, "tovrin: option requires 3 values -- C\n"},
        {{"tovrin", "-z", "1"}, "tovrin: option requires 4 values -- z\n"},
        {{"tovrin", "-p", "16", "1"}, "tovrin: flag number 16 out of range 0-15 -- p\n"},
        {{"tovrin", "-u", "-1", "1"}, "tovrin: flag number -1 out of range 0-15 -- u\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.err);
        EXPECT_EQ(parse(r.words), r.err);
    }
    // Missing values keep the defaults; bad flag numbers store nothing.
    parse({"tovrin", "-C", "1", "2"});
    EXPECT_EQ(red_fg, 0);
    parse({"tovrin", "-p", "16", "1"});
    EXPECT_EQ(numberOfProfRunTimeFlags, 0);
    // Text options are truncated to their buffers.
    parse({"tovrin", "-F", std::string(100, 'D'), "-g", std::string(100, '1')});
    EXPECT_EQ(std::string(FunctionKeyString), std::string(24, 'D'));
    EXPECT_EQ(std::string(XW_geometry), std::string(19, '1'));
}

TEST(CommandLine, LargeNumbersSaturate) {
    // Each row parses its words and reads one setting: decimal values
    // saturate at the ends of int, flag values (any base) too, stop times
    // at the end of 64 bits; flag numbers out of range are shown as typed.
    struct Row {
        std::vector<std::string> words;
        long long (*setting)();
        long long value;
        const char* err;
        // clang-format off
    } rows[] = {
        // 2^65 + 8 and 2^64: a wrapping reader gives 8 and 0.
        {{"tovrin", "-C", "36893488147419103240", "0", "0"}, [] { return (long long)red_fg; },
         INT_MAX, ""},
        {{"tovrin", "-c", "0", "-36893488147419103240", "0"}, [] { return (long long)green_bg; },
         INT_MIN, ""},
        {{"tovrin", "-S", "0", "0", "2147483648"}, [] { return (long long)blue_sw; }, INT_MAX, ""},
        {{"tovrin", "-z", "1", "2", "3", "4611686018427387904"}, [] { return (long long)zSetYb; },
         INT_MAX, ""},
        {{"tovrin", "-p", "0", "0x10000000000000000"}, [] { return (long long)profRunTimeFlag[0]; },
         INT_MAX, ""},
        {{"tovrin", "-p", "1", "-0x10000000000000000"},
         [] { return (long long)profRunTimeFlag[1]; }, INT_MIN, ""},
        {{"tovrin", "-u", "2", "0777777777777777777777777"},
         [] { return (long long)userRunTimeFlag[2]; }, INT_MAX, ""},
        {{"tovrin", "-u", "3", "4294967295"}, [] { return (long long)userRunTimeFlag[3]; },
         INT_MAX, ""},
        {{"tovrin", "-u", "4", "-2147483648"}, [] { return (long long)userRunTimeFlag[4]; },
         INT_MIN, ""},
        {{"tovrin", "-p", "18446744073709551616", "5"},
         [] { return (long long)numberOfProfRunTimeFlags; }, 0,
         "tovrin: flag number 18446744073709551616 out of range 0-15 -- p\n"},
        {{"tovrin", "-u", "-99999999999999999999", "5"},
         [] { return (long long)numberOfUserRunTimeFlags; }, 0,
         "tovrin: flag number -99999999999999999999 out of range 0-15 -- u\n"},
        {{"tovrin", "-p", " +0016abc", "5"}, [] { return (long long)numberOfProfRunTimeFlags; }, 0,
         "tovrin: flag number +0016 out of range 0-15 -- p\n"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.words[1] + " " + r.words[2]);
        EXPECT_EQ(parse(r.words), r.err);
        EXPECT_EQ(r.setting(), r.value);
    }
    // Nothing is stored at flag number 0 for a number that wraps to 0.
    parse({"tovrin", "-p", "18446744073709551616", "5"});
    EXPECT_EQ(profRunTimeFlag[0], -1);
    for (const char* t : {"18446744073709551616", "36893488147419103240"}) {
        parse({"tovrin", "-T", t});
        EXPECT_EQ(stopTime, UINT64_MAX) << t;
    }
}

static std::string bin(const char* name) { return std::string(TOVRIN_BIN_DIR) + "/" + name; }
static std::string fixture(const char* name) {
    return std::string(TOVRIN_FIXTURE_DIR) + "/fixture_" + name;
}

TEST(Executable, HelpPrintsKeyHelpLegendAndHelpText) {
    std::string out, err;
    EXPECT_EQ(runCommand(bin("tovrin") + " -h", &out, &err), 0);
    EXPECT_EQ(out, readFile(std::string(TOVRIN_GOLDEN_DIR) + "/kernel_help.stdout"));
    EXPECT_EQ(err, readFile(std::string(TOVRIN_GOLDEN_DIR) + "/kernel_help.stderr"));
    EXPECT_EQ(out.substr(0, 43), "F1 Reset Simulation to Time Zero (restart)\n");
    EXPECT_NE(out.find("\033[30;48;5;231m   \033[0m <-- UNINITIALIZED signal    \n\n"),
              std::string::npos);
}

TEST(Executable, ExitStatusesAndCounts) {
    std::string out, err;
    EXPECT_EQ(runCommand(fixture("kernel_empty") + " -X -E", &out, &err), 0);
    EXPECT_EQ(err, "There are 0 components.\nThere are 4 signals.\n");
    EXPECT_EQ(runCommand(fixture("kernel_empty") + " -X -T 100", &out, &err), 0);
    EXPECT_EQ(runCommand(fixture("kernel_badslice") + " -X", &out, &err), 1);
    EXPECT_EQ(err,
              "Signal member sub(int,int)--bad range: 0,9\nSource length = 4\n"
              "1 Fatal Diagnostic(s)--Can't Continue.\n");
    // The key help comes first, whatever the options.
    EXPECT_EQ(out, readFile(std::string(TOVRIN_GOLDEN_DIR) + "/kernel_help.stdout"));
}

// Output that cannot be written ends the program with exitOutputLost and a
// message on the other stream: a lost key help before the build, lost
// counts before the run, a lost help text at once.
TEST(Executable, LostOutputEndsTheProgram) {
    const std::string tovrin = bin("tovrin");
    const std::string help = readFile(std::string(TOVRIN_GOLDEN_DIR) + "/kernel_help.stdout");
    const std::string full = ": error writing standard error: No space left on device\n";
    const std::string closed = ": error writing standard error: Bad file descriptor\n";
    const std::string outFull = ": error writing standard output: No space left on device\n";
    const std::string outClosed = ": error writing standard output: Bad file descriptor\n";
    struct Row {
        const char* args;
        std::string out, err;  // what reaches the stream left open
        bool outOpen;
    } rows[] = {
        // arguments and redirection   standard output        standard error
        {" -X -T 222 2>/dev/full", help + tovrin + full, "", true},
        {" -X -T 222 2>&-", help + tovrin + closed, "", true},
        {" -X -T 222 >/dev/full", "", tovrin + outFull, false},
        {" -X -T 222 >&-", "", tovrin + outClosed, false},
        {" -h 2>/dev/full", help + tovrin + full, "", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args);
        std::string out, err;
        EXPECT_EQ(runCommand(tovrin + r.args, &out, &err), exitOutputLost);
        if (r.outOpen) {
            EXPECT_EQ(out, r.out);
        } else {
            EXPECT_EQ(err, r.err);
        }
    }
}

// Probe lines lost in the middle of a run without a stop time end the run
// (a file size limit makes the writes fail with EFBIG once the error
// stream's file is full); the lines written before are intact.
TEST(Executable, ProbeLinesLostMidRunEndTheRun) {
    const std::string tovrin = bin("tovrin");
    std::string out, err;
    EXPECT_EQ(runCommand("trap '' XFSZ; ulimit -f 50; exec " + tovrin + " -X", &out, &err, 30),
              exitOutputLost);
    const std::string help = readFile(std::string(TOVRIN_GOLDEN_DIR) + "/kernel_help.stdout");
    EXPECT_EQ(out, help + tovrin + ": error writing standard error: File too large\n");
    const std::string golden =
        readFile(std::string(TOVRIN_GOLDEN_DIR) + "/testbench_X_T222.stderr");
    ASSERT_GT(err.size(), 1000u);
    ASSERT_LT(err.size(), golden.size());
    EXPECT_EQ(err, golden.substr(0, err.size()));
}

namespace {

// The executable with one stream (1 or 2) into a pipe that the test reads
// and the other into a file. With readerOpen false no process ever holds
// the pipe's read end, so the program's first write to it fails at once.
struct PipedRun {
    pid_t pid = 0;
    int reader = -1;
    std::string otherPath;

    PipedRun(const std::string& path, std::vector<std::string> args, int fd, bool readerOpen) {
        int ends[2];
        if (pipe(ends) != 0) ADD_FAILURE() << "no pipe";
        if (!readerOpen) close(ends[0]);
        reader = readerOpen ? ends[0] : -1;
        char other[] = "/tmp/tovrin_otherXXXXXX";
        int fo = mkstemp(other);
        otherPath = other;
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            dup2(ends[1], fd);
            dup2(fo, 3 - fd);
            if (readerOpen) close(ends[0]);
            close(ends[1]);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(ends[1]);
        close(fo);
    }
    ~PipedRun() {
        if (reader >= 0) close(reader);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        unlink(otherPath.c_str());
    }
    // Reads from the pipe until at least n bytes have come, the pipe has
    // ended, or nothing has come for 10 s.
    std::string read(size_t n) {
        std::string s;
        char buf[4096];
        ssize_t got;
        pollfd in{reader, POLLIN, 0};
        while (s.size() < n && poll(&in, 1, 10000) == 1 &&
               (got = ::read(reader, buf, sizeof buf)) > 0)
            s.append(buf, size_t(got));
        return s;
    }
    void closeReader() {
        close(reader);
        reader = -1;
    }
    // The exit status, 128 + the signal, or -1 when the program is still
    // running after 30 s.
    int status() {
        int st = 0;
        for (int waited = 0; waited < 3000; waited++) {
            if (waitpid(pid, &st, WNOHANG) == pid) {
                pid = 0;
                return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            }
            usleep(10000);
        }
        return -1;
    }
    std::string other() const { return readFile(otherPath); }
};

}  // namespace

// A closed pipe is lost output like any other: the line on the other
// stream and exitOutputLost, whether the reader is gone before the first
// write or goes away in the middle of a run that never ends by itself.
TEST(Executable, ClosedPipeIsLostOutput) {
    const std::string help = readFile(std::string(TOVRIN_GOLDEN_DIR) + "/kernel_help.stdout");
    const std::string tovrin = bin("tovrin"), clock = fixture("display_clock");
    struct Row {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        int fd;             // the stream into the pipe
        size_t readFirst;   // 0: the reader is gone before the start
        std::string other;  // what the other stream holds at the end
        // clang-format off
    } rows[] = {
        {"standard output, no reader", tovrin, {"-X", "-T", "222"}, 1, 0,
         tovrin + ": error writing standard output: Broken pipe\n"},
        {"error stream, no reader", tovrin, {"-X", "-T", "222"}, 2, 0,
         help + tovrin + ": error writing standard error: Broken pipe\n"},
        {"error stream, reader gone mid-run", clock, {"-X"}, 2, 10000,
         help + clock + ": error writing standard error: Broken pipe\n"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PipedRun run(r.program, r.args, r.fd, r.readFirst > 0);
        if (r.readFirst > 0) {
            EXPECT_GE(run.read(r.readFirst).size(), r.readFirst);
            run.closeReader();
        }
        EXPECT_EQ(run.status(), exitOutputLost);
        EXPECT_EQ(run.other(), r.other);
    }
}

// The line with each run of digits as one '#'.
static std::string shape(const std::string& line) {
    std::string s;
    for (char c : line) {
        bool digit = c >= '0' && c <= '9';
        if (!digit) s += c;
        else if (s.empty() || s.back() != '#') s += '#';
    }
    return s;
}

// Killed by a signal in the middle of a busy run that writes probe lines,
// into a pipe or a file, the program leaves no cut line: each line went
// out whole, and the kernel never ended a line's write early.
TEST(Executable, SignalLeavesTheLastLineWhole) {
    // A test started in the background may inherit SIGINT ignored, which
    // its child would keep.
    signal(SIGINT, SIG_DFL);
    std::set<std::string> shapes = {"There are # components.", "There are # signals."};
    for (const char* v : {"ZERO", "UNINITIALIZED", "XXX", "HIZ", "ONE"})
        shapes.insert(std::string("Time = #  Probe for C at ab  Value = ") + v);
    const std::string clock = fixture("display_clock");
    const size_t before = 20000;  // bytes written before the signal
    for (int sig : {SIGTERM, SIGINT}) {
        for (bool intoFile : {false, true}) {
            for (int trial = 0; trial < 15; trial++) {
                SCOPED_TRACE(std::string(strsignal(sig)) + (intoFile ? ", file" : ", pipe") +
                             ", trial " + std::to_string(trial));
                std::string err;
                int status;
                if (intoFile) {
                    xsession::Program run(clock, {"-X"}, nullptr);
                    ASSERT_TRUE(xsession::waitFor([&] { return run.err().size() >= before; }));
                    kill(run.processId(), sig);
                    status = run.wait();
                    err = run.err();
                } else {
                    PipedRun run(clock, {"-X"}, 2, true);
                    err = run.read(before);
                    kill(run.pid, sig);
                    err += run.read(SIZE_MAX);
                    status = run.status();
                }
                ASSERT_EQ(status, 128 + sig);
                ASSERT_GE(err.size(), before);
                ASSERT_EQ(err.back(), '\n') << err.substr(err.size() - 100);
                std::istringstream in(err);
                std::string l;
                while (std::getline(in, l)) ASSERT_EQ(shapes.count(shape(l)), 1u) << l;
            }
        }
    }
}

// A text output that ends without a newline has its text out as soon as
// it has written, though the run goes on at full speed and never waits.
TEST(Executable, TextWithoutNewlineShowsAtOnce) {
    PipedRun run(fixture("stim_hexbusy"), {"-X"}, 2, true);
    std::string err;
    while (err.size() < 3 || err.compare(err.size() - 3, 3, "\n41") != 0) {
        std::string more = run.read(1);
        ASSERT_FALSE(more.empty()) << "nothing more came: " << err;
        err += more;
    }
    EXPECT_EQ(err, "There are 3 components.\nThere are 4 signals.\n41");
}
