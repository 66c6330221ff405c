// Test support for the building-block fixtures: port serial numbers saved
// while a fixture circuit is built, driving ports from test code between
// settles, reading them back, and wire traces with exact event times.
#ifndef TOVRIN_TESTS_BLOCKS_FIXTURE_H
#define TOVRIN_TESTS_BLOCKS_FIXTURE_H

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "kernel/constants.h"
#include "kernel/netlist.h"

// Serial numbers of one port, saved while the fixture is built.
struct Port {
    int n = 0;
    int w[16] = {};
    void save(const Signal& s) {
        n = s.length;
        for (int i = 0; i < n; i++) w[i] = s.serialNumber[i];
    }
};

inline void drive(const Port& p, unsigned v) {
    for (int i = 0; i < p.n; i++)
        phaseFour->signalTransition(p.w[i], (v >> i) & 1 ? ONE : ZERO, smallQuickTime,
                                    smallLazyTime);
}

inline void driveBit(const Port& p, int bit, SignalValue v) {
    phaseFour->signalTransition(p.w[bit], v, smallQuickTime, smallLazyTime);
}

// Drives a port from a text written most significant bit first:
// 0, 1, X (XXX), Z (HIZ), U (UNINITIALIZED).
inline void driveText(const Port& p, const char* bits) {
    for (int i = 0; i < p.n; i++) {
        SignalValue v = ZERO;
        switch (bits[p.n - 1 - i]) {
        case '1': v = ONE; break;
        case 'X': v = XXX; break;
        case 'Z': v = HIZ; break;
        case 'U': v = UNINITIALIZED; break;
        }
        driveBit(p, i, v);
    }
}

// Builds the fixture without the connectivity warnings of its open ports.
inline void build(void (*fixture)()) {
    captureStderr([&] { buildCircuit(fixture); });
}

// A module placed alone in a fixture: its box's tag, the wires of the
// fixture's ports, the components and own wires it places, and its box's
// input and output widths.
struct ModuleCount {
    const char* name;
    void (*fixture)();
    int portWires, components, wires, boxInputs, boxOutputs;
};

inline void expectModuleCounts(const ModuleCount& r) {
    SCOPED_TRACE(r.name);
    build(r.fixture);
    EXPECT_EQ(phaseTwo->numberOfComponents, r.components);
    EXPECT_EQ(phaseTwo->numberOfSignals - 2 - r.portWires, r.wires);
    EXPECT_STREQ(phaseTwo->decal[0], r.name);
    EXPECT_EQ(phaseTwo->numberOfDataInputs[0], r.boxInputs);
    EXPECT_EQ(phaseTwo->numberOfOutputs[0], r.boxOutputs);
}

inline int value(const Port& p) { return wireInt(p.w, p.n); }
inline SignalValue bit(const Port& p, int i = 0) { return wireValue(p.w[i]); }

// The serial number of the wire declared with the given name ("RW[0]").
inline int wireNamed(const char* name) {
    for (int w = 0; w < phaseTwo->numberOfSignals; w++)
        if (strcmp(phaseTwo->signalNames[w], name) == 0) return w;
    return -1;
}

#endif
