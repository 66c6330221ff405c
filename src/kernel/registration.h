// Phase one: the registration lists.
// Owns: PhaseOne (the signal, switch and component lists that the circuit's
// construction calls fill, and the count of construction errors), the calls
// through which a component registers itself (addStandardComponent,
// setPassiveDataInputs) and the text helpers of construction messages.
// Written while the circuit is built; the flattening (netlist.h) copies the
// lists into arrays and the driver then deletes them.
#ifndef TOVRIN_KERNEL_REGISTRATION_H
#define TOVRIN_KERNEL_REGISTRATION_H

#include <cstring>

#include "kernel/component_fields.h"
#include "kernel/types.h"
#include "tovrin_signal.h"

struct SignalNode {
    SignalNode* ptr;
    int signalSerialNumber;
    char* name;
    int constSignal;
    SignalValue value;
};

struct SignalList {
    int numberOfSignals = 0;
    SignalNode* start = nullptr;
    SignalNode* end = nullptr;
    void add(int number, SignalValue sv, const char* name, int constSpec);
    ~SignalList();
};

struct SwitchNode {
    SwitchNode* ptr;
    int componentNumber;
    int signalSerialNumber;
    signed char keyChar;
};

struct SwitchList {
    int numberOfSwitches = 0;
    SwitchNode* start = nullptr;
    SwitchNode* end = nullptr;
    // Binds keyChar to the component that registers next.
    void add(int serialNumber, char keyChar);
    ~SwitchList();
};

struct ComponentNode {
    ComponentNode* ptr = nullptr;
    int componentIndex = 0;
#define TOVRIN_FIELD(type, name) type name{};
    TOVRIN_COPIED_COMPONENT_FIELDS(TOVRIN_FIELD)
#undef TOVRIN_FIELD
    char* graphicPosition = nullptr;
    char* decal = nullptr;
    int* dataInputs = nullptr;
    int* controlInputs = nullptr;
    int* outputs = nullptr;
    int* integerParameters = nullptr;
    unsigned char* byteParameters = nullptr;
    ~ComponentNode();
};

struct ComponentList {
    int numberOfComponents = 0;
    ComponentNode* start = nullptr;
    ComponentNode* end = nullptr;
    void add(ComponentNode* newComponent);
    ~ComponentList();
};

class PhaseOne {
public:
    SignalList signalList;
    SwitchList switchList;
    ComponentList componentList;
    int fatalDiagnosticCount = 0;
    // Ends phase one: stops through fatalExit with status 1 after counted
    // construction errors, otherwise reports the numbers of components and
    // signals. Not the destructor's work: a destructor may not throw, and a
    // harness's hook turns the stop into an exception.
    void endPhase();
};

extern PhaseOne* phaseOne;
extern int visibleFlag;

// Registers one component; everything but the icon and hooks is copied.
void addStandardComponent(ComponentHook evaluate, const int* iconArray, ComponentHook drawDynamic,
                          ComponentHook xEventTriggered, int outputOverloadable, int selfActivating,
                          const char* decal, const SD& sd, const Signal& dataIn,
                          const Signal& controlIn, const Signal& out, int numberOfIntegerParameters,
                          const int* integerParameters, int numberOfByteParameters,
                          const unsigned char* byteParameters, int numberOfInternal32BitVariables,
                          int numberOfInternal16BitVariables, int numberOfInternal8BitVariables);
void addStandardComponent(ComponentHook evaluate, const int* iconArray, const char* decal,
                          const SD& sd, const Signal& dataIn, const Signal& controlIn,
                          const Signal& out);

// Marks data inputs of the component registered last (bit k for data input
// k, below 32) as passive: those in `always` whenever they change, those
// in `whenIndefinite` when they change to a value other than ZERO or ONE.
// A passive change is one after which the component's evaluation would
// change nothing, provided its last evaluation read its inputs: it reads
// the input only once another input has changed, or with the new value it
// ends without effect, or it would repeat requests already made. Such a
// change alone evaluates nothing, though it still activates the component
// (its pane is drawn, the run is not settled). The evaluation that each
// (re)start gives every component reads no input, so every input stays
// active until each such component has been evaluated once more. Repeated requests change nothing
// only while no other component drives the same wires, so a component sharing an output wire, or
// driving a constant, keeps every input active.
void setPassiveDataInputs(unsigned always, unsigned whenIndefinite);

// Test support: when false, the activation lists formed next treat every
// input as active (every change evaluates), as if no component had marked
// passive inputs; runs are compared with it. True unless a test sets it.
extern bool passiveInputsHonoured;

// The descriptor's own label, "" when it has none, for construction messages.
const char* decalText(const SD& sd);
// A copy of s ("" for null) in storage from new[], which the caller owns.
char* copyText(const char* s);
// A copy of the n elements at src in storage from new[], which the caller
// owns; null when there are none.
template <typename T>
T* copyArray(int n, const T* src) {
    if (n < 1 || !src) return nullptr;
    T* a = new T[n];
    std::memcpy(a, src, sizeof(T) * n);
    return a;
}

#endif
