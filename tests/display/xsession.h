// Window-test support: a private X server, the program under test running
// against it, real input through xdotool, and the window's pixels read
// back with XGetImage. Compiled once, into the tests' support library.
// Each window test process starts its own Xvfb on a free display number,
// so no other test's windows overlap its own; without one the test fails.
#ifndef TOVRIN_TEST_XSESSION_H
#define TOVRIN_TEST_XSESSION_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

namespace xsession {

inline void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls cond every 20 ms until it holds or the time is up.
bool waitFor(const std::function<bool()>& cond, int ms = 5000);

bool onPath(const char* program);

std::string readAll(const std::string& path);

// The state letter of /proc/<pid>/stat: 'R' running, 'S' asleep, 'Z' ended
// and not yet waited for, '?' no such process.
char processState(pid_t pid);

// A private Xvfb on a display number that Xvfb picks itself from the free
// ones (-displayfd), with the test's own connection to it. Tests running at
// the same time never share a server, and none ever uses $DISPLAY. The
// server never repeats a held key: a press whose release comes late (a
// starved xdotool) stays one press.
class Server {
public:
    std::string name;            // ":n"; empty when the server did not start
    Display* display = nullptr;  // null when the server did not start
    std::string failure;         // why it did not start

    // The depth-24 TrueColor server of the window tests.
    static Server& get();
    // A depth-8 PseudoColor server, whose colormap a test can fill.
    static Server& pseudoColour();

    explicit Server(int depth);
    ~Server() { stop(); }

    // Ends the server with signal sig, the test's own connection closed first.
    void stop(int sig = SIGTERM);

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
            const Server* server = &Server::get());
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    // Exit status, 128 + signal when killed, or -1 when still running.
    int wait(int ms = 10000);
    bool running();
    // The process id while it runs, else 0.
    pid_t processId() const { return pid; }
    std::string out() const { return readAll(outPath); }
    std::string err() const { return readAll(errPath); }
    // For the message of a failed wait: the command line, whether the
    // program runs or how it ended, the state of window w (when given) and
    // what the program wrote on standard output and standard error.
    std::string report(Window w = 0) const;

private:
    pid_t pid = 0;
    int exitStatus = -1;
    std::string command, outPath, errPath;
    const Server* server;
};

// Whether window w exists, and if so its title, map state and geometry.
std::string windowState(Window w, Display* d = Server::get().display);

// The reports of every program alive, window w's state among them: the
// message of a failed wait that knows no program of its own.
std::string runsReport(Window w = 0);

// The path of a fixture circuit's executable.
std::string fixture(const char* name);

// The top-level window whose name begins with prefix, or 0.
Window findWindow(const char* prefix = "Tovrin v20190215", int ms = 10000,
                  Display* d = Server::get().display);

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

Picture grab(Window w, Display* d = Server::get().display);

inline unsigned pixel(Window w, int x, int y) { return grab(w).at(x, y); }

// A colour the program never draws, and the square it marks.
const unsigned markColour = 0xFF00FF;
const int markSize = 8;

// Fills the window's top-left corner with markColour from the test's own
// connection. A repaint of the whole window clears it, so the mark's
// going is the sign that the program has repainted, even when the new
// picture is the same as the old.
void markWindow(Window w);
bool markShows(Window w);

// The pixels of the subwindow frame, the last drawing of every repaint:
// its dashes show red where they cross the white background.
int framePixels(const Picture& p);

// Marks the window, presses keys that repaint the whole window once, and
// returns the first picture with the mark gone and the subwindow frame
// drawn again: the repaint's last drawing, so the picture is the whole
// repaint's. A failure when that picture does not come.
Picture repaintedBy(Window w, const std::string& keys);

// Waits until pixel (x, y) of the window shows colour; the failure says
// what it shows, with the report of the runs.
::testing::AssertionResult waitForPixel(Window w, int x, int y, unsigned colour, int ms = 5000);

// The status line's text as the window shows it, read back glyph by glyph
// in the server's default font from its baseline's start (x, y), trailing
// blanks dropped; empty when no status line is drawn there. (32, 25) is
// its place in a 1025 x 825 window on the whole schematic.
std::string statusLine(Window w, int x = 32, int y = 25, Display* d = Server::get().display);

// Waits until the status line reads text, e.g. "T=27 Q=0 S=0".
::testing::AssertionResult waitForStatusLine(Window w, const std::string& text, int ms = 5000,
                                             int x = 32, int y = 25);

// Runs xdotool against the test's X server; a status other than 0 is a
// failure of the test, with what xdotool wrote. Returns the status.
int xdotool(const std::string& args);

// Runs a command line against the test's X server; returns what it wrote.
std::string shell(const std::string& command);

// Moves the pointer into the window (keys go to the window under it) and
// types the keys, e.g. "F1", "ctrl+l", "a".
void key(Window w, const std::string& keys);

void mouseTo(Window w, int x, int y);

// The value colours and the default window colours.
const unsigned colourONE = 0x008000, colourZERO = 0xF0FFF0, colourUNINITIALIZED = 0xFFFFFF,
               colourXXX = 0xFF8C00, colourHIZ = 0xFFEBCD;
const unsigned black = 0x000000, white = 0xFFFFFF, red = 0xFF0000;

}  // namespace xsession

#endif
