// The strobe cycle: the handshake on a strobe wire and an enable wire by
// which a strobed part takes its input once for each rise of the strobe
// during which the enable is ONE.
// Owns nothing: the caller keeps the cycle's state number wherever it likes
// (the component's `state` entry, or one byte per RAM write port) and hands
// it in by reference. Knows nothing of components, wires or the event queue.
#ifndef TOVRIN_STROBE_H
#define TOVRIN_STROBE_H

#include "tovrin_signal.h"

// States of the cycle; a run initialisation puts the caller's state at 0.
enum StrobeState {
    strobeRestart = 0,     // after a (re)start: goes to 1 and applies 1's rule at once
    strobeWaitEnable = 1,  // waiting for a definite enable: definite -> 2
    strobeArmed = 2,       // strobe ONE and enable ONE: fire -> 4; strobe ONE: -> 3
    strobeHighIdle = 3,    // strobe high, not fired: strobe ZERO -> 2
    strobeHighFired = 4    // strobe high, fired: strobe ZERO -> 2
};

// Runs one step of the cycle: `state` (0 to 4) is read and updated from the
// present values of the strobe and the enable, each read once by the caller
// at the start of its evaluation. Returns true exactly when the cycle fires
// in this step, which happens only on the step from state 2 to state 4;
// `state` is then 4. Fires at most once per call. A state outside 0 to 4
// is left unchanged and never fires. Allocation-free, no output.
//
// Callers that keep the two high states apart (Register, the text outputs)
// store `state` as returned; a RAM write port, whose high states act alike,
// may store 3 after a firing.
bool strobeCycle(int& state, SignalValue strobe, SignalValue enable);

#endif
