// Arithmetic and selection parts: construction checks and evaluation.
// None keeps state; every evaluation schedules every output wire, bit 0
// first, and the transitions drop the unchanged ones.

#include "arith.h"

#include <cstdint>
#include <iostream>

#include "components/components.h"
#include "display/icons.h"
#include "kernel/activation.h"
#include "kernel/constants.h"
#include "kernel/engine.h"
#include "kernel/netlist.h"
#include "kernel/registration.h"
#include "kernel/wire_values.h"

namespace {

// Combinational parts come in pairs: a construction function checks wire counts and registers a
// component, and a lower-case hook later computes its outputs. A width mismatch is printed and
// added to phaseOne's fatal-diagnostic count, yet the part is registered all the same, so one
// build can report several errors. A hook gets only the component index; with it the hook finds
// its wires in phaseTwo's tables, reads their values from phaseThree's current signals and
// schedules results through phaseFour. The wire order chosen at registration is therefore a
// contract with the hook.
const int quickTime = mediumQuickTime;
const int lazyTime = mediumLazyTime;

void output(int wire, SignalValue v) { phaseFour->signalTransition(wire, v, quickTime, lazyTime); }

// True when `wires` = `unit` * 2^exponent, computed in 64 bits. Selects
// and addresses of 31 or more wires are beyond what integerFromSignals
// reads, so they never match.
bool scaledByPowerOfTwo(int wires, int unit, int exponent) {
    if (exponent < 0 || exponent >= 31) return false;
    // The unit is widened before the shift, since a 32-bit product could wrap and match by
    // accident. For a 4-wire output and 3 select wires, 4 << 3 demands 32 data wires.
    return uint64_t(wires) == (uint64_t(unit) << exponent);
}

}  // namespace

// ---- Construction ----------------------------------------------------------

void Adder(const SD& sd, const Signal& dataIn, const Signal& out) {
    if (dataIn.length != 2 * out.length) {
        std::cerr << "I/O length error--Adder " << decalText(sd) << " at " << sd.graphicPosition
                  << " dataIn.length = " << dataIn.length << " out.length = " << out.length
                  << std::endl;
        phaseOne->fatalDiagnosticCount++;
    }
    // Reaches the hook as integer parameter 0, where adder uses it both as its loop bound and as
    // the offset of the second operand.
    int bitWidth = out.length;
    addStandardComponent(adder, rectIcon, nullptr, nullptr, 0, 0, "Adder", sd, dataIn, noWires(),
                         out, 1, &bitWidth, 0, nullptr, 0, 0, 0);
}

void Increment(const SD& sd, const Signal& in, const Signal& out) {
    // Output bit b reads input bit b.
    if (in.length < out.length) {
        // Only a narrower input is an error; extra high input wires are accepted and never read.
        std::cerr << "I/O length error--Increment " << decalText(sd) << " at " << sd.graphicPosition
                  << " in.length = " << in.length << " out.length = " << out.length << std::endl;
        phaseOne->fatalDiagnosticCount++;
    }
    addStandardComponent(increment, rectIcon, "Increment", sd, in, noWires(), out);
}

void Mux(const SD& sd, const Signal& controlIn, const Signal& dataIn, const Signal& out) {
    if (!scaledByPowerOfTwo(dataIn.length, out.length, controlIn.length)) {
        std::cerr << "I/O length error--Mux " << decalText(sd) << " at " << sd.graphicPosition
                  << " dataIn.length = " << dataIn.length
                  << " controlIn.length = " << controlIn.length << " out.length = " << out.length
                  << std::endl;
        phaseOne->fatalDiagnosticCount++;
    }
    // Data goes before control here, the reverse of this function's own parameters; mux reads the
    // select from the control inputs.
    addStandardComponent(mux, rectIcon, "Mux", sd, dataIn, controlIn, out);
}

void Decoder(const SD& sd, const Signal& controlIn, const Signal& dataIn, const Signal& out) {
    // Three code wires need eight outputs. The enable must be exactly one wire because decoder
    // reads control input 0 alone.
    if (!scaledByPowerOfTwo(out.length, 1, dataIn.length) || controlIn.length != 1) {
        std::cerr << "I/O length error--Decoder " << decalText(sd) << " at " << sd.graphicPosition
                  << " dataIn.length = " << dataIn.length
                  << " controlIn.length = " << controlIn.length << " out.length = " << out.length
                  << std::endl;
        phaseOne->fatalDiagnosticCount++;
    }
    addStandardComponent(decoder, rectIcon, "Decoder", sd, dataIn, controlIn, out);
}

void Encoder(const SD& sd, const Signal& dataIn, const Signal& out, const Signal& valid) {
    if (!scaledByPowerOfTwo(dataIn.length, 1, out.length) || valid.length != 1) {
        std::cerr << "I/O length error--Encoder " << decalText(sd) << " at " << sd.graphicPosition
                  << " dataIn.length = " << dataIn.length << " out.length = " << out.length
                  << " valid.length = " << valid.length << std::endl;
        phaseOne->fatalDiagnosticCount++;
    }
    // The inner parentheses make this a Signal concatenation instead of two arguments. It puts
    // valid above out, as the last output wire, which is where encoder drives it.
    addStandardComponent(encoder, rectIcon, "Encoder", sd, dataIn, noWires(), (valid, out));
}

// ---- Evaluation ------------------------------------------------------------

// Ripple adder; a carry is settled as soon as two of its three inputs agree,
// so an indeterminate bit spoils only what its carry reaches.
void adder(int cind) {
    const SignalValue* cur = phaseThree->currentSignals;
    const int* in = phaseTwo->dataInputs[cind];
    const int* out = phaseTwo->outputs[cind];
    int n = phaseTwo->integerParameters[cind][0];
    SignalValue carry = ZERO;
    for (int b = 0; b < n; b++) {
        // The operands lie end to end: with n = 8, bit 3 adds in[3] and in[11].
        SignalValue a = cur[in[b]], c = cur[in[n + b]];
        int ones = (a == ONE) + (c == ONE) + (carry == ONE);
        int zeros = (a == ZERO) + (c == ZERO) + (carry == ZERO);
        SignalValue sum = (ones + zeros == 3) ? ((ones & 1) ? ONE : ZERO) : XXX;
        // With a and c both ONE and an XXX carry, the sum is XXX but the carry out is ONE, so the
        // next bit can be definite again. The carry out of the top bit is dropped.
        carry = ones >= 2 ? ONE : zeros >= 2 ? ZERO : XXX;
        output(out[b], sum);
    }
}

void increment(int cind) {
    const SignalValue* cur = phaseThree->currentSignals;
    const int* in = phaseTwo->dataInputs[cind];
    const int* out = phaseTwo->outputs[cind];
    // The 1 to be added enters as a carry into bit 0. For 0111, bits 0 to 2 turn ZERO and bit 3
    // turns ONE and ends the carry; all ones wrap to zero.
    bool carry = true;
    for (int b = 0; b < phaseTwo->numberOfOutputs[cind]; b++) {
        SignalValue v = cur[in[b]];
        if (!carry) {
            output(out[b], v);
        } else if (v == ONE) {
            output(out[b], ZERO);
        } else if (v == ZERO) {
            output(out[b], ONE);
            carry = false;
        } else {
            // Carried on as if the bit were ONE.
            output(out[b], XXX);
        }
    }
}

void mux(int cind) {
    const SignalValue* cur = phaseThree->currentSignals;
    const int* in = phaseTwo->dataInputs[cind];
    const int* out = phaseTwo->outputs[cind];
    int w = phaseTwo->numberOfOutputs[cind];
    int k =
        integerFromSignals(phaseTwo->numberOfControlInputs[cind], phaseTwo->controlInputs[cind]);
    // The select picks a group of w adjacent data wires: k = 2 with w = 4 copies in[8] to in[11],
    // values unchanged. A select of -1 names no group, so every output becomes XXX.
    for (int b = 0; b < w; b++) output(out[b], k == -1 ? XXX : cur[in[k * w + b]]);
}

void decoder(int cind) {
    const SignalValue* cur = phaseThree->currentSignals;
    const int* out = phaseTwo->outputs[cind];
    SignalValue e = cur[phaseTwo->controlInputs[cind][0]];
    int v = -1;
    if (e == ONE)
        v = integerFromSignals(phaseTwo->numberOfDataInputs[cind], phaseTwo->dataInputs[cind]);
    for (int b = 0; b < phaseTwo->numberOfOutputs[cind]; b++) {
        // A ZERO enable wins whatever the code wires hold. An enable that is neither ZERO nor ONE
        // gives XXX on every output.
        if (e == ZERO) output(out[b], ZERO);
        else if (e == ONE && v != -1) output(out[b], b == v ? ONE : ZERO);
        else output(out[b], XXX);
    }
}

// Priority encoder: the highest ONE request wins, but any request line that
// is not definite, above or below it, makes the whole result XXX.
void encoder(int cind) {
    const SignalValue* cur = phaseThree->currentSignals;
    const int* in = phaseTwo->dataInputs[cind];
    const int* out = phaseTwo->outputs[cind];
    int numberOfOutputs = phaseTwo->numberOfOutputs[cind];
    int found = -1;
    bool indeterminate = false;
    // The scan goes on after a ONE is found, because a lower line that is not definite must still
    // spoil the result.
    for (int i = phaseTwo->numberOfDataInputs[cind] - 1; i >= 0; i--) {
        SignalValue v = cur[in[i]];
        if (v == ONE) {
            if (!indeterminate && found == -1) found = i;
        } else if (v != ZERO) {
            indeterminate = true;
        }
    }
    if (indeterminate || found == -1) {
        for (int b = 0; b < numberOfOutputs; b++) output(out[b], indeterminate ? XXX : ZERO);
        return;
    }
    output(out[numberOfOutputs - 1], ONE);
    // Request 5 on an eight-line encoder gives ONE, ZERO, ONE on out bits 0 to 2.
    for (int b = 0; b < numberOfOutputs - 1; b++) output(out[b], (found >> b) & 1 ? ONE : ZERO);
}
