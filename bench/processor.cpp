// The processor and memory of the test bench, driven by a power-on reset
// and a free-running clock instead of the operator's keys.
#include "blocks.h"
#include "pipe.h"
#include "tovrin.h"

// Each clock half lasts 587 units: longer than the slowest falling edge
// (578 units) needs to settle.
extern const int benchClockPeriod;
const int benchClockDuration = 578;
const int benchClockPeriod = 2 * benchClockDuration;

void benchProcessor() {
    Signal reset(1, "reset"), clock(1, "clock"), DataBus(16, "DataBus"), memory(1, "memory");
    Signal read(1, "read"), AddrBus(16, "AddrBus"), DataWrite(16, "DataWrite");
    Signal PC(16, "PC"), PCtmp(16, "PCtmp"), IR_ID(16, "IR_ID"), PC1(16, "PC1"), A(16, "A");
    Signal B(16, "B"), IR1(16, "IR1"), D(16, "D"), IR_EX(16, "IR_EX"), ALUo(16, "ALUo");
    Signal DMAR(16, "DMAR"), SMDR(16, "SMDR"), N(1, "N"), Z(1, "Z"), IR_MEM(16, "IR_MEM");
    Signal ALUo1(16, "ALUo1"), LMDR(16, "LMDR"), IR_WB(16, "IR_WB");
    Signal Reg0(16, "Reg0"), Reg1(16, "Reg1"), Reg2(16, "Reg2"), Reg3(16, "Reg3");
    Signal Reg4(16, "Reg4"), Reg5(16, "Reg5"), Reg6(16, "Reg6"), Reg7(16, "Reg7");
    Signal stallIF(1, "stallIF"), stallID(1, "stallID"), stallEX(1, "stallEX");
    Signal stallMEM(1, "stallMEM"), branchDecision(1, "branchDecision"), WBD(4, "WBD");
    Signal Tag1(4, "Tag1"), FR1(16, "FR1"), Tag2(4, "Tag2"), FR2(16, "FR2");

    AdvancedPipe(SD("la-sj"), reset, clock, DataBus, memory, read, AddrBus, DataWrite, PC, PCtmp,
                 IR_ID, PC1, A, B, IR1, D, IR_EX, ALUo, DMAR, SMDR, N, Z, IR_MEM, ALUo1, LMDR,
                 IR_WB, Reg0, Reg1, Reg2, Reg3, Reg4, Reg5, Reg6, Reg7, stallIF, stallID,
                 stallEX, stallMEM, branchDecision, WBD[3], WBD.sub(2, 0), Tag1, FR1, Tag2,
                 FR2);
    Memory(SD("ol-sn"), memory, read, AddrBus, DataWrite, DataBus);
    // Reset is held for the first clock cycle, then released.
    PowerOn(SD("aa"), reset, 2 * benchClockPeriod, One);
    Clock(SD("ab"), clock, benchClockDuration, benchClockDuration, benchClockPeriod, Zero);
}
