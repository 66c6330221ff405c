// The simulation kernel's phases and their globals.
// Owns: the registration lists (PhaseOne, written while the circuit is
// built), the flat netlist (PhaseTwo, written by the flattening, then read
// by everyone; components keep their run-time state in it), the run-time
// wire state and activation lists (PhaseThree) and the event engine
// (PhaseFour: time, the event queue, transitions and the run loop).
// Knows nothing of the window: the run loop calls the display only through
// the display points declared in display/display.h.
#ifndef TOVRIN_KERNEL_H
#define TOVRIN_KERNEL_H

#include <cstdint>
#include <vector>

#include "tovrin_signal.h"

typedef void (*ComponentHook)(int);
typedef uint64_t SimTime;

// Fields of a component's port record (PhaseTwo::ports).
enum PortField { portOutput = 0, portDataCount = 1, portData = 2 };

// ---- Registration lists (phase one) --------------------------------------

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
    ComponentHook logicEvaluate = nullptr;
    const int* iconArray = nullptr;
    ComponentHook drawDynamic = nullptr;
    ComponentHook xEventTriggered = nullptr;
    int outputOverloadable = 0;
    int selfActivating = 0;
    // Data inputs (bit k for input k) whose change alone needs no
    // evaluation, and those whose change to a value other than ZERO or ONE
    // needs none (setPassiveDataInputs).
    unsigned passiveDataInputs = 0;
    unsigned passiveWhenIndefinite = 0;
    int graphicLevel = 1;
    char* graphicPosition = nullptr;
    char* decal = nullptr;
    int numberOfDataInputs = 0;
    int* dataInputs = nullptr;
    int numberOfControlInputs = 0;
    int* controlInputs = nullptr;
    int numberOfOutputs = 0;
    int* outputs = nullptr;
    int numberOfIntegerParameters = 0;
    int* integerParameters = nullptr;
    int numberOfByteParameters = 0;
    unsigned char* byteParameters = nullptr;
    int numberOfInternal32BitVariables = 0;
    int numberOfInternal16BitVariables = 0;
    int numberOfInternal8BitVariables = 0;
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
    PhaseOne() {}
    // Ends phase one: stops with status 1 after counted construction
    // errors, otherwise reports the numbers of components and signals.
    ~PhaseOne();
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
// change nothing: it reads the input only once another input has changed,
// or with the new value it ends without effect, or it would repeat
// requests already made. Such a change alone evaluates nothing, though it
// still activates the component (its pane is drawn, the run is not
// settled). Repeated requests change nothing only while no other component
// drives the same wires, so a component sharing an output wire, or driving
// a constant, keeps every input active.
void setPassiveDataInputs(unsigned always, unsigned whenIndefinite);

// Test support: when false, the activation lists formed next treat every
// input as active (every change evaluates), as if no component had marked
// passive inputs; runs are compared with it. True unless a test sets it.
extern bool passiveInputsHonoured;

// The empty port list, for a component without data inputs, control
// inputs or outputs.
const Signal& noWires();
// The descriptor's own label, "" when it has none, for construction messages.
const char* decalText(const SD& sd);
// A copy of s ("" for null) in storage from new[], which the caller owns.
char* copyText(const char* s);

// ---- Flat netlist (phase two) ---------------------------------------------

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

    PhaseTwo() {}
    // Copies the registration lists into the arrays above.
    void listsToArrays();
    ~PhaseTwo() {}
};

extern PhaseTwo* phaseTwo;

// ---- Run-time wire state and activation lists (phase three) ---------------

class PhaseThree {
public:
    SignalValue* currentSignals = nullptr;
    int* lengthOfActivationList = nullptr;
    int** activationList = nullptr;
    // Activation marks, one bit per component, so the evaluation pass
    // scans a word at a time and still visits components in ascending order.
    uint64_t* componentsActivated = nullptr;
    int activationWords = 0;
    // One bit per word of componentsActivated, set whenever a mark is set
    // in that word, so that the pass skips the empty words a summary word
    // at a time. A set bit may stand over an empty word, never the reverse.
    uint64_t* activeWords = nullptr;
    int summaryWords = 0;
    // The activated components that are to be evaluated: those activated
    // through an input that is not passive, and only components with an
    // evaluation hook. Always within componentsActivated, and cleared with it.
    uint64_t* componentsToEvaluate = nullptr;
    // Whether any component has a passive input; without, the run loop
    // evaluates every activated component and keeps componentsToEvaluate
    // unused.
    bool anyPassiveInputs = false;
    // The activation lists again, as the marks they set: wire w's entries
    // are activationMarks[activationMarkStart[w]] up to the start of w + 1,
    // one per word of componentsActivated that its list touches.
    struct ActivationMark {
        int word;
        int summaryWord;  // word / 64, stored in the padding beside it
        uint64_t mask;
        uint64_t wordBit;  // the word's bit in its summary word
        // The part of mask to evaluate: [0] when the wire changes to ZERO
        // or ONE, [1] when it changes to another value.
        uint64_t evaluateMask[2];
    };
    ActivationMark* activationMarks = nullptr;
    int* activationMarkStart = nullptr;
    // Per word of componentsActivated: which components have an evaluation
    // hook, and which a pane hook.
    uint64_t* hasEvaluate = nullptr;
    uint64_t* hasPane = nullptr;
    SignalValue* scheduledSignals = nullptr;
    SimTime* scheduledTimes = nullptr;
    SimTime* whenScheduled = nullptr;

    // Allocates every array; wires start as the run initialisation sets
    // them, so a drawing before the run reads defined values.
    PhaseThree();
    void checkConnectivity();
    void formActivationLists();
    ~PhaseThree() {}

    bool isActivated(int c) const { return (componentsActivated[c >> 6] >> (c & 63)) & 1; }
    void activate(int c) {
        uint64_t bit = uint64_t(1) << (c & 63);
        componentsActivated[c >> 6] |= bit;
        componentsToEvaluate[c >> 6] |= bit & hasEvaluate[c >> 6];
        activeWords[c >> 12] |= uint64_t(1) << ((c >> 6) & 63);
    }
};

extern PhaseThree* phaseThree;

// ---- Event queue and engine (phase four) ----------------------------------

enum EventType { signalChange = 0 };

class Event {
public:
    Event* lptr;
    Event* rptr;
    SimTime time;
    int eventType;
    int signalSerialNumber;
    SignalValue sigValue;

    Event() {}
    Event(SimTime x, EventType et, int sn, SignalValue val)
        : lptr(nullptr),
          rptr(nullptr),
          time(x),
          eventType(et),
          signalSerialNumber(sn),
          sigValue(val) {}
    void printEvent() const;
};

// Skew heap of events. Its exact tree shape fixes the order in which
// events of equal time leave it, which the run can observe.
class SkewHeap {
public:
    Event* root = nullptr;
    int length = 0;

    SkewHeap() {}
    ~SkewHeap();
    void add(Event qe);
    // Fills an empty free list with a block of nodes.
    void reserve();
    // add for an event built from its parts; the engine's own, inlined there.
    void insert(SimTime t, int signalSerialNumber, SignalValue v);
    // True when an event can be queued without taking a new block of
    // nodes; insertHeld then queues it without a call.
    bool holdsOne() const { return freeList != nullptr; }
    void insertHeld(SimTime t, int signalSerialNumber, SignalValue v);
    Event min() const { return *root; }
    void removeMin();
    int isEmpty() const { return root == nullptr; }
    int getLength() const { return length; }
    static Event* merge(Event* h1, Event* h2);
    // A dump of the tree on the error stream. Nothing calls it: it is kept
    // for dumping the queue from a debugger.
    void print() const;
    void traverse(Event* p) const;

private:
    Event* freeList = nullptr;
    Event* allocNode();
    void link(Event* node);
};

// Bus ownership: wire -> the tri-state driver that owns it, indexed by
// wire. The engine's own; declared here for tsbSignalTransition's inline
// path.
extern std::vector<int> busOwners;

class PhaseFour {
public:
    SimTime time = 0;
    SkewHeap skewHeap;

    PhaseFour();
    ~PhaseFour() {}

    // Schedules the wire's change to newSignalValue at the quick or lazy
    // delay from now, as the transition rules say for the value last
    // scheduled on it. A request equal to that value, or with either value
    // outside the five codes, changes nothing; it returns here, without a
    // call, since about half of all requests are of that kind.
    void signalTransition(int signalSerialNumber, SignalValue newSignalValue, int quickTime,
                          int lazyTime) {
        SignalValue old = phaseThree->scheduledSignals[signalSerialNumber];
        // Both codes checked with one compare, against the larger.
        unsigned n = newSignalValue, o = old;
        if (n == o || (n > o ? n : o) > ONE) return;
        scheduleTransition(signalSerialNumber, old, newSignalValue, quickTime, lazyTime);
    }
    void altSignalTransition(int signalSerialNumber, SignalValue newSignalValue, int deltaTime);
    // Tri-state driver cind asks to drive the wire: on a released (HIZ) or
    // indeterminate bus it does, taking the bus when it was released; on a
    // driven bus only its owner may, and another driver's ZERO or ONE is
    // refused with a message. The most frequent request, a released bus
    // asked to stay released, is handled here without a call.
    void tsbSignalTransition(int cind, int signalSerialNumber, SignalValue newSignalValue,
                             int quickTime, int lazyTime) {
        if (newSignalValue == HIZ && phaseThree->scheduledSignals[signalSerialNumber] == HIZ) {
            busOwners[signalSerialNumber] = cind;
            return;
        }
        tsbTransition(cind, signalSerialNumber, newSignalValue, quickTime, lazyTime);
    }

    void runInitialize();
    // The start-up, then passes until the loop must end. While paused, or
    // settled at full speed, it waits for the window's next event between
    // passes instead of passing on; the pieces below never wait.
    void run();

    // The pieces of run(), exposed so that a test harness can drive the
    // loop one iteration at a time. runStartup is start-up steps 1 to 4;
    // runIteration is one pass of the loop body and returns false when
    // the loop must end (done set or stop time passed).
    void runStartup();
    bool runIteration();
    // True when the queue is empty and no component is activated.
    bool settled() const;

private:
    int checkEventCountDown = 1;
    void tsbTransition(int cind, int signalSerialNumber, SignalValue newSignalValue, int quickTime,
                       int lazyTime);
    void tsbTransitionFrom(SignalValue old, int cind, int signalSerialNumber,
                           SignalValue newSignalValue, int quickTime, int lazyTime);
    void scheduleTransition(int signalSerialNumber, SignalValue old, SignalValue newSignalValue,
                            int quickTime, int lazyTime);
    void scheduleTransitionSlowly(int signalSerialNumber, SignalValue old,
                                  SignalValue newSignalValue, int quickTime, int lazyTime);
    void callKeyHooks();
};

extern PhaseFour* phaseFour;

// ---- Run-time signal support ----------------------------------------------

SignalValue complement(SignalValue sv);
void packSignals(int numberOfSignals, int* inputs, unsigned int* packed32BitFileWordStart);
void unpackSignals(int numberOfSignals, unsigned int* packed32BitFileWordStart,
                   SignalValue* sigVals);
int integerFromSignals(int numberOfBits, int* inputs);

// Waits ms milliseconds, less when the window has an event to take first.
void msWait(int ms);

// Ends the program with the given status. Fatal errors of the build and of
// the option reader come through here, so that a fuzzing harness can trap
// them by setting fatalExitHook (which must not return).
[[noreturn]] void fatalExit(int status);
extern void (*fatalExitHook)(int status);

// ---- Driver ----------------------------------------------------------------

// The one start-up path of the program, the tests and the benchmarks: build
// (build fills the registration lists), flatten (reports the numbers of
// components and signals, or stops with status 1 after counted construction
// errors; when that report was lost, ends the program as endIfOutputLost
// does, naming programName), check connectivity (warnings only), form the
// activation lists, create the event engine, start the display (the window
// unless useXDisplay is 0). Reads the options, which must be set before.
// Leaves the run where PhaseFour::run begins.
void startUp(void (*build)(), const char* programName);

// Ends the display and deletes the phases that startUp made.
void tearDown();

// The whole program: reads the options, starts up, runs unless -E, tears
// down, and ends with exitOutputLost if any output was lost.
void Sim(int argc, char** argv, void (*build)());

// Test support: tears down every phase, forgets the bus ownership and makes
// fresh registration lists holding only Zero and One, as at program start.
// The options keep their values (resetOptions puts them back).
void kernelResetForTest();

#endif
