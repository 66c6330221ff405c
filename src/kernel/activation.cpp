// Phase three: run-time wire arrays, the connectivity warnings and the
// per-wire activation lists.
#include <iostream>
#include <vector>

#include "kernel/kernel.h"

PhaseThree* phaseThree = nullptr;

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
    hasEvaluate = new uint64_t[activationWords > 0 ? activationWords : 1]();
    hasPane = new uint64_t[activationWords > 0 ? activationWords : 1]();
    for (int c = 0; c < nc; c++) {
        if (phaseTwo->logicEvaluate[c]) hasEvaluate[c >> 6] |= uint64_t(1) << (c & 63);
        if (phaseTwo->drawDynamic[c]) hasPane[c >> 6] |= uint64_t(1) << (c & 63);
    }
    // The start-up drawing reads the wires before the run initialises them:
    // give them the values the initialisation will give.
    for (int s = 0; s < ns; s++) {
        SignalValue v =
            phaseTwo->constSignals[s] ? phaseTwo->signalInitializations[s] : UNINITIALIZED;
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
// components in ascending order keeps every list ascending.
void PhaseThree::formActivationLists() {
    int ns = phaseTwo->numberOfSignals;
    int nc = phaseTwo->numberOfComponents;
    std::vector<int> lastEntered(ns > 0 ? ns : 1, -1);
    std::vector<int> counts(ns > 0 ? ns : 1, 0);
    auto visit = [&](bool fill) {
        std::fill(lastEntered.begin(), lastEntered.end(), -1);
        for (int c = 0; c < nc; c++) {
            auto enter = [&](int w) {
                if (lastEntered[w] == c) return;
                lastEntered[w] = c;
                if (fill) activationList[w][lengthOfActivationList[w]++] = c;
                else counts[w]++;
            };
            for (int k = 0; k < phaseTwo->numberOfDataInputs[c]; k++)
                enter(phaseTwo->dataInputs[c][k]);
            for (int k = 0; k < phaseTwo->numberOfControlInputs[c]; k++)
                enter(phaseTwo->controlInputs[c][k]);
            if (phaseTwo->selfActivating[c])
                for (int k = 0; k < phaseTwo->numberOfOutputs[c]; k++)
                    enter(phaseTwo->outputs[c][k]);
        }
    };
    visit(false);
    for (int w = 0; w < ns; w++) {
        activationList[w] = counts[w] ? new int[counts[w]] : nullptr;
        lengthOfActivationList[w] = 0;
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
    for (int w = 0; w < ns; w++) {
        ActivationMark* m = activationMarks + activationMarkStart[w] - 1;
        for (int k = 0; k < lengthOfActivationList[w]; k++) {
            int c = activationList[w][k];
            if (k == 0 || c >> 6 != activationList[w][k - 1] >> 6)
                *++m = {c >> 6, c >> 12, 0, uint64_t(1) << ((c >> 6) & 63)};
            m->mask |= uint64_t(1) << (c & 63);
        }
    }
}
