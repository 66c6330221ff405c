/*
 * Wires a clocked counter into a row of ripple-carry adders, each taking the previous sum and the
 * count, then copies the wires' serial numbers into globals for use after the build.
 */
#include "adder_chain.h"

#include <memory>

#include "tovrin.h"

int adderClockWire, countWires[adderWidth], lastSumWires[adderWidth];

// One full adder of two-input gates: s = a^b^c, co = ab | c(a^b).
static void fullAdder(const SD& sd, const Signal& a, const Signal& b, const Signal& c,
                      const Signal& s, const Signal& co) {
    Signal t(1, "t"), g(1, "g"), p(1, "p");
    Xor(sd, (a, b), t);
    Xor(sd, (t, c), s);
    And(sd, (a, b), g);
    And(sd, (t, c), p);
    Or(sd, (g, p), co);
}

void adderChain() {
    SD sd("aa");
    Signal clk(1, "clk"), clear(1, "clear"), count(adderWidth, "count");
    Clock(sd, clk, adderClockPeriod / 2, 100, adderClockPeriod, Zero);
    PowerOn(sd, clear, 50, Zero);
    Counter(sd, (clear, clk), count);
    // The first adder sees the count on both inputs, so it gives 2 times the count and the third
    // gives 4 times, modulo 65536 because carry[16] is not passed on.
    std::unique_ptr<Signal> a(new Signal(count));
    for (int k = 0; k < adderCount; k++) {
        Signal sum(adderWidth, "sum"), carry(adderWidth + 1, "carry");
        Signal c0 = carry[0];
        // Bit 0 has no carry from below, so a gate drives it to a constant 0.
        Or(sd, (Zero, Zero), c0);
        for (int i = 0; i < adderWidth; i++)
            fullAdder(sd, (*a)[i], count[i], carry[i], sum[i], carry[i + 1]);
        a.reset(new Signal(sum));
    }
    adderClockWire = clk.serialNumber[0];
    for (int i = 0; i < adderWidth; i++) {
        countWires[i] = count.serialNumber[i];
        lastSumWires[i] = a->serialNumber[i];
    }
}
