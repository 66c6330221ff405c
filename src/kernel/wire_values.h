// Value operations that components use on wires at run time: the
// complement of a value, packing wire values into 2-bit storage codes and
// back, and the number that a group of wires holds.
#ifndef TOVRIN_KERNEL_WIRE_VALUES_H
#define TOVRIN_KERNEL_WIRE_VALUES_H

#include "tovrin_signal.h"

SignalValue complement(SignalValue sv);
void packSignals(int numberOfSignals, int* inputs, unsigned int* packed32BitFileWordStart);
void unpackSignals(int numberOfSignals, unsigned int* packed32BitFileWordStart,
                   SignalValue* sigVals);
int integerFromSignals(int numberOfBits, int* inputs);

#endif
