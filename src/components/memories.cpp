// Memories: Rom, Ram and RegisterFile.
// The RAM keeps each word as 2-bit codes, 16 wires per 32-bit variable (the
// layout of packSignals); its read ports bypass the transition operations
// and post one event per output bit, 10 units ahead, at every evaluation.
#include "memories.h"

#include <cstdint>
#include <iostream>
#include <string>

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

// Integer parameters of Ram and RegisterFile.
enum {
    numberOfWordsIx,
    bitWordWidthIx,
    portAddressSizeIx,
    numberOfReadPortsIx,
    numberOfWritePortsIx,
    storeWordsPerSimWordIx,
    numberOf32BitWordsIx,
    zeroIsZEROIx,
    ramParameterCount
};

void multiPort(const char* kind, const char* defaultDecal, int zeroIsZERO, const SD& sd,
               const Signal& controlIn, const Signal& dataIn, const Signal& out, int numberOfWords,
               int bitWordWidth, int portAddressSize, int numberOfReadPorts,
               int numberOfWritePorts) {
    int W = bitWordWidth, p = portAddressSize, R = numberOfReadPorts, P = numberOfWritePorts;
    int dataWidth = P * W, controlWidth = P * (p + 2) + p * R, outWidth = R * W;
    if (dataIn.length != dataWidth || controlIn.length != controlWidth || out.length != outWidth) {
        std::cerr << "Error--" << kind << " " << decalText(sd) << " at " << sd.graphicPosition
                  << ": I/O length error"
                  << "\n"
                  << " dataIn.length = " << dataIn.length << " should match: " << dataWidth << "\n"
                  << " controlIn.length = " << controlIn.length << " should match: " << controlWidth
                  << "\n"
                  << " out.length = " << out.length << " should match: " << outWidth << "\n";
        phaseOne->fatalDiagnosticCount++;
    }
    int storeWordsPerSimWord = (W - 1) / 16 + 1;
    // clang-format off
    int parameters[ramParameterCount] = {numberOfWords,
                                         W,
                                         p,
                                         R,
                                         P,
                                         storeWordsPerSimWord,
                                         numberOfWords * storeWordsPerSimWord,
                                         zeroIsZERO};
    // clang-format on
    addStandardComponent(multiPortRam, rectIcon, nullptr, nullptr, 0, 0, defaultDecal, sd, dataIn,
                         controlIn, out, ramParameterCount, parameters, 0, nullptr,
                         parameters[numberOf32BitWordsIx], 0, P);
}

// The three-line run-time message of a write port that cannot store.
void refusedWrite(int cind, const char* what, const char* advice) {
    std::cerr << "ERROR-- " << phaseTwo->decal[cind] << " at " << phaseTwo->rcpos[cind]
              << " componentNumber = " << cind << "\n"
              << what << "\n"
              << advice << "\n";
}

}  // namespace

// ---- Construction ----------------------------------------------------------

void Rom(const SD& sd, const Signal& in, const Signal& out, int words, int bitsPerWord,
         const unsigned char* contents) {
    int allocatedBytesPerWord = (bitsPerWord - 1) / 8 + 1;
    // 2^width(in) in 64 bits: a width of 31 or more can never match an int count.
    bool addressFits = in.length < 63 && (uint64_t(1) << in.length) == (uint64_t)(int64_t)words;
    if (!addressFits || out.length != bitsPerWord) {
        std::cerr << "I/O length error--Rom " << decalText(sd) << " at " << sd.graphicPosition
                  << " in.length = " << in.length << " words = " << words
                  << " out.length = " << out.length << " bitsPerWord = " << bitsPerWord
                  << " allocatedBytesPerWord = " << allocatedBytesPerWord << "\n";
        phaseOne->fatalDiagnosticCount++;
    }
    int parameters[3] = {words, bitsPerWord, allocatedBytesPerWord};
    addStandardComponent(rom, rectIcon, nullptr, nullptr, 0, 0, "Rom", sd, in, noWires(), out, 3,
                         parameters, words * allocatedBytesPerWord, contents, 0, 0, 0);
}

void Ram(const SD& sd, const Signal& controlIn, const Signal& dataIn, const Signal& out,
         int numberOfWords, int bitWordWidth, int portAddressSize, int numberOfReadPorts,
         int numberOfWritePorts) {
    multiPort("Ram", "Ram", 0, sd, controlIn, dataIn, out, numberOfWords, bitWordWidth,
              portAddressSize, numberOfReadPorts, numberOfWritePorts);
}

void RegisterFile(const SD& sd, const Signal& controlIn, const Signal& dataIn, const Signal& out,
                  int numberOfWords, int bitWordWidth, int portAddressSize, int numberOfReadPorts,
                  int numberOfWritePorts) {
    multiPort("RegisterFile", "RegFile", 1, sd, controlIn, dataIn, out, numberOfWords, bitWordWidth,
              portAddressSize, numberOfReadPorts, numberOfWritePorts);
}

// ---- Run time --------------------------------------------------------------

// Bit b of word a is bit b mod 8 of byte (a + 1) * B - 1 - b / 8: the word's
// bytes stand most significant first.
void rom(int cind) {
    const int* parameters = phaseTwo->integerParameters[cind];
    int bitsPerWord = parameters[1], B = parameters[2];
    const int* out = phaseTwo->outputs[cind];
    int address =
        integerFromSignals(phaseTwo->numberOfDataInputs[cind], phaseTwo->dataInputs[cind]);
    const unsigned char* bytes = phaseTwo->byteParameters[cind];
    for (int b = 0; b < bitsPerWord; b++) {
        SignalValue v = XXX;
        if (address != -1) {
            unsigned char byte = bytes[(int64_t)(address + 1) * B - 1 - b / 8];
            v = (byte >> (b % 8)) & 1 ? ONE : ZERO;
        }
        phaseFour->signalTransition(out[b], v, largeQuickTime, largeLazyTime);
    }
}

// Writes come before reads, so a read of the word just written sees it.
// An address at or above numberOfWords (possible when numberOfWords is below
// 2^p) stores nothing and reads XXX.
void multiPortRam(int cind) {
    const int* parameters = phaseTwo->integerParameters[cind];
    int numberOfWords = parameters[numberOfWordsIx];
    int W = parameters[bitWordWidthIx];
    int p = parameters[portAddressSizeIx];
    int R = parameters[numberOfReadPortsIx];
    int P = parameters[numberOfWritePortsIx];
    int S = parameters[storeWordsPerSimWordIx];
    uint32_t* storage = phaseTwo->internal32BitVariables[cind];
    uint8_t* portState = phaseTwo->internal8BitVariables[cind];
    int* control = phaseTwo->controlInputs[cind];
    int* data = phaseTwo->dataInputs[cind];
    const int* out = phaseTwo->outputs[cind];
    const SignalValue* current = phaseThree->currentSignals;

    // First evaluation after a (re)start: every word UNINITIALIZED (code 0).
    if (phaseTwo->state[cind] == 0) {
        phaseTwo->state[cind] = 1;
        for (int i = 0; i < parameters[numberOf32BitWordsIx]; i++) storage[i] = 0;
        for (int w = 0; w < P; w++) portState[w] = 0;
    }

    // WRITE PORTS
    for (int w = 0; w < P; w++) {
        int base = R * p + (p + 2) * w;
        int state = portState[w];
        bool fired = strobeCycle(state, current[control[base + p]], current[control[base + p + 1]]);
        // A port waits in state 3 after every strobe ONE, fired or not.
        portState[w] = (uint8_t)(state == 4 ? 3 : state);
        if (!fired) continue;
        int address = integerFromSignals(p, control + base);
        if (address == -1) {
            refusedWrite(cind, "     Attempt to write with indeterminate write-port address.",
                         "     The component is probably enabled when it shouldn't be.");
        } else if (address < 0 || address >= numberOfWords) {
            std::string what = "     Attempt to write at write-port address " +
                               std::to_string(address) + ", beyond the last word " +
                               std::to_string(numberOfWords - 1) + ".";
            refusedWrite(cind, what.c_str(), "     Nothing is stored.");
        } else {
            // HIZ has no storage code: packSignals stores it as XXX.
            packSignals(W, data + w * W, storage + (int64_t)address * S);
        }
    }

    // READ PORTS
    SignalValue chunk[16];
    for (int r = 0; r < R; r++) {
        int address = integerFromSignals(p, control + r * p);
        SignalValue fill = UNINITIALIZED;
        bool stored = false;
        if (parameters[zeroIsZEROIx] == 1 && address == 0) fill = ZERO;
        else if (address < 0 || address >= numberOfWords) fill = XXX;
        else stored = true;
        for (int b = 0; b < W; b++) {
            int k = b % 16;
            if (stored && k == 0) {
                int n = W - b < 16 ? W - b : 16;
                unpackSignals(n, storage + (int64_t)address * S + b / 16, chunk);
            }
            SignalValue v = stored ? chunk[k] : fill;
            phaseFour->skewHeap.add(
                Event(phaseFour->time + memoryReadDelay, signalChange, out[r * W + b], v));
        }
    }
}
