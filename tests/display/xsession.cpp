/*
 * Runs private Xvfb servers and the programs under test as child processes, and drives and
 * inspects their windows from the test. A Server must have its display name before a Program
 * starts on it, since the child gets that name as DISPLAY. Windows are then found and read through
 * the test's own X connection, while keys and mouse moves go through the xdotool command. The
 * programs run asynchronously, so waits are built on waitFor, which polls a condition until it
 * holds or time runs out. Failure messages draw on a shared list of live Program objects, which
 * constructor and destructor keep up to date.
 */
#include "xsession.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <X11/Xutil.h>

namespace xsession {

// Only the pauses count towards ms, not the time cond itself takes, so a slow condition stretches
// the wait. With ms = 50 it looks after 0, 20 and 40 ms of pauses, and a last time after 60. With
// ms = 0 it looks once.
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

// A file that cannot be opened gives the same empty string as an empty one. Reading goes on until
// fread returns nothing and never asks for the size, because files in /proc report a size of 0.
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

// Xvfb is started without autorepeat; a server that repeats all the same
// is told not to through the test's own connection, as `xset r off` does.
static bool autorepeatOff(Display* d) {
    XKeyboardState state;
    XGetKeyboardControl(d, &state);
    if (state.global_auto_repeat == AutoRepeatModeOff) return true;
    XAutoRepeatOff(d);
    // XAutoRepeatOff only queues a request. This query waits for a reply, so it both sends the
    // request and shows whether the server obeyed.
    XGetKeyboardControl(d, &state);
    return state.global_auto_repeat == AutoRepeatModeOff;
}

Server& Server::get() {
    // The server starts at the first call and is shared by every later one, so windows left open
    // by one test are visible to the next.
    static Server s(24);
    return s;
}

Server& Server::pseudoColour() {
    static Server s(8);
    return s;
}

Server::Server(int depth) {
    // The handler holds for the whole process and all its connections. Xlib's default handler
    // would exit the test at the first request on a vanished window.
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
        // -r: no autorepeat.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-r",
               "-nolisten", "tcp", (char*)nullptr);
        // 127 is also what a shell gives for a command not found. The parent tests for it below to
        // tell a missing Xvfb from one that failed.
        _exit(127);
    }
    close(log);
    // The parent must drop its copy of the write end. Otherwise the pipe would stay open after a
    // failed Xvfb had exited, and the loop below would sit out its full timeout.
    close(ready[1]);
    // Xvfb writes its display number once it accepts connections; the
    // pipe ends without one when it fails.
    std::string number;
    // The number is read a byte at a time, with up to 30 seconds for each. The bytes "99" and a
    // newline give the name ":99".
    pollfd in{ready[0], POLLIN, 0};
    char c;
    while (poll(&in, 1, 30000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) {
        name = ":" + number;
        display = XOpenDisplay(name.c_str());
    }
    if (!display) {
        // stop comes first because it collects the exit status tested below. A child that has
        // already exited with 127 keeps that status despite the SIGKILL.
        stop(SIGKILL);
        failure = "Xvfb did not start";
        if (exitStatus == 127) failure += ": Xvfb is not installed";
        failure += "\n" + readAll(logPath);
        name.clear();
    } else if (!autorepeatOff(display)) {
        stop(SIGKILL);
        failure = "the X server repeats held keys and cannot be made not to";
        name.clear();
    }
    unlink(logPath);
}

// Closes the test's connection before ending the server. Clearing display and pid makes a second
// call harmless, and a null display tells callers that the server is gone.
void Server::stop(int sig) {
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
        // A server ended by a signal leaves exitStatus as it was.
        if (WIFEXITED(status)) exitStatus = WEXITSTATUS(status);
        pid = 0;
    }
}

// The programs alive, whose reports a failed wait gives.
static std::vector<const Program*>& livePrograms() {
    static std::vector<const Program*> programs;
    return programs;
}

// A null server runs the program with no DISPLAY at all, so it cannot reach a display of the
// surrounding session. The Server must outlive this object, because report reads its display.
Program::Program(const std::string& path, const std::vector<std::string>& args,
                 const Server* server)
    : server(server) {
    livePrograms().push_back(this);
    command = path.substr(path.rfind('/') + 1);
    for (const std::string& a : args) command += " " + a;
    char out[] = "/tmp/tovrin_xoutXXXXXX", err[] = "/tmp/tovrin_xerrXXXXXX";
    int fo = mkstemp(out), fe = mkstemp(err);
    // mkstemp has replaced the X's in the arrays by now, so these are the real names.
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
        // _exit rather than exit, so that the child does not flush the parent's copied buffers or
        // run its exit handlers.
        _exit(127);
    }
    close(fo);
    close(fe);
}

Program::~Program() {
    auto& programs = livePrograms();
    programs.erase(std::remove(programs.begin(), programs.end(), this), programs.end());
    // pid is positive only while the child has not been collected, so the signal cannot hit an
    // unrelated process that has since been given the same number.
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    unlink(outPath.c_str());
    unlink(errPath.c_str());
}

// Gives -1 on a timeout and leaves the program running.
int Program::wait(int ms) {
    return waitFor([&] { return !running(); }, ms) ? exitStatus : -1;
}

// Not a pure query: the first call after the end collects the child, stores its status and sets
// pid to 0. A program killed by SIGKILL (9) gets status 137.
bool Program::running() {
    if (pid <= 0) return false;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return true;
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid = 0;
    return false;
}

// The last lines of a program's output, indented, with its size.
static std::string lastLines(const std::string& text, int lines = 20) {
    if (text.empty()) return " (empty)\n";
    size_t from = text.size();
    for (int n = 0; n <= lines && from > 0; n++) from = text.rfind('\n', from - 1);
    from = from == std::string::npos ? 0 : from + 1;
    std::ostringstream s;
    s << " (" << text.size() << " bytes)" << (from > 0 ? ", the last lines" : "") << ":\n";
    std::istringstream in(text.substr(from));
    for (std::string line; std::getline(in, line);) s << "  | " << line << "\n";
    return s.str();
}

// The state letter follows the program name, which stands in parentheses and may itself hold
// spaces or ")". Hence the search for the last ") ": "42 (a) b) S 1" gives 'S'. A process that is
// gone gives '?'.
char processState(pid_t pid) {
    std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(") ");
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

std::string Program::report(Window w) const {
    std::ostringstream s;
    s << "\nprogram " << command << ": ";
    // pid is positive until running() collects the child, 0 after that, and negative when fork
    // failed. This method collects nothing, so an ended child can still show here as a zombie,
    // state Z.
    if (pid > 0) {
        char state = processState(pid);
        if (state == 'Z') s << "has ended (not yet waited for)";
        else s << "running as process " << pid << " (state " << state << ")";
    } else if (pid < 0) {
        s << "could not be started";
    } else {
        s << "ended with status " << exitStatus;
    }
    s << "\n";
    if (w) s << windowState(w, server ? server->display : nullptr) << "\n";
    s << "standard output" << lastLines(out()) << "standard error" << lastLines(err());
    return s.str();
}

std::string windowState(Window w, Display* d) {
    std::ostringstream s;
    s << "window 0x" << std::hex << w << std::dec;
    if (!d) return s.str() + ": no X server";
    XSync(d, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return s.str() + ": does not exist";
    char* title = nullptr;
    if (XFetchName(d, w, &title) && title) {
        s << " \"" << title << "\"";
        XFree(title);
    }
    const char* mapped = a.map_state == IsViewable     ? "viewable"
                         : a.map_state == IsUnviewable ? "mapped, not viewable"
                                                       : "unmapped";
    s << ": exists, " << mapped << ", " << a.width << "x" << a.height << "+" << a.x << "+" << a.y;
    return s.str();
}

std::string runsReport(Window w) {
    std::string s;
    if (w) s = "\n" + windowState(w);
    for (const Program* p : livePrograms()) s += p->report();
    return s;
}

std::string fixture(const char* name) {
    return std::string(TOVRIN_FIXTURE_DIR) + "/fixture_" + name;
}

// Looks only at direct children of the root window, and takes only viewable ones, so a window that
// is created but not yet mapped is waited for. Returns 0 on a timeout.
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

Picture grab(Window w, Display* d) {
    Picture p;
    XSync(d, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return p;
    // The window can vanish after the query above, and the X server also refuses the image of a
    // window that is not viewable or lies partly off the screen. Both give a null image.
    XImage* im = XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!im) return p;
    p.w = a.width;
    p.h = a.height;
    // Rows lie one after another: in a picture 300 wide, pixel (5, 2) is at index 605.
    p.px.resize(size_t(p.w) * p.h);
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            p.px[size_t(y) * p.w + x] = unsigned(XGetPixel(im, x, y)) & 0xFFFFFF;
    XDestroyImage(im);
    return p;
}

void markWindow(Window w) {
    Display* d = Server::get().display;
    GC gc = XCreateGC(d, w, 0, nullptr);
    XSetForeground(d, gc, markColour);
    XFillRectangle(d, w, gc, 0, 0, markSize, markSize);
    XFreeGC(d, gc);
    // The keys that follow travel over xdotool's connection, so the mark must have reached the
    // server before they are sent.
    XSync(d, False);
}

bool markShows(Window w) { return pixel(w, markSize / 2, markSize / 2) == markColour; }

int framePixels(const Picture& p) { return int(std::count(p.px.begin(), p.px.end(), red)); }

Picture repaintedBy(Window w, const std::string& keys) {
    markWindow(w);
    // Without a visible mark, its absence later would prove nothing about a repaint.
    EXPECT_TRUE(markShows(w)) << "the mark did not show";
    key(w, keys);
    // The repaint clears the window first and draws the frame last; one
    // picture is taken whole, between two of the program's requests.
    Picture p;
    bool marked = true;
    EXPECT_TRUE(waitFor([&] {
        p = grab(w);
        marked = p.at(markSize / 2, markSize / 2) == markColour;
        // The missing mark shows that the clearing is done, the red pixels that the frame has been
        // drawn.
        return !marked && framePixels(p) > 100;
    })) << "no whole repaint after "
        << keys << ": the mark " << (marked ? "stays" : "went") << ", " << framePixels(p)
        << " frame pixels" << runsReport(w);
    return p;
}

::testing::AssertionResult waitForPixel(Window w, int x, int y, unsigned colour, int ms) {
    unsigned seen = 0;
    if (waitFor([&] { return (seen = pixel(w, x, y)) == colour; }, ms))
        return ::testing::AssertionSuccess();
    char text[80];
    std::snprintf(text, sizeof text, "pixel (%d, %d) shows %06X, not %06X, after %d ms", x, y, seen,
                  colour, ms);
    return ::testing::AssertionFailure() << text << runsReport(w);
}

// Reads text back from pixels by comparing each character cell with a reference drawing of each
// glyph. x is the left edge of the first cell and y the baseline. Returns an empty string when the
// font is unsuitable or the first cell matches no glyph.
std::string statusLine(Window w, int x, int y, Display* d) {
    // The glyphs the status line can hold, drawn as the program draws its
    // text (XDrawImageString: the background box and the glyphs) with the
    // server's default font, black on white.
    static const char glyphs[] = " 0123456789=QST";
    const int count = int(sizeof glyphs - 1);
    int screen = DefaultScreen(d);
    XFontStruct* font = XQueryFont(d, XGContextFromGC(DefaultGC(d, screen)));
    if (!font) return "";
    int width = font->max_bounds.width, ascent = font->ascent, height = ascent + font->descent;
    // Glyph g is cut out at g * width, which works only if all characters are equally wide.
    bool fixed = font->min_bounds.width == width;
    XFreeFontInfo(nullptr, font, 1);
    if (!fixed || width <= 0 || height <= 0) return "";
    Pixmap drawn = XCreatePixmap(d, RootWindow(d, screen), unsigned(width * count),
                                 unsigned(height), unsigned(DefaultDepth(d, screen)));
    GC gc = XCreateGC(d, drawn, 0, nullptr);
    XSetForeground(d, gc, BlackPixel(d, screen));
    XSetBackground(d, gc, WhitePixel(d, screen));
    XDrawImageString(d, drawn, gc, 0, ascent, glyphs, count);
    XImage* im =
        XGetImage(d, drawn, 0, 0, unsigned(width * count), unsigned(height), AllPlanes, ZPixmap);
    XFreeGC(d, gc);
    XFreePixmap(d, drawn);
    if (!im) return "";
    Picture p = grab(w, d);
    std::string text;
    // With cells 6 wide, "2" is glyph 3 and is compared with columns 18 to 23 of the reference. A
    // cell that would cross the right edge is not read.
    for (int at = x; at + width <= p.w; at += width) {
        char found = 0;
        for (int g = 0; g < count && !found; g++) {
            bool same = true;
            for (int j = 0; j < height && same; j++)
                for (int i = 0; i < width && same; i++) {
                    bool ink = (unsigned(XGetPixel(im, g * width + i, j)) & 0xFFFFFF) == black;
                    same = p.at(at + i, y - ascent + j) == (ink ? black : white);
                }
            if (same) found = glyphs[g];
        }
        if (!found) break;
        text += found;
    }
    XDestroyImage(im);
    // Blank cells after the text read as spaces and are cut. If nothing but spaces was read, the
    // search gives npos, and npos + 1 is 0, hence an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

::testing::AssertionResult waitForStatusLine(Window w, const std::string& text, int ms, int x,
                                             int y) {
    std::string seen;
    // statusLine cuts trailing spaces, so a text that ends in one can never match.
    if (waitFor([&] { return (seen = statusLine(w, x, y)) == text; }, ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the status line reads \"" << seen << "\", not \""
                                         << text << "\", after " << ms << " ms" << runsReport(w);
}

// Runs a command line against the test's X server; its status (128 +
// signal when killed) and what it wrote.
static int runOnServer(const std::string& command, std::string& output) {
    // The DISPLAY prefix reaches only the first simple command of the line, not those after a pipe
    // or semicolon.
    std::string cmd = "DISPLAY=" + Server::get().name + " " + command + " 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) output.append(buf, n);
    int status = pclose(f);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A failed command marks the test as failed but does not stop it.
int xdotool(const std::string& args) {
    std::string output;
    int status = runOnServer("xdotool " + args, output);
    if (status != 0)
        ADD_FAILURE() << "xdotool " << args << ": status " << status << "\n"
                      << output << runsReport();
    return status;
}

std::string shell(const std::string& command) {
    std::string output;
    runOnServer(command, output);
    return output;
}

// The keys are sent without naming a window, so they go to the input focus, which follows the
// pointer when no window manager or client has set it. The pointer is therefore first put 10
// pixels inside the bottom right corner: (290, 190) in a 300x200 window.
void key(Window w, const std::string& keys) {
    XWindowAttributes a;
    // If the window cannot be queried, a size of 20 puts the pointer at (10, 10).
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
