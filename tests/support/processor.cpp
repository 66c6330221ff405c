// The processor and memory of the test bench, driven by a power-on reset
// and a free-running clock instead of the operator's keys.
#include "processor.h"

#include "blocks.h"
#include "testbench.h"
#include "tovrin.h"

// 1000 leaves a margin over the slowest settle measured, 914 units after a
// falling edge; the processor program tests check every half of theirs
// against it.
const int benchClockDuration = 1000;
const int benchClockPeriod = 2 * benchClockDuration;

void benchProcessor() {
    const TestBenchNets n(false);
    Processor(n);
    Memory(SD("ol-sn"), n.memory, n.read, n.AddrBus, n.DataWrite, n.DataBus);
    // Reset is held for the first clock cycle, then released.
    PowerOn(SD("aa"), n.reset, 2 * benchClockPeriod, One);
    Clock(SD("ab"), n.clock, benchClockDuration, benchClockDuration, benchClockPeriod, Zero);
}
