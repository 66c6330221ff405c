// The test bench: the circuit's top-level build function simnet. It
// declares the 62 top-level nets (wires 2 to 507), places the processor and
// the memory, and then its own 490 parts: the reset and clock switches, the
// 469 one-bit probes of the probe panel in 40 rows and the panel's 19
// constant markers. Runs once, while the driver builds the circuit; keeps
// no state. The order of every statement fixes wire and component numbers.
#include <string>

#include "blocks.h"
#include "pipe.h"
#include "simnet.h"
#include "tovrin.h"

namespace {

// A probe row's position: the top-level cell (one column letter, or a
// two-row cell range "da-ea" whose column letters move together) and the
// sub-column inside it. Panel cells are one sub-row high ("a") and five
// sub-columns wide ("a" to "e").
struct PanelSpot {
    char row1;     // top-level row letter
    char row2;     // second row letter of a cell range, or 0
    char column;   // top-level column letter
    char subColumn;

    std::string text() const {
        std::string s;
        s += row1;
        s += column;
        if (row2) {
            s += '-';
            s += row2;
            s += column;
        }
        s += ".a";
        s += subColumn;
        return s;
    }

    // The next sub-cell to the right: after sub-column "e", sub-cell "aa"
    // of the next cell in the same grid rows.
    void advance() {
        if (subColumn == 'e') {
            subColumn = 'a';
            column++;
        } else {
            subColumn++;
        }
    }
};

// Parses "ak.ae" or "dd-ed.ad" into a spot.
PanelSpot spotAt(const char* pos) {
    PanelSpot p;
    p.row1 = pos[0];
    p.column = pos[1];
    if (pos[2] == '-') {
        p.row2 = pos[3];
        p.subColumn = pos[7];
    } else {
        p.row2 = 0;
        p.subColumn = pos[4];
    }
    return p;
}

// One probe row: one probe per bit of net, bit (width-1) first, each in the
// next sub-cell from firstPos, labelled with the caption one character per
// probe (a blank, and every probe past the caption, gets an empty label and
// so shows its wire's name).
void probeRow(const Signal& net, const char* firstPos, const std::string& caption) {
    PanelSpot spot = spotAt(firstPos);
    for (int k = 0; k < net.length; k++) {
        int bit = net.length - 1 - k;
        std::string label;
        if (k < (int)caption.size() && caption[k] != ' ') label = std::string(1, caption[k]);
        Probe(SD(spot.text().c_str()), net[bit], label, 0, nullptr);
        spot.advance();
    }
}

// A one-bit probe with its whole caption as label.
void probeLine(const Signal& net, const char* pos, const char* caption) {
    Probe(SD(pos), net, caption, 0, nullptr);
}

// A constant marker: an inverter of Zero that fills an otherwise empty
// end sub-cell of a panel cell, so that the cell keeps five sub-columns.
void marker(const Signal& net, const char* pos) { Not(SD(pos), Zero, net); }

}  // namespace

void simnet() {
    // Top-level nets, in their fixed order (wires 2 to 507).
    Signal _11(1, "_11");
    Signal LMDR(16, "LMDR");
    Signal _8(1, "_8");
    Signal stallMEM(1, "stallMEM");
    Signal _4(1, "_4");
    Signal __3(1, "__3");
    Signal stallID(1, "stallID");
    Signal _3(1, "_3");
    Signal read(1, "read");
    Signal __0(1, "__0");
    Signal FR1(16, "FR1");
    Signal _14(1, "_14");
    Signal PCtmp(16, "PCtmp");
    Signal PC(16, "PC");
    Signal _1(1, "_1");
    Signal ALUo1(16, "ALUo1");
    Signal Reg7(16, "Reg7");
    Signal DataBus(16, "DataBus");
    Signal Z(1, "Z");
    Signal IR_WB(16, "IR_WB");
    Signal PC1(16, "PC1");
    Signal N(1, "N");
    Signal clock(1, "clock");
    Signal _15(1, "_15");
    Signal _12(1, "_12");
    Signal IR_ID(16, "IR_ID");
    Signal DMAR(16, "DMAR");
    Signal _7(1, "_7");
    Signal Reg0(16, "Reg0");
    Signal FR2(16, "FR2");
    Signal memory(1, "memory");
    Signal SMDR(16, "SMDR");
    Signal DataWrite(16, "DataWrite");
    Signal Reg1(16, "Reg1");
    Signal __2(1, "__2");
    Signal _13(1, "_13");
    Signal D(16, "D");
    Signal stallEX(1, "stallEX");
    Signal Tag2(4, "Tag2");
    Signal Tag1(4, "Tag1");
    Signal B(16, "B");
    Signal branchDecision(1, "branchDecision");
    Signal IR_MEM(16, "IR_MEM");
    Signal AddrBus(16, "AddrBus");
    Signal A(16, "A");
    Signal _2(1, "_2");
    Signal ALUo(16, "ALUo");
    Signal _6(1, "_6");
    Signal _5(1, "_5");
    Signal Reg4(16, "Reg4");
    Signal stallIF(1, "stallIF");
    Signal Reg5(16, "Reg5");
    Signal IR1(16, "IR1");
    Signal Reg2(16, "Reg2");
    Signal reset(1, "reset");
    Signal WBD(4, "WBD");
    Signal _10(1, "_10");
    Signal Reg3(16, "Reg3");
    Signal IR_EX(16, "IR_EX");
    Signal _9(1, "_9");
    Signal Reg6(16, "Reg6");
    Signal __1(1, "__1");

    // The processor (component 0 is its box) and the memory; they meet
    // through AddrBus, memory, read, DataWrite and DataBus.
    AdvancedPipe(SD("la-sj"), reset, clock, DataBus, memory, read, AddrBus, DataWrite, PC, PCtmp,
                 IR_ID, PC1, A, B, IR1, D, IR_EX, ALUo, DMAR, SMDR, N, Z, IR_MEM, ALUo1, LMDR,
                 IR_WB, Reg0, Reg1, Reg2, Reg3, Reg4, Reg5, Reg6, Reg7, stallIF, stallID,
                 stallEX, stallMEM, branchDecision, WBD[3], WBD.sub(2, 0), Tag1, FR1, Tag2,
                 FR2);
    Memory(SD("ol-sn"), memory, read, AddrBus, DataWrite, DataBus);

    // Fetch and bus rows with the two operator switches; the instruction
    // rows; the stall and branch lines on whole cells.
    probeRow(PC, "aa.aa", "IF: PC");
    Switch(SD("ad.ac-ae"), reset, '0', One, "0:RST");
    probeRow(PCtmp, "ba.aa", "IF: PCtmp");
    Switch(SD("bd.ac-ae"), clock, '1', Zero, "1:CLK");
    probeLine(memory, "ak.aa-ac", "MemRq");
    probeRow(AddrBus, "ak.ae", "Address Bus");
    probeLine(read, "bk.aa-ac", "R/W");
    probeRow(DataBus, "bk.ae", "Data Bus");
    probeRow(IR_ID, "da-ea.aa", "ID: IR");
    probeRow(IR_EX, "dd-ed.ad", "EX: IR");
    marker(_1, "dg-eg.ae");
    marker(_2, "dh-eh.aa");
    probeRow(IR_MEM, "dh-eh.ab", "MEM: IR");
    probeRow(IR_WB, "dk-ek.ae", "WB: IR");
    probeLine(stallIF, "ca", "Stall_IF");
    probeLine(branchDecision, "cb", "Branch?");
    probeLine(stallID, "cd", "Stall_ID");
    probeLine(stallEX, "cg", "Stall_EX");
    probeLine(stallMEM, "ck", "Stall_MEM");

    // Forwarding rows, decode-stage latches and the flags.
    marker(__3, "ae.aa");
    probeRow(Tag2, "ae.ad", "Tag2");
    probeRow(FR2, "af.ae", "FR2");
    marker(__2, "be.aa");
    probeRow(Tag1, "be.ad", "Tag1");
    probeRow(FR1, "bf.ae", "FR1");
    marker(__0, "ce.aa");
    probeRow(WBD, "ce.ad", "WBD");
    marker(__1, "cf.ae");
    probeRow(PC1, "fa.aa", "ID: PC1");
    marker(_3, "fd.ae");
    probeRow(A, "ga.aa", "ID: A");
    probeRow(B, "ha.aa", "ID: B");
    probeRow(IR1, "ia.aa", "ID: IR1");
    marker(_4, "id.ae");
    probeRow(D, "ja.aa", "ID: D");
    probeLine(N, "ff.aa-ab", "N");
    probeLine(Z, "ff.ad-ae", "Z");

    // Execute and memory-stage latches and the register file.
    probeRow(ALUo, "gd.ad", "EX: ALUo");
    marker(_5, "gg.ae");
    probeRow(DMAR, "hd.ad", "EX: DMAR");
    marker(_7, "hg.ae");
    probeRow(SMDR, "jd.ad", "EX: SMDR");
    marker(_8, "jg.ae");
    marker(_6, "gh.aa");
    probeRow(ALUo1, "gh.ab", "MEM: ALUo1");
    marker(_9, "jh.aa");
    probeRow(LMDR, "jh.ab", "MEM: LMDR");
    marker(_10, "fk.aa");
    probeRow(Reg0, "fk.ae", "Reg0");
    probeRow(Reg1, "gk.ae", "Reg1");
    marker(_11, "hk.aa");
    probeRow(Reg2, "hk.ae", "Reg2");
    marker(_12, "ik.aa");
    probeRow(Reg3, "ik.ae", "Reg3");
    probeRow(Reg4, "jk.ae", "Reg4");
    marker(_13, "kk.aa");
    probeRow(Reg5, "kk.ae", "Reg5");
    marker(_14, "lk.aa");
    probeRow(Reg6, "lk.ae", "Reg6");
    marker(_15, "mk.aa");
    probeRow(Reg7, "mk.ae", "Reg7");
}
