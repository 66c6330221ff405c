// Phase two: the flat netlist.
// Owns: PhaseTwo, every component's hooks, ports, parameters, graphic data
// and run-time state, every wire's name and start value, and the key
// bindings, as arrays indexed by component, wire or key. Written by the
// flattening of the registration lists, then read by everyone; components
// keep their run-time state in it.
#ifndef TOVRIN_KERNEL_NETLIST_H
#define TOVRIN_KERNEL_NETLIST_H

#include <cstdint>

#include "kernel/component_fields.h"
#include "kernel/types.h"
#include "tovrin_signal.h"

// Fields of a component's port record (PhaseTwo::ports).
enum PortField { portOutput = 0, portDataCount = 1, portData = 2 };

struct ScreenTile {
    int x = 0, y = 0, w = 0, h = 0;
    int numberOfPanes = 0;
    ScreenTile* panes = nullptr;
};

class PhaseTwo {
public:
    int numberOfSignals = 0;
    int numberOfComponents = 0;
    int numberOfSwitches = 0;
    int maxGraphicDisplayLevel = 1;

    // Per component: the values copied from the registration, then the
    // run-time state and tile, the texts and the wire lists.
#define TOVRIN_FIELD(type, name) type* name = nullptr;
    TOVRIN_COPIED_COMPONENT_FIELDS(TOVRIN_FIELD)
#undef TOVRIN_FIELD
    int* state = nullptr;
    ScreenTile* tile = nullptr;
    char** rcpos = nullptr;
    char** decal = nullptr;
    int** dataInputs = nullptr;
    // What a gate or flip-flop hook reads, packed in one record per
    // component: at portOutput the first output wire (-1 with none), at
    // portDataCount the number of data inputs and from portData on the data
    // inputs themselves, which dataInputs points at.
    int** ports = nullptr;
    int** controlInputs = nullptr;
    int** outputs = nullptr;
    int** integerParameters = nullptr;
    unsigned char** byteParameters = nullptr;
    uint32_t** internal32BitVariables = nullptr;
    uint16_t** internal16BitVariables = nullptr;
    uint8_t** internal8BitVariables = nullptr;

    // Per key: keyChar, componentNumber, signalSerialNumber.
    int (*activationsFromWindow)[3] = nullptr;

    // Per wire.
    SignalValue* signalInitializations = nullptr;
    char** signalNames = nullptr;
    int* constSignals = nullptr;

    // A wire's value at every (re)start: a constant's own value, and
    // UNINITIALIZED for every other wire.
    SignalValue startValue(int s) const {
        return constSignals[s] ? signalInitializations[s] : UNINITIALIZED;
    }

    PhaseTwo() {}
    // Copies the registration lists into the arrays above.
    void listsToArrays();
    ~PhaseTwo() {}
};

extern PhaseTwo* phaseTwo;

#endif
