// Benchmarks of the simulator, printed as key=value lines for bench/run.
//   tovrin_bench adders <cycles>     64 chained 16-bit ripple-carry adders
//   tovrin_bench processor <cycles>  the processor running its ROM program
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

#include "display/display.h"
#include "display/phasefive.h"
#include "display/windex.h"
#include "kernel/kernel.h"
#include "kernel/options.h"
#include "adder_chain.h"
#include "tovrin.h"

extern uint64_t tovrinTransitionCount;

// Builds a circuit and takes it to the start of the run, quietly; opens
// the window only when withWindow is set.
static void buildAndPrepare(void (*build)(), bool withWindow = false) {
    kernelResetForTest();
    resetOptions();
    useXDisplay = withWindow ? 1 : 0;
    std::streambuf* saved = std::cerr.rdbuf(nullptr);
    build();
    phaseTwo = new PhaseTwo();
    phaseTwo->listsToArrays();
    delete phaseOne;
    phaseOne = nullptr;
    phaseThree = new PhaseThree();
    phaseThree->formActivationLists();
    phaseFour = new PhaseFour();
    displayStart();
    std::cerr.rdbuf(saved);
}

static void report(const char* name, double seconds, uint64_t transitions, double cycles) {
    printf("bench=%s\n", name);
    printf("components=%d\nsignals=%d\n", phaseTwo->numberOfComponents,
           phaseTwo->numberOfSignals);
    printf("seconds=%.6f\ntransitions=%llu\n", seconds, (unsigned long long)transitions);
    printf("transitions_per_second=%.0f\n", transitions / seconds);
    printf("ns_per_transition=%.2f\n", seconds * 1e9 / (double)transitions);
    printf("cycles=%.0f\ncycles_per_second=%.0f\n", cycles, cycles / seconds);
    printf("sim_time=%llu\n", (unsigned long long)phaseFour->time);
}

static int runAdders(long cycles) {
    buildAndPrepare(adderChain);
    stopTime = (uint64_t)cycles * (adderClockPeriod + 18);
    tovrinTransitionCount = 0;
    auto t0 = std::chrono::steady_clock::now();
    phaseFour->run();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    report("adders", s, tovrinTransitionCount, (double)cycles);
    // The last adder holds (adders + 1) times the count, once settled.
    int count = integerFromSignals(adderWidth, countWires);
    int sum = integerFromSignals(adderWidth, lastSumWires);
    printf("count=%d\nlast_sum=%d\nexpected_sum=%d\n", count, sum,
           ((adderCount + 1) * count) & 0xffff);
    return 0;
}

void benchProcessor();  // places the processor and memory with a clock and power-on
extern const int benchClockPeriod;
static int runProcessor(long cycles) {
    buildAndPrepare(benchProcessor);
    // A clock cycle lasts its period plus 18 units of indeterminate edges.
    stopTime = (uint64_t)cycles * (benchClockPeriod + 18);
    tovrinTransitionCount = 0;
    auto t0 = std::chrono::steady_clock::now();
    phaseFour->run();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    report("processor", s, tovrinTransitionCount, (double)cycles);
    return 0;
}

// ---- Display: repaint and key-press times under an X server ----------------

void simnet();

static void settleRun() {
    while (!done && !phaseFour->settled())
        if (!phaseFour->runIteration()) break;
}

static void pressKeyChar(char key) {
    for (int j = 0; j < phaseTwo->numberOfSwitches; j++)
        if (phaseTwo->activationsFromWindow[j][0] == key) {
            int c = phaseTwo->activationsFromWindow[j][1];
            phaseTwo->xEventTriggered[c](c);
        }
}

static double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
        .count();
}

static int runDisplay(long presses) {
    buildAndPrepare(simnet, true);
    Windex* w = phaseFive->windexPointer;
    if (!w->display) {
        fprintf(stderr, "display benchmark: no X display\n");
        return 1;
    }
    phaseFour->runStartup();
    settleRun();
    pressKeyChar('0');
    settleRun();
    XSync(w->display, False);

    auto repaintMs = [&](int level) {
        phaseFive->currentGraphicDisplayLevel = level;
        double best = 1e9;
        for (int i = 0; i < 10; i++) {
            auto t0 = std::chrono::steady_clock::now();
            phaseFive->repaint();
            XSync(w->display, False);
            best = std::min(best, msSince(t0));
        }
        return best;
    };
    double level1 = repaintMs(1);
    double deepest = repaintMs(phaseTwo->maxGraphicDisplayLevel);
    phaseFive->currentGraphicDisplayLevel = 1;
    phaseFive->repaint();

    std::vector<double> times;
    for (long i = 0; i < presses; i++) {
        auto t0 = std::chrono::steady_clock::now();
        pressKeyChar('1');
        settleRun();
        XSync(w->display, False);
        times.push_back(msSince(t0));
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times) sum += t;
    printf("bench=display\n");
    printf("repaint_level1_ms=%.2f\nrepaint_deepest_ms=%.2f\ndeepest_level=%d\n", level1, deepest,
           phaseTwo->maxGraphicDisplayLevel);
    printf("presses=%ld\npress_mean_ms=%.2f\npress_median_ms=%.2f\npress_max_ms=%.2f\n", presses,
           sum / times.size(), times[times.size() / 2], times.back());
    displayEnd();
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: tovrin_bench adders|processor|display <cycles or presses>\n");
        return 2;
    }
    long cycles = argc > 2 ? atol(argv[2]) : 100;
    if (!strcmp(argv[1], "adders")) return runAdders(cycles);
    if (!strcmp(argv[1], "processor")) return runProcessor(cycles);
    if (!strcmp(argv[1], "display")) return runDisplay(cycles);
    fprintf(stderr, "unknown benchmark %s\n", argv[1]);
    return 2;
}
