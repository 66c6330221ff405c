// Phase two: the flat netlist.
// Owns: PhaseTwo, every component's hooks, ports, parameters, graphic data
// and run-time state, every wire's name and start value, and the key
// bindings, as arrays indexed by component, wire or key. Written by the
// flattening of the registration lists, then read by everyone; components
// keep their run-time state in it.
#ifndef TOVRIN_KERNEL_NETLIST_H
#define TOVRIN_KERNEL_NETLIST_H

#include <cstdint>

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

    // Per component.
    ComponentHook* logicEvaluate = nullptr;
    ComponentHook* drawDynamic = nullptr;
    ComponentHook* xEventTriggered = nullptr;
    const int** iconArrays = nullptr;
    int* state = nullptr;
    ScreenTile* tile = nullptr;
    int* outputOverloadable = nullptr;
    int* selfActivating = nullptr;
    unsigned* passiveDataInputs = nullptr;
    unsigned* passiveWhenIndefinite = nullptr;
    int* graphicLevel = nullptr;
    char** rcpos = nullptr;
    char** decal = nullptr;
    int* numberOfDataInputs = nullptr;
    int** dataInputs = nullptr;
    // What a gate or flip-flop hook reads, packed in one record per
    // component: at portOutput the first output wire (-1 with none), at
    // portDataCount the number of data inputs and from portData on the data
    // inputs themselves, which dataInputs points at.
    int** ports = nullptr;
    int* numberOfControlInputs = nullptr;
    int** controlInputs = nullptr;
    int* numberOfOutputs = nullptr;
    int** outputs = nullptr;
    int* numberOfIntegerParameters = nullptr;
    int** integerParameters = nullptr;
    int* numberOfByteParameters = nullptr;
    unsigned char** byteParameters = nullptr;
    int* numberOfInternal32BitVariables = nullptr;
    uint32_t** internal32BitVariables = nullptr;
    int* numberOfInternal16BitVariables = nullptr;
    uint16_t** internal16BitVariables = nullptr;
    int* numberOfInternal8BitVariables = nullptr;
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
