// Construction functions of the gates and the tri-state buffer.
// Called by circuit code while the circuit is built; each checks widths
// where stated, then registers one component per gate with the kernel.
// Small components: delays 7/10; only bit 0 of `out` is ever driven (other
// wires of `out` are registered as outputs but never get a value); a width
// error writes one line to the error stream and ends the program with
// status 1 before anything of the call is registered.
// Parts built per bit register highest bit first, all with the one `sd`.
#ifndef TOVRIN_GATES_H
#define TOVRIN_GATES_H

#include "tovrin_signal.h"

//        +-----+
//   in --| Tsb |-- out     in, control, out: one wire each.
// control|     |           control ONE: out = in (ONE or ZERO);
//        +-----+           any other case HIZ. May share `out` with others.
void Tsb(const SD& sd, const Signal& in, const Signal& control, const Signal& out);

//        +------+
//   in --| Nand |-- out    one gate over every wire of `in`;
//  (n)   | Nor  |  (>=1)   `out` needs at least one wire.
//        | Xor  |
//        | Xnor |
//        +------+
void Nand(const SD& sd, const Signal& in, const Signal& out);
void Nor(const SD& sd, const Signal& in, const Signal& out);
void Xor(const SD& sd, const Signal& in, const Signal& out);
void Xnor(const SD& sd, const Signal& in, const Signal& out);

//        +---------+
//   in --| mLevCmp |-- out   ONE when in[0] and in[1] hold the same one of
//  (>=2) +---------+  (>=1)  the five values, else ZERO.
void MultiLevelCompare(const SD& sd, const Signal& in, const Signal& out);

//            +-------+
//   inTrue --| Iand  |-- out     AND / OR over `inTrue` as it is and over the
// inComple---| Inand |  (>=1)    complement of every `inComplement` wire;
//     ment   | CiOr  |           Inand and CiNor complement the result.
//            | CiNor |
//            +-------+
void Iand(const SD& sd, const Signal& inTrue, const Signal& inComplement, const Signal& out);
void Inand(const SD& sd, const Signal& inTrue, const Signal& inComplement, const Signal& out);
void CiOr(const SD& sd, const Signal& inTrue, const Signal& inComplement, const Signal& out);
void CiNor(const SD& sd, const Signal& inTrue, const Signal& inComplement, const Signal& out);

// Vector form:
//        +-----+
//   in --| And |-- out     one-wire `out`: one gate over all of `in`;
//  (k*m) | Or  |   (m)     m wires: gate i over in bits i*k .. i*k+k-1.
//        +-----+
// Two-input form:
//        +-----+
//  in1 --| And |-- out     bitwise over equal widths; a one-wire operand
//  in2 --| Or  |           is read by every bit's gate.
//        +-----+
void And(const SD& sd, const Signal& in, const Signal& out);
void And(const SD& sd, const Signal& in1, const Signal& in2, const Signal& out);
void Or(const SD& sd, const Signal& in, const Signal& out);
void Or(const SD& sd, const Signal& in1, const Signal& in2, const Signal& out);

//        +-----+
//   in --| Not |-- out     one wire each, or bitwise over equal widths.
//        +-----+
void Not(const SD& sd, const Signal& in, const Signal& out);

#endif
