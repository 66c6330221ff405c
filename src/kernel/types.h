// The kernel's two basic types: simulation time, and the hook through
// which the kernel calls a component, with the component's index.
#ifndef TOVRIN_KERNEL_TYPES_H
#define TOVRIN_KERNEL_TYPES_H

#include <cstdint>

typedef void (*ComponentHook)(int);
typedef uint64_t SimTime;

#endif
