// Operand forwarding: the forwarding registers, the forwarding selector and
// the three operand units that hand the execute stage its operands.
#include "blocks.h"
#include "stages.h"
#include "tovrin.h"

// Every flip-flop samples in the same evaluation at the rise of update, before
// any output moves, so Tag2/FR2 take the old Tag1/FR1. Flip-flop inputs are
// written (set, D, clock, reset); set is tied to Zero.
void DataForwRegs(const SD& coord, const Signal& reset, const Signal& update, const Signal& valid,
                  const Signal& reg, const Signal& value, const Signal& Tag1, const Signal& FR1,
                  const Signal& Tag2, const Signal& FR2) {
    Module(coord, "DataForwRegs", (reset, update, valid, reg, value), (Tag1, FR1, Tag2, FR2));

    SD sd(coord, "aa");
    Dff(sd, (Zero, valid, update, reset), Tag1[3]);
    for (int i = 2; i >= 0; i--) Dff(sd, (Zero, reg[i], update, reset), Tag1[i]);
    for (int i = 3; i >= 0; i--) Dff(sd, (Zero, Tag1[i], update, reset), Tag2[i]);
    Reg16(sd, value, update, reset, FR1);
    Reg16(sd, FR1, update, reset, FR2);
}

// useFR is the AND of valid and equals, so a valid bit of ZERO passes other
// whatever the register numbers hold.
void GP_DataForwCircuit(const SD& coord, const Signal& reg, const Signal& valid, const Signal& tag,
                        const Signal& fr, const Signal& other, const Signal& out) {
    Module(coord, "GP_DataForwCircuit", (reg, valid, tag, fr, other), out);

    Signal equals(1, "equals");
    Signal useFR(1, "useFR");

    SD sd(coord, "aa");
    Equals(sd, reg, tag, equals);
    And(sd, (valid, equals), useFR);
    Mux(sd, useFR, (fr, other), out);
}

// Each operand unit chains three selectors: FR2 over the latched value, FR1
// over that, LMDR over that. The last match wins, so a loaded word in the
// write-back stage outranks even a newer FR1 for the same register.

void ALU1(const SD& coord, const Signal& PC1, const Signal& A, const Signal& alu3,
          const Signal& branch, const Signal& setlo, const Signal& reg, const Signal& Tag1,
          const Signal& FR1, const Signal& Tag2, const Signal& FR2, const Signal& WBD,
          const Signal& LMDR, const Signal& out) {
    Module(coord, "ALU1", (PC1, A, alu3, branch, setlo, reg, Tag1, FR1, Tag2, FR2, WBD, LMDR), out);

    Signal d(16, "d");
    Signal c(16, "c");
    Signal a(16, "a");
    Signal b(16, "b");

    GP_DataForwCircuit(SD(coord, "aa"), reg, Tag2[3], Tag2.sub(2, 0), FR2, A, a);
    GP_DataForwCircuit(SD(coord, "aa"), reg, Tag1[3], Tag1.sub(2, 0), FR1, a, b);
    GP_DataForwCircuit(SD(coord, "aa"), reg, WBD[3], WBD.sub(2, 0), LMDR, b, c);
    Mux(SD(coord, "aa"), setlo, (alu3, c), d);
    Mux(SD(coord, "ab"), branch, (PC1, d), out);
}

void ALU2(const SD& coord, const Signal& B, const Signal& IR1, const Signal& branch,
          const Signal& hilo, const Signal& immediate, const Signal& reg, const Signal& Tag1,
          const Signal& FR1, const Signal& Tag2, const Signal& FR2, const Signal& WBD,
          const Signal& LMDR, const Signal& out) {
    Module(coord, "ALU2", (B, IR1, branch, hilo, immediate, reg, Tag1, FR1, Tag2, FR2, WBD, LMDR),
           out);

    Signal condition(1, "condition");
    Signal c(16, "c");
    Signal a(16, "a");
    Signal b(16, "b");

    GP_DataForwCircuit(SD(coord, "aa"), reg, Tag2[3], Tag2.sub(2, 0), FR2, B, a);
    GP_DataForwCircuit(SD(coord, "aa"), reg, Tag1[3], Tag1.sub(2, 0), FR1, a, b);
    GP_DataForwCircuit(SD(coord, "aa"), reg, WBD[3], WBD.sub(2, 0), LMDR, b, c);
    Or(SD(coord, "aa"), (branch, hilo, immediate), condition);
    Mux(SD(coord, "ab"), condition, (IR1, c), out);
}

void ALU3(const SD& coord, const Signal& D, const Signal& reg, const Signal& Tag1,
          const Signal& FR1, const Signal& Tag2, const Signal& FR2, const Signal& WBD,
          const Signal& LMDR, const Signal& out) {
    Module(coord, "ALU3", (D, reg, Tag1, FR1, Tag2, FR2, WBD, LMDR), out);

    Signal a(16, "a");
    Signal b(16, "b");

    GP_DataForwCircuit(SD(coord, "aa"), reg, Tag2[3], Tag2.sub(2, 0), FR2, D, a);
    GP_DataForwCircuit(SD(coord, "aa"), reg, Tag1[3], Tag1.sub(2, 0), FR1, a, b);
    GP_DataForwCircuit(SD(coord, "aa"), reg, WBD[3], WBD.sub(2, 0), LMDR, b, out);
}
