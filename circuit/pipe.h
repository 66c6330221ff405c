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

//               +--------------+
//   reset     1-|              |-1  memory          PC1       16-|  Reg0 ... Reg7  16 each
//   clock     1-|              |-1  read            A, B      16-|  stallIF         1
//   DataBusIn16-| AdvancedPipe |-16 AddrBusOut      IR1, D    16-|  stallID         1
//               |              |-16 DataBusOut      IR_EX     16-|  stallEX         1
//               |              |-16 PC              ALUo      16-|  stallMEM        1
//               |              |-16 PCtmp           DMAR,SMDR 16-|  branchDecision  1
//               |              |-16 IR_ID           N, Z       1-|  validateLMDR    1
//               +--------------+                    IR_MEM    16-|  registerSelect  3
//                                                   ALUo1     16-|  Tag1 4, FR1    16
//                                                   LMDR,IR_WB16-|  Tag2 4, FR2    16
// (outputs in parameter order, read down each column from memory to FR2)
// The ports list Reg0 to Reg7 ascending, the opposite of the register
// file's own outputs. Every port must have the width shown; the processor
// declares no wire for a port. Its module box takes (reset, clock,
// DataBusIn) as its 18 inputs and the 41 outputs, memory highest and FR2
// lowest, as its 469 outputs. Placed once by the test bench, at its build.
void AdvancedPipe(const SD& coord, const Signal& reset, const Signal& clock,
                  const Signal& DataBusIn, const Signal& memory, const Signal& read,
                  const Signal& AddrBusOut, const Signal& DataBusOut, const Signal& PC,
                  const Signal& PCtmp, const Signal& IR_ID, const Signal& PC1, const Signal& A,
                  const Signal& B, const Signal& IR1, const Signal& D, const Signal& IR_EX,
                  const Signal& ALUo, const Signal& DMAR, const Signal& SMDR, const Signal& N,
                  const Signal& Z, const Signal& IR_MEM, const Signal& ALUo1,
                  const Signal& LMDR, const Signal& IR_WB, const Signal& Reg0,
                  const Signal& Reg1, const Signal& Reg2, const Signal& Reg3,
                  const Signal& Reg4, const Signal& Reg5, const Signal& Reg6,
                  const Signal& Reg7, const Signal& stallIF, const Signal& stallID,
                  const Signal& stallEX, const Signal& stallMEM, const Signal& branchDecision,
                  const Signal& validateLMDR, const Signal& registerSelect, const Signal& Tag1,
                  const Signal& FR1, const Signal& Tag2, const Signal& FR2);

#endif
