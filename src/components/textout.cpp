// Text output parts: Stderr, IntOut and HexOut. Each runs the strobe cycle
// on its strobe and enable and writes once when the cycle fires.
#include "textout.h"

#include <cstdint>
#include <iostream>
#include <string>

#include "components/components.h"
#include "components/strobe.h"
#include "display/icons.h"
#include "kernel/activation.h"
#include "kernel/lost_output.h"
#include "kernel/netlist.h"
#include "kernel/options.h"
#include "kernel/registration.h"
#include "kernel/wire_values.h"

namespace {

// IntOut accumulates in 64 bits; wider data could not be printed.
const int maxIntOutWidth = 64;
// Stderr's inputs: the character code, the strobe and the enable.
const int stderrCodeWidth = 8;
const int stderrWidth = stderrCodeWidth + 2;
// The control inputs of IntOut and HexOut: strobe and enable.
const int textControlWidth = 2;

void widthError(const char* part, const SD& sd, const char* what, int width,
                const std::string& want) {
    std::cerr << "I/O length error--" << part << "() at " << sd.graphicPosition << " " << what
              << ".length = " << width << " should be " << want << "."
              << "\n";
    phaseOne->fatalDiagnosticCount++;
}

// Written when bits to be printed are not definite as the cycle fires.
void undefinedBits(const char* part, int state) {
    std::cerr << "\n"
              << "ERROR -- " << part << " component trying to output uninitialized bits "
              << "\n"
              << " or bits in transition."
              << " state = " << state << "\n";
}

// A lost write ends the run; the program's end reports it.
void endRunIfLost() {
    if (writeFailed(std::cerr)) done = 1;
}

SignalValue wire(const int* wires, int i) { return phaseThree->currentSignals[wires[i]]; }

}  // namespace

// ---- Construction ----------------------------------------------------------

void Stderr(const SD& sd, const Signal& in) {
    if (in.length != stderrWidth)
        widthError("Stderr", sd, "in", in.length, std::to_string(stderrWidth));
    addStandardComponent(stderrOut, rectIcon, "Stderr", sd, in, noWires(), noWires());
}

void IntOut(const SD& sd, const Signal& control, const Signal& data) {
    if (control.length != textControlWidth)
        widthError("IntOut", sd, "control", control.length, std::to_string(textControlWidth));
    if (data.length > maxIntOutWidth)
        widthError("IntOut", sd, "data", data.length, "at most " + std::to_string(maxIntOutWidth));
    addStandardComponent(intOut, rectIcon, "IntOut", sd, data, control, noWires());
}

void HexOut(const SD& sd, const Signal& control, const Signal& data) {
    if (control.length != textControlWidth)
        widthError("HexOut", sd, "control", control.length, std::to_string(textControlWidth));
    addStandardComponent(hexOut, rectIcon, "HexOut", sd, data, control, noWires());
}

// ---- Run time --------------------------------------------------------------

// Data inputs 0-7 the code, 8 the strobe, 9 the enable. Control characters
// are shown as a caret and a letter, codes from 128 on behind a bar.
void stderrOut(int cind) {
    int& state = phaseTwo->state[cind];
    const int* in = phaseTwo->dataInputs[cind];
    if (!strobeCycle(state, wire(in, stderrCodeWidth), wire(in, stderrCodeWidth + 1))) return;
    int v = integerFromSignals(stderrCodeWidth, phaseTwo->dataInputs[cind]);
    if (v == -1) {
        undefinedBits("Stderr", state);
    } else if (v == 10) {
        std::cerr << "\n";
    } else {
        if (v >= 128) {
            std::cerr << "|";
            v -= 128;
        }
        if (v < 32) std::cerr << "^" << (char)(v + 64);
        else std::cerr << (char)v;
    }
    endRunIfLost();
}

void intOut(int cind) {
    int& state = phaseTwo->state[cind];
    const int* control = phaseTwo->controlInputs[cind];
    if (!strobeCycle(state, wire(control, 0), wire(control, 1))) return;
    const int* data = phaseTwo->dataInputs[cind];
    uint64_t v = 0;
    for (int b = 0; b < phaseTwo->numberOfDataInputs[cind]; b++) {
        SignalValue s = wire(data, b);
        if (s == ONE) {
            v |= uint64_t(1) << b;
        } else if (s != ZERO) {
            undefinedBits("IntOut", state);
            endRunIfLost();
            return;
        }
    }
    std::cerr << v << "\n";
    endRunIfLost();
}

// Digits from the most significant end: first the top n mod 4 wires, then
// groups of four. An indefinite group writes the error lines in place of its
// digit; the groups after it still write theirs.
void hexOut(int cind) {
    int& state = phaseTwo->state[cind];
    const int* control = phaseTwo->controlInputs[cind];
    bool fired = strobeCycle(state, wire(control, 0), wire(control, 1));
    std::cerr << std::hex;
    if (fired) {
        int n = phaseTwo->numberOfDataInputs[cind];
        int* data = phaseTwo->dataInputs[cind];
        int k = n % 4;
        if (k != 0) {
            int v = integerFromSignals(k, data + n - k);
            if (v == -1) undefinedBits("HexOut", state);
            else std::cerr << v;
        }
        for (int g = 0; g < (n - k) / 4; g++) {
            int v = integerFromSignals(4, data + n - k - 4 * g - 4);
            if (v == -1) undefinedBits("HexOut", state);
            else std::cerr << v;
        }
        endRunIfLost();
    }
    std::cerr << std::dec;
}
