// The processor on the test bench's nets.
#include "testbench.h"

#include "pipe.h"

void Processor(const TestBenchNets& n) {
    // Nets are matched by position alone and share the type Signal, so two swapped nets still
    // compile. The 4-bit WBD goes in as two arguments, bit 3 first, then bits 2-0.
    AdvancedPipe(SD("la-sj"), n.reset, n.clock, n.DataBus, n.memory, n.read, n.AddrBus, n.DataWrite,
                 n.PC, n.PCtmp, n.IR_ID, n.PC1, n.A, n.B, n.IR1, n.D, n.IR_EX, n.ALUo, n.DMAR,
                 n.SMDR, n.N, n.Z, n.IR_MEM, n.ALUo1, n.LMDR, n.IR_WB, n.Reg0, n.Reg1, n.Reg2,
                 n.Reg3, n.Reg4, n.Reg5, n.Reg6, n.Reg7, n.stallIF, n.stallID, n.stallEX,
                 n.stallMEM, n.branchDecision, n.WBD[3], n.WBD.sub(2, 0), n.Tag1, n.FR1, n.Tag2,
                 n.FR2);
}
