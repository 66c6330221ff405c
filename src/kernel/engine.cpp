// The hot path: event queue, signal transitions and the run loop, in one
// file so that whoever tunes it reads it top to bottom.
#include <chrono>
#include <iostream>
#include <vector>

#include "display/display.h"
#include "kernel/activation.h"
#include "kernel/constants.h"
#include "kernel/engine.h"
#include "kernel/netlist.h"
#include "kernel/options.h"

PhaseFour* phaseFour = nullptr;

// A wire that no driver has taken yet counts as owned by component 0. The
// table is made with the engine, one entry per wire, and survives restarts,
// so that no path checks its size (processor 657.8 to 650.0 instructions
// per applied change).
std::vector<int> busOwners;

// The first block of event nodes is taken with the engine, before the run.
PhaseFour::PhaseFour() {
    skewHeap.reserve();
    busOwners.assign(phaseTwo ? phaseTwo->numberOfSignals : 0, 0);
}

#ifdef TOVRIN_COUNT_TRANSITIONS
// Benchmark builds only: wire changes applied by the run loop, and of
// those the changes to ZERO or ONE and the changes to XXX.
uint64_t tovrinTransitionCount = 0;
uint64_t tovrinDefiniteTransitionCount = 0;
uint64_t tovrinXxxTransitionCount = 0;
// When set, every queue operation in order: an insertion as its time and
// wire, a removal as ~0 and the wire of the event removed.
std::vector<std::pair<uint64_t, int>>* tovrinQueueLog = nullptr;
#define LOG_QUEUE(t, s) \
    if (tovrinQueueLog) tovrinQueueLog->emplace_back(t, s)
#else
#define LOG_QUEUE(t, s)
#endif

// ============================================================================
// EVENT QUEUE
// ============================================================================

// Nodes are taken from a free list refilled in blocks, so queueing an
// event allocates nothing once the queue has reached its working size.
static const int eventBlockSize = 4096;

// Out of line, so that the paths that may take a block keep no registers
// for it.
__attribute__((noinline)) void SkewHeap::reserve() {
    if (freeList) return;
    Event* block = new Event[eventBlockSize];
    for (int i = 0; i < eventBlockSize - 1; i++) block[i].rptr = &block[i + 1];
    block[eventBlockSize - 1].rptr = nullptr;
    freeList = block;
}

inline Event* SkewHeap::allocNode() {
    if (!freeList) reserve();
    Event* e = freeList;
    freeList = e->rptr;
    return e;
}

SkewHeap::~SkewHeap() {
    // Nodes are discarded with the program; queued events are not released
    // one by one.
}

// The merge written as a loop. It builds exactly the tree of the recursive
// rule: merge(h1, h2) keeps h1 on top unless h2 is strictly earlier; the
// root's left child becomes merge(its right child, h2) and its old left
// child moves to the right; a root without a left child takes h2 there.
static Event* merge(Event* h1, Event* h2) {
    // The first step is taken apart, so that the result is never stored
    // through a pointer and stays in a register (adder chain 298.9 to 291.6
    // instructions per applied change, processor 666.1 to 657.8, counted
    // by CYCLES=10 PCYCLES=2000 bench/instructions as every figure here).
    if (!h1) return h2;
    if (!h2) return h1;
    if (h2->time < h1->time) {
        Event* t = h1;
        h1 = h2;
        h2 = t;
    }
    Event* result = h1;
    // A node without a left child has no right one either, so a node whose
    // right child is missing takes h2 as its left child whatever its left
    // held (which moves right, as it does at every step).
    while (true) {
        Event* right = h1->rptr;
        h1->rptr = h1->lptr;
        if (!right) {
            h1->lptr = h2;
            break;
        }
        if (h2->time < right->time) {
            Event* t = right;
            right = h2;
            h2 = t;
        }
        h1->lptr = right;
        h1 = right;
    }
    return result;
}

// merge(root, node) for a single node, which has no children: the walk
// goes down the same path as the loop above, swapping each visited node's
// children, until the node is strictly earlier than the subtree it meets
// (that subtree becomes its left child) or the path ends. A node without a
// left child has no right one either, so a visited node whose right child
// is missing takes the node as its left child whatever its left held.
inline void SkewHeap::link(Event* node) {
    SimTime t = node->time;
    LOG_QUEUE(t, node->signalSerialNumber);
    node->rptr = nullptr;
    length++;
    Event* h1 = root;
    if (!h1 || t < h1->time) {
        node->lptr = h1;
        root = node;
        return;
    }
    // Two steps a round, so that neither moves its node to another register.
    // With the walks testing only the right child, this took the adder
    // chain from 291.6 to 261.7 instructions per applied change; timed side
    // by side in turns (best of 9), its run loop ran 16-17% faster.
    while (true) {
        Event* right = h1->rptr;
        h1->rptr = h1->lptr;
        if (!right || t < right->time) {
            h1->lptr = node;
            node->lptr = right;
            return;
        }
        h1->lptr = right;
        Event* next = right->rptr;
        right->rptr = right->lptr;
        if (!next || t < next->time) {
            right->lptr = node;
            node->lptr = next;
            return;
        }
        right->lptr = next;
        h1 = next;
    }
}

inline void SkewHeap::insertHeld(SimTime t, int s, SignalValue v) {
    Event* node = freeList;
    freeList = node->rptr;
    node->time = t;
    node->eventType = signalChange;
    node->signalSerialNumber = s;
    node->sigValue = v;
    link(node);
}

void SkewHeap::add(Event qe) {
    Event* node = allocNode();
    node->time = qe.time;
    node->eventType = qe.eventType;
    node->signalSerialNumber = qe.signalSerialNumber;
    node->sigValue = qe.sigValue;
    link(node);
}

void SkewHeap::removeMin() {
    Event* old = root;
    LOG_QUEUE(~uint64_t(0), old->signalSerialNumber);
    root = merge(old->rptr, old->lptr);
    old->rptr = freeList;
    freeList = old;
    length--;
}

void Event::printEvent() const {
    std::cerr << " printEvent()--Time: " << time << " "
              << "EventType = " << eventType << " "
              << "signalSerialNumber = " << signalSerialNumber << " "
              << "sigValue = ";
    saySignalValue(sigValue);
    std::cerr << std::endl;
}

void SkewHeap::traverse(const Event* p) const {
    if (!p) return;
    p->printEvent();
    std::cerr << " down-left";
    traverse(p->lptr);
    std::cerr << " up"
              << " down-right";
    traverse(p->rptr);
    std::cerr << " up";
}

void SkewHeap::print() const {
    traverse(root);
    std::cerr << std::endl;
}

// ============================================================================
// TRANSITIONS
// ============================================================================

// What to queue for a change from the last scheduled value (row) to the
// requested one (column): up to two events, each a value at the quick (Q)
// or lazy (L) delay.
namespace {
enum Delay { None, Q, L };
// Four bytes, so that the table is indexed with one scaled load (adder
// chain 311.5 to 307.5 instructions per applied change, processor 677.4 to
// 673.2).
struct Step {
    unsigned char d1, v1, d2, v2;
};
#define NOTHING \
    { None, ZERO, None, ZERO }
#define AT(d, v) \
    { d, v, None, ZERO }
#define XTHEN(v) \
    { Q, XXX, L, v }
// clang-format off
const Step transitionTable[5][5] = {
    //            ZERO           UNINITIALIZED      XXX            HIZ            ONE
    /* ZERO */  {NOTHING,        AT(L, HIZ),        AT(Q, XXX),    AT(L, HIZ),    XTHEN(ONE)},
    /* UNIN */  {XTHEN(ZERO),    NOTHING,           AT(Q, XXX),    AT(L, HIZ),    XTHEN(ONE)},
    /* XXX  */  {AT(L, ZERO),    AT(L, HIZ),        NOTHING,       AT(L, HIZ),    AT(L, ONE)},
    /* HIZ  */  {XTHEN(ZERO),    AT(Q, XXX),        AT(Q, XXX),    NOTHING,       XTHEN(ONE)},
    /* ONE  */  {XTHEN(ZERO),    AT(L, UNINITIALIZED), AT(L, XXX), AT(L, HIZ),    NOTHING},
};
// clang-format on
#undef NOTHING
#undef AT
#undef XTHEN
}  // namespace

// The timing warning is the cold path of entering an event.
__attribute__((noinline)) static void timeWarp(int s, SimTime requested, SignalValue v,
                                               SimTime now) {
    std::cerr << "TIME WARP"
              << "  sigNr = " << s << " sigName = " << phaseTwo->signalNames[s]
              << "\n already sked to become ";
    saySignalValue(phaseThree->scheduledSignals[s]);
    std::cerr << " at time = " << phaseThree->scheduledTimes[s]
              << ", which was queued at time = " << phaseThree->whenScheduled[s] << std::endl;
    std::cerr << "  Now scheduling to become ";
    saySignalValue(v);
    std::cerr << " at time = " << requested << ".  Now Queueing-time = " << now << std::endl;
}

// Only an event that makes the wire indeterminate moves after the wire's
// last scheduled one without a warning.
static inline bool quietlyDelayed(SignalValue v) { return v == UNINITIALIZED || v == XXX; }

// Whether an event for wire s at time t would come before the wire's last
// scheduled event with a value that must be warned of.
static inline bool warnedOf(SimTime t, int s, SignalValue v) {
    return t < phaseThree->scheduledTimes[s] && !quietlyDelayed(v);
}

// Enters one event with a node at hand: never before the wire's last
// scheduled event (an earlier one moves to one unit after it), then
// records it as the wire's schedule. The caller gives the warning first.
inline void PhaseFour::enterHeld(SimTime t, int s, SignalValue v) {
    PhaseThree* p3 = phaseThree;
    // Read before the stores below, which could otherwise alias it.
    const SimTime now = time;
    const SimTime last = p3->scheduledTimes[s];
    if (t < last) t = last + 1;
    p3->scheduledSignals[s] = v;
    p3->scheduledTimes[s] = t;
    p3->whenScheduled[s] = now;
    skewHeap.insertHeld(t, s, v);
}

// Enters one event, with its warning and a new block of nodes as needed.
// Out of line, so that the one-event path below, which calls it only for
// an event to be warned of, saves no registers for it.
__attribute__((noinline)) void PhaseFour::enterEvent(SimTime t, int s, SignalValue v) {
    if (warnedOf(t, s, v)) timeWarp(s, t, v, time);
    if (!skewHeap.holdsOne()) skewHeap.reserve();
    enterHeld(t, s, v);
}

// Most changes are one event (to XXX, or from XXX to ZERO or ONE) with no
// warning to give and a node at hand: that path makes no call, so it
// saves few registers (adder chain 337.3 to 315.8 instructions per applied
// change, processor 699.1 to 679.2). Two events, or a block of nodes to
// take, go the general path, and an event to be warned of goes out of line,
// before anything is changed.
void PhaseFour::scheduleTransition(int signalSerialNumber, SignalValue old,
                                   SignalValue newSignalValue, int quickTime, int lazyTime) {
    const Step& st = transitionTable[old][newSignalValue];
    if (st.d2 != None || !skewHeap.holdsOne())
        return scheduleTransitionSlowly(signalSerialNumber, old, newSignalValue, quickTime,
                                        lazyTime);
    const SignalValue v = (SignalValue)st.v1;
    const SimTime t = time + (SimTime)(st.d1 == Q ? quickTime : lazyTime);
    if (warnedOf(t, signalSerialNumber, v)) return enterEvent(t, signalSerialNumber, v);
    enterHeld(t, signalSerialNumber, v);
}

__attribute__((noinline)) void PhaseFour::scheduleTransitionSlowly(int signalSerialNumber,
                                                                   SignalValue old,
                                                                   SignalValue newSignalValue,
                                                                   int quickTime, int lazyTime) {
    const Step& st = transitionTable[old][newSignalValue];
    SimTime q = time + (SimTime)quickTime, l = time + (SimTime)lazyTime;
    enterEvent(st.d1 == Q ? q : l, signalSerialNumber, (SignalValue)st.v1);
    if (st.d2 != None) enterEvent(l, signalSerialNumber, (SignalValue)st.v2);
}

void PhaseFour::altSignalTransition(int signalSerialNumber, SignalValue newSignalValue,
                                    int deltaTime) {
    signalTransition(signalSerialNumber, newSignalValue, deltaTime + defaultQuickTimeDelta,
                     deltaTime + defaultLazyTimeDelta);
}

// Nearly every request that gets here finds the bus released (HIZ); that
// path makes only tail calls, so it saves no registers.
void PhaseFour::tsbTransition(int cind, int signalSerialNumber, SignalValue newSignalValue,
                              int quickTime, int lazyTime) {
    SignalValue old = phaseThree->scheduledSignals[signalSerialNumber];
    if (old == HIZ) {
        busOwners[signalSerialNumber] = cind;
        signalTransition(signalSerialNumber, newSignalValue, quickTime, lazyTime);
        return;
    }
    tsbTransitionFrom(old, cind, signalSerialNumber, newSignalValue, quickTime, lazyTime);
}

// A driven or indeterminate bus, kept out of line.
__attribute__((noinline)) void PhaseFour::tsbTransitionFrom(SignalValue old, int cind,
                                                            int signalSerialNumber,
                                                            SignalValue newSignalValue,
                                                            int quickTime, int lazyTime) {
    switch (old) {
    case UNINITIALIZED:
    case XXX: signalTransition(signalSerialNumber, newSignalValue, quickTime, lazyTime); break;
    case ZERO:
    case ONE:
        if (busOwners[signalSerialNumber] == cind) {
            signalTransition(signalSerialNumber, newSignalValue, quickTime, lazyTime);
        } else if (newSignalValue == ZERO || newSignalValue == ONE) {
            std::cout << "Another Tsb at " << phaseTwo->rcpos[cind]
                      << (newSignalValue == ZERO ? " is trying to drive it to ZERO"
                                                 : " is trying to drive it to ONE")
                      << ", this is not allowed" << std::endl;
        }
        break;
    default: break;
    }
}

// ============================================================================
// RUN LOOP
// ============================================================================

// The pause of a slowed step, 2^S milliseconds at the present level.
static long long stepPause() {
    return 1LL << (stallLevel > maxStallLevel ? maxStallLevel : stallLevel);
}

static long long millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

void PhaseFour::runInitialize() {
    while (!skewHeap.isEmpty()) skewHeap.removeMin();
    time = 0;
    int ns = phaseTwo->numberOfSignals;
    for (int s = 0; s < ns; s++) {
        SignalValue v = phaseTwo->startValue(s);
        phaseThree->currentSignals[s] = v;
        phaseThree->scheduledSignals[s] = v;
        phaseThree->scheduledTimes[s] = 0;
        phaseThree->whenScheduled[s] = 0;
    }
    int nc = phaseTwo->numberOfComponents;
    for (int w = 0; w < phaseThree->activationWords; w++) {
        phaseThree->componentsActivated[w] = 0;
        phaseThree->componentsToEvaluate[w] = 0;
    }
    for (int w = 0; w < phaseThree->summaryWords; w++) phaseThree->activeWords[w] = 0;
    for (int c = 0; c < nc; c++) {
        phaseThree->activate(c);
        phaseTwo->state[c] = 0;
    }
    phaseThree->startPriming();
}

void PhaseFour::callKeyHooks() {
    for (int i = 0; i < phaseTwo->numberOfComponents; i++)
        if (phaseTwo->xEventTriggered[i]) phaseTwo->xEventTriggered[i](i);
}

void PhaseFour::runStartup() {
    displayStartupDrawing();
    runInitialize();
    callKeyHooks();
    done = phaseTwo->numberOfComponents == 0 || displayProtocolError() ? 1 : 0;
    checkEventCountDown = 1;
}

bool PhaseFour::settled() const {
    if (!skewHeap.isEmpty()) return false;
    for (int w = 0; w < phaseThree->activationWords; w++)
        if (phaseThree->componentsActivated[w]) return false;
    return true;
}

// EVALUATE ACTIVATED. Hooks never activate components, so the marks are
// fixed during the pass and each word is cleared as it is taken; scanning
// them a word at a time still visits ascending indices. Only the activated
// components marked to be evaluated are: those with an evaluation hook,
// activated through an input that is not passive.
//
// One path serves every circuit. A second copy of this stage and of the
// apply stage, for circuits without passive inputs, kept no evaluation
// marks: it saved 3.2% of the adder chain's instructions (266.0 against
// 274.5 per applied change, bench/instructions) and no time beyond noise
// (its run loop, best of 7 in turns: 0.679 s against 0.684 s).
static inline void evaluateActivated() {
    uint64_t* marks = phaseThree->componentsActivated;
    uint64_t* toEvaluate = phaseThree->componentsToEvaluate;
    uint64_t* activeWords = phaseThree->activeWords;
    ComponentHook* evaluate = phaseTwo->logicEvaluate;
    const uint64_t* hasPane = phaseThree->hasPane;
    for (int sw = 0; sw < phaseThree->summaryWords; sw++) {
        uint64_t pending = activeWords[sw];
        if (!pending) continue;
        activeWords[sw] = 0;
        do {
            int w = (sw << 6) + __builtin_ctzll(pending);
            pending &= pending - 1;
            uint64_t bits = marks[w];
            marks[w] = 0;
            uint64_t evaluated = toEvaluate[w];
            toEvaluate[w] = 0;
            // Only components with a pane hook have anything to draw; each
            // is drawn after its own evaluation, before the next component's.
            uint64_t drawn = bits & hasPane[w];
            if (!drawn) {
                while (evaluated) {
                    int i = (w << 6) + __builtin_ctzll(evaluated);
                    evaluated &= evaluated - 1;
                    evaluate[i](i);
                }
                continue;
            }
            for (bits = evaluated | drawn; bits; bits &= bits - 1) {
                int bit = __builtin_ctzll(bits);
                int i = (w << 6) + bit;
                if ((evaluated >> bit) & 1) evaluate[i](i);
                if ((drawn >> bit) & 1) displayPaneDrawing(i);
            }
        } while (pending);
    }
}

// ADVANCE TIME, APPLY EVENTS: every event of the earliest time, each
// change of a wire activating the wire's components.
static inline void applyEvents(PhaseFour* engine) {
    SkewHeap& queue = engine->skewHeap;
    if (queue.isEmpty()) return;
    // The time is held here: the marks' stores could otherwise alias it
    // (adder chain 312.8 to 311.5 instructions per applied change,
    // processor 679.0 to 677.4).
    const SimTime now = queue.top()->time;
    engine->time = now;
    SignalValue* current = phaseThree->currentSignals;
    uint64_t* marks = phaseThree->componentsActivated;
    uint64_t* toEvaluate = phaseThree->componentsToEvaluate;
    uint64_t* activeWords = phaseThree->activeWords;
    const PhaseThree::ActivationMark* activation = phaseThree->activationMarksInUse;
    const int* activationStart = phaseThree->activationMarkStart;
    while (!queue.isEmpty() && queue.top()->time == now) {
        const Event& thisEvent = *queue.top();
        int s = thisEvent.signalSerialNumber;
        if (thisEvent.sigValue != current[s]) {
            current[s] = thisEvent.sigValue;
#ifdef TOVRIN_COUNT_TRANSITIONS
            tovrinTransitionCount++;
            tovrinDefiniteTransitionCount +=
                thisEvent.sigValue == ZERO || thisEvent.sigValue == ONE;
            tovrinXxxTransitionCount += thisEvent.sigValue == XXX;
#endif
            const PhaseThree::ActivationMark* m = activation + activationStart[s];
            const PhaseThree::ActivationMark* end = activation + activationStart[s + 1];
            // ZERO (0) and ONE (4) are the codes with no bit of 3 set.
            const int indefinite = (thisEvent.sigValue & 3) != 0;
            for (; m != end; m++) {
                marks[m->word] |= m->mask;
                toEvaluate[m->word] |= m->evaluateMask[indefinite];
                activeWords[m->summaryWord] |= m->wordBit;
            }
        }
        queue.removeMin();
    }
}

// Whether the run has passed the stop time that -T set (0: none).
static bool pastStopTime(SimTime t) { return stopTime != 0 && t > stopTime; }

bool PhaseFour::runIteration() {
    // STOP TIME
    if (pastStopTime(time)) return false;

    // PAUSE
    if (haltFlag) {
        displayPausePoll();
        return !done;
    }

    // RESTART
    if (reStart) {
        runInitialize();
        callKeyHooks();
        reStart = 0;
    }

    displayStatusLine();

    // EVALUATE ACTIVATED
    if (phaseThree->unprimedWordCount) phaseThree->notePrimedComponents();
    evaluateActivated();
    displayValueBoxes();

    // ADVANCE TIME, APPLY EVENTS
    applyEvents(this);

    // POLL
    if (checkEventCountDown <= 0) {
        checkEventCountDown = 1;
        displayPoll();
    } else {
        checkEventCountDown--;
    }

    // SLOW DOWN: the step's pause is one wait, which an event of the
    // window ends early; after the events the rest of the pause is waited,
    // at the level then set, so a key that changes it counts at once.
    if (stallLevel != 0) {
        const auto start = std::chrono::steady_clock::now();
        for (long long left = stepPause(); left > 0;
             left = stepPause() - millisecondsSince(start)) {
            displayWaitFor(int(left));
            displayWaitPoll();
            if (done || reStart) break;
        }
    }
    return !done;
}

void PhaseFour::run() {
    runStartup();
    while (!done) {
        bool settledBefore = settled();
        if (!runIteration()) break;
        // WAIT: paused, or after a full-speed pass that began and ended
        // settled (the next would only repeat it), nothing changes until
        // the operator acts: wait for the window's next event. The repeated
        // passes would draw the status line over the value boxes, so the
        // wait shows it drawn last.
        bool paused = haltFlag && !pastStopTime(time);
        bool idle = settledBefore && settled() && !haltFlag && !reStart && stallLevel == 0;
        if (idle) displayStatusLine();
        if (paused || idle) displayWaitForEvent();
    }
}
