// Operator keys: function keys, cursor keys, control characters and the
// switch keys of the key table.
#include <iostream>

#include "display/operator.h"
#include "display/rendering.h"
#include "kernel/netlist.h"
#include "kernel/options.h"

// Turns operator keys into changes of the display flags, the detail level, the run's speed and its
// restart, halt and end flags. Function codes that break out of the switch end in a repaint, while
// those that return leave the picture alone. CharacterKeyOperate maps some control characters onto
// function codes and passes other characters to the switch components' hooks.
void FunctionKeyOperate(int keyChar) {
    PhaseFive* p = phaseFive;
    int deepest = phaseTwo->maxGraphicDisplayLevel;
    switch (keyChar) {
    case 1: reStart = 1; return;
    case 2: p->interconnectFlag ^= 1; break;
    case 3: p->labelGateFlag ^= 1; break;
    case 4: p->drawComponentLeadsFlag ^= 1; break;
    case 5: p->labelLinesFlag ^= 1; break;
    case 6: displayTimeFlag ^= 1; return;
    case 7: connectMuxOnlyFlag ^= 1; return;
    case 8: p->superProbeSelect ^= 1; break;
    case 9: p->newWindowingMode ^= 1; break;
    case 10: done = 1; return;
    case 20:
    case 35:  // more detail
        p->currentGraphicDisplayLevel++;
        // At the deepest level a further step changes nothing, but the repaint still follows.
        if (p->currentGraphicDisplayLevel > deepest) p->currentGraphicDisplayLevel = deepest;
        break;
    case 21:
    case 33: p->currentGraphicDisplayLevel = deepest; break;  // the most detail
    case 24:
    case 27: p->currentGraphicDisplayLevel = 1; break;  // the least detail
    case 29:
    case 37:  // less detail
        p->currentGraphicDisplayLevel--;
        if (p->currentGraphicDisplayLevel <= 0) p->currentGraphicDisplayLevel = 1;
        break;
    case 31: break;  // redraw only
    default: std::cerr << "Unused Function key F" << keyChar << std::endl; return;
    }
    p->repaint();
}

// Changes only the run's pace, so nothing is repainted; stepping keeps stallLevel from passing 0
// or maxStallLevel, and a second code 3 undoes the first.
void CursorKeyOperate(int keyChar) {
    switch (keyChar) {
    case 0:  // slower, up to the top of the level's range
        if (stallLevel < maxStallLevel) stallLevel++;
        break;
    case 1: stallLevel = 0; break;
    case 2:
        if (stallLevel > 0) stallLevel--;
        break;
    case 3: haltFlag ^= 1; break;
    default: std::cerr << "Unused Cursor key = " << keyChar << std::endl; break;
    }
}

void CharacterKeyOperate(int k) {
    // Codes up to 31 never reach the switch table below, so a switch bound to one cannot be
    // operated from here.
    if (k <= 31) {
        switch (k) {
        case 1: FunctionKeyOperate(27); break;   // control-A
        case 12: FunctionKeyOperate(31); break;  // control-L
        case 13: FunctionKeyOperate(35); break;  // control-M, Return
        case 14: FunctionKeyOperate(29); break;  // control-N
        case 26: FunctionKeyOperate(33); break;  // control-Z
        default:
            std::cerr << "Keyboard input:  Control character (int=" << k << ") unmapped."
                      << std::endl;
            break;
        }
        return;
    }
    // The first row with this key wins; a later row with the same key is not triggered.
    for (int j = 0; j < phaseTwo->numberOfSwitches; j++) {
        if (phaseTwo->activationsFromWindow[j][0] != k) continue;
        // The second entry is both the index of the hook and the argument handed to it.
        int m = phaseTwo->activationsFromWindow[j][1];
        if (phaseTwo->xEventTriggered[m]) phaseTwo->xEventTriggered[m](m);
        else std::cerr << "Keyboard input maps to a component, but no function exists" << std::endl;
        // Returning even without a hook keeps the message below for keys that match no row.
        return;
    }
    std::cerr << "Keyboard input:  Character (char=" << char(k) << ",int=" << k
              << ") with no corresponding component activation defined." << std::endl;
}
