// The processor's arithmetic, built from gates one bit at a time: the full
// adder and subtracter slices, the ALU bit slice, the 16-bit ALU with its
// byte merges and flags, and the 16-bit adder.
#include "blocks.h"
#include "tovrin.h"

void Adder(const SD& coord, const Signal& cin, const Signal& a, const Signal& b, const Signal& cout,
           const Signal& sum) {
    Module(coord, "Adder", (cin, a, b), (cout, sum));

    Signal z(1, "z");
    Signal x(1, "x");
    Signal y(1, "y");

    SD sd(coord, "aa");
    Xor(sd, (a, b), x);
    Xor(sd, (x, cin), sum);
    And(sd, (a, b), y);
    And(sd, (cin, x), z);
    Or(sd, (y, z), cout);
}

// Borrow out of a - b - cin: (NOT a AND (b OR cin)) OR (a AND b AND cin).
void Subtracter(const SD& coord, const Signal& cin, const Signal& a, const Signal& b,
                const Signal& cout, const Signal& s) {
    Module(coord, "Subtracter", (cin, a, b), (cout, s));

    Signal borc(1, "borc");
    Signal tmp(1, "tmp");
    Signal na(1, "na");
    Signal pos(2, "pos");

    SD sd(coord, "aa");
    Xor(sd, (a, b), tmp);
    Xor(sd, (tmp, cin), s);
    Not(sd, a, na);
    Or(sd, (b, cin), borc);
    And(sd, (na, borc), pos[0]);
    And(sd, (a, b, cin), pos[1]);
    Or(sd, pos, cout);
}

// Every slice computes all four results; c picks one. The carry chain passes
// the borrow for c bit 0 = 1 (subtract, or) and the carry otherwise.
void ALUComponent(const SD& coord, const Signal& cin, const Signal& a, const Signal& b,
                  const Signal& c, const Signal& cout, const Signal& s) {
    Module(coord, "ALUComponent", (cin, a, b, c), (cout, s));

    Signal or_output(1, "or_output");
    Signal borrow(1, "borrow");
    Signal add(1, "add");
    Signal subtract(1, "subtract");
    Signal carry(1, "carry");
    Signal and_output(1, "and_output");

    SD sd(coord, "aa");
    Adder(sd, cin, a, b, carry, add);
    Subtracter(sd, cin, a, b, borrow, subtract);
    And(sd, (a, b), and_output);
    Or(sd, (a, b), or_output);
    Mux(sd, c[0], (borrow, carry), cout);
    Mux(sd, c.sub(1, 0), (or_output, and_output, subtract, add), s);
}

// c bit 2 chooses the slice result (0) or the byte merge (1); within the
// merge c bit 1 chooses setlo (0: a's high byte over b's low byte) or sethi
// (1: b's low byte over 0x00).
void ALU(const SD& coord, const Signal& a, const Signal& b, const Signal& c, const Signal& out,
         const Signal& N, const Signal& Z) {
    Module(coord, "ALU", (a, b, c), (out, N, Z));

    Signal hilo(16, "hilo");
    Signal s(16, "s");
    Signal carry(16, "carry");

    SD sd(coord, "aa");
    for (int i = 0; i < 16; i++)
        ALUComponent(sd, i == 0 ? Zero : carry[i - 1], a[i], b[i], c.sub(1, 0), carry[i], s[i]);
    Mux(sd, c[1],
        (b.sub(7, 0), Zero, Zero, Zero, Zero, Zero, Zero, Zero, Zero, a.sub(15, 8), b.sub(7, 0)),
        hilo);
    Mux(sd, c[2], (hilo, s), out);
    Or(sd, out[15], N);
    Nor(sd, out, Z);
}

void Plus(const SD& coord, const Signal& a, const Signal& b, const Signal& out) {
    Module(coord, "Plus", (a, b), out);

    Signal c(16, "c");

    SD sd(coord, "aa");
    for (int i = 0; i < 16; i++) Adder(sd, i == 0 ? Zero : c[i - 1], a[i], b[i], c[i], out[i]);
}
