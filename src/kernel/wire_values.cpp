// Value operations that components use on wires at run time.
#include "kernel/activation.h"
#include "kernel/wire_values.h"

SignalValue complement(SignalValue sv) {
    switch (sv) {
    case ZERO: return ONE;
    case ONE: return ZERO;
    case UNINITIALIZED: return XXX;
    case XXX: return UNINITIALIZED;
    default: return HIZ;
    }
}

// 2-bit storage codes: UNINITIALIZED 0, ZERO 1, ONE 2, XXX 3. HIZ has no
// code of its own and is stored as XXX, the value a reader of an undriven
// cell should see.
static unsigned storageCode(SignalValue v) {
    switch (v) {
    case UNINITIALIZED: return 0;
    case ZERO: return 1;
    case ONE: return 2;
    default: return 3;
    }
}

static const SignalValue fromStorageCode[4] = {UNINITIALIZED, ZERO, ONE, XXX};

void packSignals(int numberOfSignals, int* inputs, unsigned int* packed32BitFileWordStart) {
    int words = (numberOfSignals - 1) / 16 + 1;
    for (int w = 0; w < words; w++) packed32BitFileWordStart[w] = 0;
    for (int k = 0; k < numberOfSignals; k++) {
        unsigned code = storageCode(phaseThree->currentSignals[inputs[k]]);
        packed32BitFileWordStart[k / 16] |= code << (2 * (k % 16));
    }
}

void unpackSignals(int numberOfSignals, unsigned int* packed32BitFileWordStart,
                   SignalValue* sigVals) {
    for (int k = 0; k < numberOfSignals; k++)
        sigVals[k] = fromStorageCode[(packed32BitFileWordStart[k / 16] >> (2 * (k % 16))) & 3];
}

// Accumulates unsigned, so 32 wires give their bit pattern (32 ONE wires
// come out as -1, like the failure value, as a 32-bit int must).
int integerFromSignals(int numberOfBits, int* inputs) {
    unsigned result = 0;
    for (int i = 0; i < numberOfBits; i++) {
        SignalValue v = phaseThree->currentSignals[inputs[i]];
        if (v == ONE) {
            if (i < 32) result |= 1u << i;
        } else if (v != ZERO) {
            return -1;
        }
    }
    return (int)result;
}
