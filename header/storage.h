// Construction functions of the edge-triggered storage parts.
// Called by circuit code while the circuit is built. Medium components:
// delays 13/17; a width error writes one line to the error stream, is
// counted in the kernel's fatal-diagnostic count and the part is registered
// all the same (the driver stops after the build). The stored contents are
// the output wires' values; there is no hidden copy.
#ifndef TOVRIN_STORAGE_H
#define TOVRIN_STORAGE_H

#include "tovrin_signal.h"

//                 +-----+
//   in[0] R    ---| Dff |--- out[0] Q      written in = (S, D, C, R).
//   in[1] C    ---|     |                  Loads D at a rising clock (first
//   in[2] D    ---|     |                  ONE after a ZERO); R and S act
//   in[3] S    ---|     |                  at ONE, at once: R = ONE (S
//                 +-----+                  ZERO) resets Q to ZERO, S = ONE
//                                          (R ZERO) sets it to ONE. Both
//                                          ONE, or either not ZERO or ONE,
//                                          hold Q and ignore the clock; the
//                                          clock must then be seen ZERO
//                                          again before it loads.
//                                          in 4, out 1.
void Dff(const SD& sd, const Signal& in, const Signal& out);

//                 +------+
//   in[0] R    ---| Jkff |--- out[0] QP    written in = (S, J, C, K, R),
//   in[1] K    ---|      |--- out[1] Q     out = (Q, QP). Samples J, K at
//   in[2] C    ---|      |                 the rising clock, changes Q, QP
//   in[3] J    ---|      |                 at the falling one. R and S act
//   in[4] S    ---|      |                 at ONE, at once, as the Dff's:
//                 +------+                 R = ONE (S ZERO) makes Q ZERO and
//                                          QP ONE, S = ONE (R ZERO) Q ONE
//                                          and QP ZERO; both ONE, or either
//                                          not ZERO or ONE, hold both.
//                                          in 5, out 2.
void Jkff(const SD& sd, const Signal& in, const Signal& out);

//                 +------+
//   in[0] C    ---| Gate |--- out[0] GC    passes one whole clock pulse when
//   in[1] E    ---|      |                 E is ONE at its rising edge.
//                 +------+                 in 2, out 1.
void Gate(const SD& sd, const Signal& in, const Signal& out);

//                 +---------+
//   in[0] clock---| Counter |--- out       counts up at each falling clock;
//   in[1] clear---|         |   (n bits)   clear is active at ZERO. in >= 2.
//                 +---------+
void Counter(const SD& sd, const Signal& in, const Signal& out);

//                 +----------+
//   enable     ---| Register |--- out      takes dataIn once per rise of
//   write      ---|          |             `write` during which `enable` is
//   dataIn     ---|          |             ONE (the strobe cycle).
//                 +----------+             dataIn as wide as out; 1, 1.
void Register(const SD& sd, const Signal& enable, const Signal& write, const Signal& dataIn,
              const Signal& out);

//                 +------------+
//   clear      ---| BitAddrReg |--- bitOut        2^n single bits; clear and
//   set        ---|            |--- registerOut   set act on all, a strobed
//   enable     ---|            |    (2^n bits)    write sets the bit at
//   write      ---|            |                  writeAddress, bitOut reads
//   bitIn      ---|            |                  the bit at readAddress.
//   writeAddress--|  (n bits)  |
//   readAddress --|  (n bits)  |
//                 +------------+
void BitAddressibleRegister(const SD& sd, const Signal& clear, const Signal& set,
                            const Signal& enable, const Signal& write, const Signal& bitIn,
                            const Signal& writeAddress, const Signal& readAddress,
                            const Signal& bitOut, const Signal& registerOut);

#endif
