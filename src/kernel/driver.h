// The driver: the one start-up path (build, flatten, check, form the
// activation lists, create the engine, start the display), the teardown,
// the whole program, and the reset that tests use between circuits.
#ifndef TOVRIN_KERNEL_DRIVER_H
#define TOVRIN_KERNEL_DRIVER_H

// The one start-up path of the program, the tests and the benchmarks: build
// (build fills the registration lists), flatten (reports the numbers of
// components and signals, or stops with status 1 after counted construction
// errors; when that report was lost, ends the program as endIfOutputLost
// does, naming programName), check connectivity (warnings only), form the
// activation lists, create the event engine, start the display (the window
// unless useXDisplay is 0). Reads the options, which must be set before.
// Leaves the run where PhaseFour::run begins.
void startUp(void (*build)(), const char* programName);

// Ends the display and deletes the phases that startUp made.
void tearDown();

// The whole program: reads the options, starts up, runs unless -E, tears
// down, and ends with exitOutputLost if any output was lost.
void Sim(int argc, char** argv, void (*build)());

// Test support: tears down every phase, forgets the bus ownership and makes
// fresh registration lists holding only Zero and One, as at program start.
// The options keep their values (resetOptions puts them back).
void kernelResetForTest();

#endif
