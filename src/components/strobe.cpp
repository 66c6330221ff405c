#include "components/strobe.h"

bool strobeCycle(int& state, SignalValue strobe, SignalValue enable) {
    switch (state) {
    case strobeRestart:
        state = strobeWaitEnable;
        // A first definite enable arms the cycle in the same step; it does
        // not fire before the next step.
        if (definite(enable)) state = strobeArmed;
        return false;
    case strobeWaitEnable:
        if (definite(enable)) state = strobeArmed;
        return false;
    case strobeArmed:
        if (strobe == ONE && enable == ONE) {
            state = strobeHighFired;
            return true;
        }
        if (strobe == ONE) state = strobeHighIdle;
        return false;
    case strobeHighIdle:
    case strobeHighFired:
        if (strobe == ZERO) state = strobeArmed;
        return false;
    default: return false;
    }
}
