// AdvancedPipe: box, internal nets, placements, in that fixed order. The
// order of the declarations fixes the wire numbers and the order of the
// placements the component numbers (and so the evaluation order), so
// neither may be regrouped.
#include "pipe.h"

#include "blocks.h"
#include "stages.h"
#include "tovrin.h"

void AdvancedPipe(const SD& coord, const Signal& reset, const Signal& clock,
                  const Signal& DataBusIn, const Signal& memory, const Signal& read,
                  const Signal& AddrBusOut, const Signal& DataBusOut, const Signal& PC,
                  const Signal& PCtmp, const Signal& IR_ID, const Signal& PC1, const Signal& A,
                  const Signal& B, const Signal& IR1, const Signal& D, const Signal& IR_EX,
                  const Signal& ALUo, const Signal& DMAR, const Signal& SMDR, const Signal& N,
                  const Signal& Z, const Signal& IR_MEM, const Signal& ALUo1, const Signal& LMDR,
                  const Signal& IR_WB, const Signal& Reg0, const Signal& Reg1, const Signal& Reg2,
                  const Signal& Reg3, const Signal& Reg4, const Signal& Reg5, const Signal& Reg6,
                  const Signal& Reg7, const Signal& stallIF, const Signal& stallID,
                  const Signal& stallEX, const Signal& stallMEM, const Signal& branchDecision,
                  const Signal& validateLMDR, const Signal& registerSelect, const Signal& Tag1,
                  const Signal& FR1, const Signal& Tag2, const Signal& FR2) {
    Module(coord, "AdvancedPipe", (reset, clock, DataBusIn),
           (memory, read, AddrBusOut, DataBusOut, PC, PCtmp, IR_ID, PC1, A, B, IR1, D, IR_EX, ALUo,
            DMAR, SMDR, N, Z, IR_MEM, ALUo1, LMDR, IR_WB, Reg0, Reg1, Reg2, Reg3, Reg4, Reg5, Reg6,
            Reg7, stallIF, stallID, stallEX, stallMEM, branchDecision, validateLMDR, registerSelect,
            Tag1, FR1, Tag2, FR2));

    // Internal nets, 253 wires. There is deliberately no net for the
    // write-back forwarding tag: each operand unit joins (validateLMDR,
    // registerSelect) afresh, so those four wires keep their port names.
    Signal writeRegister(1, "writeRegister");
    Signal IR_MEM_in(16, "IR_MEM_in");
    Signal memrq_MEM(1, "memrq_MEM");
    Signal exSetlo(1, "exSetlo");
    Signal exHilo(1, "exHilo");
    Signal exImmediate(1, "exImmediate");
    Signal alu3(16, "alu3");
    Signal src2_sel(3, "src2_sel");
    Signal IR_EX_in(16, "IR_EX_in");
    Signal aOut(16, "aOut");
    Signal alu1(16, "alu1");
    Signal exSRC2(3, "exSRC2");
    Signal alu2(16, "alu2");
    Signal exSRC1(3, "exSRC1");
    Signal src3(16, "src3");
    Signal src2(16, "src2");
    Signal MemReq(1, "MemReq");
    Signal exSRC3(3, "exSRC3");
    Signal IR_ID_in(16, "IR_ID_in");
    Signal brAddr(16, "brAddr");
    Signal instruction(16, "instruction");
    Signal IR_WB_in(16, "IR_WB_in");
    Signal src3_sel(3, "src3_sel");
    Signal src1(16, "src1");
    Signal rw_IF(1, "rw_IF");
    Signal src1_sel(3, "src1_sel");
    Signal memrq_IF(1, "memrq_IF");
    Signal exBranch(1, "exBranch");
    Signal rw_MEM(1, "rw_MEM");
    Signal registerInput(16, "registerInput");
    Signal isBranch(1, "isBranch");

    // Register file; the three read ports below pick register k as word k.
    Registers(SD(coord, "av-dz"), reset, clock, writeRegister, registerSelect, registerInput, Reg7,
              Reg6, Reg5, Reg4, Reg3, Reg2, Reg1, Reg0);

    // Fetch. In every bubble multiplexer Reg0 is the high word, so select 1
    // (the previous stage's stall line) hands on the no-operation, while the
    // register behind it holds on its own stage's stall line.
    Stall_IF(SD(coord, "ja-jb"), stallID, IR_ID, IR_EX, IR_MEM, stallIF);
    IF(SD(coord, "fa-hb"), reset, clock, stallIF, branchDecision, brAddr, DataBusIn, memrq_IF,
       rw_IF, PC, PCtmp, instruction);

    // Decode.
    Mux(SD(coord, "ic"), stallIF, (Reg0, instruction), IR_ID_in);
    IR(SD(coord, "if-ih"), reset, clock, stallID, IR_ID_in, IR_ID);
    Stall_ID(SD(coord, "jf-jh"), stallEX, IR_ID, IR_EX, IR_MEM, stallID);
    ID(SD(coord, "ff-hh"), reset, clock, stallID, IR_ID, PCtmp, src1, src2, src3, src1_sel,
       src2_sel, src3_sel, PC1, A, B, IR1, D, isBranch, brAddr);
    Mux(SD(coord, "bg"), src1_sel, (Reg7, Reg6, Reg5, Reg4, Reg3, Reg2, Reg1, Reg0), src1);
    Mux(SD(coord, "cg"), src2_sel, (Reg7, Reg6, Reg5, Reg4, Reg3, Reg2, Reg1, Reg0), src2);
    Mux(SD(coord, "dg"), src3_sel, (Reg7, Reg6, Reg5, Reg4, Reg3, Reg2, Reg1, Reg0), src3);

    // Execute, with its three operand units stacked in one cell.
    Mux(SD(coord, "ij"), stallID, (Reg0, IR_ID), IR_EX_in);
    IR(SD(coord, "il-in"), reset, clock, stallEX, IR_EX_in, IR_EX);
    Stall_EX(SD(coord, "jl-jn"), stallMEM, IR_ID, IR_EX, IR_MEM, stallEX);
    EX(SD(coord, "fl-hn"), reset, clock, stallEX, IR_EX, alu1, alu2, alu3, exBranch, exSetlo,
       exHilo, exImmediate, N, Z, ALUo, DMAR, SMDR, Tag1, FR1, Tag2, FR2, exSRC1, exSRC2, exSRC3);
    ALU1(SD(coord, "gj"), PC1, A, alu3, exBranch, exSetlo, exSRC1, Tag1, FR1, Tag2, FR2,
         (validateLMDR, registerSelect), LMDR, alu1);
    ALU2(SD(coord, "gj"), B, IR1, exBranch, exHilo, exImmediate, exSRC2, Tag1, FR1, Tag2, FR2,
         (validateLMDR, registerSelect), LMDR, alu2);
    ALU3(SD(coord, "gj"), D, exSRC3, Tag1, FR1, Tag2, FR2, (validateLMDR, registerSelect), LMDR,
         alu3);

    // Memory access; the branch decision reads the condition field of the
    // word in the decode stage.
    Mux(SD(coord, "ip"), stallEX, (Reg0, IR_EX), IR_MEM_in);
    IR(SD(coord, "ir-it"), reset, clock, stallMEM, IR_MEM_in, IR_MEM);
    Stall_MEM(SD(coord, "jr-jt"), IR_ID, IR_EX, IR_MEM, stallMEM);
    MEM(SD(coord, "fr-ht"), reset, clock, stallMEM, IR_MEM, ALUo, DMAR, SMDR, DataBusIn, memrq_MEM,
        rw_MEM, ALUo1, LMDR, aOut, DataBusOut, MemReq);
    BranchDecision(SD(coord, "dm"), isBranch, src3_sel, N, Z, branchDecision);

    // Write-back: the last instruction register never holds.
    Mux(SD(coord, "iv"), stallMEM, (Reg0, IR_MEM), IR_WB_in);
    IR(SD(coord, "ix-iz"), reset, clock, Zero, IR_WB_in, IR_WB);
    WB(SD(coord, "fx-hz"), clock, IR_WB, ALUo1, LMDR, writeRegister, registerSelect, registerInput,
       validateLMDR);

    // Shared memory port: the read line is steered by the memory stage's
    // active-high request, the address by its active-low driver enable.
    Or(SD(coord, "ds"), (memrq_IF, memrq_MEM), memory);
    Mux(SD(coord, "ds"), memrq_MEM, (rw_MEM, rw_IF), read);
    Mux(SD(coord, "aa"), MemReq, (PC, aOut), AddrBusOut);
}
