// Branch decision and the four stall units. All combinational; the stall
// lines settle in the clock-low half after the instruction registers load,
// before the next rising clock edge.
#include "blocks.h"
#include "stages.h"
#include "tovrin.h"

// The decoder's line k is ONE for condition k; line 0 is the last-written
// output. Condition 7 (garbage) is read by nothing: never taken.
void BranchDecision(const SD& coord, const Signal& isBranch, const Signal& c, const Signal& lt,
                    const Signal& eq, const Signal& branch) {
    Module(coord, "BranchDecision", (isBranch, c, lt, eq), branch);

    Signal BLT(1, "BLT");
    Signal ne(1, "ne");
    Signal conditionMet(1, "conditionMet");
    Signal BNE(1, "BNE");
    Signal opt(6, "opt");
    Signal BEQ(1, "BEQ");
    Signal gt(1, "gt");
    Signal BRA(1, "BRA");
    Signal BGE(1, "BGE");
    Signal le(1, "le");
    Signal BGT(1, "BGT");
    Signal garbage(1, "garbage");
    Signal BLE(1, "BLE");
    Signal ge(1, "ge");

    SD sd(coord, "aa");
    Decoder(sd, One, c, (garbage, BGE, BGT, BLE, BLT, BNE, BEQ, BRA));
    Not(sd, eq, ne);
    Or(sd, (lt, eq), le);
    Not(sd, le, gt);
    Not(sd, lt, ge);
    And(sd, (BEQ, eq), opt[0]);
    And(sd, (BNE, ne), opt[1]);
    And(sd, (BLT, lt), opt[2]);
    And(sd, (BLE, le), opt[3]);
    And(sd, (BGT, gt), opt[4]);
    And(sd, (BGE, ge), opt[5]);
    Or(sd, (BRA, opt), conditionMet);
    And(sd, (conditionMet, isBranch), branch);
}

// One memory port: the fetch stage gives way to every data access.
void Stall_IF(const SD& coord, const Signal& ID_stall, const Signal& IR_ID, const Signal& IR_EX,
              const Signal& IR_MEM, const Signal& stall) {
    Module(coord, "Stall_IF", (ID_stall, IR_ID, IR_EX, IR_MEM), stall);

    Signal immediate(1, "immediate");
    Signal sethi(1, "sethi");
    Signal psr(1, "psr");
    Signal ld(1, "ld");
    Signal alu(1, "alu");
    Signal setlo(1, "setlo");
    Signal hilo(1, "hilo");
    Signal branch(1, "branch");
    Signal st(1, "st");

    InstructionDecoder(SD(coord, "aa"), IR_MEM, alu, ld, st, branch, sethi, setlo, hilo, psr,
                       immediate);
    Or(SD(coord, "ba"), (ID_stall, ld, st), stall);
}

void Stall_ID(const SD& coord, const Signal& EX_stall, const Signal& IR_ID, const Signal& IR_EX,
              const Signal& IR_MEM, const Signal& stall) {
    Module(coord, "Stall_ID", (EX_stall, IR_ID, IR_EX, IR_MEM), stall);

    Or(SD(coord, "aa"), EX_stall, stall);
}

// Load-use hazard: the fields are compared as they stand, whatever the word
// uses them for (an immediate's bits 2-0, the byte constant of setlo/sethi,
// register 0), so some of these stalls are not needed; they cost one cycle.
void Stall_EX(const SD& coord, const Signal& MEM_stall, const Signal& IR_ID, const Signal& IR_EX,
              const Signal& IR_MEM, const Signal& stall) {
    Module(coord, "Stall_EX", (MEM_stall, IR_ID, IR_EX, IR_MEM), stall);

    Signal mem_hilo(1, "mem_hilo");
    Signal ex_immediate(1, "ex_immediate");
    Signal src3Needed(1, "src3Needed");
    Signal src12Invalid(1, "src12Invalid");
    Signal mem_sethi(1, "mem_sethi");
    Signal ex_hilo(1, "ex_hilo");
    Signal mem_psr(1, "mem_psr");
    Signal mustStall(1, "mustStall");
    Signal src3stall(1, "src3stall");
    Signal mem_immediate(1, "mem_immediate");
    Signal mem_branch(1, "mem_branch");
    Signal src12Needed(1, "src12Needed");
    Signal src1Invalid(1, "src1Invalid");
    Signal ex_st(1, "ex_st");
    Signal ex_alu(1, "ex_alu");
    Signal mem_ld(1, "mem_ld");
    Signal src2Invalid(1, "src2Invalid");
    Signal ex_ld(1, "ex_ld");
    Signal mem_alu(1, "mem_alu");
    Signal ex_branch(1, "ex_branch");
    Signal ex_sethi(1, "ex_sethi");
    Signal ex_setlo(1, "ex_setlo");
    Signal src12stall(1, "src12stall");
    Signal mem_st(1, "mem_st");
    Signal src3Invalid(1, "src3Invalid");
    Signal badSource(1, "badSource");
    Signal ex_psr(1, "ex_psr");
    Signal mem_setlo(1, "mem_setlo");

    SD sd(coord, "aa");
    InstructionDecoder(sd, IR_MEM, mem_alu, mem_ld, mem_st, mem_branch, mem_sethi, mem_setlo,
                       mem_hilo, mem_psr, mem_immediate);
    InstructionDecoder(sd, IR_EX, ex_alu, ex_ld, ex_st, ex_branch, ex_sethi, ex_setlo, ex_hilo,
                       ex_psr, ex_immediate);
    Equals(sd, IR_EX.sub(5, 3), IR_MEM.sub(13, 11), src1Invalid);
    Equals(sd, IR_EX.sub(2, 0), IR_MEM.sub(13, 11), src2Invalid);
    Equals(sd, IR_EX.sub(13, 11), IR_MEM.sub(13, 11), src3Invalid);
    Or(sd, (src1Invalid, src2Invalid), src12Invalid);
    Or(sd, (ex_alu, ex_ld, ex_st), src12Needed);
    And(sd, (src12Invalid, src12Needed), src12stall);
    Or(sd, (ex_setlo, ex_st), src3Needed);
    And(sd, (src3Invalid, src3Needed), src3stall);
    Or(sd, (src12stall, src3stall), badSource);
    And(sd, (mem_ld, badSource), mustStall);
    Or(sd, (MEM_stall, mustStall), stall);
}

// The memory stage never stalls: a constant-ZERO driver.
void Stall_MEM(const SD& coord, const Signal& IR_ID, const Signal& IR_EX, const Signal& IR_MEM,
               const Signal& stall) {
    Module(coord, "Stall_MEM", (IR_ID, IR_EX, IR_MEM), stall);

    Or(SD(coord, "aa"), Zero, stall);
}
