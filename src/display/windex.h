// The display's one X11 window, Windex.
// Owns: the display connection, the window, its graphics contexts and
// colours, the window size, the view (the world rectangle the window shows)
// with its scaling to pixels, the subwindow, the exposure clip list and the
// font cursors. Created and destroyed with the display state (PhaseFive);
// everything else draws through its primitives in world coordinates.
// Knows nothing of the schematic: it decodes window events for the display's
// input, which decides what to draw. Every primitive does nothing while no
// display is open, and the view and subwindow arithmetic works the same with
// or without one.
#ifndef TOVRIN_WINDEX_H
#define TOVRIN_WINDEX_H

// Xlib's own types, declared here so that this header needs no X headers
// (their macros clash with ordinary code); windex.cpp includes Xlib.
struct _XDisplay;
struct _XGC;
struct WindexX;

// World coordinates run from 0 to worldMax on both axes.
const int worldMax = 16777215;
// The default geometry: the default size at (100, 25) on the screen.
const int defaultWindowWidth = 1025;
const int defaultWindowHeight = 825;
const int defaultWindowX = 100;
const int defaultWindowY = 25;
const int windowBorderWidth = 5;  // pixels on each side of the window
// The program's name and version: the window's icon name, and its title in
// front of the -W text.
const char windowTitle[] = "Tovrin v20190215";

class Windex {
public:
    _XDisplay* display = nullptr;  // null: no display, nothing is drawn
    unsigned long window = 0;
    _XGC* gc = nullptr;  // main context: foreground on background, copy
    int screen = 0;
    unsigned long foreground = 0;
    unsigned long background = 0;
    unsigned long subwin = 0;  // subwindow pixel xor background
    static int cursor_shape[10];
    unsigned long cursor = 0;
    // The atoms of a window manager's close request; 0 without a display.
    unsigned long wmProtocols = 0, wmDeleteWindow = 0;
    // Window size in pixels; the default size also without a display.
    int xPixels = defaultWindowWidth;
    int yPixels = defaultWindowHeight;
    // The view and the subwindow, world coordinates.
    int viewXs = 0, viewYs = 0, viewXe = worldMax, viewYe = worldMax;
    int subWinXs = 0, subWinYs = 0, subWinXe = 0, subWinYe = 0;
    int numClips = 0;

    // Opens the display and the window unless useXDisplay is 0; the title is
    // labelString followed by WindowLabelString. A width or height of 0
    // becomes 1 and one above 32767 becomes 32767. Returns once the window's
    // first exposure has come, or after 2 seconds without one (a window off
    // the screen is never exposed).
    explicit Windex(const char* labelString);
    ~Windex();
    Windex(const Windex&) = delete;
    Windex& operator=(const Windex&) = delete;

    // World position or extent to window pixels in the current view.
    int xScale(int x) const;
    int yScale(int y) const;
    int wScale(int w) const;
    int hScale(int h) const;
    // Zooms into the pixel rectangle (xa, ya)-(xb, yb) of the current view.
    // A result with no width or no height keeps the old view.
    void reviseView(int xa, int ya, int xb, int yb);
    void resetView();

    // Drawing primitives, world coordinates.
    void clear();
    void clearArea(int xs, int ys, int w, int h);
    void drawLine(int xs, int ys, int xe, int ye);
    void drawRectangle(int xs, int ys, int w, int h);
    void drawFilledRectangle(int xs, int ys, int w, int h);
    void drawFilledRectangle_ONE(int xs, int ys, int w, int h);
    void drawFilledRectangle_ZERO(int xs, int ys, int w, int h);
    void drawFilledRectangle_UNINITIALIZED(int xs, int ys, int w, int h);
    void drawFilledRectangle_XXX(int xs, int ys, int w, int h);
    void drawFilledRectangle_HIZ(int xs, int ys, int w, int h);
    void drawText(int x, int y, const char* s);
    void drawTimeAndQueue(unsigned long t, int q, int s);
    // The status line's baseline: a thirty-second of the view in from its
    // top-left corner.
    void statusLineOrigin(int& x, int& y) const;

    // The subwindow: placed in the middle quarter of the view; drawn as a
    // dashed frame in exclusive-or mode, so a second draw erases it.
    void setSubWin();
    void drawSubWindow();

    // Event input (events.cpp owns what is done with them). Takes one
    // pending event of the window, if any, and decodes it: eventType 0 when
    // there was none or it means nothing here, else the kind (1 character,
    // 2 function key, 3 cursor key, 8 button press, 9 button release,
    // 10 motion, exposureEvent, destroyEvent, closeEvent) with its key or
    // packed pointer in keyChar. An exposure adds its rectangle to the clip
    // list; keyChar is then 1 when the series has ended or the list is full,
    // else 0. Events before it that are not the window's are taken too: a
    // keyboard mapping change refreshes the keyboard map, others are dropped.
    void checkEvent(int& eventType, int& keyChar);
    // Returns at once when an event has been taken since the last call, so
    // that the run can show its effect first; otherwise blocks on the
    // connection until the window has an event to take (left queued for
    // checkEvent) or an X error has ended the run.
    void waitForEvent();
    // Blocks on the connection for at most ms milliseconds, ended early
    // when the window has an event to take (left queued for checkEvent) or
    // an X error has ended the run; true when an event is there. Without a
    // display returns false at once.
    bool waitForEventFor(int ms);
    // Drawing under the clip list of exposed rectangles: begin sets it,
    // end removes it, empties the list and reads the window size again.
    void beginExposureDrawing();
    void endExposureDrawing();
    int pointInSubWindow(int x, int y);
    // Set by the protocol error handler, cleared when a window object is
    // made: an error before the run has begun still ends it.
    static bool protocolErrorSeen;
    // Reads the keyboard map anew after a mapping change (its argument is
    // the XMappingEvent); Xlib's XRefreshKeyboardMapping, which asks the
    // server. A stand-in without a server answers in its place.
    static void (*refreshKeyboardMapping)(void* mappingEvent);
    // Takes its events from connection d, opened elsewhere, for window w
    // (a stand-in without a server holding a queue of synthetic events).
    // Setting display to null again stops the drawing, not the decoding
    // state: the clip list and the event buffer are kept.
    void attachConnection(_XDisplay* d, unsigned long w);
    void setCursor(int which);
    void subWinToViewWin();
    void adjustSubWindow(int state, int xn, int yn, int xo, int yo);

private:
    WindexX* xlib = nullptr;  // X structures; null without a display
    bool eventTaken = false;  // by checkEvent since the last waitForEvent
    bool takeWindowEvent();
    void decodeEvent(int& eventType, int& keyChar);
    bool awaitWindowEvent(int ms);
    void readWindowSize();
    void fillRectangle(_XGC* context, int xs, int ys, int w, int h);
    bool gatherExposure();
};

// Event kinds of checkEvent beyond the input kinds.
const int exposureEvent = 11;  // part of the window exposed
const int destroyEvent = 12;   // the window destroyed by another client
const int closeEvent = 13;     // a window manager asks the window to close

// The status line text "T=<t> Q=<q> S=<s>" and eight blanks, into buf.
void statusLineText(char* buf, int size, unsigned long t, int q, int s);

// Pointer positions travel packed in 12 bits each: button in bits 31-24, x
// in bits 23-12, y in bits 11-0. Values are clamped to what the fields hold.
int packPointer(int button, int x, int y);

// The X protocol carries pixel positions in 16 bits. A line whose pixel
// ends lie beyond that range is clipped to a box that holds the window with
// a wide margin; a rectangle beyond it is cut to the window and a 2-pixel
// margin, so its outline edges outside the window stay invisible, and to
// what a request carries (a position within signed 16 bits, a size within
// unsigned 16 bits) in a window of any size up to 65535 x 65535. Both
// return false when nothing is left to draw; a rectangle with a negative
// width or height has nothing to draw. Shapes within the range pass
// unchanged.
bool clipLine(long long& x1, long long& y1, long long& x2, long long& y2);
bool clampRectangle(long long& x, long long& y, long long& w, long long& h, int xPixels,
                    int yPixels);

// The window's place and size: the -g text over the default geometry by
// XGeometry's rules on screen `screen` of display, which reads only that
// screen's size (so a stand-in holding the screen list serves without a
// server); then a width or height of 0 becomes 1 and one above 32767
// becomes 32767, a position counted from the right or bottom edge keeps
// that offset for the fitted size, and a position beyond the signed 16-bit
// range becomes the nearest end of it. mask is XGeometry's: the fields the
// text gave.
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    int mask = 0;
};
WindowGeometry windowGeometry(_XDisplay* display, int screen, const char* text);

#endif
