// The processor benchmark's circuit: the test bench's processor and memory
// (the shipped program in the ROM) on a power-on reset and a free-running
// clock. Its clock half is long enough for every half cycle to settle.
#ifndef TOVRIN_BENCH_PROCESSOR_H
#define TOVRIN_BENCH_PROCESSOR_H

// Each clock half, in time units, and the clock's period. A half must be
// longer than the circuit takes to settle after either edge: the shipped
// program's slowest (the falling edge of its third cycle) takes 578, the
// test programs' up to 914 (a flag-setting word followed by a branch on
// its flags).
extern const int benchClockDuration;
extern const int benchClockPeriod;

// Places the circuit; a build function for the driver.
void benchProcessor();

#endif
