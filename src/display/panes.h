// Pane geometry: the arithmetic behind the pane operations of display.h.
// Owns nothing; pure functions that the pane operations and tests call.
#ifndef TOVRIN_PANES_H
#define TOVRIN_PANES_H

// (xs, ys, ws, hs) = (x, y, w, h) scaled by sf about its centre.
void shrink(float sf, int x, int y, int w, int h, int& xs, int& ys, int& ws, int& hs);

// A byte pane's bar: 0.7 of its slot, the product taken in double.
int paneBarLength(int slot);

#endif
