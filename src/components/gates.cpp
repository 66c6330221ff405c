// Gates and the tri-state buffer: construction checks and evaluation.
// Every evaluation computes one value and schedules it on output wire 0;
// the transition operations drop requests equal to the value last
// scheduled, so re-evaluating an unchanged gate costs nothing.

#include "gates.h"

#include <cstdlib>
#include <iostream>

#include "components/components.h"
#include "display/icons.h"
#include "kernel/activation.h"
#include "kernel/constants.h"
#include "kernel/engine.h"
#include "kernel/fatal.h"
#include "kernel/netlist.h"
#include "kernel/registration.h"
#include "kernel/wire_values.h"

namespace {

const int quickTime = smallQuickTime;
const int lazyTime = smallLazyTime;

// The inversion of the inverting gates. Unlike `complement`, every value
// that is not definite becomes XXX.
//                                  ZERO  UNINIT XXX  HIZ  ONE
const SignalValue inversion[5] = {ONE, XXX, XXX, XXX, ZERO};

// Most gates have two inputs: those take a straight path, laid out first,
// without the loop.
SignalValue minimumFromOne(int n, const int* wires) {
    const SignalValue* cur = phaseThree->currentSignals;
    if (__builtin_expect(n == 2, 1)) {
        // min(a, b, ONE) in the order that compiles to conditional moves
        // (adder chain 300.7 to 298.9 instructions per applied change,
        // processor 666.9 to 666.1, CYCLES=10 PCYCLES=2000 bench/instructions).
        int a = cur[wires[0]], b = cur[wires[1]];
        int v = a < b ? a : b;
        return (SignalValue)(v < ONE ? v : ONE);
    }
    SignalValue v = ONE;
    for (int i = 0; i < n; i++)
        if (cur[wires[i]] < v) v = cur[wires[i]];
    return v;
}

SignalValue maximumFromZero(int n, const int* wires) {
    const SignalValue* cur = phaseThree->currentSignals;
    if (__builtin_expect(n == 2, 1)) {
        int a = cur[wires[0]], b = cur[wires[1]];
        int v = a > b ? a : b;
        return (SignalValue)(v > ZERO ? v : ZERO);
    }
    SignalValue v = ZERO;
    for (int i = 0; i < n; i++)
        if (cur[wires[i]] > v) v = cur[wires[i]];
    return v;
}

// Parity of n inputs; the first input that is not definite ends the scan
// with XXX.
__attribute__((noinline)) SignalValue parityOf(int n, const int* in) {
    const SignalValue* cur = phaseThree->currentSignals;
    SignalValue v = ZERO;
    for (int i = 0; i < n; i++) {
        SignalValue s = cur[in[i]];
        if (s == ONE) v = (v == ZERO) ? ONE : ZERO;
        else if (s != ZERO) return XXX;
    }
    return v;
}

// Parity of the data inputs. Most gates have two inputs: that case is
// inlined into the gates, the rest is a call (adder chain 315.8 to 312.8
// instructions per applied change, processor 679.2 to 679.0).
inline SignalValue parity(const int* ports) {
    const int* in = ports + portData;
    int n = ports[portDataCount];
    if (__builtin_expect(n != 2, 0)) return parityOf(n, in);
    // ZERO is 0 and ONE is 4: both inputs are definite exactly when their
    // OR has no bit but 4, and then their XOR is the parity.
    static_assert(ZERO == 0 && ONE == 4, "codes the two-input parity relies on");
    const SignalValue* cur = phaseThree->currentSignals;
    unsigned a = cur[in[0]], b = cur[in[1]];
    if ((a | b) & ~4u) return XXX;
    return (SignalValue)(a ^ b);
}

// The AND over the control inputs (inTrue) as they are and the complement
// of the data inputs (inComplement).
SignalValue complementedAnd(int cind) {
    const SignalValue* cur = phaseThree->currentSignals;
    SignalValue v =
        minimumFromOne(phaseTwo->numberOfControlInputs[cind], phaseTwo->controlInputs[cind]);
    const int* in = phaseTwo->dataInputs[cind];
    for (int i = 0; i < phaseTwo->numberOfDataInputs[cind]; i++) {
        SignalValue s = complement(cur[in[i]]);
        if (s < v) v = s;
    }
    return v;
}

SignalValue complementedOr(int cind) {
    const SignalValue* cur = phaseThree->currentSignals;
    SignalValue v =
        maximumFromZero(phaseTwo->numberOfControlInputs[cind], phaseTwo->controlInputs[cind]);
    const int* in = phaseTwo->dataInputs[cind];
    for (int i = 0; i < phaseTwo->numberOfDataInputs[cind]; i++) {
        SignalValue s = complement(cur[in[i]]);
        if (s > v) v = s;
    }
    return v;
}

void drive(const int* ports, SignalValue v) {
    phaseFour->signalTransition(ports[portOutput], v, quickTime, lazyTime);
}

void drive(int cind, SignalValue v) { drive(phaseTwo->ports[cind], v); }

SignalValue dataMinimum(const int* ports) {
    return minimumFromOne(ports[portDataCount], ports + portData);
}

SignalValue dataMaximum(const int* ports) {
    return maximumFromZero(ports[portDataCount], ports + portData);
}

[[noreturn]] void stop() { fatalExit(exitConstructionError); }

// A gate needs a wire to drive.
void checkOut(const char* name, const SD& sd, const Signal& in, const Signal& out) {
    if (out.length > 0) return;
    std::cerr << "ERROR -- " << name << " with out.length == 0 at " << sd.graphicPosition
              << "  length error: "
              << " in.length = " << in.length << " out.length = " << out.length << std::endl;
    stop();
}

void checkOutComplemented(const char* name, const SD& sd, const Signal& inTrue,
                          const Signal& inComplement, const Signal& out) {
    if (out.length > 0) return;
    std::cerr << "ERROR -- " << name << " with out.length == 0 at " << sd.graphicPosition
              << "  length error: "
              << " inTrue.length = " << inTrue.length
              << " inComplement.length = " << inComplement.length << " out.length = " << out.length
              << std::endl;
    stop();
}

void simpleGate(ComponentHook hook, const int* icon, const char* decal, const SD& sd,
                const Signal& in, const Signal& out) {
    addStandardComponent(hook, icon, decal, sd, in, noWires(), out);
}

// Vector form shared by And and Or.
void vectorGate(ComponentHook hook, const int* icon, const char* name, const SD& sd,
                const Signal& in, const Signal& out) {
    if (out.length == 1) {
        simpleGate(hook, icon, name, sd, in, out);
        return;
    }
    checkOut(name, sd, in, out);
    // With no input wire every slice below would be an empty, reversed range.
    if (in.length == 0) {
        std::cerr << "ERROR -- " << name << " (vector) with in.length == 0 at "
                  << sd.graphicPosition << "  length error: "
                  << " in.length = " << in.length << " out.length = " << out.length << std::endl;
        stop();
    }
    int n = in.length / out.length;
    if (in.length % out.length != 0) {
        std::cerr << "ERROR -- " << name << " (vector) with inputs not divisible over outputs at "
                  << sd.graphicPosition << " length error: "
                  << " in.length = " << in.length << " out.length = " << out.length << std::endl;
        stop();
    }
    for (int i = out.length - 1; i >= 0; i--)
        simpleGate(hook, icon, name, sd, in.sub(i * n, (i + 1) * n - 1), out[i]);
}

// Two-input form shared by And and Or: bitwise, or one operand of one wire
// read by every bit's gate.
void twoInputGate(ComponentHook hook, const int* icon, const char* name, const SD& sd,
                  const Signal& in1, const Signal& in2, const Signal& out) {
    int w1 = in1.length, w2 = in2.length, wo = out.length;
    bool ok = (w1 == w2) ? (w1 == wo) : (w1 == 1) ? (w2 == wo) : (w2 == 1) ? (w1 == wo) : false;
    if (!ok) {
        std::cerr << "ERROR -- " << name << " (vector) component at " << sd.graphicPosition
                  << " length error: "
                  << " in1.length = " << w1 << " in2.length = " << w2 << " out.length = " << wo
                  << std::endl;
        stop();
    }
    for (int i = wo - 1; i >= 0; i--) {
        if (w1 == w2) vectorGate(hook, icon, name, sd, (in1[i], in2[i]), out[i]);
        else if (w1 == 1) vectorGate(hook, icon, name, sd, (in1, in2[i]), out[i]);
        else vectorGate(hook, icon, name, sd, (in1[i], in2), out[i]);
    }
}

void complementedGate(ComponentHook hook, const int* icon, const char* name, const SD& sd,
                      const Signal& inTrue, const Signal& inComplement, const Signal& out) {
    checkOutComplemented(name, sd, inTrue, inComplement, out);
    addStandardComponent(hook, icon, name, sd, inComplement, inTrue, out);
}

}  // namespace

// ---- Construction ----------------------------------------------------------

void Tsb(const SD& sd, const Signal& in, const Signal& control, const Signal& out) {
    if (control.length != 1 || in.length != 1 || out.length != 1) {
        std::cerr << "ERROR -- Tsb (Tri-state-buffer) at " << sd.graphicPosition
                  << " length error: "
                  << " control.length = " << control.length << " in.length = " << in.length
                  << " out.length = " << out.length << std::endl;
        stop();
    }
    addStandardComponent(tsb, tsbIcon, nullptr, nullptr, 1, 0, "Tsb", sd, in, control, out, 0,
                         nullptr, 0, nullptr, 0, 0, 0);
}

void Nand(const SD& sd, const Signal& in, const Signal& out) {
    checkOut("Nand", sd, in, out);
    simpleGate(nand, nandIcon, "Nand", sd, in, out);
}

void Nor(const SD& sd, const Signal& in, const Signal& out) {
    checkOut("Nor", sd, in, out);
    simpleGate(nor, norIcon, "Nor", sd, in, out);
}

void Xor(const SD& sd, const Signal& in, const Signal& out) {
    checkOut("Xor", sd, in, out);
    simpleGate(xor_, xorIcon, "Xor", sd, in, out);
}

void Xnor(const SD& sd, const Signal& in, const Signal& out) {
    checkOut("Xnor", sd, in, out);
    simpleGate(xnor, xnorIcon, "Xnor", sd, in, out);
}

void MultiLevelCompare(const SD& sd, const Signal& in, const Signal& out) {
    // The comparison reads in[0] and in[1] and drives out[0].
    if (in.length < 2 || out.length == 0) {
        std::cerr << "ERROR -- MultiLevelCompare at " << sd.graphicPosition << " length error: "
                  << " in.length = " << in.length << " out.length = " << out.length << std::endl;
        stop();
    }
    simpleGate(multiLevelCompare, rectIcon, "mLevCmp", sd, in, out);
}

void Iand(const SD& sd, const Signal& inTrue, const Signal& inComplement, const Signal& out) {
    complementedGate(iand, iAndIcon, "Iand", sd, inTrue, inComplement, out);
}

void Inand(const SD& sd, const Signal& inTrue, const Signal& inComplement, const Signal& out) {
    complementedGate(inand, iNandIcon, "Inand", sd, inTrue, inComplement, out);
}

void CiOr(const SD& sd, const Signal& inTrue, const Signal& inComplement, const Signal& out) {
    complementedGate(cior, CiOrIcon, "CiOr", sd, inTrue, inComplement, out);
}

void CiNor(const SD& sd, const Signal& inTrue, const Signal& inComplement, const Signal& out) {
    complementedGate(cinor, CiNorIcon, "CiNor", sd, inTrue, inComplement, out);
}

void And(const SD& sd, const Signal& in, const Signal& out) {
    vectorGate(and_, andIcon, "And", sd, in, out);
}

void And(const SD& sd, const Signal& in1, const Signal& in2, const Signal& out) {
    twoInputGate(and_, andIcon, "And", sd, in1, in2, out);
}

void Or(const SD& sd, const Signal& in, const Signal& out) {
    vectorGate(or_, orIcon, "Or", sd, in, out);
}

void Or(const SD& sd, const Signal& in1, const Signal& in2, const Signal& out) {
    twoInputGate(or_, orIcon, "Or", sd, in1, in2, out);
}

void Not(const SD& sd, const Signal& in, const Signal& out) {
    if (in.length == 1 && out.length == 1) {
        simpleGate(not_, notIcon, "Not", sd, in, out);
        return;
    }
    if (out.length >= 2 && in.length == out.length) {
        for (int i = out.length - 1; i >= 0; i--) Not(sd, in[i], out[i]);
        return;
    }
    std::cerr << "ERROR -- Not (vector) at " << sd.graphicPosition << " length error: "
              << " in.length = " << in.length << " out.length = " << out.length << std::endl;
    stop();
}

// ---- Evaluation ------------------------------------------------------------

// Most buffers are disabled: the input is read only when the control is ONE.
void tsb(int cind) {
    const int* p = phaseTwo->ports[cind];
    const SignalValue* cur = phaseThree->currentSignals;
    SignalValue v = HIZ;
    if (cur[phaseTwo->controlInputs[cind][0]] == ONE) {
        SignalValue in = cur[p[portData]];
        if (in == ONE || in == ZERO) v = in;
    }
    phaseFour->tsbSignalTransition(cind, p[portOutput], v, quickTime, lazyTime);
}

void not_(int cind) {
    const int* p = phaseTwo->ports[cind];
    drive(p, inversion[phaseThree->currentSignals[p[portData]]]);
}

void and_(int cind) {
    const int* p = phaseTwo->ports[cind];
    drive(p, dataMinimum(p));
}
void nand(int cind) {
    const int* p = phaseTwo->ports[cind];
    drive(p, inversion[dataMinimum(p)]);
}
void or_(int cind) {
    const int* p = phaseTwo->ports[cind];
    drive(p, dataMaximum(p));
}
void nor(int cind) {
    const int* p = phaseTwo->ports[cind];
    drive(p, inversion[dataMaximum(p)]);
}
void xor_(int cind) {
    const int* p = phaseTwo->ports[cind];
    drive(p, parity(p));
}
void xnor(int cind) {
    const int* p = phaseTwo->ports[cind];
    drive(p, inversion[parity(p)]);
}
void iand(int cind) { drive(cind, complementedAnd(cind)); }
void inand(int cind) { drive(cind, complement(complementedAnd(cind))); }
void cior(int cind) { drive(cind, complementedOr(cind)); }
void cinor(int cind) { drive(cind, complement(complementedOr(cind))); }

void multiLevelCompare(int cind) {
    const SignalValue* cur = phaseThree->currentSignals;
    const int* in = phaseTwo->dataInputs[cind];
    drive(cind, cur[in[0]] == cur[in[1]] ? ONE : ZERO);
}
