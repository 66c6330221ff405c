// The test bench: the circuit's top-level build function simnet. It
// declares the 62 top-level nets (wires 2 to 507, in testbench.h's order),
// places the processor and the memory, and then its own 490 parts: the reset and clock switches,
// the 469 one-bit probes of the probe panel in 40 rows and the panel's 19 constant markers. Runs
// once, while the driver builds the circuit; keeps no state. The order of every statement fixes
// wire and component numbers.
#include <string>

#include "blocks.h"
#include "simnet.h"
#include "testbench.h"
#include "tovrin.h"

namespace {

// A probe row's position: the top-level cell (one column letter, or a
// two-row cell range "da-ea" whose column letters move together) and the
// sub-column inside it. Panel cells are one sub-row high ("a") and five
// sub-columns wide ("a" to "e").
struct PanelSpot {
    char row1;    // top-level row letter
    char row2;    // second row letter of a cell range, or 0
    char column;  // top-level column letter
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
    // The top-level nets, in their fixed order (wires 2 to 507).
    const TestBenchNets n(true);

    // The processor (component 0 is its box) and the memory.
    Processor(n);
    Memory(SD("ol-sn"), n.memory, n.read, n.AddrBus, n.DataWrite, n.DataBus);

    // Fetch and bus rows with the two operator switches; the instruction
    // rows; the stall and branch lines on whole cells.
    probeRow(n.PC, "aa.aa", "IF: PC");
    Switch(SD("ad.ac-ae"), n.reset, '0', One, "0:RST");
    probeRow(n.PCtmp, "ba.aa", "IF: PCtmp");
    Switch(SD("bd.ac-ae"), n.clock, '1', Zero, "1:CLK");
    probeLine(n.memory, "ak.aa-ac", "MemRq");
    probeRow(n.AddrBus, "ak.ae", "Address Bus");
    probeLine(n.read, "bk.aa-ac", "R/W");
    probeRow(n.DataBus, "bk.ae", "Data Bus");
    probeRow(n.IR_ID, "da-ea.aa", "ID: IR");
    probeRow(n.IR_EX, "dd-ed.ad", "EX: IR");
    marker(n.marker1, "dg-eg.ae");
    marker(n.marker2, "dh-eh.aa");
    probeRow(n.IR_MEM, "dh-eh.ab", "MEM: IR");
    probeRow(n.IR_WB, "dk-ek.ae", "WB: IR");
    probeLine(n.stallIF, "ca", "Stall_IF");
    probeLine(n.branchDecision, "cb", "Branch?");
    probeLine(n.stallID, "cd", "Stall_ID");
    probeLine(n.stallEX, "cg", "Stall_EX");
    probeLine(n.stallMEM, "ck", "Stall_MEM");

    // Forwarding rows, decode-stage latches and the flags.
    marker(n.forwardMarker3, "ae.aa");
    probeRow(n.Tag2, "ae.ad", "Tag2");
    probeRow(n.FR2, "af.ae", "FR2");
    marker(n.forwardMarker2, "be.aa");
    probeRow(n.Tag1, "be.ad", "Tag1");
    probeRow(n.FR1, "bf.ae", "FR1");
    marker(n.forwardMarker0, "ce.aa");
    probeRow(n.WBD, "ce.ad", "WBD");
    marker(n.forwardMarker1, "cf.ae");
    probeRow(n.PC1, "fa.aa", "ID: PC1");
    marker(n.marker3, "fd.ae");
    probeRow(n.A, "ga.aa", "ID: A");
    probeRow(n.B, "ha.aa", "ID: B");
    probeRow(n.IR1, "ia.aa", "ID: IR1");
    marker(n.marker4, "id.ae");
    probeRow(n.D, "ja.aa", "ID: D");
    probeLine(n.N, "ff.aa-ab", "N");
    probeLine(n.Z, "ff.ad-ae", "Z");

    // Execute and memory-stage latches and the register file.
    probeRow(n.ALUo, "gd.ad", "EX: ALUo");
    marker(n.marker5, "gg.ae");
    probeRow(n.DMAR, "hd.ad", "EX: DMAR");
    marker(n.marker7, "hg.ae");
    probeRow(n.SMDR, "jd.ad", "EX: SMDR");
    marker(n.marker8, "jg.ae");
    marker(n.marker6, "gh.aa");
    probeRow(n.ALUo1, "gh.ab", "MEM: ALUo1");
    marker(n.marker9, "jh.aa");
    probeRow(n.LMDR, "jh.ab", "MEM: LMDR");
    marker(n.marker10, "fk.aa");
    probeRow(n.Reg0, "fk.ae", "Reg0");
    probeRow(n.Reg1, "gk.ae", "Reg1");
    marker(n.marker11, "hk.aa");
    probeRow(n.Reg2, "hk.ae", "Reg2");
    marker(n.marker12, "ik.aa");
    probeRow(n.Reg3, "ik.ae", "Reg3");
    probeRow(n.Reg4, "jk.ae", "Reg4");
    marker(n.marker13, "kk.aa");
    probeRow(n.Reg5, "kk.ae", "Reg5");
    marker(n.marker14, "lk.aa");
    probeRow(n.Reg6, "lk.ae", "Reg6");
    marker(n.marker15, "mk.aa");
    probeRow(n.Reg7, "mk.ae", "Reg7");
}
