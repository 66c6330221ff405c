// Window input: the poll, the exposures, the mouse buttons in the two
// windowing modes and the dragging of the subwindow.
#include "display/operator.h"
#include "display/rendering.h"
#include "kernel/options.h"

WindowInputState windowInput;

// At the end of a series the exposed parts are drawn under their clip list;
// every exposure then ends in a full repaint.
static void exposure(bool seriesEnded) {
    PhaseFive* p = phaseFive;
    Windex* win = p->windexPointer;
    if (seriesEnded) {
        win->beginExposureDrawing();
        p->drawSchematic();
        if (p->newWindowingMode && p->interconnectFlag) p->connect();
        p->drawPanes();
        win->drawSubWindow();
        win->endExposureDrawing();
    }
    p->repaint();
}

int anyWindowEvents() {
    int eventType = 0, keyChar = 0;
    phaseFive->windexPointer->checkEvent(eventType, keyChar);
    return windowEventHandle(eventType, keyChar);
}

int windowEventHandle(int eventType, int keyChar) {
    if (eventType == 0) return 0;
    // An exposure is drawn but, like an event that means nothing, ends the
    // draining of the queue, so the run takes a step before the next event.
    if (eventType == exposureEvent) {
        exposure(keyChar != 0);
        return 0;
    }
    // Closed by another client (a window manager, say): the run ends, as
    // with F10, whatever state it is in.
    if (eventType == destroyEvent) {
        done = 1;
        return 0;
    }
    // A window manager's close button ends the run exactly as F10 does.
    if (eventType == closeEvent) {
        windowEventOperate(2, 10);
        return 1;
    }
    windowEventOperate(eventType, keyChar);
    return 1;
}

static void buttonPress(int button, int x, int y) {
    PhaseFive* p = phaseFive;
    Windex* win = p->windexPointer;
    WindowInputState& s = windowInput;
    bool newMode = p->newWindowingMode != 0;
    switch (button) {
    case 1:
        if (newMode) {
            s.panState = win->pointInSubWindow(x, y);
            if (s.panState != 0) {
                s.lastPanX = x;
                s.lastPanY = y;
            }
        } else {
            s.viewXlast = x;
            s.viewYlast = y;
        }
        break;
    case 2:
        if (newMode) {  // the subwindow becomes the view; no connection lines
            win->subWinToViewWin();
            win->clear();
            p->drawSchematic();
            p->drawPanes();
            win->drawSubWindow();
        } else {
            win->resetView();
            p->repaint();
        }
        break;
    case 3:
        if (newMode) {  // back to the whole world; no connection lines
            win->resetView();
            win->clear();
            p->drawSchematic();
            p->drawPanes();
            win->setSubWin();
            win->drawSubWindow();
        } else {
            win->reviseView(s.viewXlast, s.viewYlast, x, y);
            p->repaint();
        }
        break;
    default: break;
    }
}

void windowEventOperate(int eventType, int keyChar) {
    WindowInputState& s = windowInput;
    switch (eventType) {
    case 1: CharacterKeyOperate(keyChar); break;
    case 2: FunctionKeyOperate(keyChar); break;
    case 3: CursorKeyOperate(keyChar); break;
    case 8: buttonPress(keyChar >> 24, (keyChar >> 12) & 4095, keyChar & 4095); break;
    case 9:
        if ((keyChar >> 24) == 1) {
            s.panState = 0;
            phaseFive->windexPointer->setCursor(0);
        }
        break;
    case 10: {
        int xn = (keyChar >> 12) & 4095, yn = keyChar & 4095;
        phaseFive->windexPointer->adjustSubWindow(s.panState, xn, yn, s.lastPanX, s.lastPanY);
        s.lastPanX = xn;
        s.lastPanY = yn;
        break;
    }
    default: break;
    }
}
