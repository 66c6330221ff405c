// Phase four: the event engine.
// Owns: events and the skew heap that orders them, the tri-state bus
// ownership, and PhaseFour: the simulation time, the transition rules that
// turn a component's request into events, and the run loop. Knows nothing
// of the window: the run loop calls the display only through the display
// points declared in display/display.h.
#ifndef TOVRIN_KERNEL_ENGINE_H
#define TOVRIN_KERNEL_ENGINE_H

#include <vector>

#include "kernel/activation.h"
#include "kernel/types.h"
#include "tovrin_signal.h"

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
    SkewHeap() {}
    ~SkewHeap();
    void add(Event qe);
    // The earliest event (the tree's root, its children below it), null
    // when the queue is empty.
    const Event* top() const { return root; }
    Event min() const { return *root; }
    void removeMin();
    int isEmpty() const { return root == nullptr; }
    int getLength() const { return length; }
    // A dump of the tree on the error stream. Nothing calls it: it is kept
    // for dumping the queue from a debugger.
    void print() const;

private:
    // The engine queues events through the paths below, without copies.
    friend class PhaseFour;
    Event* root = nullptr;
    int length = 0;
    Event* freeList = nullptr;
    // Fills an empty free list with a block of nodes.
    void reserve();
    // True when an event can be queued without taking a new block of
    // nodes; insertHeld then queues it without a call.
    bool holdsOne() const { return freeList != nullptr; }
    void insertHeld(SimTime t, int signalSerialNumber, SignalValue v);
    Event* allocNode();
    void link(Event* node);
    void traverse(const Event* p) const;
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
        // Both codes checked with one compare, against the larger (adder
        // chain 307.5 to 302.7 instructions per applied change, processor
        // 673.2 to 669.8).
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
    // Iterations to run before the window's events are next polled: it is
    // polled every second iteration.
    int checkEventCountDown = 1;
    void enterHeld(SimTime t, int signalSerialNumber, SignalValue v);
    void enterEvent(SimTime t, int signalSerialNumber, SignalValue v);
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

#endif
