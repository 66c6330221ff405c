// Minimal display: the display state and display points without a window.
// Panes are drawn through the components' pane hooks so that probes write
// their text lines under -X; the pane operations draw nothing.
#include "display/display.h"

#include "kernel/kernel.h"
#include "kernel/options.h"

class PhaseFive {
public:
    int currentGraphicDisplayLevel = 1;
    void drawPanes() {
        for (int i = 0; i < phaseTwo->numberOfComponents; i++)
            if (phaseTwo->drawDynamic[i] && componentVisible(i)) phaseTwo->drawDynamic[i](i);
    }
};

PhaseFive* phaseFive = nullptr;

bool componentVisible(int c) {
    int level = phaseFive ? phaseFive->currentGraphicDisplayLevel : 1;
    if (phaseTwo->outputOverloadable[c]) return level == phaseTwo->graphicLevel[c];
    return level >= phaseTwo->graphicLevel[c];
}

void displayStart() { phaseFive = new PhaseFive(); }
void displayEnd() {
    delete phaseFive;
    phaseFive = nullptr;
}
void displayStartupDrawing() {
    if (phaseFive) phaseFive->drawPanes();
}
void displayPausePoll() {}
void displayStatusLine() {}
void displayPaneDrawing(int cind) {
    if (phaseTwo->drawDynamic[cind] && componentVisible(cind)) phaseTwo->drawDynamic[cind](cind);
}
void displayValueBoxes() {}
void displayPoll() {}
void displayWaitPoll() {}

void drawPane(int, int, int, int, SignalValue, bool, float) {}
void drawPane_byte_h(int, int, int, int, SignalValue*, bool, float) {}
void drawPane_byte(int, int, int, int, SignalValue*, bool, float) {}
