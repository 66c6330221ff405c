// The passive-input shortcut against the plain rule: random circuits of
// every part the library has, each built and run twice in-process, once
// with the activation lists the components' passive inputs give and once
// with every input active (passiveInputsHonoured false), through the same
// key presses and restarts. After every iteration of the run loop both runs
// must hold the same time, the same number of queued events and the same
// value on every wire; they must write the same text to both streams and
// end (by a Stop part or the stop time) at the same iteration. A failure
// names the seed, the circuit, the iteration, the time and the wire, lists
// the circuit's parts and the operator's actions, and says how to replay
// that one circuit.
//
// The run in CI is fixed: seed 20261220, circuits 0 to 499. Others:
//   TOVRIN_DIFFERENTIAL_SEED=n      the seed; circuit c is made from the seed and c
//   TOVRIN_DIFFERENTIAL_CIRCUITS=n  how many circuits
//   TOVRIN_DIFFERENTIAL_FIRST=c     the number of the first (to replay one)
// for instance (from the top of the checkout)
//   TOVRIN_DIFFERENTIAL_SEED=7 TOVRIN_DIFFERENTIAL_CIRCUITS=20000
//       build/tests/kernel_activation_differential_test
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "display/operator.h"
#include "harness.h"
#include "kernel/activation.h"
#include "kernel/engine.h"
#include "kernel/netlist.h"
#include "kernel/options.h"
#include "kernel/registration.h"
#include "tovrin.h"

namespace {

const uint32_t fixedSeed = 20261220;
const uint32_t fixedCircuits = 500;

uint32_t fromEnvironment(const char* name, uint32_t fallback) {
    const char* s = getenv(name);
    return s && *s ? (uint32_t)strtoul(s, nullptr, 0) : fallback;
}

// ---- Circuits ------------------------------------------------------------------

// One part as built, for the failure report and the coverage count.
struct Part {
    std::string kind;
    std::string position;
    std::vector<std::vector<int>> ports;  // serial numbers, bit 0 first

    bool operator==(const Part& o) const {
        return kind == o.kind && position == o.position && ports == o.ports;
    }
};

// What a build leaves for the run: its parts, the keys bound to switches
// and pulsers, the stop time (0: none).
struct Circuit {
    std::vector<Part> parts;
    std::vector<char> keys;
    uint64_t stopTime = 0;
};

// Builds one random circuit from its own seed, the same one every time.
// Wires come from a pool: the constants Zero and One, the bits of a mask
// constant, and nets that the parts drive, mostly those already driven,
// now and then one not yet driven (a feedback loop, or a wire no part ever
// drives). Flip-flop pins go to constants more often than other inputs, so
// that reset and set held apart by constants come often.
class Generator {
public:
    Generator(uint32_t seed, Circuit& into) : random(seed), circuit(into) {}

    void build() {
        Signal n(netCount, "n");
        unsigned maskWidth = 2 + below(3);
        Signal k(maskWidth, (unsigned)random(), "k");
        nets = &n;
        mask = &k;
        circuit = Circuit();
        if (chance(25)) circuit.stopTime = 20 + below(300);
        int count = 2 + below(4);
        for (int i = 0; i < count; i++) stimulus();
        int parts = 6 + below(30);
        for (int i = 0; i < parts && next + 12 < netCount; i++) part();
        if (chance(8)) stop();
        nets = nullptr;
        mask = nullptr;
    }

private:
    static const int netCount = 220;
    std::mt19937 random;
    Circuit& circuit;
    const Signal* nets = nullptr;
    const Signal* mask = nullptr;
    int next = 0;              // the first net no part drives yet
    std::vector<int> driven;   // the nets some part drives
    std::vector<int> stimuli;  // the nets stimulus parts drive
    int positions = 0;
    char nextKey = 'a';

    unsigned below(unsigned n) { return (unsigned)(random() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    int between(int lo, int hi) { return lo + (int)below((unsigned)(hi - lo + 1)); }

    Signal constant() {
        unsigned c = below(4 + (unsigned)mask->length);
        if (c < 2) return Zero;
        if (c < 4) return One;
        return (*mask)[(int)c - 4];
    }

    // An input wire; `constants` is the percentage of constant picks.
    Signal pick(unsigned constants = 18) {
        unsigned r = below(100);
        if (r < constants) return constant();
        if (r < constants + 6 || driven.empty()) {
            int ahead = next + 8 < netCount ? next + 8 : netCount;
            return (*nets)[(int)below((unsigned)ahead)];
        }
        return (*nets)[driven[below((unsigned)driven.size())]];
    }
    Signal pin() { return pick(40); }
    // A reset or set pin: ZERO often, so that the clock acts.
    Signal level() {
        unsigned r = below(100);
        if (r < 30) return Zero;
        if (r < 38) return One;
        if (r < 46) return (*mask)[(int)below((unsigned)mask->length)];
        return pick(0);
    }
    // A clock pin: often a stimulus part's wire, which changes.
    Signal clockPin() {
        if (stimuli.empty() || chance(50)) return pin();
        return (*nets)[stimuli[below((unsigned)stimuli.size())]];
    }
    // A flip-flop's pins, bit 0 first: reset and set (at `levels`) from
    // level(), the clock (at `clockAt`) from clockPin(), the others from
    // pin(); now and then one repeats another.
    std::vector<Signal> pins(int count, std::vector<int> levels, int clockAt) {
        std::vector<Signal> p;
        for (int i = 0; i < count; i++) {
            bool isLevel = std::find(levels.begin(), levels.end(), i) != levels.end();
            if (i > 0 && chance(8)) p.push_back(Signal(p[below((unsigned)i)]));
            else if (isLevel) p.push_back(level());
            else p.push_back(i == clockAt ? clockPin() : pin());
        }
        return p;
    }

    // An output wire: a net of its own, now and then one already driven,
    // rarely a bit of the mask constant.
    Signal fresh(bool shared) {
        if (shared && chance(10)) return (*mask)[(int)below((unsigned)mask->length)];
        if ((shared && !driven.empty()) || next >= netCount)
            return (*nets)[driven.empty() ? 0 : driven[below((unsigned)driven.size())]];
        driven.push_back(next);
        return (*nets)[next++];
    }

    // Bits joined bit 0 first; no bits give the empty port list.
    static Signal join(const std::vector<Signal>& bits, size_t from = 0) {
        if (from >= bits.size()) return noWires();
        if (from + 1 == bits.size()) return bits[from];
        return (join(bits, from + 1), bits[from]);
    }
    Signal inputs(int width, unsigned constants = 18) {
        std::vector<Signal> bits;
        for (int b = 0; b < width; b++) bits.push_back(pick(constants));
        return join(bits);
    }
    Signal outputs(int width, unsigned sharedPercent = 4) {
        bool shared = chance(sharedPercent);
        std::vector<Signal> bits;
        for (int b = 0; b < width; b++) bits.push_back(fresh(shared));
        return join(bits);
    }

    std::string position() {
        int p = positions++;
        return std::string{char('a' + p / 26 % 26), char('a' + p % 26)};
    }
    void note(const char* kind, const std::string& where, std::vector<const Signal*> ports) {
        Part part{kind, where, {}};
        for (const Signal* s : ports)
            part.ports.emplace_back(s->serialNumber, s->serialNumber + s->length);
        circuit.parts.push_back(part);
    }

    // The rest value of a stimulus part: a constant as a rule, now and
    // then a driven net.
    Signal init() { return chance(90) ? constant() : pick(0); }
    char key(int width) {
        if (chance(10) && !circuit.keys.empty())
            return circuit.keys[below((unsigned)circuit.keys.size())];  // bound twice
        char first = nextKey;
        nextKey = (char)(nextKey + width);
        for (int b = 0; b < width; b++) circuit.keys.push_back((char)(first + b));
        return first;
    }
    // Programmed times from -4 (the earliest) on, small ones often.
    int early(int hi) { return chance(40) ? between(-4, 3) : between(-4, hi); }

    void stimulus() {
        size_t before = driven.size();
        stimulusPart();
        stimuli.insert(stimuli.end(), driven.begin() + (long)before, driven.end());
    }
    void stimulusPart() {
        std::string at = position();
        SD sd(at.c_str());
        switch (below(4)) {
        case 0: {
            Signal out = outputs(1), rest = init();
            int duration = early(20), offset = early(15);
            int period = duration + between(-4, 25);
            if (period < -4) period = -4;
            Clock(sd, out, duration, offset, period, rest);
            note("Clock", at, {&out, &rest});
            break;
        }
        case 1: {
            Signal out = outputs(1), rest = init();
            PowerOn(sd, out, early(40), rest);
            note("PowerOn", at, {&out, &rest});
            break;
        }
        case 2: {
            Signal out = outputs(1), rest = init();
            Pulser(sd, out, key(1), early(30), rest);
            note("Pulser", at, {&out, &rest});
            break;
        }
        default: {
            int width = between(1, 3);
            Signal out = outputs(width), rest = init();
            Switch(sd, out, key(width), rest, chance(50) ? "" : "sw");
            note("Switch", at, {&out, &rest});
            break;
        }
        }
    }

    void stop() {
        std::string at = position();
        Signal in = pick(0);
        Stop(SD(at.c_str()), in);
        note("Stop", at, {&in});
    }

    void part() {
        std::string at = position();
        SD sd(at.c_str());
        unsigned kind = below(30);
        switch (kind) {
        case 0:
        case 1: {
            Signal in = inputs(between(1, 5)), out = outputs(chance(10) ? 2 : 1);
            static void (*const gates[])(const SD&, const Signal&, const Signal&) = {Nand, Nor, Xor,
                                                                                     Xnor};
            static const char* const names[] = {"Nand", "Nor", "Xor", "Xnor"};
            unsigned g = below(4);
            gates[g](sd, in, out);
            note(names[g], at, {&in, &out});
            break;
        }
        case 2: {
            Signal in = inputs(between(2, 3)), out = outputs(1);
            MultiLevelCompare(sd, in, out);
            note("MultiLevelCompare", at, {&in, &out});
            break;
        }
        case 3:
        case 4: {
            int t = between(0, 3), c = between(t == 0 ? 1 : 0, 3);
            Signal inTrue = inputs(t), inComplement = inputs(c), out = outputs(1);
            static void (*const gates[])(const SD&, const Signal&, const Signal&, const Signal&) = {
                Iand, Inand, CiOr, CiNor};
            static const char* const names[] = {"Iand", "Inand", "CiOr", "CiNor"};
            unsigned g = below(4);
            gates[g](sd, inTrue, inComplement, out);
            note(names[g], at, {&inTrue, &inComplement, &out});
            break;
        }
        case 5:
        case 6: {
            // Vector form: one gate over all, or m gates over k inputs each.
            int m = chance(50) ? 1 : between(2, 3), per = between(1, m == 1 ? 5 : 3);
            Signal in = inputs(m * per), out = outputs(m);
            bool isAnd = chance(50);
            if (isAnd) And(sd, in, out);
            else Or(sd, in, out);
            note(isAnd ? "And" : "Or", at, {&in, &out});
            break;
        }
        case 7: {
            // Two-input form, bitwise or with a one-wire operand.
            int w = between(1, 3);
            unsigned shape = below(3);
            Signal in1 = inputs(shape == 1 ? 1 : w), in2 = inputs(shape == 2 ? 1 : w),
                   out = outputs(w);
            bool isAnd = chance(50);
            if (isAnd) And(sd, in1, in2, out);
            else Or(sd, in1, in2, out);
            note(isAnd ? "And2" : "Or2", at, {&in1, &in2, &out});
            break;
        }
        case 8: {
            int w = chance(60) ? 1 : between(2, 3);
            Signal in = inputs(w), out = outputs(w);
            Not(sd, in, out);
            note("Not", at, {&in, &out});
            break;
        }
        case 9:
        case 10: {
            // A bus of several buffers; enabled together they conflict.
            Signal bus = outputs(1);
            int drivers = between(2, 4);
            for (int d = 0; d < drivers; d++) {
                std::string where = d == 0 ? at : position();
                Signal in = pick(), control = pick(25);
                Tsb(SD(where.c_str()), in, control, bus);
                note("Tsb", where, {&in, &control, &bus});
            }
            break;
        }
        case 11:
        case 12:
        case 13: {
            // R, C, D, S; shared outputs keep every input active.
            std::vector<Signal> p = pins(4, {0, 3}, 1);
            Signal in = join(p), q = outputs(1, 12);
            Dff(sd, in, q);
            note("Dff", at, {&p[0], &p[1], &p[2], &p[3], &q});
            break;
        }
        case 14: {
            // R, K, C, J, S.
            std::vector<Signal> p = pins(5, {0, 4}, 2);
            Signal in = join(p), out = outputs(2, 8);
            Jkff(sd, in, out);
            note("Jkff", at, {&p[0], &p[1], &p[2], &p[3], &p[4], &out});
            break;
        }
        case 15: {
            // C, E.
            std::vector<Signal> p = pins(2, {}, 0);
            Signal in = join(p), gc = outputs(1, 8);
            Gate(sd, in, gc);
            note("Gate", at, {&p[0], &p[1], &gc});
            break;
        }
        case 16: {
            Signal in = inputs(between(2, 3)), out = outputs(between(1, 4));
            Counter(sd, in, out);
            note("Counter", at, {&in, &out});
            break;
        }
        case 17: {
            int w = between(1, 4);
            Signal enable = pin(), write = pin(), data = inputs(w), out = outputs(w);
            Register(sd, enable, write, data, out);
            note("Register", at, {&enable, &write, &data, &out});
            break;
        }
        case 18: {
            int n = between(1, 2);
            Signal clear = pin(), set = pin(), enable = pin(), write = pin(), bitIn = pick(),
                   writeAddress = inputs(n), readAddress = inputs(n), bitOut = outputs(1),
                   registerOut = outputs(1 << n);
            BitAddressibleRegister(sd, clear, set, enable, write, bitIn, writeAddress, readAddress,
                                   bitOut, registerOut);
            note("BitAddressibleRegister", at,
                 {&clear, &set, &enable, &write, &bitIn, &writeAddress, &readAddress, &bitOut,
                  &registerOut});
            break;
        }
        case 19: {
            int w = between(1, 4);
            Signal in = inputs(2 * w), out = outputs(w);
            Adder(sd, in, out);
            note("Adder", at, {&in, &out});
            break;
        }
        case 20: {
            int w = between(1, 4);
            Signal in = inputs(w + between(0, 2)), out = outputs(w);
            Increment(sd, in, out);
            note("Increment", at, {&in, &out});
            break;
        }
        case 21: {
            int s = between(1, 2), w = between(1, 3);
            Signal select = inputs(s), data = inputs(w << s), out = outputs(w);
            Mux(sd, select, data, out);
            note("Mux", at, {&select, &data, &out});
            break;
        }
        case 22: {
            int w = between(1, 3);
            Signal enable = pick(), in = inputs(w), out = outputs(1 << w);
            Decoder(sd, enable, in, out);
            note("Decoder", at, {&enable, &in, &out});
            break;
        }
        case 23: {
            int w = between(1, 3);
            Signal in = inputs(1 << w), out = outputs(w), valid = outputs(1);
            Encoder(sd, in, out, valid);
            note("Encoder", at, {&in, &out, &valid});
            break;
        }
        case 24: {
            int a = between(1, 3), bits = between(1, 10), words = 1 << a;
            std::vector<unsigned char> contents((size_t)(words * ((bits - 1) / 8 + 1)));
            for (unsigned char& byte : contents) byte = (unsigned char)random();
            Signal in = inputs(a), out = outputs(bits);
            Rom(sd, in, out, words, bits, contents.data());
            note("Rom", at, {&in, &out});
            break;
        }
        case 25: {
            // Some words beyond the last: writes there are refused.
            int w = between(1, 4), p = between(1, 2), reads = between(1, 2), writes = between(1, 2);
            int words = chance(30) ? (1 << p) - 1 : 1 << p;
            std::vector<Signal> control;
            for (int r = 0; r < reads * p; r++) control.push_back(pick());
            for (int port = 0; port < writes; port++) {
                for (int b = 0; b < p; b++) control.push_back(pick());
                control.push_back(pin());  // strobe
                control.push_back(pin());  // enable
            }
            Signal controlIn = join(control), data = inputs(writes * w), out = outputs(reads * w);
            bool file = chance(50);
            if (file) RegisterFile(sd, controlIn, data, out, words, w, p, reads, writes);
            else Ram(sd, controlIn, data, out, words, w, p, reads, writes);
            note(file ? "RegisterFile" : "Ram", at, {&controlIn, &data, &out});
            break;
        }
        case 26: {
            Signal code = inputs(8), strobe = pin(), enable = pin();
            Signal in = (enable, strobe, code);
            Stderr(sd, in);
            note("Stderr", at, {&in});
            break;
        }
        case 27: {
            Signal strobe = pin(), enable = pin(), data = inputs(between(1, 10));
            Signal control = (enable, strobe);
            bool hex = chance(50);
            if (hex) HexOut(sd, control, data);
            else IntOut(sd, control, data);
            note(hex ? "HexOut" : "IntOut", at, {&control, &data});
            break;
        }
        case 28: {
            unsigned which = below(5);
            if (which == 0) {
                int sizes[] = {1, 2};
                Signal in = inputs(between(1, 4), 5);
                Probe(sd, in, chance(50) ? "" : "P", (int)below(3), sizes);
                note("Probe", at, {&in});
            } else if (which == 1) {
                Signal in = inputs(between(1, 4), 5);
                ProbeH(sd, in, chance(50) ? "" : "H");
                note("ProbeH", at, {&in});
            } else if (which == 2) {
                Signal in = inputs(8, 5);
                bool row = chance(50);
                if (row) ProbeByteH(sd, in, "B");
                else ProbeByte(sd, in, "B");
                note(row ? "ProbeByteH" : "ProbeByte", at, {&in});
            } else if (which == 3) {
                Space(sd);
                note("Space", at, {});
            } else {
                Signal in = inputs(between(1, 3)), out = outputs(between(1, 2));
                Module(sd, in, out);
                note("Module", at, {&in, &out});
            }
            break;
        }
        default: stimulus(); break;
        }
    }
};

// The build function the harness calls: the circuit of buildSeed, into
// *buildInto.
uint32_t buildSeed;
Circuit* buildInto;
void buildRandomCircuit() { Generator(buildSeed, *buildInto).build(); }

// ---- The operator and the run --------------------------------------------------

// Up to `gap` iterations (fewer when the circuit settles), then the action.
struct Action {
    int gap;
    enum { press, restart } what;
    char key;
};

std::vector<Action> script(uint32_t seed, const Circuit& c) {
    std::mt19937 random(seed ^ 0x5bd1e995u);
    std::vector<Action> actions;
    int count = 1 + (int)(random() % 8);
    for (int i = 0; i < count; i++) {
        // Now and then before the first iteration, or right after another.
        int gap = random() % 4 == 0 ? 0 : 1 + (int)(random() % 80);
        unsigned what = random() % 100;
        if (what < 20 || c.keys.empty()) actions.push_back({gap, Action::restart, 0});
        else if (what < 24) actions.push_back({gap, Action::press, 'Z'});  // bound to nothing
        else actions.push_back({gap, Action::press, c.keys[random() % c.keys.size()]});
    }
    return actions;
}

const int tailIterations = 200;

// The state after every iteration, the first entry after the start-up.
struct Trace {
    int wireCount = 0;
    std::vector<SimTime> times;
    std::vector<int> queued;
    std::vector<SignalValue> wires;  // wireCount values per entry
    std::vector<int> actionsDone;
    std::vector<long long> errBytes, outBytes;  // text written up to the entry
    bool ended = false;
    bool passive = false;  // the activation lists have passive inputs
    std::string err, out;
    Circuit circuit;
};

long long bytesWritten(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? (long long)st.st_size : -1;
}

void record(Trace& t, int actionsDone) {
    fflush(nullptr);
    t.times.push_back(now());
    t.queued.push_back(phaseFour->skewHeap.getLength());
    t.wires.insert(t.wires.end(), phaseThree->currentSignals,
                   phaseThree->currentSignals + t.wireCount);
    t.actionsDone.push_back(actionsDone);
    t.errBytes.push_back(bytesWritten(2));
    t.outBytes.push_back(bytesWritten(1));
}

void play(const std::vector<Action>& actions, Trace& t) {
    t.wireCount = phaseTwo->numberOfSignals;
    t.passive = phaseThree->anyPassiveInputs;
    int acted = 0;
    record(t, acted);
    auto step = [&] {
        bool more = phaseFour->runIteration();
        record(t, acted);
        t.ended = !more;
        return more;
    };
    for (const Action& a : actions) {
        for (int i = 0; i < a.gap && !phaseFour->settled(); i++)
            if (!step()) return;
        if (a.what == Action::restart) FunctionKeyOperate(1);
        else pressKey(a.key);
        acted++;
        if (!step()) return;
    }
    for (int i = 0; i < tailIterations && !phaseFour->settled(); i++)
        if (!step()) return;
}

Trace runCircuit(uint32_t seed, bool honoured) {
    Trace t;
    t.err = captureStderr([&] {
        t.out = captureStdout([&] {
            buildSeed = seed;
            buildInto = &t.circuit;
            passiveInputsHonoured = honoured;
            buildCircuit(buildRandomCircuit);
            passiveInputsHonoured = true;
            stopTime = t.circuit.stopTime;
            play(script(seed, t.circuit), t);
        });
    });
    return t;
}

// ---- Comparison ----------------------------------------------------------------

uint32_t circuitSeed(uint32_t seed, uint32_t circuit) {
    return seed * 2654435761u ^ (circuit + 1) * 0x9e3779b9u;
}

std::string describe(const Circuit& c, const std::vector<Action>& actions, int actionsDone) {
    std::ostringstream s;
    s << " circuit (ports in order, bit 0 first):\n";
    for (const Part& p : c.parts) {
        s << "  " << p.kind << " at " << p.position;
        for (const auto& port : p.ports) {
            s << " (";
            for (size_t b = 0; b < port.size(); b++) {
                int w = port[b];
                s << (b ? " " : "") << phaseTwo->signalNames[w];
                // The value of a mask constant's bit.
                if (w > 1 && phaseTwo->constSignals[w])
                    s << "=" << valueName(phaseTwo->signalInitializations[w]);
            }
            s << ")";
        }
        s << "\n";
    }
    if (c.stopTime) s << " stop time " << c.stopTime << "\n";
    s << " actions done before it (gap, action):";
    for (int i = 0; i < actionsDone && i < (int)actions.size(); i++) {
        const Action& a = actions[i];
        s << " " << a.gap << " "
          << (a.what == Action::restart ? std::string("restart")
                                        : std::string("key '") + a.key + "'");
    }
    return s.str() + "\n";
}

// The first entry whose text up to it differs, or -1.
long long firstTextDifference(const std::string& a, const std::string& b,
                              const std::vector<long long>& bytesA) {
    if (a == b) return -1;
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
    for (size_t i = 0; i < bytesA.size(); i++)
        if (bytesA[i] > (long long)at) return (long long)i;
    return (long long)bytesA.size();
}

std::string lineAt(const std::string& text, long long from) {
    if (from >= (long long)text.size()) return "(nothing)";
    size_t end = text.find('\n', (size_t)from);
    return "\"" +
           text.substr((size_t)from,
                       end == std::string::npos ? std::string::npos : end - (size_t)from) +
           "\"";
}

// The first difference of two runs: what differs (empty when nothing
// does) and the entry at which it shows.
struct Difference {
    std::string what;
    size_t entry = 0;
};

Difference difference(const Trace& fast, const Trace& plain) {
    std::ostringstream s;
    size_t entries = std::min(fast.times.size(), plain.times.size());
    long long errAt = firstTextDifference(fast.err, plain.err, fast.errBytes);
    long long outAt = firstTextDifference(fast.out, plain.out, fast.outBytes);
    for (size_t i = 0; i < entries; i++) {
        s << "iteration " << i << " (0: the start-up), time " << plain.times[i] << ": ";
        if (fast.times[i] != plain.times[i]) {
            s << "the time is " << fast.times[i] << " with the shortcut";
            return {s.str(), i};
        }
        for (int w = 0; w < plain.wireCount; w++) {
            SignalValue a = fast.wires[i * fast.wireCount + w];
            SignalValue b = plain.wires[i * plain.wireCount + w];
            if (a == b) continue;
            s << "wire " << w << " (" << phaseTwo->signalNames[w] << ") is " << valueName(a)
              << " with the shortcut and " << valueName(b) << " with every input active";
            return {s.str(), i};
        }
        if (fast.queued[i] != plain.queued[i]) {
            s << fast.queued[i] << " events queued with the shortcut, " << plain.queued[i]
              << " with every input active";
            return {s.str(), i};
        }
        bool onErr = errAt >= 0 && (size_t)errAt <= i;
        if (onErr || (outAt >= 0 && (size_t)outAt <= i)) {
            const std::string& a = onErr ? fast.err : fast.out;
            const std::string& b = onErr ? plain.err : plain.out;
            long long from = i == 0 ? 0 : (onErr ? fast.errBytes : fast.outBytes)[i - 1];
            while (from < (long long)a.size() && from < (long long)b.size() && a[from] == b[from])
                from++;
            while (from > 0 && a[from - 1] != '\n') from--;
            s << "the " << (onErr ? "error stream" : "standard output") << " says "
              << lineAt(a, from) << " with the shortcut and " << lineAt(b, from)
              << " with every input active";
            return {s.str(), i};
        }
        s.str("");
    }
    if (fast.times.size() != plain.times.size() || fast.ended != plain.ended) {
        s << "the run " << (fast.ended ? "ends" : "stops being stepped") << " after "
          << fast.times.size() - 1 << " iterations with the shortcut, "
          << (plain.ended ? "ends" : "stops being stepped") << " after " << plain.times.size() - 1
          << " with every input active";
        return {s.str(), entries - 1};
    }
    return {};
}

// How often the fixed run meets each part and each situation; each must
// come up, or the comparison proves less than it claims.
struct Coverage {
    std::map<std::string, int> parts;
    int circuits = 0, withPassiveInputs = 0, restarts = 0, presses = 0, stopped = 0,
        endedByStopTime = 0, conflicts = 0, flipFlopsHeldByConstants = 0;

    void count(const Trace& t, const std::vector<Action>& actions) {
        circuits++;
        withPassiveInputs += t.passive;
        for (const Part& p : t.circuit.parts) {
            parts[p.kind]++;
            if (p.kind == "Dff" && isConstant(p.ports[0][0]) && isConstant(p.ports[3][0]) &&
                phaseTwo->signalInitializations[p.ports[0][0]] !=
                    phaseTwo->signalInitializations[p.ports[3][0]])
                flipFlopsHeldByConstants++;
        }
        for (int i = 0; i < t.actionsDone.back(); i++)
            (actions[i].what == Action::restart ? restarts : presses)++;
        if (t.ended)
            (t.circuit.stopTime && now() > t.circuit.stopTime ? endedByStopTime : stopped)++;
        conflicts += t.out.find("is trying to drive it to") != std::string::npos;
    }
    static bool isConstant(int serial) { return phaseTwo->constSignals[serial] != 0; }
};

TEST(ActivationDifferential, TheShortcutRunsAsEveryInputActive) {
    uint32_t seed = fromEnvironment("TOVRIN_DIFFERENTIAL_SEED", fixedSeed);
    uint32_t first = fromEnvironment("TOVRIN_DIFFERENTIAL_FIRST", 0);
    uint32_t circuits = fromEnvironment("TOVRIN_DIFFERENTIAL_CIRCUITS", fixedCircuits);
    Coverage coverage;
    int failures = 0;
    for (uint32_t c = first; c < first + circuits; c++) {
        uint32_t s = circuitSeed(seed, c);
        Trace plain = runCircuit(s, false);
        Trace fast = runCircuit(s, true);
        ASSERT_TRUE(plain.circuit.parts == fast.circuit.parts) << "circuit " << c << " differs";
        ASSERT_FALSE(plain.passive) << "circuit " << c << " kept passive inputs";
        std::vector<Action> actions = script(s, plain.circuit);
        coverage.count(fast, actions);
        Difference d = difference(fast, plain);
        if (d.what.empty()) continue;
        int acted = plain.actionsDone[d.entry];
        ADD_FAILURE() << "seed " << seed << " circuit " << c << ": " << d.what << "\n replay with"
                      << " TOVRIN_DIFFERENTIAL_SEED=" << seed << " TOVRIN_DIFFERENTIAL_FIRST=" << c
                      << " TOVRIN_DIFFERENTIAL_CIRCUITS=1\n"
                      << (failures < 3 ? describe(fast.circuit, actions, acted) : "");
        failures++;
    }
    std::ostringstream summary;
    summary << coverage.circuits << " circuits, " << coverage.withPassiveInputs
            << " with passive inputs, " << failures << " differ; parts:";
    for (const auto& p : coverage.parts) summary << " " << p.first << " " << p.second;
    summary << "; " << coverage.presses << " key presses, " << coverage.restarts << " restarts, "
            << coverage.stopped << " runs stopped, " << coverage.endedByStopTime
            << " ended by the stop time, " << coverage.conflicts << " with bus conflicts, "
            << coverage.flipFlopsHeldByConstants << " flip-flops held by constants";
    std::cout << summary.str() << std::endl;
    // The fixed run (or a longer one) must meet every part and situation.
    if (circuits < fixedCircuits) return;
    const char* kinds[] = {"Nand",
                           "Nor",
                           "Xor",
                           "Xnor",
                           "MultiLevelCompare",
                           "Iand",
                           "Inand",
                           "CiOr",
                           "CiNor",
                           "And",
                           "Or",
                           "And2",
                           "Or2",
                           "Not",
                           "Tsb",
                           "Dff",
                           "Jkff",
                           "Gate",
                           "Counter",
                           "Register",
                           "BitAddressibleRegister",
                           "Adder",
                           "Increment",
                           "Mux",
                           "Decoder",
                           "Encoder",
                           "Rom",
                           "Ram",
                           "RegisterFile",
                           "Stderr",
                           "IntOut",
                           "HexOut",
                           "Probe",
                           "ProbeH",
                           "ProbeByte",
                           "ProbeByteH",
                           "Space",
                           "Module",
                           "Clock",
                           "PowerOn",
                           "Pulser",
                           "Switch",
                           "Stop"};
    for (const char* k : kinds) EXPECT_GT(coverage.parts[k], 0) << k << " never built";
    EXPECT_GT(coverage.withPassiveInputs, (int)circuits / 2);
    EXPECT_GT(coverage.presses, (int)circuits);
    EXPECT_GT(coverage.restarts, (int)circuits / 4);
    EXPECT_GT(coverage.stopped, 0);
    EXPECT_GT(coverage.endedByStopTime, 0);
    EXPECT_GT(coverage.conflicts, 0);
    EXPECT_GT(coverage.flipFlopsHeldByConstants, (int)circuits / 10);
}

}  // namespace
