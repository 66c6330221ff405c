// The adder chain: 64 chained 16-bit ripple-carry adders of two-input
// gates, fed by a counter on a free-running clock. Every adder adds the
// count to the previous adder's sum, so once settled the last adder holds
// (adderCount + 1) times the count. Ties of equal-time events are frequent
// in it, which makes it the benchmark and the run fingerprint's circuit.
#ifndef TOVRIN_ADDER_CHAIN_H
#define TOVRIN_ADDER_CHAIN_H

const int adderCount = 64;
const int adderWidth = 16;
// Long enough for a count to ripple through all 64 adders.
const int adderClockPeriod = 6000;

// Serial numbers of the clock's wire, and of the counter's and the last
// adder's wires, bit 0 first, set by adderChain().
extern int adderClockWire, countWires[adderWidth], lastSumWires[adderWidth];

// Places the chain; a build function for the driver.
void adderChain();

#endif
