// Construction functions of the arithmetic and selection parts.
// Called by circuit code while the circuit is built. Medium components:
// delays 13/17; every evaluation schedules every output wire, bit 0 first.
// A width error writes one line to the error stream, is counted in the
// kernel's fatal-diagnostic count and the part is registered all the same
// (the driver stops after the build).
#ifndef TOVRIN_ARITH_H
#define TOVRIN_ARITH_H

#include "tovrin_signal.h"

//               +-------+
//   dataIn   ---| Adder |--- out       out = low half + high half of dataIn,
//   (2n bits)   +-------+   (n bits)   no carry in or out: Adder(sd, (A, B), s)
//                                      adds B (low) and A (high).
void Adder(const SD& sd, const Signal& dataIn, const Signal& out);

//               +-----------+
//   in       ---| Increment |--- out   out = in + 1 over out's width;
//               +-----------+          in at least as wide as out.
void Increment(const SD& sd, const Signal& in, const Signal& out);

//               +-----+
//   controlIn---| Mux |--- out         passes word `controlIn` of dataIn;
//   (s bits)    |     |   (w bits)     word k is dataIn bits k*w .. k*w+w-1:
//   dataIn   ---|     |                Mux(sel, (X, Y), out) passes Y for
//   (w*2^s)     +-----+                sel ZERO and X for sel ONE.
void Mux(const SD& sd, const Signal& controlIn, const Signal& dataIn, const Signal& out);

//               +---------+
//   controlIn---| Decoder |--- out     enable (1 bit) ONE: line `dataIn` ONE,
//   dataIn   ---|         |   (2^n)    the others ZERO; enable ZERO: all ZERO.
//   (n bits)    +---------+
void Decoder(const SD& sd, const Signal& controlIn, const Signal& dataIn, const Signal& out);

//               +---------+
//   dataIn   ---| Encoder |--- out     number of the highest ONE request;
//   (2^m)       |         |   (m bits) valid (1 bit) ONE when there is one.
//               |         |--- valid
//               +---------+
void Encoder(const SD& sd, const Signal& dataIn, const Signal& out, const Signal& valid);

#endif
