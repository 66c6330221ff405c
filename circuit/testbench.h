// The test bench's top-level nets and the processor placed on them.
// Owns the nets' declaration order, which fixes the test bench's wire
// numbers (2 to 507): the 43 nets that join the processor, the memory and
// the operator switches, with the probe panel's 19 marker wires among them.
// The test bench (simnet), the processor benchmark and the tests that run
// programs of their own all build the processor on these nets. Used only
// while the circuit is built.
#ifndef TOVRIN_CIRCUIT_TESTBENCH_H
#define TOVRIN_CIRCUIT_TESTBENCH_H

#include "tovrin_signal.h"

// Declares every net when constructed, in member order. Without the panel
// the marker handles are empty and make no wire; the other nets keep their
// order.
struct TestBenchNets {
    explicit TestBenchNets(bool withPanelMarkers) : markerWidth(withPanelMarkers ? 1 : 0) {}
    TestBenchNets(const TestBenchNets&) = delete;
    TestBenchNets& operator=(const TestBenchNets&) = delete;

    const unsigned markerWidth;
    Signal marker11{markerWidth, "_11"};
    Signal LMDR{16, "LMDR"};
    Signal marker8{markerWidth, "_8"};
    Signal stallMEM{1, "stallMEM"};
    Signal marker4{markerWidth, "_4"};
    Signal forwardMarker3{markerWidth, "__3"};
    Signal stallID{1, "stallID"};
    Signal marker3{markerWidth, "_3"};
    Signal read{1, "read"};
    Signal forwardMarker0{markerWidth, "__0"};
    Signal FR1{16, "FR1"};
    Signal marker14{markerWidth, "_14"};
    Signal PCtmp{16, "PCtmp"};
    Signal PC{16, "PC"};
    Signal marker1{markerWidth, "_1"};
    Signal ALUo1{16, "ALUo1"};
    Signal Reg7{16, "Reg7"};
    Signal DataBus{16, "DataBus"};
    Signal Z{1, "Z"};
    Signal IR_WB{16, "IR_WB"};
    Signal PC1{16, "PC1"};
    Signal N{1, "N"};
    Signal clock{1, "clock"};
    Signal marker15{markerWidth, "_15"};
    Signal marker12{markerWidth, "_12"};
    Signal IR_ID{16, "IR_ID"};
    Signal DMAR{16, "DMAR"};
    Signal marker7{markerWidth, "_7"};
    Signal Reg0{16, "Reg0"};
    Signal FR2{16, "FR2"};
    Signal memory{1, "memory"};
    Signal SMDR{16, "SMDR"};
    Signal DataWrite{16, "DataWrite"};
    Signal Reg1{16, "Reg1"};
    Signal forwardMarker2{markerWidth, "__2"};
    Signal marker13{markerWidth, "_13"};
    Signal D{16, "D"};
    Signal stallEX{1, "stallEX"};
    Signal Tag2{4, "Tag2"};
    Signal Tag1{4, "Tag1"};
    Signal B{16, "B"};
    Signal branchDecision{1, "branchDecision"};
    Signal IR_MEM{16, "IR_MEM"};
    Signal AddrBus{16, "AddrBus"};
    Signal A{16, "A"};
    Signal marker2{markerWidth, "_2"};
    Signal ALUo{16, "ALUo"};
    Signal marker6{markerWidth, "_6"};
    Signal marker5{markerWidth, "_5"};
    Signal Reg4{16, "Reg4"};
    Signal stallIF{1, "stallIF"};
    Signal Reg5{16, "Reg5"};
    Signal IR1{16, "IR1"};
    Signal Reg2{16, "Reg2"};
    Signal reset{1, "reset"};
    Signal WBD{4, "WBD"};
    Signal marker10{markerWidth, "_10"};
    Signal Reg3{16, "Reg3"};
    Signal IR_EX{16, "IR_EX"};
    Signal marker9{markerWidth, "_9"};
    Signal Reg6{16, "Reg6"};
    Signal forwardMarker1{markerWidth, "__1"};
};

// Places the processor (AdvancedPipe) at la-sj on the nets. Placed first, its
// module box is component 0. It meets the memory through AddrBus, memory,
// read, DataWrite and DataBus, and takes reset and clock.
void Processor(const TestBenchNets& n);

#endif
