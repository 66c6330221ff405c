/*
 * Queues test inputs in the event heap and records how wires respond while the loop is stepped.
 * History keeps one list of absolute times and values per wire; note() extends it after each
 * iteration, and at, lastChange and since read from it. Everything acts on the global kernel
 * state, so a circuit must be built first.
 */
#include "trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "kernel/activation.h"
#include "kernel/engine.h"
#include "kernel/netlist.h"

void injectChange(int wire, SignalValue value, SimTime at) {
    phaseFour->skewHeap.add(Event(at, signalChange, wire, value));
}

void injectChange(int wire, SignalValue value) { injectChange(wire, value, phaseFour->time + 1); }

void injectWord(const std::vector<int>& wires, uint64_t value) {
    // Value 6 on three wires queues ZERO, ONE, ONE. The shift limits wires to 64.
    for (size_t i = 0; i < wires.size(); i++) injectChange(wires[i], (value >> i) & 1 ? ONE : ZERO);
}

bool anyActivated() {
    for (int w = 0; w < phaseThree->activationWords; w++)
        if (phaseThree->componentsActivated[w]) return true;
    return false;
}

bool stepUntilSettled(const std::function<void()>& afterEach, SimTime until) {
    while (!phaseFour->settled() && phaseFour->time <= until) {
        if (!phaseFour->runIteration()) return false;
        afterEach();
    }
    return true;
}

void History::note() {
    changes.resize(wires.size());
    for (size_t i = 0; i < wires.size(); i++) {
        SignalValue v = phaseThree->currentSignals[wires[i]];
        if (changes[i].empty() || changes[i].back().second != v)
            changes[i].push_back({phaseFour->time, v});
    }
}

bool History::stepUntilSettled(SimTime until) {
    // Entry 0 must hold the starting value, since since() skips it.
    note();
    return ::stepUntilSettled([this] { note(); }, until);
}

SignalValue History::at(size_t i, SimTime t) const {
    SignalValue v = UNINITIALIZED;
    // Entries are in time order, so the last one not after t wins; before the first entry the
    // answer is UNINITIALIZED.
    for (const auto& c : changes[i])
        if (c.first <= t) v = c.second;
    return v;
}

SimTime History::lastChange(size_t first, size_t n) const {
    SimTime t = 0;
    // back() needs a non-empty list, so note() must have run before.
    for (size_t i = first; i < first + n; i++) t = std::max(t, changes[i].back().first);
    return t;
}

Changes History::since(size_t i, SimTime from) const {
    Changes seen;
    // With from = 100, a change noted at 105 is listed as 5.
    for (size_t k = 1; k < changes[i].size(); k++)
        seen.push_back({changes[i][k].first - from, changes[i][k].second});
    return seen;
}

Changes changesOf(int wire, SimTime from) {
    History h;
    h.wires = {wire};
    h.stepUntilSettled();
    return h.since(0, from);
}

const char* valueName(SignalValue v) {
    static const char* const names[] = {"ZERO", "UNINITIALIZED", "XXX", "HIZ", "ONE"};
    return v >= ZERO && v <= ONE ? names[v] : "?";
}

static std::string shown(const Changes& record) {
    std::ostringstream out;
    for (const auto& c : record) out << " " << c.first << ":" << valueName(c.second);
    return out.str();
}

void expectRecord(const History& h, size_t i, SimTime from, const Changes& expected) {
    Changes got = h.since(i, from);
    EXPECT_EQ(got, expected) << phaseTwo->signalNames[h.wires[i]] << " changed" << shown(got)
                             << ", expected" << shown(expected);
}
