// Edge-triggered storage parts: construction checks and evaluation.
// Each part keeps its progress in its `state` entry, which every run
// initialisation sets to 0; the stored contents are the output wires.

#include "storage.h"

#include <cstdint>
#include <iostream>

#include "components/components.h"
#include "components/strobe.h"
#include "display/icons.h"
#include "kernel/activation.h"
#include "kernel/constants.h"
#include "kernel/engine.h"
#include "kernel/netlist.h"
#include "kernel/registration.h"
#include "kernel/wire_values.h"

namespace {

const int quickTime = mediumQuickTime;
const int lazyTime = mediumLazyTime;

void output(int wire, SignalValue v) { phaseFour->signalTransition(wire, v, quickTime, lazyTime); }

void countError() { phaseOne->fatalDiagnosticCount++; }

void register1(ComponentHook hook, const char* decal, const SD& sd, const Signal& dataIn,
               const Signal& controlIn, const Signal& out) {
    addStandardComponent(hook, rectIcon, decal, sd, dataIn, controlIn, out);
}

void fixedWidths(const char* name, int inWidth, int outWidth, const SD& sd, const Signal& in,
                 const Signal& out) {
    if (in.length == inWidth && out.length == outWidth) return;
    std::cerr << "I/O length error--" << name << "() at " << sd.graphicPosition
              << " in.length = " << in.length << " out.length = " << out.length << " should be "
              << inWidth << " & " << outWidth << "." << std::endl;
    countError();
}

}  // namespace

// ---- Construction ----------------------------------------------------------

void Dff(const SD& sd, const Signal& in, const Signal& out) {
    fixedWidths("Dff", 4, 1, sd, in, out);
    register1(dff, "Dff", sd, in, noWires(), out);
    // The data input (in[2]) is read only when the clock rises, which the
    // clock's own change evaluates. With reset (in[0]), clock (in[1]) or
    // set (in[3]) not ZERO or ONE the evaluation does nothing, or repeats
    // the output that reset or set already asked for. The processor's run
    // loop takes 514.0 instructions per applied change so, 629.7 with
    // every input active (PCYCLES=2000 bench/instructions).
    setPassiveDataInputs(1u << 2, 1u << 0 | 1u << 1 | 1u << 3);
}

void Jkff(const SD& sd, const Signal& in, const Signal& out) {
    fixedWidths("Jkff", 5, 2, sd, in, out);
    register1(jkff, "Jkff", sd, in, noWires(), out);
}

void Gate(const SD& sd, const Signal& in, const Signal& out) {
    fixedWidths("Gate", 2, 1, sd, in, out);
    register1(gate, "Gate", sd, in, noWires(), out);
}

void Counter(const SD& sd, const Signal& in, const Signal& out) {
    // The evaluation reads the clock (in[0]) and the clear (in[1]).
    if (in.length < 2) {
        std::cerr << "I/O length error--Counter() at " << sd.graphicPosition
                  << " in.length = " << in.length << " out.length = " << out.length
                  << " should be 2 or more." << std::endl;
        countError();
    }
    register1(counter, "Counter", sd, in, noWires(), out);
}

void Register(const SD& sd, const Signal& enable, const Signal& write, const Signal& dataIn,
              const Signal& out) {
    if (dataIn.length != out.length || write.length != 1 || enable.length != 1) {
        std::cerr << "I/O lengths mismatch for Register " << decalText(sd) << " at "
                  << sd.graphicPosition << " dataIn.length = " << dataIn.length
                  << " write.length = " << write.length << " enable.length = " << enable.length
                  << " out.length = " << out.length << std::endl;
        countError();
    }
    register1(enabledRegister, "Register", sd, dataIn, (enable, write), out);
}

void BitAddressibleRegister(const SD& sd, const Signal& clear, const Signal& set,
                            const Signal& enable, const Signal& write, const Signal& bitIn,
                            const Signal& writeAddress, const Signal& readAddress,
                            const Signal& bitOut, const Signal& registerOut) {
    if (clear.length != 1 || set.length != 1 || enable.length != 1 || write.length != 1 ||
        bitIn.length != 1 || bitOut.length != 1) {
        std::cerr << "Signal length error for AddressibleRegister " << decalText(sd) << " at "
                  << sd.graphicPosition
                  << " clear, set, enable, write, bitIn or bitOut more than a single bit."
                  << std::endl;
        countError();
    }
    // 2^n in 64 bits; addresses of 31 or more wires are beyond what
    // integerFromSignals can read, so no register width matches them.
    int n = readAddress.length;
    bool sized = n < 31 && (uint64_t(1) << n) == uint64_t(registerOut.length);
    if (writeAddress.length != n || !sized) {
        std::cerr << "Signal length error for AddressibleRegister " << decalText(sd) << " at "
                  << sd.graphicPosition << " Read/Write Address or Output lengths do not agree."
                  << std::endl;
        countError();
    }
    register1(bitAddressibleRegister, "BitAddrReg", sd, (bitIn, writeAddress, readAddress),
              (clear, set, enable, write), (bitOut, registerOut));
}

// ---- Evaluation ------------------------------------------------------------

void dff(int cind) {
    int& state = phaseTwo->state[cind];
    const int* ports = phaseTwo->ports[cind];
    // The first evaluation after a (re)start reads no input.
    if (state == 0) {
        state = 1;
        output(ports[portOutput], XXX);
        return;
    }
    // Most evaluations change nothing: read the clock only with reset and
    // set both low, and the data and output wires only when they are used.
    const SignalValue* cur = phaseThree->currentSignals;
    const int* in = ports + portData;
    SignalValue r = cur[in[0]], s = cur[in[3]];
    if (r == ZERO && s == ZERO) {
        SignalValue c = cur[in[1]];
        if (state == 1) {
            if (c == ZERO) state = 2;
        } else if (state == 2 && c == ONE) {
            state = 1;
            output(ports[portOutput], cur[in[2]]);
        }
    } else if (r == ZERO && s == ONE) {
        state = 1;
        output(ports[portOutput], ONE);
    } else if (r == ONE && s == ZERO) {
        state = 1;
        output(ports[portOutput], ZERO);
    }
}

// States: 0 restart, 1 waiting for clock ZERO, 2 armed, 3 clear pending,
// 4 set pending, 5 indeterminate pending.
void jkff(int cind) {
    int& state = phaseTwo->state[cind];
    int qp = phaseTwo->outputs[cind][0], q = phaseTwo->outputs[cind][1];
    const SignalValue* cur = phaseThree->currentSignals;
    if (state == 0) {
        state = 1;
        output(qp, XXX);
        output(q, XXX);
        return;
    }
    const int* in = phaseTwo->dataInputs[cind];
    SignalValue r = cur[in[0]], k = cur[in[1]], c = cur[in[2]], j = cur[in[3]], s = cur[in[4]];
    if (r == ZERO && s == ZERO) {
        switch (state) {
        case 1:
            if (c == ZERO) state = 2;
            break;
        case 2:
            if (c != ONE) break;
            if (j == ZERO && k == ONE) state = 3;
            else if (j == ONE && k == ZERO) state = 4;
            else if (j == ONE && k == ONE) state = cur[q] == ZERO ? 4 : cur[q] == ONE ? 3 : 5;
            else if (j == ZERO && k == ZERO) state = 1;
            else state = 5;
            break;
        case 3:
        case 4:
        case 5:
            if (c != ZERO) break;
            // Both outputs, QP first.
            output(qp, state == 3 ? ONE : state == 4 ? ZERO : XXX);
            output(q, state == 3 ? ZERO : state == 4 ? ONE : XXX);
            state = 2;
            break;
        }
    } else if (r == ZERO && s == ONE) {
        state = 1;
        output(qp, ZERO);
        output(q, ONE);
    } else if (r == ONE && s == ZERO) {
        state = 1;
        output(qp, ONE);
        output(q, ZERO);
    }
}

// The strobe cycle on clock and enable, except that states 0 and 1 run on
// into the next state's rule and that the output follows the pulse.
void gate(int cind) {
    int& state = phaseTwo->state[cind];
    const SignalValue* cur = phaseThree->currentSignals;
    const int* in = phaseTwo->dataInputs[cind];
    SignalValue c = cur[in[0]], e = cur[in[1]];
    bool given = false;
    SignalValue v = ZERO;
    switch (state) {
    case 0:
        v = UNINITIALIZED;
        given = true;
        state = 1;
        [[fallthrough]];
    case 1:
        if (!definite(e)) break;
        v = ZERO;
        given = true;
        state = 2;
        [[fallthrough]];
    case 2:
        if (c == ONE && e == ONE) {
            v = ONE;
            given = true;
            state = 4;
        } else if (c == ONE) {
            state = 3;
        }
        break;
    case 3:
        if (c == ZERO) state = 2;
        break;
    case 4:
        if (c == ZERO) {
            v = ZERO;
            given = true;
            state = 2;
        }
        break;
    }
    if (given) output(phaseTwo->outputs[cind][0], v);
}

// States: 0 waiting for a clear, 1 cleared, 2 armed, 3 clock high.
void counter(int cind) {
    int& state = phaseTwo->state[cind];
    const SignalValue* cur = phaseThree->currentSignals;
    const int* in = phaseTwo->dataInputs[cind];
    const int* out = phaseTwo->outputs[cind];
    int n = phaseTwo->numberOfOutputs[cind];
    SignalValue clock = cur[in[0]], clear = cur[in[1]];
    // A clear at exactly ZERO acts in every state but the cleared one.
    if (clear == ZERO && state != 1) {
        for (int b = 0; b < n; b++) output(out[b], ZERO);
        state = 1;
        return;
    }
    switch (state) {
    case 1:
        if (clear == ONE) state = 2;
        return;
    case 2:
        if (clock == ONE) state = 3;
        return;
    case 3:
        if (clock != ZERO) return;
        break;
    default: return;
    }
    // Falling clock: add one to the count the output wires hold.
    for (int b = 0; b < n; b++) {
        SignalValue v = cur[out[b]];
        if (!definite(v)) {
            std::cerr << "Counter clocked when the count is in transition" << std::endl;
            state = 0;
            return;
        }
        if (v == ONE) {
            output(out[b], ZERO);
        } else {
            output(out[b], ONE);
            break;
        }
    }
    state = 2;
}

void enabledRegister(int cind) {
    const SignalValue* cur = phaseThree->currentSignals;
    const int* control = phaseTwo->controlInputs[cind];
    if (!strobeCycle(phaseTwo->state[cind], cur[control[0]], cur[control[1]])) return;
    const int* in = phaseTwo->dataInputs[cind];
    const int* out = phaseTwo->outputs[cind];
    for (int b = 0; b < phaseTwo->numberOfOutputs[cind]; b++) output(out[b], cur[in[b]]);
}

// Data inputs: readAddress (n), writeAddress (n), bitIn; control inputs:
// write, enable, set, clear; outputs: registerOut (2^n), bitOut.
// States: 0 restart, 1 started, 2 after a clear or set, 3 armed,
// 4 write strobe high.
void bitAddressibleRegister(int cind) {
    int& state = phaseTwo->state[cind];
    const SignalValue* cur = phaseThree->currentSignals;
    int* in = phaseTwo->dataInputs[cind];
    const int* control = phaseTwo->controlInputs[cind];
    const int* out = phaseTwo->outputs[cind];
    int numberOfOutputs = phaseTwo->numberOfOutputs[cind];
    int n = (phaseTwo->numberOfDataInputs[cind] - 1) / 2;
    int bitOut = out[numberOfOutputs - 1];

    SignalValue bitIn = cur[in[2 * n]];
    int writeAddress = integerFromSignals(n, in + n);
    int readAddress = integerFromSignals(n, in);
    SignalValue write = cur[control[0]], enable = cur[control[1]];
    SignalValue set = cur[control[2]], clear = cur[control[3]];
    bool clearing = clear == ONE && set == ZERO;
    bool setting = clear == ZERO && set == ONE;
    bool rest = clear == ZERO && set == ZERO && write == ZERO;

    bool toAll = false, bitWritten = false;
    SignalValue allValue = XXX, bitValue = XXX;
    switch (state) {
    case 0:
        toAll = true;
        allValue = XXX;
        state = 1;
        break;
    case 1:
        if (clearing || setting) {
            toAll = true;
            allValue = clearing ? ZERO : ONE;
            state = 2;
        } else if (rest) {
            state = 3;
        }
        break;
    case 2:
        if (rest) state = 3;
        break;
    case 3:
        if (clearing || setting) {
            toAll = true;
            allValue = clearing ? ZERO : ONE;
            state = 2;
        } else if (enable == ONE && write == ONE) {
            // An indeterminate write address drops the write in silence.
            if (writeAddress != -1) {
                output(out[writeAddress], bitIn);
                bitWritten = true;
                bitValue = bitIn;
            }
            state = 4;
        } else if (write == ONE) {
            state = 4;
        }
        break;
    case 4:
        if (write == ZERO) {
            state = 3;
        } else if (clearing || setting) {
            toAll = true;
            allValue = clearing ? ZERO : ONE;
        }
        break;
    }
    if (toAll)
        for (int b = 0; b < numberOfOutputs; b++) output(out[b], allValue);

    // The read sees this evaluation's own writes, which the wires do not
    // show yet.
    SignalValue readValue;
    if (readAddress == -1) readValue = XXX;
    else if (toAll) readValue = allValue;
    else if (bitWritten && writeAddress == readAddress) readValue = bitValue;
    else readValue = cur[out[readAddress]];
    output(bitOut, readValue);
}
