// Register blocks: the 3- and 16-bit buffers, the 16-bit flip-flop register
// and the register file.
#include "blocks.h"
#include "tovrin.h"

void Link3(const SD& coord, const Signal& in, const Signal& out) {
    Module(coord, "Link3", in, out);

    SD sd(coord, "aa");
    for (int i = 2; i >= 0; i--) Or(sd, in[i], out[i]);
}

void Link16(const SD& coord, const Signal& in, const Signal& out) {
    Module(coord, "Link16", in, out);

    SD sd(coord, "aa");
    for (int i = 15; i >= 0; i--) Or(sd, in[i], out[i]);
}

// Flip-flop inputs are written (set, D, clock, reset); set is tied to Zero.
void Reg16(const SD& coord, const Signal& in, const Signal& load, const Signal& reset,
           const Signal& out) {
    Module(coord, "Reg16", (in, load, reset), out);

    SD sd(coord, "aa");
    for (int i = 15; i >= 0; i--) Dff(sd, (Zero, in[i], load, reset), out[i]);
}

// r0 has no storage: sixteen buffers of Zero. The write line of register k is
// a plain AND of clock, load and the decoded select, so the write happens at
// the rising clock edge while load and select are steady. sel bit 0 drives
// nothing: there is no write line for r0.
void Registers(const SD& coord, const Signal& reset, const Signal& clock, const Signal& load,
               const Signal& select, const Signal& data, const Signal& Reg7, const Signal& Reg6,
               const Signal& Reg5, const Signal& Reg4, const Signal& Reg3, const Signal& Reg2,
               const Signal& Reg1, const Signal& Reg0) {
    Module(coord, "Registers", (reset, clock, load, select, data),
           (Reg7, Reg6, Reg5, Reg4, Reg3, Reg2, Reg1, Reg0));

    Signal write(7, "write");
    Signal sel(8, "sel");

    const Signal* reg[8] = {&Reg0, &Reg1, &Reg2, &Reg3, &Reg4, &Reg5, &Reg6, &Reg7};
    SD sd(coord, "aa");
    for (int i = 15; i >= 0; i--) Or(sd, Zero, Reg0[i]);
    Decoder(sd, One, select, sel);
    for (int k = 7; k >= 1; k--) And(sd, (clock, load, sel[k]), write[k - 1]);
    for (int k = 7; k >= 1; k--) Reg16(sd, data, write[k - 1], reset, *reg[k]);
}
