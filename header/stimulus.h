// Stimulus parts: keyboard switches and pulsers, power-on parts, free-running
// clocks and the stop part. Their construction functions run while the
// circuit is built; their run-time hooks (key, evaluation and pane hooks)
// are the library's own, called by the run loop and the operator-key
// dispatch with the component index. They are small components: a
// construction error (a missing wire, a programmed time below -4) ends the
// program at once with status 1, and every hook drives only the first
// output wire.
#ifndef TOVRIN_STIMULUS_H
#define TOVRIN_STIMULUS_H

#include <string>

#include "tovrin_signal.h"

//        +--------+
//        | Switch |--> out   one part per bit, highest bit first
//        +--------+          key of bit b: keyChar + (width - 1 - b)
// Small component, delays 7/10. Key hook toggleSwitch: the first call after
// each (re)start drives the rest value (the present value of init bit 0),
// later key presses alternate the active value (its complement) and the rest
// value. Caption: keyChar, ":", then label or the name of out bit 0.
void Switch(const SD& sd, const Signal& out, char keyChar, const Signal& init,
            const std::string& label);

//        +--------+
//        | Pulser |--> out   drives out bit 0
//        +--------+
// Small component, 7/10, and the timed return duration+4/duration+9. Key
// hook togglePulser: rest value at (re)start; a press drives the active
// value, then the rest value again after duration.
void Pulser(const SD& sd, const Signal& out, char keyChar, int duration, const Signal& init);

//        +---------+
//        | PowerOn |--> out  drives out bit 0
//        +---------+
// Rest value at each (re)start, the active value after time (time+4/time+9).
void PowerOn(const SD& sd, const Signal& out, int time, const Signal& init);

//        +-------+
//        | Clock |--> out    drives out bit 0
//        +-------+
// Rest value at (re)start, the active value offset later, then duration of
// active and period - duration of rest, each phase timed from the settled
// value before it (+4 quick, +9 lazy).
void Clock(const SD& sd, const Signal& out, int duration, int offset, int period,
           const Signal& init);

//   in -->+------+
//         | Stop |           sets done when in bit 0 is ONE
//         +------+
void Stop(const SD& sd, const Signal& in);

#endif
