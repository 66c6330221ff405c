// Probes and layout parts: one-bit probes in a column (Probe) or a row
// (ProbeH), the 8-bit probes, the empty cell and the module box. They take
// no part in the logic; the probes' pane hooks draw their wires' values or,
// without a window (-X), write the probe text line on the error stream.
// Small components: a construction error ends the program with status 1.
#ifndef TOVRIN_PROBES_H
#define TOVRIN_PROBES_H

#include <string>

#include "tovrin_signal.h"

//   in -->( Probe )   one part per bit, highest bit first, stacked in sd's
//                     cell; with numberOfPartitions > 0 an empty cell goes
//                     between groups of partitionSize[k] probes (the last
//                     size repeats). Caption: label, or the bit's name.
void Probe(const SD& sd, const Signal& in, const std::string& label, int numberOfPartitions,
           const int* partitionSize);

//   in -->( ProbeH )  one probe per bit in a row, bit 0 first: bit b sits at
//                     sd's position plus the field "1" and column 'z' - b.
//                     Captions label[b] (label alone for one wire), or the
//                     bits' names when label is empty. At most 75 bits.
void ProbeH(const SD& sd, const Signal& in, const std::string& label);

//   in -->( ProbeByte )   eight bars in a column, bit 7 on top
//   in -->( ProbeByteH )  eight bars in a row, bit 7 on the left
// The width (8 wires) is tested when the probe is first drawn.
void ProbeByte(const SD& sd, const Signal& in, const std::string& label);
void ProbeByteH(const SD& sd, const Signal& in, const std::string& label);

// An empty cell: takes a slice of its position's tile and draws nothing.
void Space(const SD& sd);

//   in -->+--------+--> out   module box: no behaviour; drawn only at its
//         | Module |          own graphic level; its outputs count as driven
//         +--------+
void Module(const SD& sd, const Signal& in, const Signal& out);
void Module(const SD& sd, const char* tag, const Signal& in, const Signal& out);

#endif
