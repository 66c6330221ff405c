// Ending the program on a fatal error.
#ifndef TOVRIN_KERNEL_FATAL_H
#define TOVRIN_KERNEL_FATAL_H

// Ends the program with the given status. Fatal errors of the build and of
// the option reader come through here, so that a fuzzing harness can trap
// them by setting fatalExitHook (which must not return).
[[noreturn]] void fatalExit(int status);
extern void (*fatalExitHook)(int status);

#endif
