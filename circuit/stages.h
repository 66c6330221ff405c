// The processor's operand forwarding, its five pipeline stages with the
// status register, the branch decision and the four stall units.
// Each is a module function called once per placement while the circuit is
// built: it places its module box, declares its internal wires, then places
// its parts in a fixed order, which fixes wire and component numbering and
// so the evaluation order. No run-time code here; every placement's
// descriptor is a child of the module's own descriptor.
// Pipeline clocking: every stage register loads on NOT clock OR stall (the
// falling clock edge unless the stage is stalled); the flags N and Z load at
// the rising edge; memory is used only while clock is ONE; reset ONE clears
// every register and holds it cleared.
#ifndef TOVRIN_CIRCUIT_STAGES_H
#define TOVRIN_CIRCUIT_STAGES_H

#include "tovrin_signal.h"

// ---- Operand forwarding ------------------------------------------------------
// Forwarding tag, 4 bits: bit 3 valid, bits 2-0 the register the value
// belongs to. Register 0 is never offered with the valid bit set.

//              +--------------+
//   reset    --| DataForwRegs |-- Tag1 (4)   two-deep shift register of ALU
//   update   --|              |-- FR1 (16)   results with their tags: each
//   valid    --|              |-- Tag2 (4)   rising edge of update shifts
//   reg (3)  --|              |-- FR2 (16)   (valid, reg), value into Tag1,
//   value(16)--|              |              FR1 and the old ones into Tag2,
//              +--------------+              FR2. 43 components, no wires.
void DataForwRegs(const SD& coord, const Signal& reset, const Signal& update, const Signal& valid,
                  const Signal& reg, const Signal& value, const Signal& Tag1, const Signal& FR1,
                  const Signal& Tag2, const Signal& FR2);

//              +--------------------+
//   reg (3)  --| GP_DataForwCircuit |-- out (16)   fr when valid is ONE and
//   valid    --|                    |              tag = reg, else other.
//   tag (3)  --|                    |              8 components, 5 wires.
//   fr (16)  --|                    |
//   other(16)--|                    |
//              +--------------------+
void GP_DataForwCircuit(const SD& coord, const Signal& reg, const Signal& valid, const Signal& tag,
                        const Signal& fr, const Signal& other, const Signal& out);

// Operand units. fwd(reg, x): x, replaced by FR2 if Tag2 names reg, then by
// FR1 if Tag1 does, then by LMDR if WBD does (the last match wins).
//              +------+
//   PC1 (16) --| ALU1 |-- out (16)   PC1 when branch; else alu3 when setlo;
//   A (16)   --|      |              else fwd(reg, A).
//   alu3 (16)--|      |              27 components, 79 wires.
//   branch   --|      |
//   setlo    --|      |
//   reg (3)  --|      |
//   Tag1 (4) --|      |
//   FR1 (16) --|      |
//   Tag2 (4) --|      |
//   FR2 (16) --|      |
//   WBD (4)  --|      |
//   LMDR (16)--|      |
//              +------+
void ALU1(const SD& coord, const Signal& PC1, const Signal& A, const Signal& alu3,
          const Signal& branch, const Signal& setlo, const Signal& reg, const Signal& Tag1,
          const Signal& FR1, const Signal& Tag2, const Signal& FR2, const Signal& WBD,
          const Signal& LMDR, const Signal& out);

//              +------+
//   B (16)   --| ALU2 |-- out (16)   IR1 when branch OR hilo OR immediate;
//   IR1 (16) --|      |              else fwd(reg, B).
//   branch   --|      |              27 components, 64 wires.
//   hilo     --|      |
//   immediate--|      |
//   reg (3)  --|      |
//   Tag1, FR1, Tag2, FR2, WBD, LMDR as ALU1
//              +------+
void ALU2(const SD& coord, const Signal& B, const Signal& IR1, const Signal& branch,
          const Signal& hilo, const Signal& immediate, const Signal& reg, const Signal& Tag1,
          const Signal& FR1, const Signal& Tag2, const Signal& FR2, const Signal& WBD,
          const Signal& LMDR, const Signal& out);

//              +------+
//   D (16)   --| ALU3 |-- out (16)   fwd(reg, D): the store data and the old
//   reg (3)  --|      |              destination value of setlo.
//   Tag1, FR1, Tag2, FR2, WBD, LMDR  25 components, 47 wires.
//              +------+
void ALU3(const SD& coord, const Signal& D, const Signal& reg, const Signal& Tag1,
          const Signal& FR1, const Signal& Tag2, const Signal& FR2, const Signal& WBD,
          const Signal& LMDR, const Signal& out);

// ---- Pipeline stages -----------------------------------------------------------

//                 +----+
//   reset       --| IF |-- memory (1)       fetch request: clock AND NOT stall
//   clock       --|    |-- read (1)         always ONE
//   stall       --|    |-- PC (16)          next address to fetch
//   branch      --|    |-- PCtmp (16)       PC before its last load
//   branchAddr16--|    |-- instruction (16) dataIn through buffers
//   dataIn (16) --|    |
//                 +----+  PC takes branchAddr (branch ONE) or PC + 1 at each
//                         load. 154 components, 98 wires.
void IF(const SD& coord, const Signal& reset, const Signal& clock, const Signal& stall,
        const Signal& branch, const Signal& branchAddr, const Signal& dataIn, const Signal& memory,
        const Signal& read, const Signal& PC, const Signal& PCtmp, const Signal& instruction);

//                 +----+
//   reset       --| ID |-- src1_sel (3)   IR bits 5-3
//   clock       --|    |-- src2_sel (3)   IR bits 2-0
//   stall       --|    |-- src3_sel (3)   IR bits 13-11
//   IR (16)     --|    |-- PC1 (16)       latched PCtmp
//   PCtmp (16)  --|    |-- A (16)         latched src1
//   src1 (16)   --|    |-- B (16)         latched src2
//   src2 (16)   --|    |-- IR1 (16)       latched constant
//   src3 (16)   --|    |-- D (16)         latched src3
//                 |    |-- branch (1)     IR is a branch (class 11)
//                 |    |-- brAddr (16)    PCtmp + constant, not latched
//                 +----+  constant: branch offset (10-0) sign-extended for a
//                         branch, byte constant (7-0) for setlo/sethi, else
//                         bits 2-0 sign-extended. 209 components, 116 wires.
void ID(const SD& coord, const Signal& reset, const Signal& clock, const Signal& stall,
        const Signal& IR, const Signal& PCtmp, const Signal& src1, const Signal& src2,
        const Signal& src3, const Signal& src1_sel, const Signal& src2_sel, const Signal& src3_sel,
        const Signal& PC1, const Signal& A, const Signal& B, const Signal& IR1, const Signal& D,
        const Signal& branch, const Signal& brAddr);

//                 +----+
//   reset       --| EX |-- exBranch, exSetlo, exHilo, exImmediate (1 each)
//   clock       --|    |-- N, Z (1 each)       flags, loaded mid-cycle
//   stall       --|    |-- ALUo, DMAR (16)     latched ALU result
//   IR (16)     --|    |-- SMDR (16)           latched alu3
//   alu1 (16)   --|    |-- Tag1 (4), FR1 (16)  forwarding registers
//   alu2 (16)   --|    |-- Tag2 (4), FR2 (16)
//   alu3 (16)   --|    |-- exSRC1, exSRC2, exSRC3 (3 each): IR 5-3, 2-0, 13-11
//                 +----+  ALU operation IR 9-7 (000 for a branch); flags load
//                         at each rise of clock OR stall OR NOT psr.
//                         442 components, 319 wires.
void EX(const SD& coord, const Signal& reset, const Signal& clock, const Signal& stall,
        const Signal& IR, const Signal& alu1, const Signal& alu2, const Signal& alu3,
        const Signal& exBranch, const Signal& exSetlo, const Signal& exHilo,
        const Signal& exImmediate, const Signal& N, const Signal& Z, const Signal& ALUo,
        const Signal& DMAR, const Signal& SMDR, const Signal& Tag1, const Signal& FR1,
        const Signal& Tag2, const Signal& FR2, const Signal& exSRC1, const Signal& exSRC2,
        const Signal& exSRC3);

//              +-----+
//   reset    --| PSR |-- N        two flip-flops: N takes Ni and Z takes Zi
//   update   --|     |-- Z        at each rising edge of update.
//   Ni       --|     |            3 components, no wires.
//   Zi       --|     |
//              +-----+
void PSR(const SD& coord, const Signal& reset, const Signal& update, const Signal& Ni,
         const Signal& Zi, const Signal& N, const Signal& Z);

//                 +-----+
//   reset       --| MEM |-- memory (1)      access: NOT stall AND clock AND
//   clock       --|     |-- ld (1)          (ld OR st); ld the read line
//   stall       --|     |-- ALUo1 (16)      latched ALUo
//   IR (16)     --|     |-- LMDR (16)       latched dataIn
//   ALUo (16)   --|     |-- addrOut (16)    DMAR while access, else HIZ
//   DMAR (16)   --|     |-- dataOut (16)    SMDR while a store's access
//   SMDR (16)   --|     |-- enableTSB (1)   NOT access (active low)
//   dataIn (16) --|     |
//                 +-----+  86 components, 25 wires.
void MEM(const SD& coord, const Signal& reset, const Signal& clock, const Signal& stall,
         const Signal& IR, const Signal& ALUo, const Signal& DMAR, const Signal& SMDR,
         const Signal& dataIn, const Signal& memory, const Signal& ld, const Signal& ALUo1,
         const Signal& LMDR, const Signal& addrOut, const Signal& dataOut, const Signal& enableTSB);

//                 +----+
//   clock       --| WB |-- writeRegister (1)   ALU word or load
//   IR (16)     --|    |-- regSelect (3)       IR bits 13-11
//   ALUo1 (16)  --|    |-- registerInput (16)  LMDR for a load, else ALUo1
//   LMDR (16)   --|    |-- validateLMDR (1)    load to a register other than 0
//                 +----+  no state; clock reaches the box only.
//                         24 components, 24 wires.
void WB(const SD& coord, const Signal& clock, const Signal& IR, const Signal& ALUo1,
        const Signal& LMDR, const Signal& writeRegister, const Signal& regSelect,
        const Signal& registerInput, const Signal& validateLMDR);

// ---- Branch decision and stall control ------------------------------------------

//              +----------------+
//   isBranch --| BranchDecision |-- branch   isBranch AND condition c:
//   c (3)    --|                |            0 always, 1 eq, 2 NOT eq, 3 lt,
//   lt       --|                |            4 lt OR eq, 5 NOT (lt OR eq),
//   eq       --|                |            6 NOT lt, 7 never.
//              +----------------+            14 components, 19 wires.
void BranchDecision(const SD& coord, const Signal& isBranch, const Signal& c, const Signal& lt,
                    const Signal& eq, const Signal& branch);

// Stall units, chained from the memory stage back to the fetch stage. Each
// takes the three instruction registers; a word it does not read reaches
// its module box only.
//              +----------+
//   ID_stall --| Stall_IF |-- stall   ID_stall OR IR_MEM is a load or store.
//   IR_ID    --|          |           12 components, 19 wires.
//   IR_EX    --|          |
//   IR_MEM   --|          |
//              +----------+
void Stall_IF(const SD& coord, const Signal& ID_stall, const Signal& IR_ID, const Signal& IR_EX,
              const Signal& IR_MEM, const Signal& stall);

//              +----------+
//   EX_stall --| Stall_ID |-- stall   EX_stall through one buffer.
//   IR_ID, IR_EX, IR_MEM  |           2 components, no wires.
//              +----------+
void Stall_ID(const SD& coord, const Signal& EX_stall, const Signal& IR_ID, const Signal& IR_EX,
              const Signal& IR_MEM, const Signal& stall);

//              +----------+
//   MEM_stall--| Stall_EX |-- stall   MEM_stall OR load-use hazard: IR_MEM a
//   IR_ID    --|          |           load whose destination field equals
//   IR_EX    --|          |           IR_EX's bits 5-3 or 2-0 (IR_EX an ALU
//   IR_MEM   --|          |           word, load or store) or bits 13-11
//              +----------+           (IR_EX a setlo or store).
//                                     44 components, 57 wires.
void Stall_EX(const SD& coord, const Signal& MEM_stall, const Signal& IR_ID, const Signal& IR_EX,
              const Signal& IR_MEM, const Signal& stall);

//              +-----------+
//   IR_ID    --| Stall_MEM |-- stall   always ZERO: the memory stage never
//   IR_EX    --|           |           stalls. 2 components, no wires.
//   IR_MEM   --|           |
//              +-----------+
void Stall_MEM(const SD& coord, const Signal& IR_ID, const Signal& IR_EX, const Signal& IR_MEM,
               const Signal& stall);

#endif
