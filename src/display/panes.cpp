// Value panes: one value in the probe or switch look, eight values as bars.
#include "display/panes.h"

#include "display/display.h"
#include "display/rendering.h"

// Draws signal values into world-coordinate rectangles through the window object of phaseFive.
// Each pane operation first has shrink reduce its rectangle about the centre, then clears and
// redraws just the values that pass isSignalValue; without a phaseFive nothing is drawn. The byte
// panes divide the shrunken rectangle into eight equal slots and fill part of each with a bar.
void shrink(float sf, int x, int y, int w, int h, int& xs, int& ys, int& ws, int& hs) {
    float scaledH = float(h) * sf;
    float scaledW = float(w) * sf;
    hs = int(scaledH);
    ws = int(scaledW);
    // The margin comes from the already truncated size, so an odd remainder falls to the right or
    // bottom: x=10, w=101, sf=0.5 give ws=50, margin 51/2=25 and xs=35, leaving 26 on the right.
    float left = float(x) + float((w - ws) / 2);
    float top = float(y) + float((h - hs) / 2);
    xs = int(left);
    ys = int(top);
}

// Truncates, so a slot of 12 gives 8.4 and a bar of 8; a slot of 1 gives no bar length.
int paneBarLength(int slot) { return int(slot * 0.7); }

// Relies on ZERO and ONE being the lowest and highest enumerators.
static bool isSignalValue(int sv) { return sv >= ZERO && sv <= ONE; }

// Fills a rectangle in the colour of value sv.
static void fillInValueColour(Windex* win, SignalValue sv, int x, int y, int w, int h) {
    switch (sv) {
    case ONE: win->drawFilledRectangle_ONE(x, y, w, h); break;
    case ZERO: win->drawFilledRectangle_ZERO(x, y, w, h); break;
    case UNINITIALIZED: win->drawFilledRectangle_UNINITIALIZED(x, y, w, h); break;
    case XXX: win->drawFilledRectangle_XXX(x, y, w, h); break;
    case HIZ: win->drawFilledRectangle_HIZ(x, y, w, h); break;
    }
}

void drawPane(int x, int y, int w, int h, SignalValue sv, bool is_probe, float shrinkFactor) {
    int xs, ys, ws, hs;
    shrink(shrinkFactor, x, y, w, h, xs, ys, ws, hs);
    // An out-of-range value returns before the clearing, so the earlier picture stays.
    if (!isSignalValue(sv) || !phaseFive) return;
    Windex* win = phaseFive->windexPointer;
    win->clearArea(xs, ys, ws, hs);
    if (is_probe) {
        fillInValueColour(win, sv, xs, ys, ws, hs);
        // Drawn after the fill, which would otherwise cover the outline's top and left edges.
        win->drawRectangle(xs, ys, ws, hs);
        return;
    }
    // The switch look: a monochrome glyph per value.
    switch (sv) {
    case ZERO: win->drawRectangle(xs, ys, ws, hs); break;
    case ONE: win->drawFilledRectangle(xs, ys, ws, hs); break;
    case XXX:
        win->drawRectangle(xs, ys, ws, hs);
        win->drawLine(xs, ys, xs + ws, ys + hs);
        win->drawLine(xs, ys + hs, xs + ws, ys);
        break;
    case UNINITIALIZED:
        win->drawRectangle(xs, ys, ws, hs);
        win->drawLine(xs, ys + hs, xs + ws, ys);
        break;
    case HIZ:
        win->drawRectangle(xs, ys, ws, hs);
        win->drawLine(xs, ys + hs / 2, xs + ws, ys + hs / 2);
        break;
    }
}

// A row of eight bars, entry 0 leftmost; each slot is cleared whole.
void drawPane_byte_h(int x, int y, int w, int h, SignalValue* sv, bool, float shrinkFactor) {
    int xs, ys, ws, hs;
    shrink(shrinkFactor, x, y, w, h, xs, ys, ws, hs);
    // Integer division: ws=100 gives slots of 12 and leaves 4 units unused at the right; a ws
    // below 8 puts all bars at xs.
    int slot = ws / 8;
    int bar = paneBarLength(slot);
    if (!phaseFive) return;
    Windex* win = phaseFive->windexPointer;
    for (int i = 0; i < 8; i++) {
        if (!isSignalValue(sv[i])) continue;
        int left = xs + i * slot;
        win->clearArea(left, ys, slot, hs);
        fillInValueColour(win, sv[i], left, ys, bar, hs);
        win->drawRectangle(left, ys, bar, hs);
    }
}

// A column of eight bars, entry 0 topmost; only the bar itself is cleared.
void drawPane_byte(int x, int y, int w, int h, SignalValue* sv, bool, float shrinkFactor) {
    int xs, ys, ws, hs;
    shrink(shrinkFactor, x, y, w, h, xs, ys, ws, hs);
    int slot = hs / 8;
    int bar = paneBarLength(slot);
    if (!phaseFive) return;
    Windex* win = phaseFive->windexPointer;
    for (int i = 0; i < 8; i++) {
        if (!isSignalValue(sv[i])) continue;
        // Tops advance by the whole slot, not the bar, which keeps the gap between bars.
        int top = ys + i * slot;
        win->clearArea(xs, top, ws, bar);
        fillInValueColour(win, sv[i], xs, top, ws, bar);
        win->drawRectangle(xs, top, ws, bar);
    }
}
