// Where the program waits on its window, through the real program in a
// private X server: the first exposure at start-up, whatever the geometry,
// the end of the run when another client destroys the window, and the
// sleep of a run that has nothing to do until an event comes.
#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "circuits.h"
#include "display/rendering.h"
#include "harness.h"
#include "kernel/driver.h"
#include "probes_view.h"
#include "xsession.h"

using namespace xsession;

namespace {

std::string id(Window w) { return std::to_string(w); }

// The run states of the end and idle tests: the keys that bring the run of
// the probes circuit into each, and its arguments.
struct RunState {
    const char* what;
    std::vector<std::string> args;
    const char* keys;
};
const RunState runStates[] = {
    {"idle", {}, ""},
    {"idle, status line", {"-t"}, ""},
    {"paused", {}, "Down"},
    {"paused, status line", {"-t"}, "Down"},
    // The slowed-down states last: they sleep in their waits anyway.
    {"slowed down", {}, "Left"},
    {"slowed down, status line", {"-t"}, "Left"},
};
const int unslowedStates = 4;

// Brings the run into state s. A key without an operation is answered on
// standard error after the keys before it have been taken, so the answer
// shows that the run is in that state.
void enter(Program& run, Window w, const RunState& s) {
    key(w, std::string(s.keys) + " q");
    EXPECT_TRUE(waitFor([&] { return run.err().find("(char=q,int=113)") != std::string::npos; }))
        << run.report(w);
}

// The pid of this test's child process running the program at path, or 0.
pid_t childRunning(const std::string& path) {
    char wanted[PATH_MAX];
    if (!realpath(path.c_str(), wanted)) return 0;
    pid_t found = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (dirent* entry = readdir(proc)) {
        pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0 || found) continue;
        std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
        size_t close = stat.rfind(") ");
        if (close == std::string::npos) continue;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 2, "%*c %d", &parent) != 1) continue;
        if (parent != getpid()) continue;
        char exe[PATH_MAX];
        std::string link = "/proc/" + std::to_string(pid) + "/exe";
        ssize_t n = readlink(link.c_str(), exe, sizeof exe - 1);
        if (n > 0 && std::string(exe, size_t(n)) == wanted) found = pid;
    }
    closedir(proc);
    return found;
}

// Asleep now and at each of the next looks: a run that polled its window or
// spun on an empty queue would be seen running.
void expectAsleep(pid_t pid) {
    ASSERT_TRUE(waitFor([&] { return processState(pid) == 'S'; })) << processState(pid);
    for (int look = 0; look < 10; look++) {
        EXPECT_EQ(processState(pid), 'S') << "look " << look;
        pause(50);
    }
}

}  // namespace

TEST(WindowWaits, EveryGeometryOpensAWindowAndRuns) {
    REQUIRE_X_SERVER();
    // The screen is 1280 x 1024 and the border 5 pixels wide. Sizes are
    // brought into 1..32767 and positions into -32768..32767; the windows
    // placed off the screen are never exposed.
    struct Row {
        const char* geometry;
        int x, y, w, h;
        // clang-format off
    } rows[] = {
        // -g                     x       y       w      h
        {"0x0",                 100,     25,      1,     1},
        {"0x100",               100,     25,      1,   100},
        {"100x0",               100,     25,    100,     1},
        {"65536x825",           100,     25,  32767,   825},
        {"65536x825-0-0",    -31497,    189,  32767,   825},
        {"1025x825+5000+5000", 5000,   5000,   1025,   825},
        {"1025x825-5000-5000", -4755, -4811,   1025,   825},
        // Positions saturate to the signed 16 bits the protocol carries.
        {"100x100+40000+40000", 32767, 32767,   100,   100},
        {"100x100+65536+65536", 32767, 32767,   100,   100},
        {"100x100-40000-40000", -32768, -32768, 100,   100},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.geometry);
        // -E: the window opens and closes again without a run.
        Program early(fixture("display_probes"), {"-g", r.geometry, "-E"});
        EXPECT_EQ(early.wait(), 0) << early.err();
        // A run: the window has the fitted size, and F10, taken by the run
        // loop's poll, ends it.
        Program run(fixture("display_probes"), {"-g", r.geometry});
        Window w = findWindow();
        ASSERT_NE(w, 0u) << run.report();
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(Server::get().display, w, &a)) << run.report(w);
        EXPECT_EQ(a.x, r.x);
        EXPECT_EQ(a.y, r.y);
        EXPECT_EQ(a.width, r.w);
        EXPECT_EQ(a.height, r.h);
        // The press alone: F10 ends the run at its press, so a release sent
        // to the window could find it gone.
        xdotool("keydown --window " + id(w) + " F10");
        EXPECT_EQ(run.wait(), 0) << run.report(w);
    }
}

// Asks the window to close as a window manager's close button does: a
// WM_PROTOCOLS client message naming WM_DELETE_WINDOW, sent to the window.
void askToClose(Window w) {
    Display* d = Server::get().display;
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

// True when the window offers the close request to window managers.
bool takesCloseRequest(Window w) {
    Display* d = Server::get().display;
    Atom* protocols = nullptr;
    int n = 0;
    bool found = false;
    if (XGetWMProtocols(d, w, &protocols, &n)) {
        Atom wanted = XInternAtom(d, "WM_DELETE_WINDOW", False);
        for (int i = 0; i < n; i++) found = found || protocols[i] == wanted;
        XFree(protocols);
    }
    return found;
}

TEST(WindowWaits, ClosedWindowEndsTheRunInEveryState) {
    REQUIRE_X_SERVER();
    // Another client destroys the window, or a window manager asks it to
    // close: either ends the run with status 0, as F10 does.
    struct Closing {
        const char* what;
        std::function<void(Window)> close;
    } closings[] = {
        {"destroyed", [](Window w) { xdotool("windowclose " + id(w)); }},
        {"close request", askToClose},
    };
    for (const Closing& c : closings) {
        for (const RunState& s : runStates) {
            SCOPED_TRACE(std::string(c.what) + ", " + s.what);
            Program run(fixture("display_probes"), s.args);
            Window w = findWindow();
            ASSERT_NE(w, 0u) << run.err();
            EXPECT_TRUE(takesCloseRequest(w));
            EXPECT_TRUE(displaycircuits::waitForRest(w));
            enter(run, w, s);
            c.close(w);
            EXPECT_EQ(run.wait(), 0) << run.report(w);
        }
        // Mid-run at full speed: a free-running clock, whose probe's pane
        // changes between two pictures once the run is under way.
        for (const char* statusLine : {"", "-t"}) {
            SCOPED_TRACE(std::string(c.what) + ", running " + statusLine);
            std::vector<std::string> args;
            if (*statusLine) args.push_back(statusLine);
            Program run(fixture("display_clock"), args);
            Window w = findWindow();
            ASSERT_NE(w, 0u) << run.err();
            ASSERT_TRUE(waitFor([&] {
                Picture before = grab(w);
                pause(20);
                return grab(w) != before;
            }));
            c.close(w);
            EXPECT_EQ(run.wait(), 0) << run.report(w);
        }
    }
}

// Wakes of process pid from its sleeps so far (voluntary context switches).
long wakes(pid_t pid) {
    std::string status = readAll("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("\nvoluntary_ctxt_switches:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 26);
}

TEST(WindowWaits, SlowedRunSleepsThroughEachPauseInOneWait) {
    REQUIRE_X_SERVER();
    // At S=8 each time step pauses 256 ms. The status line shows each
    // step's time, so a change of its pixels marks a step: between changes
    // the run sleeps through the pause in one wait, not in a wake a
    // millisecond.
    Program run(fixture("display_probes"), {"-t", "-K", "00000000"});
    Window w = findWindow();
    ASSERT_NE(w, 0u) << run.err();
    pid_t pid = run.processId();
    auto statusLine = [&] {
        Picture p = grab(w);
        std::vector<unsigned> band;
        for (int y = 10; y < 30; y++)
            for (int x = 30; x < 250; x++) band.push_back(p.at(x, y));
        return band;
    };
    auto nextStep = [&](std::vector<unsigned>& last) {
        return waitFor([&] {
            std::vector<unsigned> now = statusLine();
            if (now == last) return false;
            last = now;
            return true;
        });
    };
    std::vector<unsigned> shown = statusLine();
    ASSERT_TRUE(nextStep(shown));
    long first = wakes(pid);
    const int steps = 3;
    for (int i = 0; i < steps; i++) ASSERT_TRUE(nextStep(shown)) << "step " << i;
    EXPECT_LT(wakes(pid) - first, 10 * steps) << "wakes before the steps: " << first;
    key(w, "F10");
    EXPECT_EQ(run.wait(), 0) << run.report(w);
}

TEST(WindowWaits, WindowDestroyedDuringTheFirstExposureWaitEndsTheRun) {
    REQUIRE_X_SERVER();
    // In-process, so that the window's size can be read: a window placed
    // off the screen is never exposed, and another client destroys it while
    // the start-up waits for the exposure. The window keeps the size it was
    // made with, and the protocol errors of the queries on the gone window
    // end the run at its start instead of being forgotten.
    setenv("DISPLAY", Server::get().name.c_str(), 1);
    std::thread destroyer([] {
        Window w = findWindow();
        if (w) XDestroyWindow(Server::get().display, w);
        XSync(Server::get().display, False);
    });
    captureStderr([] { buildCircuit(displaycircuits::probes, true, {"-g", "300x200+5000+5000"}); });
    destroyer.join();
    ASSERT_NE(phaseFive->windexPointer->display, nullptr);
    EXPECT_EQ(phaseFive->windexPointer->xPixels, 300);
    EXPECT_EQ(phaseFive->windexPointer->yPixels, 200);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(phaseFour->runIteration());
    kernelResetForTest();
}

TEST(WindowWaits, RunWithNothingToDoSleepsUntilAnEvent) {
    REQUIRE_X_SERVER();
    {
        SCOPED_TRACE("no display, queue empty");
        Program run(fixture("display_probes"), {"-X"}, nullptr);
        // The last change of the probes circuit.
        ASSERT_TRUE(waitFor([&] {
            return run.err().find("Time = 27  Probe for mux at ce  Value = ZERO\n") !=
                   std::string::npos;
        })) << run.err();
        pid_t pid = childRunning(fixture("display_probes"));
        ASSERT_GT(pid, 0);
        expectAsleep(pid);
    }
    for (int i = 0; i < unslowedStates; i++) {
        const RunState& s = runStates[i];
        SCOPED_TRACE(s.what);
        Program run(fixture("display_probes"), s.args);
        Window w = findWindow();
        ASSERT_NE(w, 0u) << run.err();
        EXPECT_TRUE(displaycircuits::waitForRest(w));
        enter(run, w, s);
        pid_t pid = childRunning(fixture("display_probes"));
        ASSERT_GT(pid, 0);
        expectAsleep(pid);
        // The next event wakes it.
        key(w, "F10");
        EXPECT_EQ(run.wait(), 0) << run.report(w);
    }
}
