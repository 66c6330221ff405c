// Memories: the read-only memory and the multi-port read/write memories
// (RAM and register file). Large components: a construction error is
// counted in fatalDiagnosticCount and the part registered all the same, so
// the driver stops after the build. The ROM drives its outputs with delays
// 17/23; the RAM read ports post their words straight into the event queue
// 10 units ahead, and its write ports take data by the strobe cycle.
#ifndef TOVRIN_MEMORIES_H
#define TOVRIN_MEMORIES_H

#include "tovrin_signal.h"

//   in -->+-----+--> out     address in (bit 0 lowest), words = 2^width(in);
//         | Rom |            word a is bytes a*B .. a*B+B-1 of contents,
//         +-----+            most significant first, B = (bitsPerWord-1)/8+1
void Rom(const SD& sd, const Signal& in, const Signal& out, int words, int bitsPerWord,
         const unsigned char* contents);

//   controlIn -->+-----+--> out    controlIn, bit 0 up: the R read addresses
//   dataIn    -->| Ram |           (p wires each), then per write port its
//                +-----+           address, strobe and enable (p + 2 wires).
//   dataIn holds one W-wire word per write port, out one per read port.
// Storage is cleared at every (re)start. A write whose address is
// indeterminate, or not below numberOfWords, stores nothing and writes a
// message; such a read gives XXX.
void Ram(const SD& sd, const Signal& controlIn, const Signal& dataIn, const Signal& out,
         int numberOfWords, int bitWordWidth, int portAddressSize, int numberOfReadPorts,
         int numberOfWritePorts);

// As Ram, except that word 0 always reads as ZERO.
void RegisterFile(const SD& sd, const Signal& controlIn, const Signal& dataIn, const Signal& out,
                  int numberOfWords, int bitWordWidth, int portAddressSize, int numberOfReadPorts,
                  int numberOfWritePorts);

#endif
