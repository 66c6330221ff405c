// The processor and memory of the test bench, driven by a power-on reset
// and a free-running clock instead of the operator's keys.
#include "blocks.h"
#include "testbench.h"
#include "tovrin.h"

// Each clock half lasts 578 units: as long as the slowest falling edge
// takes to settle, so every half cycle ends settled.
extern const int benchClockPeriod;
const int benchClockDuration = 578;
const int benchClockPeriod = 2 * benchClockDuration;

void benchProcessor() {
    const TestBenchNets n(false);
    Processor(n);
    Memory(SD("ol-sn"), n.memory, n.read, n.AddrBus, n.DataWrite, n.DataBus);
    // Reset is held for the first clock cycle, then released.
    PowerOn(SD("aa"), n.reset, 2 * benchClockPeriod, One);
    Clock(SD("ab"), n.clock, benchClockDuration, benchClockDuration, benchClockPeriod, Zero);
}
