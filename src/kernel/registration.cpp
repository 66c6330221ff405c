// Phase one: the registration lists and the calls that fill them.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "kernel/constants.h"
#include "kernel/fatal.h"
#include "kernel/registration.h"

// Collects components and key bindings in linked lists while the circuit is built. Nodes are
// appended at the end, so a component's position in its list is also its index, and that index is
// what key bindings refer to. addStandardComponent creates phaseOne on first use and copies the
// caller's wire numbers, parameters and texts into a node that the list then owns. Calls that
// concern one component depend on order: a key is bound before its component registers, passive
// inputs are marked after it. endPhase closes the build.
PhaseOne* phaseOne = nullptr;
int visibleFlag = 1;

char* copyText(const char* s) {
    if (!s) s = "";
    // Counts the terminator, so memcpy brings it along: "ab" takes 3 bytes.
    size_t n = strlen(s) + 1;
    char* c = new char[n];
    memcpy(c, s, n);
    return c;
}

// Returns the descriptor's own text, not a copy, so the pointer is good only while sd lives.
const char* decalText(const SD& sd) { return sd.decal ? sd.decal : ""; }

void SwitchList::add(int serialNumber, char keyChar) {
    // The current count is the index the next component will get: with components 0 to 3
    // registered, the key is bound to 4. phaseOne must already exist.
    SwitchNode* node = new SwitchNode{nullptr, phaseOne->componentList.numberOfComponents,
                                      serialNumber, (signed char)keyChar};
    if (end) end->ptr = node;
    else start = node;
    end = node;
    numberOfSwitches++;
}

SwitchList::~SwitchList() {
    for (SwitchNode* n = start; n;) {
        SwitchNode* next = n->ptr;
        delete n;
        n = next;
    }
}

// Frees the copies made at registration. The icon and the hooks belong to the caller and are left
// alone.
ComponentNode::~ComponentNode() {
    delete[] graphicPosition;
    delete[] decal;
    delete[] dataInputs;
    delete[] controlInputs;
    delete[] outputs;
    delete[] integerParameters;
    delete[] byteParameters;
}

// Takes ownership of a node from new; the list's destructor deletes it. The index is taken before
// the count goes up, so the first component gets 0.
void ComponentList::add(ComponentNode* newComponent) {
    newComponent->componentIndex = numberOfComponents;
    newComponent->ptr = nullptr;
    if (end) end->ptr = newComponent;
    else start = newComponent;
    end = newComponent;
    numberOfComponents++;
}

ComponentList::~ComponentList() {
    for (ComponentNode* n = start; n;) {
        ComponentNode* next = n->ptr;
        delete n;
        n = next;
    }
}

void PhaseOne::endPhase() {
    // Errors are counted during the build and stop the program only here, so one run can report
    // several of them.
    if (fatalDiagnosticCount > 0) {
        std::cerr << fatalDiagnosticCount << " Fatal Diagnostic(s)--Can't Continue." << std::endl;
        fatalExit(exitConstructionError);
    }
    std::cerr << "There are " << componentList.numberOfComponents << " components." << std::endl;
    std::cerr << "There are " << signalList.numberOfSignals << " signals." << std::endl;
}

void addStandardComponent(ComponentHook evaluate, const int* iconArray, ComponentHook drawDynamic,
                          ComponentHook xEventTriggered, int outputOverloadable, int selfActivating,
                          const char* decal, const SD& sd, const Signal& dataIn,
                          const Signal& controlIn, const Signal& out, int numberOfIntegerParameters,
                          const int* integerParameters, int numberOfByteParameters,
                          const unsigned char* byteParameters, int numberOfInternal32BitVariables,
                          int numberOfInternal16BitVariables, int numberOfInternal8BitVariables) {
    if (!phaseOne) phaseOne = new PhaseOne();
    ComponentNode* n = new ComponentNode();
    n->logicEvaluate = evaluate;
    // With visibleFlag at 0 the component loses its icon but is otherwise registered as usual.
    n->iconArray = visibleFlag ? iconArray : nullptr;
    n->drawDynamic = drawDynamic;
    n->xEventTriggered = xEventTriggered;
    n->outputOverloadable = outputOverloadable;
    n->selfActivating = selfActivating;
    // The descriptor's label wins over the component's default whenever it is not null, even if it
    // is empty.
    n->decal = copyText(sd.decal ? sd.decal : decal);
    n->graphicPosition = copyText(sd.graphicPosition);
    n->graphicLevel = sd.graphicLevel;
    n->numberOfDataInputs = dataIn.length;
    // The wire numbers must be copied because a Signal passed in may be a temporary, such as a
    // slice, whose array dies with it.
    n->dataInputs = copyArray(dataIn.length, dataIn.serialNumber);
    n->numberOfControlInputs = controlIn.length;
    n->controlInputs = copyArray(controlIn.length, controlIn.serialNumber);
    n->numberOfOutputs = out.length;
    n->outputs = copyArray(out.length, out.serialNumber);
    n->numberOfIntegerParameters = numberOfIntegerParameters;
    n->integerParameters = copyArray(numberOfIntegerParameters, integerParameters);
    n->numberOfByteParameters = numberOfByteParameters;
    n->byteParameters = copyArray(numberOfByteParameters, byteParameters);
    // Only the counts are kept here; the zeroed variables themselves are allocated by
    // listsToArrays.
    n->numberOfInternal32BitVariables = numberOfInternal32BitVariables;
    n->numberOfInternal16BitVariables = numberOfInternal16BitVariables;
    n->numberOfInternal8BitVariables = numberOfInternal8BitVariables;
    phaseOne->componentList.add(n);
}

void setPassiveDataInputs(unsigned always, unsigned whenIndefinite) {
    if (!phaseOne || !phaseOne->componentList.end) return;
    // Replaces both masks instead of adding to them, so one call has to name all passive inputs of
    // the component.
    phaseOne->componentList.end->passiveDataInputs = always;
    phaseOne->componentList.end->passiveWhenIndefinite = whenIndefinite;
}

void addStandardComponent(ComponentHook evaluate, const int* iconArray, const char* decal,
                          const SD& sd, const Signal& dataIn, const Signal& controlIn,
                          const Signal& out) {
    addStandardComponent(evaluate, iconArray, nullptr, nullptr, 0, 0, decal, sd, dataIn, controlIn,
                         out, 0, nullptr, 0, nullptr, 0, 0, 0);
}
