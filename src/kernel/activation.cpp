// Phase three: run-time wire arrays, the connectivity warnings and the
// per-wire activation lists.
#include <iostream>
#include <vector>

#include "kernel/activation.h"
#include "kernel/netlist.h"

PhaseThree* phaseThree = nullptr;
bool passiveInputsHonoured = true;

PhaseThree::PhaseThree() {
    int ns = phaseTwo->numberOfSignals;
    int nc = phaseTwo->numberOfComponents;
    currentSignals = new SignalValue[ns > 0 ? ns : 1];
    scheduledSignals = new SignalValue[ns > 0 ? ns : 1];
    scheduledTimes = new SimTime[ns > 0 ? ns : 1]();
    whenScheduled = new SimTime[ns > 0 ? ns : 1]();
    lengthOfActivationList = new int[ns > 0 ? ns : 1]();
    activationList = new int*[ns > 0 ? ns : 1]();
    activationWords = (nc + 63) / 64;
    componentsActivated = new uint64_t[activationWords > 0 ? activationWords : 1]();
    summaryWords = (activationWords + 63) / 64;
    activeWords = new uint64_t[summaryWords > 0 ? summaryWords : 1]();
    componentsToEvaluate = new uint64_t[activationWords > 0 ? activationWords : 1]();
    hasEvaluate = new uint64_t[activationWords > 0 ? activationWords : 1]();
    hasPane = new uint64_t[activationWords > 0 ? activationWords : 1]();
    for (int c = 0; c < nc; c++) {
        if (phaseTwo->logicEvaluate[c]) hasEvaluate[c >> 6] |= uint64_t(1) << (c & 63);
        if (phaseTwo->drawDynamic[c]) hasPane[c >> 6] |= uint64_t(1) << (c & 63);
    }
    // The start-up drawing reads the wires before the run initialises them:
    // give them the values the initialisation will give.
    for (int s = 0; s < ns; s++) {
        SignalValue v = phaseTwo->startValue(s);
        currentSignals[s] = v;
        scheduledSignals[s] = v;
    }
}

void PhaseThree::checkConnectivity() {
    int ns = phaseTwo->numberOfSignals;
    std::vector<char> driven(ns > 0 ? ns : 1, 0);
    for (int s = 0; s < ns; s++)
        if (phaseTwo->constSignals[s]) driven[s] = 1;
    for (int c = 0; c < phaseTwo->numberOfComponents; c++)
        for (int k = 0; k < phaseTwo->numberOfOutputs[c]; k++) driven[phaseTwo->outputs[c][k]] = 1;

    int count = 0;
    for (int c = 0; c < phaseTwo->numberOfComponents; c++) {
        for (int k = 0; k < phaseTwo->numberOfDataInputs[c]; k++) {
            int s = phaseTwo->dataInputs[c][k];
            if (s > 1 && !phaseTwo->constSignals[s] && !driven[s]) {
                std::cerr << "Warning -- signal[" << s << "] " << phaseTwo->signalNames[s]
                          << " has no driver, cmp = " << c << " " << phaseTwo->decal[c] << " at "
                          << phaseTwo->rcpos[c] << " has unconnected DATA input, position = " << k
                          << std::endl;
                count++;
            }
        }
        for (int k = 0; k < phaseTwo->numberOfControlInputs[c]; k++) {
            int s = phaseTwo->controlInputs[c][k];
            if (s > 1 && !driven[s]) {
                std::cerr << "Warning -- signal[" << s << "] has no driver, cmp = " << c << " "
                          << phaseTwo->decal[c] << " at " << phaseTwo->rcpos[c]
                          << " has unconnected CONTROL input, position = " << k << std::endl;
                count++;
            }
        }
    }
    if (count > 0) std::cerr << "There are " << count << " inputUnconnectedWarnings" << std::endl;
}

// A component joins a wire's list once, whichever of its ports name the
// wire; outputs count only for self-activating components. Visiting
// components in ascending order keeps every list ascending. An entry is
// to be evaluated on a change of the wire when any of the ports naming
// the wire is not passive for that change; a component's data inputs are
// passive only as it marked them, and only when no other component drives
// its output wires and none of them is a constant. Components drive their
// outputs from an evaluation or a key hook; one with neither (a labelled
// box around others, say) only names wires.
void PhaseThree::formActivationLists() {
    int ns = phaseTwo->numberOfSignals;
    int nc = phaseTwo->numberOfComponents;
    std::vector<int> drivers(ns > 0 ? ns : 1, 0);
    for (int s = 0; s < ns; s++)
        if (phaseTwo->constSignals[s]) drivers[s]++;
    for (int c = 0; c < nc; c++) {
        if (!phaseTwo->logicEvaluate[c] && !phaseTwo->xEventTriggered[c]) continue;
        for (int k = 0; k < phaseTwo->numberOfOutputs[c]; k++) {
            int w = phaseTwo->outputs[c][k];
            if (w >= 0 && w < ns) drivers[w]++;
        }
    }
    auto drivesAlone = [&](int c) {
        for (int k = 0; k < phaseTwo->numberOfOutputs[c]; k++) {
            int w = phaseTwo->outputs[c][k];
            if (w < 0 || w >= ns || drivers[w] != 1) return false;
        }
        return true;
    };

    // Per wire, per entry: onDefinite set when a change to ZERO or ONE is
    // to evaluate it, onIndefinite when a change to another value is.
    enum { onDefinite = 1, onIndefinite = 2 };
    std::vector<std::vector<char>> evaluated(ns > 0 ? ns : 1);
    std::vector<int> lastEntered(ns > 0 ? ns : 1, -1);
    std::vector<int> counts(ns > 0 ? ns : 1, 0);
    auto visit = [&](bool fill) {
        std::fill(lastEntered.begin(), lastEntered.end(), -1);
        for (int c = 0; c < nc; c++) {
            auto enter = [&](int w, char on) {
                if (lastEntered[w] != c) {
                    lastEntered[w] = c;
                    if (!fill) {
                        counts[w]++;
                        return;
                    }
                    activationList[w][lengthOfActivationList[w]++] = c;
                    evaluated[w].push_back(0);
                }
                if (fill) evaluated[w].back() |= on;
            };
            unsigned always = 0, whenIndefinite = 0;
            if (passiveInputsHonoured &&
                (phaseTwo->passiveDataInputs[c] || phaseTwo->passiveWhenIndefinite[c]) &&
                drivesAlone(c)) {
                always = phaseTwo->passiveDataInputs[c];
                whenIndefinite = phaseTwo->passiveWhenIndefinite[c];
            }
            for (int k = 0; k < phaseTwo->numberOfDataInputs[c]; k++) {
                char on = onDefinite | onIndefinite;
                if (k < 32 && ((always >> k) & 1)) on = 0;
                else if (k < 32 && ((whenIndefinite >> k) & 1)) on = onDefinite;
                enter(phaseTwo->dataInputs[c][k], on);
            }
            for (int k = 0; k < phaseTwo->numberOfControlInputs[c]; k++)
                enter(phaseTwo->controlInputs[c][k], onDefinite | onIndefinite);
            if (phaseTwo->selfActivating[c])
                for (int k = 0; k < phaseTwo->numberOfOutputs[c]; k++)
                    enter(phaseTwo->outputs[c][k], onDefinite | onIndefinite);
        }
    };
    visit(false);
    for (int w = 0; w < ns; w++) {
        activationList[w] = counts[w] ? new int[counts[w]] : nullptr;
        lengthOfActivationList[w] = 0;
        evaluated[w].reserve(counts[w]);
    }
    visit(true);

    // Lists are ascending, so a word's components stand together.
    activationMarkStart = new int[ns + 1];
    int pairs = 0;
    for (int w = 0; w < ns; w++) {
        activationMarkStart[w] = pairs;
        for (int k = 0; k < lengthOfActivationList[w]; k++)
            if (k == 0 || activationList[w][k] >> 6 != activationList[w][k - 1] >> 6) pairs++;
    }
    activationMarkStart[ns] = pairs;
    activationMarks = new ActivationMark[pairs > 0 ? pairs : 1];
    passiveComponents = new uint64_t[activationWords > 0 ? activationWords : 1]();
    for (int w = 0; w < ns; w++) {
        ActivationMark* m = activationMarks + activationMarkStart[w] - 1;
        for (int k = 0; k < lengthOfActivationList[w]; k++) {
            int c = activationList[w][k];
            if (k == 0 || c >> 6 != activationList[w][k - 1] >> 6)
                *++m = {c >> 6, c >> 12, 0, uint64_t(1) << ((c >> 6) & 63), {0, 0}};
            uint64_t bit = uint64_t(1) << (c & 63);
            m->mask |= bit;
            if (!phaseTwo->logicEvaluate[c]) continue;
            if (evaluated[w][k] & onDefinite) m->evaluateMask[0] |= bit;
            if (evaluated[w][k] & onIndefinite) m->evaluateMask[1] |= bit;
            if (evaluated[w][k] != (onDefinite | onIndefinite)) {
                anyPassiveInputs = true;
                passiveComponents[c >> 6] |= bit;
            }
        }
    }
    activationMarksInUse = activationMarks;
    if (!anyPassiveInputs) return;

    everyInputActiveMarks = new ActivationMark[pairs > 0 ? pairs : 1];
    for (int p = 0; p < pairs; p++) {
        everyInputActiveMarks[p] = activationMarks[p];
        uint64_t all = activationMarks[p].mask & hasEvaluate[activationMarks[p].word];
        everyInputActiveMarks[p].evaluateMask[0] = all;
        everyInputActiveMarks[p].evaluateMask[1] = all;
    }
    unprimed = new uint64_t[activationWords]();
    for (int w = 0; w < activationWords; w++)
        if (passiveComponents[w]) passiveWords.push_back(w);
}

void PhaseThree::startPriming() {
    if (!anyPassiveInputs) return;
    for (int w : passiveWords) unprimed[w] = passiveComponents[w];
    unprimedWords = passiveWords;
    unprimedWordCount = (int)passiveWords.size();
    activationMarksInUse = everyInputActiveMarks;
    startEvaluationPending = true;
}

void PhaseThree::notePrimedComponents() {
    if (startEvaluationPending) {
        startEvaluationPending = false;
        return;
    }
    int left = 0;
    for (int k = 0; k < unprimedWordCount; k++) {
        int w = unprimedWords[k];
        unprimed[w] &= ~componentsToEvaluate[w];
        if (unprimed[w]) unprimedWords[left++] = w;
    }
    unprimedWordCount = left;
    if (left == 0) activationMarksInUse = activationMarks;
}
