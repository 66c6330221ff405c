// Text output parts: write characters, decimal or hexadecimal numbers to
// the error stream, once for each rise of their strobe during which their
// enable is ONE (the strobe cycle). Medium components: a construction error
// is counted and the part registered all the same. They drive no wires.
#ifndef TOVRIN_TEXTOUT_H
#define TOVRIN_TEXTOUT_H

#include "tovrin_signal.h"

//   in -->+--------+   in, bit 0 up: character code (8 wires), strobe, enable;
//         | Stderr |   written (enable, strobe, code)
//         +--------+
void Stderr(const SD& sd, const Signal& in);

//   control -->+--------+   control: bit 0 strobe, bit 1 enable;
//   data    -->| IntOut |   data: an unsigned number of up to 64 wires,
//              +--------+   written in decimal with a newline
void IntOut(const SD& sd, const Signal& control, const Signal& data);

//   control -->+--------+   as IntOut; data written as lower-case
//   data    -->| HexOut |   hexadecimal digits, no prefix, no newline
//              +--------+
void HexOut(const SD& sd, const Signal& control, const Signal& data);

#endif
