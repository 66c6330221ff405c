// The per-component values that a component's registration records and the
// flattening copies unchanged, listed once: each X(type, name) is a field
// of ComponentNode (registration.h) and an array of PhaseTwo (netlist.h),
// both called name, and the flattening copies the one into the other. The
// values copied with a change (texts, wire lists, parameters) are written
// out beside them.
#ifndef TOVRIN_KERNEL_COMPONENT_FIELDS_H
#define TOVRIN_KERNEL_COMPONENT_FIELDS_H

#include "kernel/types.h"

// Hooks: evaluation, pane drawing and keys. iconArray is null when the
// circuit was built invisible. passiveDataInputs and passiveWhenIndefinite:
// the data inputs (bit k for input k) whose change alone needs no
// evaluation, and those whose change to a value other than ZERO or ONE
// needs none (setPassiveDataInputs).
#define TOVRIN_COPIED_COMPONENT_FIELDS(X)  \
    X(ComponentHook, logicEvaluate)        \
    X(ComponentHook, drawDynamic)          \
    X(ComponentHook, xEventTriggered)      \
    X(const int*, iconArray)               \
    X(int, outputOverloadable)             \
    X(int, selfActivating)                 \
    X(unsigned, passiveDataInputs)         \
    X(unsigned, passiveWhenIndefinite)     \
    X(int, graphicLevel)                   \
    X(int, numberOfDataInputs)             \
    X(int, numberOfControlInputs)          \
    X(int, numberOfOutputs)                \
    X(int, numberOfIntegerParameters)      \
    X(int, numberOfByteParameters)         \
    X(int, numberOfInternal32BitVariables) \
    X(int, numberOfInternal16BitVariables) \
    X(int, numberOfInternal8BitVariables)

#endif
