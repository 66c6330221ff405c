// The display steps of the driver and the run loop.
#include "display/display.h"

#include <time.h>
#include <unistd.h>

#include <iostream>
#include <memory>

#include "display/operator.h"
#include "display/rendering.h"
#include "kernel/engine.h"
#include "kernel/netlist.h"
#include "kernel/options.h"

// The root of the schematic grid, made at the start-up drawing and kept.
static std::unique_ptr<SchematicCell> schematic;

void displayStart() {
    phaseFive = new PhaseFive();
    windowInput = WindowInputState();
    if (zFlagSet) phaseFive->windexPointer->reviseView(zSetXa, zSetYa, zSetXb, zSetYb);
}

void displayEnd() {
    delete phaseFive;
    phaseFive = nullptr;
}

// The key strings are replayed before the tiling, so their settings hold
// for the first full drawing; their redraws draw nothing yet.
void displayStartupDrawing() {
    PhaseFive* p = phaseFive;
    schematic = std::make_unique<SchematicCell>();
    for (const char* c = FunctionKeyString; *c; c++) FunctionKeyOperate((signed char)*c - '0');
    for (const char* c = CursorKeyString; *c; c++) CursorKeyOperate((signed char)*c - '0');
    p->componentTiling(schematic.get());
    p->drawSchematic();
    p->superProbeCollect = 0;
    if (p->interconnectFlag) p->connect();
    p->drawPanes();
    if (p->superProbeSelect) p->displaySuperProbes();
    p->windexPointer->drawSubWindow();
}

// Without a window no event can come: a headless run polls for nothing.
static void drainWindowEvents() {
    if (!phaseFive->windexPointer->display) return;
    while (anyWindowEvents()) {}
}

void displayPausePoll() { drainWindowEvents(); }

void displayStatusLine() {
    if (displayTimeFlag)
        phaseFive->windexPointer->drawTimeAndQueue(phaseFour->time, phaseFour->skewHeap.getLength(),
                                                   stallLevel);
}

void displayPaneDrawing(int cind) {
    ComponentHook pane = phaseTwo->drawDynamic[cind];
    if (pane && componentVisible(cind)) pane(cind);
}

void displayValueBoxes() {
    if (phaseFive->superProbeSelect) phaseFive->displaySuperProbes();
}

void displayPoll() { drainWindowEvents(); }

void displayWaitPoll() {
    while (anyWindowEvents()) {
        if (displayTimeFlag)
            phaseFive->windexPointer->drawTimeAndQueue(phaseFour->time,
                                                       phaseFour->skewHeap.getLength(), stallLevel);
    }
}

// Text that circuit code wrote without ending its line shows while the
// program waits, as it did when it was written.
void displayWaitFor(int ms) {
    std::cerr.flush();
    Windex* win = phaseFive ? phaseFive->windexPointer : nullptr;
    if (win && win->display) {
        win->waitForEventFor(ms);
        return;
    }
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

bool displayProtocolError() { return Windex::protocolErrorSeen; }

void displayWaitForEvent() {
    if (!phaseFive) return;
    std::cerr.flush();
    Windex* win = phaseFive->windexPointer;
    if (win->display) win->waitForEvent();
    else pause();
}
