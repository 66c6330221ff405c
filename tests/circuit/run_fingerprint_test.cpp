// Whole-run fingerprints. After every iteration of the run loop the test
// folds the engine's whole observable state into one hash: the time, the
// queue length, every wire's current value, scheduled value and scheduled
// time, and which components are activated. Any change to what the run
// computes or to the order in which equal-time events leave the queue
// changes the hash, so every change to the hot path or the start-up proves
// itself here. The stored values were taken from the run as built; they may
// change only with a change of the run that is meant.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "adder_chain.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "simnet.h"

namespace {

struct Fingerprint {
    uint64_t iterations;
    SimTime time;
    uint64_t hash;
    uint64_t output;  // of what the run wrote
};

bool operator==(const Fingerprint& a, const Fingerprint& b) {
    return a.iterations == b.iterations && a.time == b.time && a.hash == b.hash &&
           a.output == b.output;
}

std::ostream& operator<<(std::ostream& os, const Fingerprint& f) {
    return os << "{" << f.iterations << ", " << f.time << ", 0x" << std::hex << f.hash << ", 0x"
              << f.output << std::dec << "}";
}

// FNV-1a over 64-bit words, with a final rotation per word so that equal
// words in different places do not cancel.
class RunHash {
public:
    void mix(uint64_t v) {
        hash_ = (hash_ ^ v) * 0x100000001b3ull;
        hash_ = (hash_ << 29) | (hash_ >> 35);
    }
    // The state after one iteration.
    void noteState() {
        iterations_++;
        mix(phaseFour->time);
        mix((uint64_t)phaseFour->skewHeap.getLength());
        for (int s = 0; s < phaseTwo->numberOfSignals; s++) {
            mix((uint64_t)phaseThree->currentSignals[s] | (uint64_t)phaseThree->scheduledSignals[s]
                                                              << 8);
            mix(phaseThree->scheduledTimes[s]);
        }
        uint64_t word = 0;
        for (int c = 0; c < phaseTwo->numberOfComponents; c++) {
            if (phaseThree->isActivated(c)) word |= uint64_t(1) << (c & 63);
            if ((c & 63) == 63 || c == phaseTwo->numberOfComponents - 1) {
                mix(word);
                word = 0;
            }
        }
    }
    // Runs iterations until the circuit settles or the loop ends, noting
    // the state after each.
    void settleNoting(uint64_t maxIterations = 10000000) {
        for (uint64_t i = 0; i < maxIterations && !phaseFour->settled(); i++) {
            bool more = phaseFour->runIteration();
            noteState();
            if (!more) return;
        }
    }
    Fingerprint result() const { return {iterations_, phaseFour->time, hash_, outputHash_}; }
    // Runs f, folding what it writes on standard output and standard
    // error into the output hash.
    void noteOutput(const std::function<void()>& f) {
        std::string err;
        std::string out = captureStdout([&] { err = captureStderr(f); });
        for (const std::string* text : {&out, &err}) {
            outputHash_ = (outputHash_ ^ text->size()) * 0x100000001b3ull;
            for (unsigned char ch : *text) outputHash_ = (outputHash_ ^ ch) * 0x100000001b3ull;
        }
    }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
    uint64_t iterations_ = 0;
    uint64_t outputHash_ = 0xcbf29ce484222325ull;
};

// The adder chain on its free-running clock, for ten counter cycles.
TEST(RunFingerprint, AdderChainTenCycles) {
    RunHash h;
    h.noteOutput([&] {
        buildCircuit(adderChain);
        stopTime = 10 * (adderClockPeriod + 18);
        h.noteState();
        h.settleNoting();
    });
    EXPECT_TRUE(done || phaseFour->time > stopTime);
    EXPECT_EQ(h.result(), (Fingerprint{6754, 60294, 0x70940efa6707aa8d, 0x9ae8370af158300b}));
}

// The test bench: the start-up, key 0 (reset released), then key 1 pressed
// 300 times, each press once the circuit has settled; key 0 once more
// asserts reset in the middle of the program and releases it again.
TEST(RunFingerprint, ProcessorThreeHundredPresses) {
    RunHash h;
    bool allSettled = true;
    h.noteOutput([&] {
        buildCircuit(simnet);
        h.noteState();
        h.settleNoting();
        pressKey('0');
        h.settleNoting();
        for (int p = 0; p < 300; p++) {
            if (p == 150 || p == 152) {
                pressKey('0');
                h.settleNoting();
            }
            pressKey('1');
            h.settleNoting();
            allSettled = allSettled && phaseFour->settled();
        }
    });
    EXPECT_TRUE(allSettled);
    EXPECT_EQ(h.result(), (Fingerprint{13122, 39686, 0xe2f040a7ecd25626, 0xfbc522b6baa22436}));
}

}  // namespace
