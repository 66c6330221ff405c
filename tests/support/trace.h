// Test stimulus and observation of a circuit built in-process: changes
// injected into the queue as test inputs, the loop stepped one iteration
// at a time while wires are traced, and the expectations on what was
// traced.
#ifndef TOVRIN_TRACE_H
#define TOVRIN_TRACE_H

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "kernel/types.h"
#include "tovrin_signal.h"

// The wire takes the value at time `at`, directly, without the XXX step of
// a transition, so a test input can hold any of the five values. The
// change is queued as an event like the circuit's own.
void injectChange(int wire, SignalValue value, SimTime at);
// The same, one time unit after the present time.
void injectChange(int wire, SignalValue value);
// Each wire takes its bit of value (wires[0] the lowest) one time unit
// after the present time.
void injectWord(const std::vector<int>& wires, uint64_t value);

// Whether any component is activated, waiting for its evaluation.
bool anyActivated();

const SimTime kNoTimeLimit = std::numeric_limits<SimTime>::max();

// Runs loop iterations one at a time, calling afterEach after each, until
// the circuit rests (the queue empty and nothing activated) or the
// present time passes `until`. Returns false if the loop ended first.
bool stepUntilSettled(const std::function<void()>& afterEach, SimTime until = kNoTimeLimit);

typedef std::vector<std::pair<SimTime, SignalValue>> Changes;

// Every change of some wires with its time. Each iteration of the run
// loop applies the events of one time point, so stepping the loop one
// iteration at a time and noting the wires after each gives their values
// at every time. The first entry of each wire is its value when tracing
// began.
struct History {
    std::vector<int> wires;
    std::vector<Changes> changes;

    // Notes the present value of every wire that has changed.
    void note();
    // Notes the wires, then steps the loop as stepUntilSettled does,
    // noting them after each iteration. Returns false if the loop ended.
    bool stepUntilSettled(SimTime until = kNoTimeLimit);
    // The value of wires[i] at time t.
    SignalValue at(size_t i, SimTime t) const;
    // Time of the last change of wires first..first+n-1 (indices into wires).
    SimTime lastChange(size_t first, size_t n) const;
    // The changes of wires[i] after tracing began, each as (time after
    // `from`, new value).
    Changes since(size_t i, SimTime from) const;
};

// Runs the loop one iteration at a time until the circuit rests and lists
// every change of `wire` as (time after `from`, new value).
Changes changesOf(int wire, SimTime from);

// The value's name as the program writes it ("?" outside the five codes).
const char* valueName(SignalValue v);

// Expects the record of wires[i] since tracing began, as (time after
// `from`, new value), to be `expected`; a failure lists both records with
// the wire's name.
void expectRecord(const History& h, size_t i, SimTime from, const Changes& expected);

#endif
