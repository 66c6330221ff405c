// Window-test support: a private X server, the program under test running
// against it, real input through xdotool, and the window's pixels read
// back with XGetImage.
// Each window test process starts its own Xvfb on a free display number,
// so no other test's windows overlap its own; without one the test fails.
#ifndef TOVRIN_TEST_XSESSION_H
#define TOVRIN_TEST_XSESSION_H

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xsession {

inline void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls cond every 20 ms until it holds or the time is up.
inline bool waitFor(const std::function<bool()>& cond, int ms = 5000) {
    for (int t = 0; t < ms; t += 20) {
        if (cond()) return true;
        pause(20);
    }
    return cond();
}

inline bool onPath(const char* program) {
    std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline std::string readAll(const std::string& path) {
    std::string s;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// Errors of the test's own requests (a window that has just gone) are
// expected and must not end the test.
inline int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// A private Xvfb on a display number that Xvfb picks itself from the free
// ones (-displayfd), with the test's own connection to it. Tests running at
// the same time never share a server, and none ever uses $DISPLAY.
class Server {
public:
    std::string name;            // ":n"; empty when the server did not start
    Display* display = nullptr;  // null when the server did not start
    std::string failure;         // why it did not start

    // The depth-24 TrueColor server of the window tests.
    static Server& get() {
        static Server s(24);
        return s;
    }
    // A depth-8 PseudoColor server, whose colormap a test can fill.
    static Server& pseudoColour() {
        static Server s(8);
        return s;
    }

    explicit Server(int depth) {
        XSetErrorHandler(ignoreErrors);
        char logPath[] = "/tmp/tovrin_xvfbXXXXXX";
        int log = mkstemp(logPath);
        int ready[2];
        if (log < 0 || pipe(ready) != 0) {
            failure = "no pipe or log file for Xvfb";
            return;
        }
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // no server outlives a killed test
            dup2(log, 1);
            dup2(log, 2);
            close(ready[0]);
            std::string fd = std::to_string(ready[1]);
            std::string screen = "1280x1024x" + std::to_string(depth);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", (char*)nullptr);
            _exit(127);
        }
        close(log);
        close(ready[1]);
        // Xvfb writes its display number once it accepts connections; the
        // pipe ends without one when it fails.
        std::string number;
        pollfd in{ready[0], POLLIN, 0};
        char c;
        while (poll(&in, 1, 30000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (!number.empty()) {
            name = ":" + number;
            display = XOpenDisplay(name.c_str());
        }
        if (!display) {
            stop(SIGKILL);
            failure = "Xvfb did not start";
            if (exitStatus == 127) failure += ": Xvfb is not installed";
            failure += "\n" + readAll(logPath);
            name.clear();
        }
        unlink(logPath);
    }
    ~Server() { stop(); }

    // Ends the server with signal sig, the test's own connection closed first.
    void stop(int sig = SIGTERM) {
        if (display) XCloseDisplay(display);
        display = nullptr;
        if (pid > 0) {
            kill(pid, sig);
            int status = 0;
            // Xvfb can miss a SIGTERM that lands just before it goes back to
            // waiting for clients, and then sleeps on for ever: give it five
            // seconds, then kill it.
            pid_t gone = 0;
            for (int waited = 0; gone == 0 && waited < 5000; waited += 20) {
                gone = waitpid(pid, &status, WNOHANG);
                if (gone == 0) pause(20);
            }
            if (gone == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            if (WIFEXITED(status)) exitStatus = WEXITSTATUS(status);
            pid = 0;
        }
    }

private:
    pid_t pid = 0;
    int exitStatus = -1;
};

// The display every window test needs; a test without one fails.
#define REQUIRE_X_SERVER()                                                           \
    do {                                                                             \
        ASSERT_NE(xsession::Server::get().display, nullptr)                          \
            << "no X server of the test's own: " << xsession::Server::get().failure; \
    } while (0)

// A program run against the test's X server (or with no display at all).
class Program {
public:
    // server null: run with no display at all.
    Program(const std::string& path, const std::vector<std::string>& args,
            const Server* server = &Server::get()) {
        char out[] = "/tmp/tovrin_xoutXXXXXX", err[] = "/tmp/tovrin_xerrXXXXXX";
        int fo = mkstemp(out), fe = mkstemp(err);
        outPath = out;
        errPath = err;
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            if (server) setenv("DISPLAY", server->name.c_str(), 1);
            else unsetenv("DISPLAY");
            dup2(fo, 1);
            dup2(fe, 2);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(fo);
        close(fe);
    }
    ~Program() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        unlink(outPath.c_str());
        unlink(errPath.c_str());
    }
    // Exit status, 128 + signal when killed, or -1 when still running.
    int wait(int ms = 10000) {
        int status = 0;
        bool ended = waitFor(
            [&] {
                if (pid <= 0) return true;
                if (waitpid(pid, &status, WNOHANG) != pid) return false;
                exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                pid = 0;
                return true;
            },
            ms);
        return ended ? exitStatus : -1;
    }
    bool running() { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
    // The process id while it runs, else 0.
    pid_t processId() const { return pid; }
    std::string out() const { return readAll(outPath); }
    std::string err() const { return readAll(errPath); }

private:
    pid_t pid = 0;
    int exitStatus = -1;
    std::string outPath, errPath;
};

inline std::string fixture(const char* name) {
    return std::string(TOVRIN_FIXTURE_DIR) + "/fixture_" + name;
}

// The top-level window whose name begins with prefix, or 0.
inline Window findWindow(const char* prefix = "Tovrin v20190215", int ms = 10000,
                         Display* d = Server::get().display) {
    Window found = 0;
    waitFor(
        [&] {
            Window root = DefaultRootWindow(d), parent, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(d, root, &root, &parent, &children, &n)) return false;
            for (unsigned i = 0; i < n && !found; i++) {
                char* title = nullptr;
                if (XFetchName(d, children[i], &title) && title) {
                    if (std::strncmp(title, prefix, std::strlen(prefix)) == 0) {
                        XWindowAttributes a;
                        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
                            found = children[i];
                    }
                    XFree(title);
                }
            }
            if (children) XFree(children);
            return found != 0;
        },
        ms);
    return found;
}

// The window's pixels as 0xRRGGBB (a depth-24 TrueColor screen).
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned> px;
    unsigned at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFFu;
        return px[size_t(y) * w + x];
    }
    bool operator==(const Picture& o) const { return w == o.w && h == o.h && px == o.px; }
    bool operator!=(const Picture& o) const { return !(*this == o); }
    int differences(const Picture& o) const {
        if (w != o.w || h != o.h) return -1;
        int n = 0;
        for (size_t i = 0; i < px.size(); i++) n += px[i] != o.px[i];
        return n;
    }
};

inline Picture grab(Window w, Display* d = Server::get().display) {
    Picture p;
    XSync(d, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return p;
    XImage* im = XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!im) return p;
    p.w = a.width;
    p.h = a.height;
    p.px.resize(size_t(p.w) * p.h);
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            p.px[size_t(y) * p.w + x] = unsigned(XGetPixel(im, x, y)) & 0xFFFFFF;
    XDestroyImage(im);
    return p;
}

// The picture once it has stopped changing for a while.
inline Picture settled(Window w, int quietMs = 300) {
    Picture last = grab(w);
    int quiet = 0;
    for (int t = 0; t < 10000 && quiet < quietMs; t += 50) {
        pause(50);
        Picture now = grab(w);
        if (now == last) {
            quiet += 50;
        } else {
            quiet = 0;
            last = now;
        }
    }
    return last;
}

inline unsigned pixel(Window w, int x, int y) { return grab(w).at(x, y); }

// Waits until pixel (x, y) of the window shows colour.
inline bool waitForPixel(Window w, int x, int y, unsigned colour, int ms = 5000) {
    return waitFor([&] { return pixel(w, x, y) == colour; }, ms);
}

// Runs xdotool against the test's X server.
inline int xdotool(const std::string& args) {
    std::string cmd = "DISPLAY=" + Server::get().name + " xdotool " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

inline std::string shell(const std::string& command) {
    std::string cmd = "DISPLAY=" + Server::get().name + " " + command + " 2>&1";
    std::string s;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        pclose(f);
    }
    return s;
}

// Moves the pointer into the window (keys go to the window under it) and
// types the keys, e.g. "F1", "ctrl+l", "a".
inline void key(Window w, const std::string& keys) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(Server::get().display, w, &a)) a.width = a.height = 20;
    xdotool("mousemove --window " + std::to_string(w) + " " + std::to_string(a.width - 10) + " " +
            std::to_string(a.height - 10));
    xdotool("key --delay 30 " + keys);
}

inline void mouseTo(Window w, int x, int y) {
    xdotool("mousemove --window " + std::to_string(w) + " " + std::to_string(x) + " " +
            std::to_string(y));
}

// The value colours and the default window colours.
const unsigned colourONE = 0x008000, colourZERO = 0xF0FFF0, colourUNINITIALIZED = 0xFFFFFF,
               colourXXX = 0xFF8C00, colourHIZ = 0xFFEBCD;
const unsigned black = 0x000000, white = 0xFFFFFF, red = 0xFF0000;

}  // namespace xsession

#endif
