// The five pipeline stages and the status register. Each stage register
// loads on update = NOT clock OR stall: the falling clock edge is a rising
// edge of update unless stall already holds it at ONE, so a stalled stage
// keeps its registers.
#include "blocks.h"
#include "stages.h"
#include "tovrin.h"

// n copies of one wire, as one handle.
static Signal copies(const Signal& wire, int n) {
    return n == 1 ? wire : (wire, copies(wire, n - 1));
}

// memory = NOT update: the fetch request covers the clock-high half of every
// cycle that is not stalled. PCtmp takes the old PC at the same load, so it
// is the address of the word that enters the decode stage.
void IF(const SD& coord, const Signal& reset, const Signal& clock, const Signal& stall,
        const Signal& branch, const Signal& branchAddr, const Signal& dataIn, const Signal& memory,
        const Signal& read, const Signal& PC, const Signal& PCtmp, const Signal& instruction) {
    Module(coord, "IF", (reset, clock, stall, branch, branchAddr, dataIn),
           (memory, read, PC, PCtmp, instruction));

    Signal _clock(1, "_clock");
    Signal PCPlus1(16, "PCPlus1");
    Signal update(1, "update");
    Signal NextInstr(16, "NextInstr");

    Not(SD(coord, "aa"), clock, _clock);
    Or(SD(coord, "aa"), (_clock, stall), update);
    Not(SD(coord, "aa"), update, memory);
    Or(SD(coord, "aa"), One, read);
    Link16(SD(coord, "aa"), dataIn, instruction);
    Mux(SD(coord, "ca-cp"), branch, (branchAddr, PCPlus1), NextInstr);
    Reg16(SD(coord, "da-dp"), NextInstr, update, reset, PC);
    Plus(SD(coord, "cq-ds"), PC, (copies(Zero, 15), One), PCPlus1);
    Reg16(SD(coord, "da-dp"), PC, update, reset, PCtmp);
}

// The constant: bits 2-0 sign-extended, or the byte constant for setlo/sethi
// (hilo), or for a branch the 11-bit offset sign-extended. hilo needs class
// 00, so the two selects are never ONE together.
void ID(const SD& coord, const Signal& reset, const Signal& clock, const Signal& stall,
        const Signal& IR, const Signal& PCtmp, const Signal& src1, const Signal& src2,
        const Signal& src3, const Signal& src1_sel, const Signal& src2_sel, const Signal& src3_sel,
        const Signal& PC1, const Signal& A, const Signal& B, const Signal& IR1, const Signal& D,
        const Signal& branch, const Signal& brAddr) {
    Module(coord, "ID", (reset, clock, stall, IR, PCtmp, src1, src2, src3),
           (src1_sel, src2_sel, src3_sel, PC1, A, B, IR1, D, branch, brAddr));

    Signal st(1, "st");
    Signal ld(1, "ld");
    Signal alu(1, "alu");
    Signal immediate(1, "immediate");
    Signal _clock(1, "_clock");
    Signal psr(1, "psr");
    Signal update(1, "update");
    Signal inter(16, "inter");
    Signal sethi(1, "sethi");
    Signal constant(16, "constant");
    Signal setlo(1, "setlo");
    Signal hilo(1, "hilo");

    InstructionDecoder(SD(coord, "aa"), IR, alu, ld, st, branch, sethi, setlo, hilo, psr,
                       immediate);
    Not(SD(coord, "aa"), clock, _clock);
    Or(SD(coord, "aa"), (_clock, stall), update);
    Link3(SD(coord, "aa"), IR.sub(5, 3), src1_sel);
    Link3(SD(coord, "aa"), IR.sub(2, 0), src2_sel);
    Link3(SD(coord, "aa"), IR.sub(13, 11), src3_sel);
    Mux(SD(coord, "db-fb"), hilo, (copies(Zero, 8), IR.sub(7, 0), copies(IR[2], 13), IR.sub(2, 0)),
        inter);
    Mux(SD(coord, "db-fb"), branch, (copies(IR[10], 5), IR.sub(10, 0), inter), constant);
    Reg16(SD(coord, "ad"), PCtmp, update, reset, PC1);
    Reg16(SD(coord, "bd"), src1, update, reset, A);
    Reg16(SD(coord, "dd"), src2, update, reset, B);
    Reg16(SD(coord, "ed"), constant, update, reset, IR1);
    Reg16(SD(coord, "gd"), src3, update, reset, D);
    Plus(SD(coord, "hd"), PCtmp, constant, brAddr);
}

// The flags load at each rise of psrSignal = clock OR stall OR NOT psr (one
// gate later through the Or with Zero): normally the rising clock edge while
// an unstalled flag-setting word is in the stage. Other rises of that line
// load whatever the ALU shows at that instant.
void EX(const SD& coord, const Signal& reset, const Signal& clock, const Signal& stall,
        const Signal& IR, const Signal& alu1, const Signal& alu2, const Signal& alu3,
        const Signal& exBranch, const Signal& exSetlo, const Signal& exHilo,
        const Signal& exImmediate, const Signal& N, const Signal& Z, const Signal& ALUo,
        const Signal& DMAR, const Signal& SMDR, const Signal& Tag1, const Signal& FR1,
        const Signal& Tag2, const Signal& FR2, const Signal& exSRC1, const Signal& exSRC2,
        const Signal& exSRC3) {
    Module(coord, "EX", (reset, clock, stall, IR, alu1, alu2, alu3),
           (exBranch, exSetlo, exHilo, exImmediate, N, Z, ALUo, DMAR, SMDR, Tag1, FR1, Tag2, FR2,
            exSRC1, exSRC2, exSRC3));

    Signal notRegZero(1, "notRegZero");
    Signal st(1, "st");
    Signal ld(1, "ld");
    Signal alu(16, "alu");
    Signal _clock(1, "_clock");
    Signal psrSignal(1, "psrSignal");
    Signal psr(1, "psr");
    Signal operation(3, "operation");
    Signal update(1, "update");
    Signal _psr(1, "_psr");
    Signal validateFR(1, "validateFR");
    Signal sethi(1, "sethi");
    Signal updatePSR(1, "updatePSR");
    Signal Zi(1, "Zi");
    Signal alu_output(1, "alu_output");
    Signal regZero(1, "regZero");
    Signal Ni(1, "Ni");

    InstructionDecoder(SD(coord, "aa"), IR, alu_output, ld, st, exBranch, sethi, exSetlo, exHilo,
                       psr, exImmediate);
    Not(SD(coord, "aa"), psr, _psr);
    Or(SD(coord, "aa"), (clock, stall, _psr), updatePSR);
    Or(SD(coord, "aa"), (Zero, updatePSR), psrSignal);
    PSR(SD(coord, "dd"), reset, psrSignal, Ni, Zi, N, Z);
    Not(SD(coord, "aa"), clock, _clock);
    Or(SD(coord, "aa"), (_clock, stall), update);
    Mux(SD(coord, "ab"), exBranch, (Zero, Zero, Zero, IR.sub(9, 7)), operation);
    ALU(SD(coord, "ac"), alu1, alu2, operation, alu, Ni, Zi);
    Reg16(SD(coord, "ad"), alu, update, reset, ALUo);
    Reg16(SD(coord, "bd"), alu, update, reset, DMAR);
    Reg16(SD(coord, "cd"), alu3, update, reset, SMDR);
    Equals(SD(coord, "aa"), IR.sub(13, 11), (Zero, Zero, Zero), regZero);
    Not(SD(coord, "aa"), regZero, notRegZero);
    And(SD(coord, "aa"), (alu_output, notRegZero), validateFR);
    DataForwRegs(SD(coord, "aa"), reset, update, validateFR, IR.sub(13, 11), alu, Tag1, FR1, Tag2,
                 FR2);
    Link3(SD(coord, "aa"), IR.sub(5, 3), exSRC1);
    Link3(SD(coord, "aa"), IR.sub(2, 0), exSRC2);
    Link3(SD(coord, "aa"), IR.sub(13, 11), exSRC3);
}

// Flip-flop inputs are written (set, D, clock, reset).
void PSR(const SD& coord, const Signal& reset, const Signal& update, const Signal& Ni,
         const Signal& Zi, const Signal& N, const Signal& Z) {
    Module(coord, "PSR", (reset, update, Ni, Zi), (N, Z));

    Dff(SD(coord, "ba"), (Zero, Ni, update, reset), N);
    Dff(SD(coord, "bb"), (Zero, Zi, update, reset), Z);
}

// A load or store drives the bus only in the clock-high half of an unstalled
// cycle. LMDR samples dataIn at the rise of update, 20 units after the
// falling clock edge, while the addressed word is still on dataIn.
void MEM(const SD& coord, const Signal& reset, const Signal& clock, const Signal& stall,
         const Signal& IR, const Signal& ALUo, const Signal& DMAR, const Signal& SMDR,
         const Signal& dataIn, const Signal& memory, const Signal& ld, const Signal& ALUo1,
         const Signal& LMDR, const Signal& addrOut, const Signal& dataOut,
         const Signal& enableTSB) {
    Module(coord, "MEM", (reset, clock, stall, IR, ALUo, DMAR, SMDR, dataIn),
           (memory, ld, ALUo1, LMDR, addrOut, dataOut, enableTSB));

    Signal st(1, "st");
    Signal alu(1, "alu");
    Signal immediate(1, "immediate");
    Signal _clock(1, "_clock");
    Signal psr(1, "psr");
    Signal update(1, "update");
    Signal isBranch(1, "isBranch");
    Signal sethi(1, "sethi");
    Signal memoryAccess(1, "memoryAccess");
    Signal enableWriteTSB_temp(1, "enableWriteTSB_temp");
    Signal enableTSB_temp(1, "enableTSB_temp");
    Signal setlo(1, "setlo");
    Signal hilo(1, "hilo");
    Signal enableWriteTSB(1, "enableWriteTSB");
    Signal _stall(1, "_stall");

    InstructionDecoder(SD(coord, "aa"), IR, alu, ld, st, isBranch, sethi, setlo, hilo, psr,
                       immediate);
    Not(SD(coord, "aa"), clock, _clock);
    Not(SD(coord, "aa"), stall, _stall);
    Or(SD(coord, "aa"), (_clock, stall), update);
    Reg16(SD(coord, "ad-ae"), ALUo, update, reset, ALUo1);
    Or(SD(coord, "ba"), (ld, st), memoryAccess);
    And(SD(coord, "ba"), (_stall, clock, memoryAccess), enableTSB_temp);
    And(SD(coord, "ba"), (_stall, clock, st), enableWriteTSB_temp);
    for (int i = 15; i >= 0; i--) Tsb(SD(coord, "ea"), SMDR[i], enableWriteTSB_temp, dataOut[i]);
    Reg16(SD(coord, "dd-de"), dataIn, update, reset, LMDR);
    for (int i = 15; i >= 0; i--) Tsb(SD(coord, "ea"), DMAR[i], enableTSB_temp, addrOut[i]);
    Not(SD(coord, "aa"), enableTSB_temp, enableTSB);
    Not(SD(coord, "aa"), enableWriteTSB_temp, enableWriteTSB);
    Not(SD(coord, "da"), enableTSB, memory);
}

// No state: the register file writes registerInput at the rising clock edge
// while writeRegister is ONE; a bubble writes r0, which changes nothing.
void WB(const SD& coord, const Signal& clock, const Signal& IR, const Signal& ALUo1,
        const Signal& LMDR, const Signal& writeRegister, const Signal& regSelect,
        const Signal& registerInput, const Signal& validateLMDR) {
    Module(coord, "WB", (clock, IR, ALUo1, LMDR),
           (writeRegister, regSelect, registerInput, validateLMDR));

    Signal regZero(1, "regZero");
    Signal immediate(1, "immediate");
    Signal sethi(1, "sethi");
    Signal psr(1, "psr");
    Signal ld(1, "ld");
    Signal alu(1, "alu");
    Signal setlo(1, "setlo");
    Signal hilo(1, "hilo");
    Signal branch(1, "branch");
    Signal st(1, "st");
    Signal notRegZero(1, "notRegZero");

    InstructionDecoder(SD(coord, "aa"), IR, alu, ld, st, branch, sethi, setlo, hilo, psr,
                       immediate);
    Or(SD(coord, "aa"), (alu, ld), writeRegister);
    Link3(SD(coord, "aa"), IR.sub(13, 11), regSelect);
    Mux(SD(coord, "ca-da"), ld, (LMDR, ALUo1), registerInput);
    Equals(SD(coord, "aa"), IR.sub(13, 11), (Zero, Zero, Zero), regZero);
    Not(SD(coord, "aa"), regZero, notRegZero);
    And(SD(coord, "aa"), (ld, notRegZero), validateLMDR);
}
