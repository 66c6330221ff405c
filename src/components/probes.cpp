// Probes and layout parts: Probe, ProbeH, ProbeByte, ProbeByteH, Space and
// Module. The probes' pane hooks run at every full drawing and after every
// activation while the display level reaches their graphic level.
#include "probes.h"

#include <cstring>
#include <iostream>

#include "components/components.h"
#include "display/display.h"
#include "display/icons.h"
#include "kernel/activation.h"
#include "kernel/constants.h"
#include "kernel/engine.h"
#include "kernel/fatal.h"
#include "kernel/lost_output.h"
#include "kernel/netlist.h"
#include "kernel/options.h"
#include "kernel/registration.h"

namespace {

// ProbeH steps its column letter down from 'z' once per bit; from bit 76 on
// it would reach ".", the field separator, and characters below it.
const int maxProbeHWidth = 75;

void registerProbe(const SD& sd, const Signal& bit, const std::string& label) {
    const char* decal = label.empty() ? bit.nameTag : label.c_str();
    addStandardComponent(nullptr, circleIcon, probe, nullptr, 0, 0, decal, sd, bit, noWires(),
                         noWires(), 0, nullptr, 0, nullptr, 0, 0, 0);
}

void registerByteProbe(const SD& sd, const Signal& in, const std::string& label,
                       ComponentHook pane) {
    const char* decal = label.empty() ? in.nameTag : label.c_str();
    addStandardComponent(nullptr, circleIcon, pane, nullptr, 0, 0, decal, sd, in, noWires(),
                         noWires(), 0, nullptr, 0, nullptr, 0, 0, 0);
}

// The byte probes show eight wires, one bar each.
const int byteProbeWidth = 8;

// Entry 0 holds the last data input, so the most significant bit is drawn
// first.
void gatherByte(int cind, SignalValue* sv) {
    if (phaseTwo->numberOfDataInputs[cind] != byteProbeWidth) {
        std::cerr << "ERROR -- Probe8 at " << phaseTwo->rcpos[cind]
                  << " length error: cannot has more than " << byteProbeWidth << " inputs"
                  << " ,you have " << phaseTwo->numberOfDataInputs[cind] << " inputs "
                  << "\n";
        fatalExit(exitConstructionError);
    }
    for (int i = 0; i < byteProbeWidth; i++)
        sv[i] = phaseThree->currentSignals[phaseTwo->dataInputs[cind][byteProbeWidth - 1 - i]];
}

}  // namespace

// ---- Construction ----------------------------------------------------------

void Probe(const SD& sd, const Signal& in, const std::string& label, int numberOfPartitions,
           const int* partitionSize) {
    if (numberOfPartitions > 0 && partitionSize == nullptr) {
        std::cerr << "ERROR--Partitioned Probe at " << sd.graphicPosition
                  << " with no partitionSize list,"
                  << " in.length = " << in.length << " -- can't continue."
                  << "\n";
        fatalExit(exitConstructionError);
    }
    int partition = 0;
    int count = 0;
    for (int b = in.length - 1; b >= 0; b--) {
        if (numberOfPartitions > 0) {
            int size = partition < numberOfPartitions ? partitionSize[partition]
                                                      : partitionSize[numberOfPartitions - 1];
            if (count == size) {
                Space(sd);
                partition++;
                count = 0;
            }
        }
        registerProbe(sd, in[b], label);
        count++;
    }
}

void ProbeH(const SD& sd, const Signal& in, const std::string& label) {
    if (in.length > maxProbeHWidth) {
        std::cerr << "ERROR -- ProbeH at " << sd.graphicPosition << " length error: "
                  << " in.length = " << in.length << " should be at most " << maxProbeHWidth
                  << "\n";
        fatalExit(exitConstructionError);
    }
    // The bits sit in row "1" of a sub-grid of sd's cell, drawn at sd's level.
    SD row(sd, "1z");
    row.graphicLevel--;
    char* column = row.graphicPosition + strlen(row.graphicPosition) - 1;
    for (int b = 0; b < in.length; b++) {
        if (label.empty() || in.length == 1) Probe(row, in[b], label, 0, nullptr);
        else Probe(row, in[b], label + "[" + std::to_string(b) + "]", 0, nullptr);
        (*column)--;
    }
}

void ProbeByte(const SD& sd, const Signal& in, const std::string& label) {
    registerByteProbe(sd, in, label, probebyte);
}

void ProbeByteH(const SD& sd, const Signal& in, const std::string& label) {
    registerByteProbe(sd, in, label, probebyteh);
}

void Space(const SD& sd) {
    addStandardComponent(nullptr, spaceIcon, "", sd, noWires(), noWires(), noWires());
}

void Module(const SD& sd, const Signal& in, const Signal& out) { Module(sd, "Module", in, out); }

void Module(const SD& sd, const char* tag, const Signal& in, const Signal& out) {
    addStandardComponent(nullptr, rectIcon, nullptr, nullptr, 1, 0, tag, sd, in, noWires(), out, 0,
                         nullptr, 0, nullptr, 0, 0, 0);
}

// ---- Pane hooks ------------------------------------------------------------

// Without a window the probe's drawing is its text line on the error stream.
void probe(int cind) {
    SignalValue v = phaseThree->currentSignals[phaseTwo->dataInputs[cind][0]];
    if (useXDisplay) {
        const ScreenTile& t = phaseTwo->tile[cind];
        drawPane(t.x, t.y, t.w, t.h, v, true, 0.25f);
        return;
    }
    std::cerr << "Time = " << phaseFour->time << "  Probe for " << phaseTwo->decal[cind] << " at "
              << phaseTwo->rcpos[cind] << "  Value = ";
    saySignalValue(v);
    std::cerr << "\n";
    // A lost line ends the run; the program's end reports it.
    if (writeFailed(std::cerr)) done = 1;
}

void probebyte(int cind) {
    SignalValue sv[byteProbeWidth];
    gatherByte(cind, sv);
    const ScreenTile& t = phaseTwo->tile[cind];
    drawPane_byte(t.x, t.y, t.w, t.h, sv, true, 0.25f);
}

void probebyteh(int cind) {
    SignalValue sv[byteProbeWidth];
    gatherByte(cind, sv);
    const ScreenTile& t = phaseTwo->tile[cind];
    drawPane_byte_h(t.x, t.y, t.w, t.h, sv, true, 0.25f);
}
