// Small circuits for the display tests, shared by the fixture executables
// (tests/fixtures/display_*.cpp, which run them in a real window) and the
// tests (which build them in-process to compute where things are drawn).
#ifndef TOVRIN_TEST_DISPLAY_CIRCUITS_H
#define TOVRIN_TEST_DISPLAY_CIRCUITS_H

#include "tovrin.h"

namespace displaycircuits {

// Component indices of the probes circuit, in registration order.
enum ProbesCircuit {
    probeOne,
    probeZero,
    probeUndriven,
    probeHiz,
    probeXxx,
    driverHiz,
    driverXxx,
    switchA,
    probeSwitch,
    moduleBox,
    probeInModule,
    gateInModule,
    muxPart,
    andPart,
    probeMux
};

// Row a: five probes on ONE, ZERO, an undriven wire, a HIZ bus (a disabled
// tri-state buffer) and an XXX wire (the inversion of the undriven wire).
// Row b: those two drivers, a switch on key 'a' and a probe on the switch.
// Row c: a module box at level 1 holding a probe on ONE and a gate at
// level 2; a multiplexer and a gate that both read the switch, and a probe
// on the multiplexer.
inline void probes() {
    Signal undriven(1, "undriven"), bus(1, "bus"), x(1, "x"), s(1, "s");
    Probe(SD("aa"), One, "one", 0, nullptr);
    Probe(SD("ab"), Zero, "zero", 0, nullptr);
    Probe(SD("ac"), undriven, "undriven", 0, nullptr);
    Probe(SD("ad"), bus, "hiz", 0, nullptr);
    Probe(SD("ae"), x, "xxx", 0, nullptr);
    Tsb(SD("ba"), One, Zero, bus);
    Not(SD("bb"), undriven, x);
    Switch(SD("bc"), s, 'a', Zero, "");
    Probe(SD("bd"), s, "switch", 0, nullptr);
    SD module("ca");
    Signal inner(1, "inner"), m(1, "m"), g(1, "g");
    Module(module, "box", (One, s), inner);
    Probe(SD(module, "aa"), One, "inside", 0, nullptr);
    And(SD(module, "ab"), (One, s), inner);
    Mux(SD("cc"), s, (One, Zero), m);
    And(SD("cd"), (s, One), g);
    Probe(SD("ce"), m, "mux", 0, nullptr);
}

}  // namespace displaycircuits

#endif
