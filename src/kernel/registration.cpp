// Component registration and the flattening of the registration lists.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "kernel/constants.h"
#include "kernel/kernel.h"

PhaseOne* phaseOne = nullptr;
PhaseTwo* phaseTwo = nullptr;
int visibleFlag = 1;

char* copyText(const char* s) {
    if (!s) s = "";
    size_t n = strlen(s) + 1;
    char* c = new char[n];
    memcpy(c, s, n);
    return c;
}

const char* decalText(const SD& sd) { return sd.decal ? sd.decal : ""; }

template <typename T>
static T* copyArray(int n, const T* src) {
    if (n < 1 || !src) return nullptr;
    T* a = new T[n];
    memcpy(a, src, sizeof(T) * n);
    return a;
}

void SwitchList::add(int serialNumber, char keyChar) {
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

ComponentNode::~ComponentNode() {
    delete[] graphicPosition;
    delete[] decal;
    delete[] dataInputs;
    delete[] controlInputs;
    delete[] outputs;
    delete[] integerParameters;
    delete[] byteParameters;
}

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
    n->iconArray = visibleFlag ? iconArray : nullptr;
    n->drawDynamic = drawDynamic;
    n->xEventTriggered = xEventTriggered;
    n->outputOverloadable = outputOverloadable;
    n->selfActivating = selfActivating;
    n->decal = copyText(sd.decal ? sd.decal : decal);
    n->graphicPosition = copyText(sd.graphicPosition);
    n->graphicLevel = sd.graphicLevel;
    n->numberOfDataInputs = dataIn.length;
    n->dataInputs = copyArray(dataIn.length, dataIn.serialNumber);
    n->numberOfControlInputs = controlIn.length;
    n->controlInputs = copyArray(controlIn.length, controlIn.serialNumber);
    n->numberOfOutputs = out.length;
    n->outputs = copyArray(out.length, out.serialNumber);
    n->numberOfIntegerParameters = numberOfIntegerParameters;
    n->integerParameters = copyArray(numberOfIntegerParameters, integerParameters);
    n->numberOfByteParameters = numberOfByteParameters;
    n->byteParameters = copyArray(numberOfByteParameters, byteParameters);
    n->numberOfInternal32BitVariables = numberOfInternal32BitVariables;
    n->numberOfInternal16BitVariables = numberOfInternal16BitVariables;
    n->numberOfInternal8BitVariables = numberOfInternal8BitVariables;
    phaseOne->componentList.add(n);
}

void setPassiveDataInputs(unsigned always, unsigned whenIndefinite) {
    if (!phaseOne || !phaseOne->componentList.end) return;
    phaseOne->componentList.end->passiveDataInputs = always;
    phaseOne->componentList.end->passiveWhenIndefinite = whenIndefinite;
}

void addStandardComponent(ComponentHook evaluate, const int* iconArray, const char* decal,
                          const SD& sd, const Signal& dataIn, const Signal& controlIn,
                          const Signal& out) {
    addStandardComponent(evaluate, iconArray, nullptr, nullptr, 0, 0, decal, sd, dataIn, controlIn,
                         out, 0, nullptr, 0, nullptr, 0, 0, 0);
}

// ---- Flattening -------------------------------------------------------------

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
    logicEvaluate = zeroed<ComponentHook>(nc);
    drawDynamic = zeroed<ComponentHook>(nc);
    xEventTriggered = zeroed<ComponentHook>(nc);
    iconArrays = zeroed<const int*>(nc);
    state = zeroed<int>(nc);
    outputOverloadable = zeroed<int>(nc);
    selfActivating = zeroed<int>(nc);
    passiveDataInputs = zeroed<unsigned>(nc);
    passiveWhenIndefinite = zeroed<unsigned>(nc);
    graphicLevel = zeroed<int>(nc);
    rcpos = zeroed<char*>(nc);
    decal = zeroed<char*>(nc);
    numberOfDataInputs = zeroed<int>(nc);
    dataInputs = zeroed<int*>(nc);
    ports = zeroed<int*>(nc);
    numberOfControlInputs = zeroed<int>(nc);
    controlInputs = zeroed<int*>(nc);
    numberOfOutputs = zeroed<int>(nc);
    outputs = zeroed<int*>(nc);
    numberOfIntegerParameters = zeroed<int>(nc);
    integerParameters = zeroed<int*>(nc);
    numberOfByteParameters = zeroed<int>(nc);
    byteParameters = zeroed<unsigned char*>(nc);
    numberOfInternal32BitVariables = zeroed<int>(nc);
    internal32BitVariables = zeroed<uint32_t*>(nc);
    numberOfInternal16BitVariables = zeroed<int>(nc);
    internal16BitVariables = zeroed<uint16_t*>(nc);
    numberOfInternal8BitVariables = zeroed<int>(nc);
    internal8BitVariables = zeroed<uint8_t*>(nc);
    activationsFromWindow = numberOfSwitches > 0 ? new int[numberOfSwitches][3]() : nullptr;
    signalInitializations = zeroed<SignalValue>(numberOfSignals);
    constSignals = zeroed<int>(numberOfSignals);
    signalNames = zeroed<char*>(numberOfSignals);

    int i = 0;
    for (ComponentNode* n = phaseOne->componentList.start; n; n = n->ptr, i++) {
        logicEvaluate[i] = n->logicEvaluate;
        drawDynamic[i] = n->drawDynamic;
        xEventTriggered[i] = n->xEventTriggered;
        iconArrays[i] = n->iconArray;
        outputOverloadable[i] = n->outputOverloadable;
        selfActivating[i] = n->selfActivating;
        passiveDataInputs[i] = n->passiveDataInputs;
        passiveWhenIndefinite[i] = n->passiveWhenIndefinite;
        graphicLevel[i] = n->graphicLevel;
        if (n->graphicLevel > maxGraphicDisplayLevel) maxGraphicDisplayLevel = n->graphicLevel;
        rcpos[i] = copyText(n->graphicPosition);
        decal[i] = copyText(n->decal);
        numberOfDataInputs[i] = n->numberOfDataInputs;
        ports[i] = new int[portData + (n->numberOfDataInputs > 0 ? n->numberOfDataInputs : 0)];
        ports[i][portOutput] = n->numberOfOutputs > 0 && n->outputs ? n->outputs[0] : -1;
        ports[i][portDataCount] = n->numberOfDataInputs;
        if (n->numberOfDataInputs > 0 && n->dataInputs) {
            memcpy(ports[i] + portData, n->dataInputs, sizeof(int) * n->numberOfDataInputs);
            dataInputs[i] = ports[i] + portData;
        }
        numberOfControlInputs[i] = n->numberOfControlInputs;
        controlInputs[i] = copyArray(n->numberOfControlInputs, n->controlInputs);
        numberOfOutputs[i] = n->numberOfOutputs;
        outputs[i] = copyArray(n->numberOfOutputs, n->outputs);
        numberOfIntegerParameters[i] = n->numberOfIntegerParameters;
        integerParameters[i] = copyArray(n->numberOfIntegerParameters, n->integerParameters);
        numberOfByteParameters[i] = n->numberOfByteParameters;
        byteParameters[i] = copyArray(n->numberOfByteParameters, n->byteParameters);
        numberOfInternal32BitVariables[i] = n->numberOfInternal32BitVariables;
        internal32BitVariables[i] = zeroed<uint32_t>(n->numberOfInternal32BitVariables);
        numberOfInternal16BitVariables[i] = n->numberOfInternal16BitVariables;
        internal16BitVariables[i] = zeroed<uint16_t>(n->numberOfInternal16BitVariables);
        numberOfInternal8BitVariables[i] = n->numberOfInternal8BitVariables;
        internal8BitVariables[i] = zeroed<uint8_t>(n->numberOfInternal8BitVariables);
    }

    for (int s = 0; s < numberOfSignals; s++) {
        signalInitializations[s] = UNINITIALIZED;
        signalNames[s] = nullptr;
    }
    for (SignalNode* n = phaseOne->signalList.start; n; n = n->ptr) {
        int s = n->signalSerialNumber;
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
