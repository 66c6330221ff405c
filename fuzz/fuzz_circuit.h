// The small circuit of the fuzz targets that drive the operator's input:
// switch keys, a pulser, probes, a module box at two display levels and a
// multiplexer, built once per process. Knows nothing of any one target.
#ifndef TOVRIN_FUZZ_CIRCUIT_H
#define TOVRIN_FUZZ_CIRCUIT_H

#include "kernel/driver.h"
#include "kernel/options.h"
#include "tovrin.h"

inline void operatorCircuit() {
    Signal s(2, "s"), p(1, "p"), m(1, "m"), inner(1, "inner");
    Switch(SD("aa"), s, 'a', Zero, "");  // keys 'a' and 'b'
    Pulser(SD("ab"), p, 'c', 5, Zero);
    Probe(SD("ba"), s, "s", 0, nullptr);
    Probe(SD("bb"), p, "p", 0, nullptr);
    SD module("ca");
    Module(module, "box", (s[0], p), inner);
    And(SD(module, "aa"), (s[0], p), inner);
    Probe(SD(module, "ab"), inner, "inner", 0, nullptr);
    Mux(SD("cb"), s[1], (One, Zero), m);
    Probe(SD("cc"), m, "mux", 0, nullptr);
}

// The circuit is built once: the phases' arrays live until the process ends.
inline void buildOnce() {
    static bool built = false;
    if (built) return;
    built = true;
    kernelResetForTest();
    resetOptions();
    useXDisplay = 0;
    startUp(operatorCircuit, "tovrin");
}

#endif
