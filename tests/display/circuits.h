// Small circuits for the display tests, shared by the fixture executables
// (tests/fixtures/display_*.cpp, which run them in a real window) and the
// tests (which build them in-process to compute where things are drawn).
// The parts are registered directly: a driver that holds its output at a
// fixed value, a one-key toggle switch and a probe, with their pane hooks.
#ifndef TOVRIN_TEST_DISPLAY_CIRCUITS_H
#define TOVRIN_TEST_DISPLAY_CIRCUITS_H

#include <iostream>

#include "display/display.h"
#include "display/icons.h"
#include "kernel/kernel.h"
#include "kernel/limits.h"
#include "kernel/options.h"
#include "tovrin_signal.h"

namespace displaycircuits {

// Probe: its input's value in the value colours; a text line without a window.
inline void probePane(int c) {
    const ScreenTile& t = phaseTwo->tile[c];
    SignalValue v = phaseThree->currentSignals[phaseTwo->dataInputs[c][0]];
    if (useXDisplay) {
        drawPane(t.x, t.y, t.w, t.h, v, true, 0.25f);
    } else {
        std::cerr << "Time = " << phaseFour->time << "  Probe for " << phaseTwo->decal[c]
                  << " at " << phaseTwo->rcpos[c] << "  Value = ";
        saySignalValue(v);
        std::cerr << std::endl;
    }
}

inline void addProbe(const SD& sd, const Signal& in, const char* label) {
    Signal none(0, "UnNamed");
    addStandardComponent(nullptr, circleIcon, probePane, nullptr, 0, 0, label, sd, in, none,
                         none, 0, nullptr, 0, nullptr, 0, 0, 0);
}

// Driver: schedules integer parameter 0 as the value of its output.
inline void drive(int c) {
    phaseFour->signalTransition(phaseTwo->outputs[c][0],
                                SignalValue(phaseTwo->integerParameters[c][0]), smallQuickTime,
                                smallLazyTime);
}

inline void addDriver(const SD& sd, const Signal& out, SignalValue v) {
    Signal none(0, "UnNamed");
    int p[1] = {v};
    addStandardComponent(drive, rectIcon, nullptr, nullptr, 0, 0, "drive", sd, none, none, out,
                         1, p, 0, nullptr, 0, 0, 0);
}

// Toggle switch: ZERO at start, each key press flips it.
inline void switchPane(int c) {
    const ScreenTile& t = phaseTwo->tile[c];
    drawPane(t.x, t.y, t.w, t.h, phaseThree->currentSignals[phaseTwo->outputs[c][0]], false,
             0.25f);
}

inline void toggle(int c) {
    int s = phaseTwo->outputs[c][0];
    phaseFour->signalTransition(s, phaseTwo->state[c] == 0 ? ZERO : ONE, smallQuickTime,
                                smallLazyTime);
    phaseTwo->state[c] ^= 1;
}

inline void addSwitch(const SD& sd, const Signal& out, char key) {
    Signal none(0, "UnNamed");
    phaseOne->switchList.add(out.serialNumber[0], key);
    char caption[3] = {key, ':', 0};
    addStandardComponent(nullptr, rectIcon, switchPane, toggle, 0, 1, caption, sd, none, none,
                         out, 0, nullptr, 0, nullptr, 0, 0, 0);
}

// A module box: drawn at exactly its own level.
inline void addModule(const SD& sd, const Signal& in, const Signal& out, const char* tag) {
    Signal none(0, "UnNamed");
    addStandardComponent(nullptr, rectIcon, nullptr, nullptr, 1, 0, tag, sd, in, none, out, 0,
                         nullptr, 0, nullptr, 0, 0, 0);
}

inline void addGate(const SD& sd, const Signal& in, const Signal& out) {
    Signal none(0, "UnNamed");
    addStandardComponent(nullptr, andIcon, nullptr, nullptr, 0, 0, "gate", sd, in, none, out, 0,
                         nullptr, 0, nullptr, 0, 0, 0);
}

// Component indices of the probes circuit, in registration order.
enum ProbesCircuit {
    probeOne, probeZero, probeUndriven, probeHiz, probeXxx,
    driverHiz, driverXxx, switchA, probeSwitch,
    moduleBox, probeInModule, gateInModule
};

// Row a: five probes on ONE, ZERO, an undriven wire, a HIZ bus and an XXX
// wire. Row b: the drivers of the HIZ and XXX wires, a switch on key 'a'
// and a probe on the switch. Row c: a module box at level 1 holding a probe
// on ONE and a gate at level 2.
inline void probes() {
    Signal undriven(1, "undriven"), bus(1, "bus"), x(1, "x"), s(1, "s");
    addProbe(SD("aa"), One, "one");
    addProbe(SD("ab"), Zero, "zero");
    addProbe(SD("ac"), undriven, "undriven");
    addProbe(SD("ad"), bus, "hiz");
    addProbe(SD("ae"), x, "xxx");
    addDriver(SD("ba"), bus, HIZ);
    addDriver(SD("bb"), x, XXX);
    addSwitch(SD("bc"), s, 'a');
    addProbe(SD("bd"), s, "switch");
    SD module("ca");
    Signal inner(1, "inner");
    addModule(module, (One, s), inner, "box");
    addProbe(SD(module, "aa"), One, "inside");
    addGate(SD(module, "ab"), (One, s), inner);
}

}  // namespace displaycircuits

#endif
