// Long runs: the reference run repeated through restarts (F1) in one
// process, with the window open on a private X server, gives the same
// values at the same times every time, and the process does not grow.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../display/xsession.h"
#include "display/display.h"
#include "display/operator.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "simnet.h"

namespace {

const int kPresses = 140;
const int kRepetitions = 100;

struct PressRecord {
    SimTime at, settledAt;
    uint64_t valuesHash;
    bool operator==(const PressRecord& o) const {
        return at == o.at && settledAt == o.settledAt && valuesHash == o.valuesHash;
    }
};

uint64_t hashWires() {
    uint64_t h = 1469598103934665603ull;
    for (int s = 0; s < phaseTwo->numberOfSignals; s++)
        h = (h ^ (uint64_t)phaseThree->currentSignals[s]) * 1099511628211ull;
    return h;
}

PressRecord press(char key) {
    PressRecord r;
    r.at = now();
    pressKey(key);
    settle();
    r.settledAt = now();
    r.valuesHash = hashWires();
    return r;
}

std::vector<PressRecord> referenceRun() {
    std::vector<PressRecord> run;
    // A pending restart is carried out by the next iteration, settled or not.
    if (reStart) phaseFour->runIteration();
    settle();
    run.push_back({0, now(), hashWires()});
    run.push_back(press('0'));
    for (int p = 0; p < kPresses; p++) run.push_back(press('1'));
    return run;
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

TEST(Soak, ReferenceRunRepeatsThroughRestartsWithoutGrowing) {
    REQUIRE_X_SERVER();
    setenv("DISPLAY", xsession::Server::get().name.c_str(), 1);
    std::string err = captureStderr([] { buildCircuit(simnet, true); });
    ASSERT_EQ(err.find("Unable to open X Window"), std::string::npos) << err;

    std::vector<PressRecord> first = referenceRun();
    EXPECT_EQ(first[0].settledAt, 223u);
    long rssAfterWarmUp = 0;
    for (int rep = 1; rep <= kRepetitions; rep++) {
        FunctionKeyOperate(1);    // F1: restart at time zero
        CharacterKeyOperate(12);  // control-l: a full repaint, tabs recorded again
        std::vector<PressRecord> again = referenceRun();
        ASSERT_EQ(again.size(), first.size());
        for (size_t p = 0; p < first.size(); p++)
            ASSERT_TRUE(again[p] == first[p])
                << "repetition " << rep << ", press " << p << ": at " << again[p].at << " (first "
                << first[p].at << "), settled " << again[p].settledAt << " (first "
                << first[p].settledAt << ")";
        if (rep == 10) rssAfterWarmUp = residentKiB();
    }
    long rssAtEnd = residentKiB();
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed memory in quarantine, so resident size says
    // nothing about growth there.
    (void)rssAfterWarmUp;
    (void)rssAtEnd;
#else
    EXPECT_LT(rssAtEnd - rssAfterWarmUp, 1024)
        << "grew from " << rssAfterWarmUp << " KiB to " << rssAtEnd << " KiB";
#endif
    displayEnd();
}
