/*
 * Runs a private Xvfb and the tested program as child processes, and lets a test act on the
 * program's window and read it back. A Server forks Xvfb, learns its display number through a pipe
 * and opens the test's own connection; a Program is then started with that display name in its
 * environment and its output going to temporary files. Input goes through xdotool commands, while
 * pixels and window attributes come over the test's connection. Waiting is built on waitFor,
 * except for the loops in Server::stop and settled, which keep their own count.
 */
#include "xsession.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xutil.h>

namespace xsession {

// The limit counts only the sleeps, not the time cond itself takes. With ms = 50 the looks come at
// t = 0, 20 and 40, and a last one after the third sleep, so even ms = 0 gives one look.
bool waitFor(const std::function<bool()>& cond, int ms) {
    for (int t = 0; t < ms; t += 20) {
        if (cond()) return true;
        pause(20);
    }
    return cond();
}

bool onPath(const char* program) {
    std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Reads until fread returns nothing instead of asking for the size first, which also suits /proc
// files, whose reported size is 0. A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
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
static int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// The server starts at the first call and is shared by later ones; its destructor stops it when
// the test process exits.
Server& Server::get() {
    static Server s(24);
    return s;
}

Server& Server::pseudoColour() {
    static Server s(8);
    return s;
}

Server::Server(int depth) {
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
        // The pipe's write end stays open across exec, so Xvfb can be handed it by number.
        std::string fd = std::to_string(ready[1]);
        std::string screen = "1280x1024x" + std::to_string(depth);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", (char*)nullptr);
        _exit(127);
    }
    close(log);
    // While the parent held this end open, the read loop would not see the pipe end when Xvfb
    // fails.
    close(ready[1]);
    // Xvfb writes its display number once it accepts connections; the
    // pipe ends without one when it fails.
    std::string number;
    // The 30 seconds apply to each byte, not to the whole number.
    pollfd in{ready[0], POLLIN, 0};
    char c;
    while (poll(&in, 1, 30000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) {
        name = ":" + number;
        display = XOpenDisplay(name.c_str());
    }
    // stop comes first because it collects the child's exit status, and 127 is what the child
    // returns when execlp fails. The log is read before it is unlinked below.
    if (!display) {
        stop(SIGKILL);
        failure = "Xvfb did not start";
        if (exitStatus == 127) failure += ": Xvfb is not installed";
        failure += "\n" + readAll(logPath);
        name.clear();
    }
    unlink(logPath);
}

void Server::stop(int sig) {
    // Closed before the signal, since Xlib ends the process that finds its connection lost.
    // Clearing display and pid makes a second stop, such as the destructor's, do nothing.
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

// Output goes to files, so the program cannot block on a full pipe and a test can read what it has
// written so far while it runs.
Program::Program(const std::string& path, const std::vector<std::string>& args,
                 const Server* server) {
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

Program::~Program() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    unlink(outPath.c_str());
    unlink(errPath.c_str());
}

// A run killed by SIGKILL (9) gives 137. Once the child is collected pid becomes 0, so a further
// call returns the stored status at once and the destructor does not signal a process id that may
// have been reused.
int Program::wait(int ms) {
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

bool Program::running() { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

std::string fixture(const char* name) {
    return std::string(TOVRIN_FIXTURE_DIR) + "/fixture_" + name;
}

Window findWindow(const char* prefix, int ms, Display* d) {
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
                        // Viewable means mapped, not visible on the screen: a window placed at
                        // +5000+5000 is still found.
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

// Returns an empty Picture when the window is gone or cannot be read; its at() then gives
// 0xFFFFFFFF, which equals no 24-bit colour.
Picture grab(Window w, Display* d) {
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

// With quietMs = 300, six equal looks in a row are needed, and one changed look starts the count
// again. A window that keeps changing is given up on after 200 looks, and its latest picture is
// returned.
Picture settled(Window w, int quietMs) {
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

void markWindow(Window w) {
    Display* d = Server::get().display;
    GC gc = XCreateGC(d, w, 0, nullptr);
    XSetForeground(d, gc, markColour);
    XFillRectangle(d, w, gc, 0, 0, markSize, markSize);
    XFreeGC(d, gc);
    XSync(d, False);
}

// Looks at pixel (4, 4), the middle of the 8-pixel square.
bool markShows(Window w) { return pixel(w, markSize / 2, markSize / 2) == markColour; }

Picture repaintedBy(Window w, const std::string& keys) {
    markWindow(w);
    EXPECT_TRUE(markShows(w)) << "the mark did not show";
    key(w, keys);
    EXPECT_TRUE(waitFor([&] { return !markShows(w); })) << "no repaint after " << keys;
    return settled(w);
}

int xdotool(const std::string& args) {
    std::string cmd = "DISPLAY=" + Server::get().name + " xdotool " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

std::string shell(const std::string& command) {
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

// The pointer goes 10 pixels in from the bottom right corner, (290, 190) in a 300 x 200 window, or
// to (10, 10) when the size cannot be read.
void key(Window w, const std::string& keys) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(Server::get().display, w, &a)) a.width = a.height = 20;
    xdotool("mousemove --window " + std::to_string(w) + " " + std::to_string(a.width - 10) + " " +
            std::to_string(a.height - 10));
    xdotool("key --delay 30 " + keys);
}

void mouseTo(Window w, int x, int y) {
    xdotool("mousemove --window " + std::to_string(w) + " " + std::to_string(x) + " " +
            std::to_string(y));
}

}  // namespace xsession
