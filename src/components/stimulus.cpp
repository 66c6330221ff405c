// Stimulus parts: Switch, Pulser, PowerOn, Clock and Stop.
// Every part acts on its first output wire only. The rest value is read
// afresh from the init wire each time a hook acts (init is normally Zero or
// One); the active value is its complement.
#include "stimulus.h"

#include <iostream>

#include "components/components.h"
#include "display/display.h"
#include "display/icons.h"
#include "kernel/activation.h"
#include "kernel/constants.h"
#include "kernel/engine.h"
#include "kernel/fatal.h"
#include "kernel/netlist.h"
#include "kernel/options.h"
#include "kernel/registration.h"
#include "kernel/wire_values.h"

namespace {

// Construction errors of small components end the program at once.
[[noreturn]] void lengthError(const char* part, const SD& sd, const char* what, int width,
                              const Signal& init) {
    std::cerr << "ERROR -- " << part << " at " << sd.graphicPosition << " length error: "
              << " " << what << ".length = " << width << " init.length = " << init.length << "\n";
    fatalExit(exitConstructionError);
}

// A part must have a wire to drive (or read) and an init wire to read.
void checkWires(const char* part, const SD& sd, const char* what, const Signal& wires,
                const Signal& init) {
    if (wires.length < 1 || init.length < 1) lengthError(part, sd, what, wires.length, init);
}

// A programmed time t asks for changes t + 4 and t + 9 after the present
// time (altSignalTransition); below -4 the first would lie before it.
void checkTime(const char* part, const SD& sd, const char* what, int t) {
    const int earliest = -defaultQuickTimeDelta;
    if (t >= earliest) return;
    std::cerr << "ERROR -- " << part << " at " << sd.graphicPosition << " time error: "
              << " " << what << " = " << t << " should not be below " << earliest << "\n";
    fatalExit(exitConstructionError);
}

SignalValue restValue(int cind, int initParameter) {
    return phaseThree->currentSignals[phaseTwo->integerParameters[cind][initParameter]];
}

void drive(int cind, SignalValue v) {
    phaseFour->signalTransition(phaseTwo->outputs[cind][0], v, smallQuickTime, smallLazyTime);
}

}  // namespace

// ---- Construction ----------------------------------------------------------

void Switch(const SD& sd, const Signal& out, char keyChar, const Signal& init,
            const std::string& label) {
    std::string caption(1, keyChar);
    caption += ":";
    caption += label.empty() ? std::string(out[0].nameTag) : label;
    if (out.length == 0) return;
    if (init.length < 1) lengthError("Switch", sd, "out", out.length, init);
    int initSerial = init.serialNumber[0];
    for (int b = out.length - 1; b >= 0; b--) {
        char key = (char)(unsigned char)((unsigned char)keyChar + (out.length - 1 - b));
        phaseOne->switchList.add(out.serialNumber[b], key);
        addStandardComponent(nullptr, rectIcon, switchPane, toggleSwitch, 0, 1, caption.c_str(), sd,
                             noWires(), noWires(), out[b], 1, &initSerial, 0, nullptr, 0, 0, 0);
    }
}

void Pulser(const SD& sd, const Signal& out, char keyChar, int duration, const Signal& init) {
    checkWires("Pulser", sd, "out", out, init);
    checkTime("Pulser", sd, "duration", duration);
    int parameters[2] = {duration, init.serialNumber[0]};
    char caption[2] = {keyChar, 0};
    phaseOne->switchList.add(out.serialNumber[0], keyChar);
    addStandardComponent(nullptr, rectIcon, switchPane, togglePulser, 0, 1, caption, sd, noWires(),
                         noWires(), out, 2, parameters, 0, nullptr, 0, 0, 0);
}

void PowerOn(const SD& sd, const Signal& out, int time, const Signal& init) {
    checkWires("PowerOn", sd, "out", out, init);
    checkTime("PowerOn", sd, "time", time);
    int parameters[2] = {time, init.serialNumber[0]};
    addStandardComponent(powerOn, rectIcon, switchPane, nullptr, 0, 1, "PowerOn", sd, noWires(),
                         noWires(), out, 2, parameters, 0, nullptr, 0, 0, 0);
}

void Clock(const SD& sd, const Signal& out, int duration, int offset, int period,
           const Signal& init) {
    checkWires("Clock", sd, "out", out, init);
    checkTime("Clock", sd, "duration", duration);
    checkTime("Clock", sd, "offset", offset);
    checkTime("Clock", sd, "period", period);
    checkTime("Clock", sd, "period - duration", period - duration);
    int parameters[4] = {duration, offset, period, init.serialNumber[0]};
    addStandardComponent(clock, rectIcon, switchPane, nullptr, 0, 1, "Clock", sd, noWires(),
                         noWires(), out, 4, parameters, 0, nullptr, 0, 0, 0);
}

void Stop(const SD& sd, const Signal& in) {
    if (in.length < 1) {
        std::cerr << "ERROR -- Stop at " << sd.graphicPosition << " length error: "
                  << " in.length = " << in.length << "\n";
        fatalExit(exitConstructionError);
    }
    addStandardComponent(stop, rectIcon, "Stop", sd, in, noWires(), noWires());
}

// ---- Run time --------------------------------------------------------------

// State 0 (after a (re)start): rest value; then key presses alternate.
void toggleSwitch(int cind) {
    int& state = phaseTwo->state[cind];
    SignalValue rest = restValue(cind, 0);
    if (state == 0) {
        drive(cind, rest);
        state = 1;
    } else {
        drive(cind, complement(rest));
        state = 0;
    }
}

// State 0: rest value. State 1: a key press starts a pulse of `duration`.
void togglePulser(int cind) {
    int& state = phaseTwo->state[cind];
    SignalValue rest = restValue(cind, 1);
    if (state == 0) {
        drive(cind, rest);
        state = 1;
        return;
    }
    drive(cind, complement(rest));
    phaseFour->altSignalTransition(phaseTwo->outputs[cind][0], rest,
                                   phaseTwo->integerParameters[cind][0]);
}

// Flips once per run: rest value at once, the active value after `time`.
void powerOn(int cind) {
    int& state = phaseTwo->state[cind];
    if (state != 0) return;
    SignalValue rest = restValue(cind, 1);
    drive(cind, rest);
    phaseFour->altSignalTransition(phaseTwo->outputs[cind][0], complement(rest),
                                   phaseTwo->integerParameters[cind][0]);
    state = 1;
}

// States: 1 waiting for the settled rest value before the offset, 2 active
// phase pending or running, 3 rest phase. Each phase is timed from the
// settled value before it; the intermediate XXX does nothing.
void clock(int cind) {
    int& state = phaseTwo->state[cind];
    const int* p = phaseTwo->integerParameters[cind];
    int duration = p[0], offset = p[1], period = p[2];
    int wire = phaseTwo->outputs[cind][0];
    SignalValue off = phaseThree->currentSignals[p[3]];
    SignalValue on = complement(off);
    SignalValue out = phaseThree->currentSignals[wire];
    if (state == 0) {
        drive(cind, off);
        state = 1;
    }
    switch (state) {
    case 1:
        if (out == off) {
            phaseFour->altSignalTransition(wire, on, offset);
            state = 2;
        }
        break;
    case 2:
        if (out == on) {
            phaseFour->altSignalTransition(wire, off, duration);
            state = 3;
        }
        break;
    case 3:
        if (out == off) {
            phaseFour->altSignalTransition(wire, on, period - duration);
            state = 2;
        }
        break;
    default: break;
    }
}

void stop(int cind) {
    if (phaseThree->currentSignals[phaseTwo->dataInputs[cind][0]] == ONE) done = 1;
}

void switchPane(int cind) {
    const ScreenTile& t = phaseTwo->tile[cind];
    drawPane(t.x, t.y, t.w, t.h, phaseThree->currentSignals[phaseTwo->outputs[cind][0]], false,
             0.25f);
}
