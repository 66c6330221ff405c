// Named constants of the kernel: delay pairs, exit statuses and limits.
// Read by the kernel, the components and the display; nothing writes them.
#ifndef TOVRIN_CONSTANTS_H
#define TOVRIN_CONSTANTS_H

// Delay pairs (quick, lazy) after the present time.
const int smallQuickTime = 7;
const int smallLazyTime = 10;
const int mediumQuickTime = 13;
const int mediumLazyTime = 17;
const int largeQuickTime = 17;
const int largeLazyTime = 23;
// Timed changes of pulser, clock and power-on: duration + these.
const int defaultQuickTimeDelta = 4;
const int defaultLazyTimeDelta = 9;
// The RAM and register file post read results this much later.
const int memoryReadDelay = 10;

// Exit statuses.
const int exitNormal = 0;
const int exitConstructionError = 1;
// A write to standard output or the error stream failed (sysexits' EX_IOERR).
const int exitOutputLost = 74;
const int exitColourAllocation = 255;

// Text option buffers, terminator included.
const int keyStringSize = 25;
const int geometryStringSize = 20;
const int numberOfRunTimeFlags = 16;

// A bad slice is still built from its requested positions, so that the
// build goes on to report further errors; a wider one would only exhaust
// memory and is left without wires.
const int maxBadSliceWidth = 1 << 16;

// 2 to the power stallLevel must stay within a 32-bit int.
const int maxStallLevel = 30;

#endif
