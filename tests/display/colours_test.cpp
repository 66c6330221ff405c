// Colour allocation on a server whose colormap is full: a window colour that
// cannot be allocated ends the program with status 255 through fatalExit, a
// value colour that cannot be allocated draws in the foreground colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include <X11/Xlib.h>

#include "circuits.h"
#include "display/panes.h"
#include "display/rendering.h"
#include "display/windex.h"
#include "harness.h"
#include "kernel/driver.h"
#include "kernel/fatal.h"
#include "kernel/netlist.h"
#include "xsession.h"

using namespace xsession;
using namespace displaycircuits;

// A client that takes every free cell of the default colormap of the
// depth-8 server while it lives. What stays allocatable are the server's
// own shared cells: black, white and a small colour cube with pure red.
class FullColormap {
public:
    Display* d;
    FullColormap() {
        d = XOpenDisplay(Server::pseudoColour().name.c_str());
        if (!d) return;
        Colormap cm = DefaultColormap(d, DefaultScreen(d));
        unsigned long pixel;
        while (XAllocColorCells(d, cm, False, nullptr, 0, &pixel, 1)) {}
        XSync(d, False);
    }
    ~FullColormap() {
        if (d) XCloseDisplay(d);  // gives the cells back
    }
};

TEST(Colours, WindowColourThatCannotBeAllocated) {
    ASSERT_NE(Server::pseudoColour().display, nullptr) << "no depth-8 X server";
    struct Row {
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        // options               message and an empty line
        {{"-c", "10", "20", "30"}, "Can't Alloc background Pixel\n\n"},
        {{"-C", "10", "20", "30"}, "Can't Alloc foreground Pixel\n\n"},
        {{"-S", "10", "20", "30"}, "Can't Alloc subwindow Pixel\n\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        FullColormap full;
        ASSERT_NE(full.d, nullptr);
        Program run(fixture("display_probes"), r.args, &Server::pseudoColour());
        EXPECT_EQ(run.wait(), 255);
        std::string err = run.err();
        size_t at = err.find("Can't");
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_EQ(err.substr(at), r.message);
    }
}

// In-process, as a harness would run it: the hook gets the status and its
// exception leaves the window's start-up. The start-up runs in a child
// process, which ends at once after the catch: the half-opened window's
// connection is never closed.
TEST(Colours, WindowColourFailureGoesThroughTheFatalExitHook) {
    ASSERT_NE(Server::pseudoColour().display, nullptr) << "no depth-8 X server";
    FullColormap full;
    ASSERT_NE(full.d, nullptr);
    setenv("DISPLAY", Server::pseudoColour().name.c_str(), 1);
    EXPECT_EXIT(
        {
            kernelResetForTest();
            resetOptions();
            red_bg = 10;
            green_bg = 20;
            blue_bg = 30;
            fatalExitHook = throwFatalExit;
            try {
                startUp(probes, "tovrin");
            } catch (const FatalExitThrown& thrown) {
                std::cerr << "thrown " << thrown.status << std::endl;
                std::_Exit(0);
            }
        },
        ::testing::ExitedWithCode(0), "Can't Alloc background Pixel\n\nthrown 255\n$");
    unsetenv("DISPLAY");
}

TEST(Colours, ValueColourThatCannotBeAllocatedDrawsInTheForeground) {
    Server& server = Server::pseudoColour();
    ASSERT_NE(server.display, nullptr) << "no depth-8 X server";
    FullColormap full;
    ASSERT_NE(full.d, nullptr);
    // A foreground from the server's colour cube, so that it differs from
    // whatever an unallocated colour would leave.
    Program run(fixture("display_probes"), {"-C", "0", "0", "255"}, &server);
    Window w = findWindow(windowTitle, 10000, server.display);
    ASSERT_NE(w, 0u) << run.err();
    captureStderr([] { buildCircuit(probes); });
    struct Row {
        int probe;
        bool white;
        // clang-format off
    } rows[] = {
        // probe          white (the one value colour that is there already)
        {probeOne, false},
        {probeZero, false},
        {probeUndriven, true},
        {probeHiz, false},
        {probeXxx, false},
    };
    // clang-format on
    Display* d = server.display;
    XColor blue;
    std::memset(&blue, 0, sizeof blue);
    blue.blue = 65280;
    blue.flags = DoRed | DoGreen | DoBlue;
    ASSERT_TRUE(XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &blue));
    unsigned foreground = unsigned(blue.pixel);
    ASSERT_NE(foreground, unsigned(BlackPixel(d, DefaultScreen(d))));
    unsigned whitePixel = unsigned(WhitePixel(d, DefaultScreen(d)));
    Windex* view = phaseFive->windexPointer;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.probe);
        const ScreenTile& t = phaseTwo->tile[r.probe];
        int xs, ys, ws, hs;
        shrink(0.25f, t.x, t.y, t.w, t.h, xs, ys, ws, hs);
        int x = view->xScale(xs + ws / 2), y = view->yScale(ys + hs / 2);
        unsigned want = r.white ? whitePixel : foreground;
        EXPECT_TRUE(waitFor([&] { return grab(w, d).at(x, y) == want; })) << grab(w, d).at(x, y);
    }
    run.wait(0);
}
