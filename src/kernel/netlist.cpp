// Phase two: the flattening of the registration lists into the netlist.
#include "kernel/netlist.h"

#include <cstring>

#include "kernel/registration.h"

// Turns the linked registration lists into arrays indexed by component, wire or key. listsToArrays
// takes the three counts, allocates from them, then walks the component, signal and switch lists
// once each to fill the slots. Texts and wire lists are copied into fresh storage, so the nodes
// can be deleted afterwards. phaseOne must exist and its lists must be complete before the call,
// because the array sizes come from its counts.
PhaseTwo* phaseTwo = nullptr;

// The trailing () value-initialises the elements, so numbers start at 0 and pointers at null. A
// count of 0 or less gives null, not an empty array.
template <typename T>
static T* zeroed(int n) {
    return n > 0 ? new T[n]() : nullptr;
}

void PhaseTwo::listsToArrays() {
    numberOfComponents = phaseOne->componentList.numberOfComponents;
    numberOfSignals = phaseOne->signalList.numberOfSignals;
    numberOfSwitches = phaseOne->switchList.numberOfSwitches;
    int nc = numberOfComponents;

    // Every array gets a defined start value: the first drawing reads
    // state and tiles before the run initialisation sets them.
    tile = new ScreenTile[nc > 0 ? nc : 1];
// The same field list declares the members and drives the copy loop below, so a field added to it
// is declared, allocated and copied together.
#define TOVRIN_FIELD(type, name) name = zeroed<type>(nc);
    TOVRIN_COPIED_COMPONENT_FIELDS(TOVRIN_FIELD)
#undef TOVRIN_FIELD
    state = zeroed<int>(nc);
    rcpos = zeroed<char*>(nc);
    decal = zeroed<char*>(nc);
    dataInputs = zeroed<int*>(nc);
    ports = zeroed<int*>(nc);
    controlInputs = zeroed<int*>(nc);
    outputs = zeroed<int*>(nc);
    integerParameters = zeroed<int*>(nc);
    byteParameters = zeroed<unsigned char*>(nc);
    internal32BitVariables = zeroed<uint32_t*>(nc);
    internal16BitVariables = zeroed<uint16_t*>(nc);
    internal8BitVariables = zeroed<uint8_t*>(nc);
    activationsFromWindow = numberOfSwitches > 0 ? new int[numberOfSwitches][3]() : nullptr;
    signalInitializations = zeroed<SignalValue>(numberOfSignals);
    constSignals = zeroed<int>(numberOfSignals);
    signalNames = zeroed<char*>(numberOfSignals);

    int i = 0;
    for (ComponentNode* n = phaseOne->componentList.start; n; n = n->ptr, i++) {
#define TOVRIN_FIELD(type, name) name[i] = n->name;
        TOVRIN_COPIED_COMPONENT_FIELDS(TOVRIN_FIELD)
#undef TOVRIN_FIELD
        if (n->graphicLevel > maxGraphicDisplayLevel) maxGraphicDisplayLevel = n->graphicLevel;
        rcpos[i] = copyText(n->graphicPosition);
        decal[i] = copyText(n->decal);
        // Two data inputs on wires 5 and 6 and a first output on wire 9 give the record {9, 2, 5,
        // 6}.
        ports[i] = new int[portData + (n->numberOfDataInputs > 0 ? n->numberOfDataInputs : 0)];
        ports[i][portOutput] = n->numberOfOutputs > 0 && n->outputs ? n->outputs[0] : -1;
        ports[i][portDataCount] = n->numberOfDataInputs;
        if (n->numberOfDataInputs > 0 && n->dataInputs) {
            memcpy(ports[i] + portData, n->dataInputs, sizeof(int) * n->numberOfDataInputs);
            // Points into the ports record, so it must not be freed on its own; without data
            // inputs it stays null.
            dataInputs[i] = ports[i] + portData;
        }
        controlInputs[i] = copyArray(n->numberOfControlInputs, n->controlInputs);
        outputs[i] = copyArray(n->numberOfOutputs, n->outputs);
        integerParameters[i] = copyArray(n->numberOfIntegerParameters, n->integerParameters);
        byteParameters[i] = copyArray(n->numberOfByteParameters, n->byteParameters);
        internal32BitVariables[i] = zeroed<uint32_t>(n->numberOfInternal32BitVariables);
        internal16BitVariables[i] = zeroed<uint16_t>(n->numberOfInternal16BitVariables);
        internal8BitVariables[i] = zeroed<uint8_t>(n->numberOfInternal8BitVariables);
    }

    for (int s = 0; s < numberOfSignals; s++) {
        signalInitializations[s] = UNINITIALIZED;
        signalNames[s] = nullptr;
    }
    for (SignalNode* n = phaseOne->signalList.start; n; n = n->ptr) {
        int s = n->signalSerialNumber;
        // The slot is the serial number, not the list position; a number outside the arrays is
        // skipped, since writing it would run out of bounds.
        if (s < 0 || s >= numberOfSignals) continue;
        signalInitializations[s] = n->value;
        constSignals[s] = n->constSignal;
        signalNames[s] = copyText(n->name);
    }

    int j = 0;
    for (SwitchNode* n = phaseOne->switchList.start; n; n = n->ptr, j++) {
        activationsFromWindow[j][0] = n->keyChar;
        activationsFromWindow[j][1] = n->componentNumber;
        activationsFromWindow[j][2] = n->signalSerialNumber;
    }
}
