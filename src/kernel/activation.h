// Phase three: the run-time wire state and the activation lists.
// Owns: PhaseThree, every wire's present and last scheduled value, the
// lists of the components that each wire's change activates (as the marks
// the run loop sets), the activation and evaluation marks themselves, and
// the rule that keeps every input active after a start until passive inputs
// may be trusted. Formed once from the flat netlist before the run.
#ifndef TOVRIN_KERNEL_ACTIVATION_H
#define TOVRIN_KERNEL_ACTIVATION_H

#include <cstdint>
#include <vector>

#include "kernel/types.h"
#include "tovrin_signal.h"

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
    // Whether any component has a passive input (then, after each start,
    // everyInputActiveMarks are in use for a while).
    bool anyPassiveInputs = false;
    // The activation lists again, as the marks they set: wire w's entries
    // are activationMarks[activationMarkStart[w]] up to the start of w + 1,
    // one per word of componentsActivated that its list touches.
    struct ActivationMark {
        int word;
        // word / 64, stored in the padding beside it rather than computed
        // (adder chain 302.7 to 300.7 instructions per applied change,
        // processor 669.8 to 666.9).
        int summaryWord;
        uint64_t mask;
        uint64_t wordBit;  // the word's bit in its summary word
        // The part of mask to evaluate: [0] when the wire changes to ZERO
        // or ONE, [1] when it changes to another value.
        uint64_t evaluateMask[2];
    };
    ActivationMark* activationMarks = nullptr;
    int* activationMarkStart = nullptr;
    // A passive input's change needs no evaluation only once the
    // component's last evaluation has read its inputs. The evaluation that
    // a (re)start gives every component reads none (it drives the first
    // outputs), so until each component with passive inputs has been
    // evaluated once more, the run applies changes through
    // everyInputActiveMarks: the same marks, evaluating on every change.
    // activationMarksInUse is one of the two.
    ActivationMark* everyInputActiveMarks = nullptr;
    const ActivationMark* activationMarksInUse = nullptr;
    // Per word of componentsActivated, the components with passive inputs
    // (passiveComponents) and those of them not yet evaluated since the
    // evaluation of the start (unprimed); the words that hold any, and of
    // those the ones with an unprimed component left (the first
    // unprimedWordCount entries of unprimedWords).
    uint64_t* passiveComponents = nullptr;
    uint64_t* unprimed = nullptr;
    std::vector<int> passiveWords;
    std::vector<int> unprimedWords;
    int unprimedWordCount = 0;
    // True from a (re)start until the pass that evaluates every component.
    bool startEvaluationPending = false;
    // At a (re)start: every input active until the components with passive
    // inputs have been evaluated twice.
    void startPriming();
    // Before each evaluation pass: the components about to be evaluated,
    // other than in the pass of the start, have read their inputs; once
    // none is left unprimed, passive inputs take effect.
    void notePrimedComponents();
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

#endif
