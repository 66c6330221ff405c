// Instruction register, instruction decoder and register-number comparator.
#include "blocks.h"
#include "tovrin.h"

// The register loads on NOT clock OR stall: the falling clock edge is a rising
// edge of the load line unless stall already holds it at ONE.
void IR(const SD& coord, const Signal& reset, const Signal& clock, const Signal& stall,
        const Signal& in, const Signal& out) {
    Module(coord, "IR", (reset, clock, stall, in), out);

    Signal _clock(1, "_clock");
    Signal enableIR(1, "enableIR");

    Not(SD(coord, "aa"), clock, _clock);
    Or(SD(coord, "aa"), (_clock, stall), enableIR);
    Reg16(SD(coord, "ca-cb"), in, enableIR, reset, out);
}

// Decoder outputs are listed from the highest line down, so line 0 (value 0)
// is the last-written signal.
void InstructionDecoder(const SD& coord, const Signal& IR, const Signal& alu, const Signal& ld,
                        const Signal& st, const Signal& branch, const Signal& sethi,
                        const Signal& setlo, const Signal& hilo, const Signal& psr,
                        const Signal& immediate) {
    Module(coord, "InstructionDecoder", IR,
           (alu, ld, st, branch, sethi, setlo, hilo, psr, immediate));

    Signal _setlo(1, "_setlo");
    Signal hi2(1, "hi2");
    Signal lo2(1, "lo2");
    Signal subtract(1, "subtract");
    Signal lo1(1, "lo1");
    Signal _sethi(1, "_sethi");
    Signal add(1, "add");
    Signal hi1(1, "hi1");
    Signal and_output(1, "and_output");
    Signal or_output(1, "or_output");

    SD sd(coord, "aa");
    Decoder(sd, One, IR.sub(15, 14), (branch, st, ld, alu));
    And(sd, (alu, IR[10]), psr);
    Or(sd, IR[6], immediate);
    Decoder(sd, One, IR.sub(9, 7), (hi1, hi2, lo1, lo2, or_output, and_output, subtract, add));
    Or(sd, (hi1, hi2), _sethi);
    Or(sd, (lo1, lo2), _setlo);
    And(sd, (alu, _sethi), sethi);
    And(sd, (alu, _setlo), setlo);
    Or(sd, (sethi, setlo), hilo);
}

void Equals(const SD& coord, const Signal& a, const Signal& b, const Signal& equals) {
    Module(coord, "Equals", (a, b), equals);

    Signal e(3, "e");

    SD sd(coord, "aa");
    Xnor(sd, (a[2], b[2]), e[2]);
    Xnor(sd, (a[1], b[1]), e[1]);
    Xnor(sd, (a[0], b[0]), e[0]);
    And(sd, e, equals);
}
