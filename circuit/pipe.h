// The pipelined processor: the assembly of the register file, the five
// stages, the operand units, the branch decision, the instruction-register
// chain with its bubbles and stall units, and the shared memory port.
// Owns only the wiring: AdvancedPipe declares its 31 internal nets and makes
// its 28 placements once, while the circuit is built; at run time all of
// its behaviour lies in the parts it places. Knows nothing of the test
// bench beyond the port handles it is given.
#ifndef TOVRIN_CIRCUIT_PIPE_H
#define TOVRIN_CIRCUIT_PIPE_H

#include "tovrin_signal.h"

//                   +--------------+
//   reset       1 --|              |-- 1   memory, read
//   clock       1 --| AdvancedPipe |-- 16  AddrBusOut, DataBusOut, PC, PCtmp, IR_ID,
//   DataBusIn  16 --|              |       PC1, A, B, IR1, D, IR_EX, ALUo, DMAR, SMDR
//                   |              |-- 1   N, Z
//                   |              |-- 16  IR_MEM, ALUo1, LMDR, IR_WB, Reg0 ... Reg7
//                   |              |-- 1   stallIF, stallID, stallEX, stallMEM,
//                   |              |       branchDecision, validateLMDR
//                   |              |-- 3   registerSelect
//                   |              |-- 4   Tag1, then 16 FR1, 4 Tag2, 16 FR2
//                   +--------------+
// Outputs in parameter order, top to bottom. The ports list Reg0 to Reg7
// ascending, the opposite of the register file's own outputs. Every port
// must have the width shown; the processor declares no wire for a port.
// Its module box takes (reset, clock, DataBusIn) as its 18 inputs and the
// 41 outputs, memory highest and FR2 lowest, as its 469 outputs. Called
// while the circuit is built, once per processor.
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
                  const Signal& FR1, const Signal& Tag2, const Signal& FR2);

#endif
