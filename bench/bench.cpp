// Benchmarks of the simulator, printed as key=value lines for bench/run.
//   tovrin_bench adders <cycles>     64 chained 16-bit ripple-carry adders
//   tovrin_bench processor <cycles>  the processor running its ROM program
//   tovrin_bench display <presses>   repaint and key-press times (X server)
//   tovrin_bench queue-log <cycles> <file>    the adder chain's queue operations
//   tovrin_bench_uncounted queue-replay <file> [runs]   those alone, timed
// The run benchmarks time the iteration loop alone; building the circuit
// and the start-up (drawing, first activation, key hooks) are reported
// apart as startup_seconds. Built twice: tovrin_bench links the counting
// copy of the simulator and reports the transitions; tovrin_bench_uncounted
// links the real one, for the times (bench/compare.py) and instruction
// counts (bench/instructions).
#include <sys/resource.h>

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

#include "adder_chain.h"
#include "display/display.h"
#include "display/operator.h"
#include "display/rendering.h"
#include "display/windex.h"
#include "kernel/activation.h"
#include "kernel/driver.h"
#include "kernel/engine.h"
#include "kernel/netlist.h"
#include "kernel/options.h"
#include "kernel/wire_values.h"
#include "processor.h"
#include "simnet.h"
#include "tovrin.h"

#ifdef TOVRIN_COUNT_TRANSITIONS
extern uint64_t tovrinTransitionCount, tovrinDefiniteTransitionCount, tovrinXxxTransitionCount;
extern std::vector<std::pair<uint64_t, int>>* tovrinQueueLog;
#endif

// Builds a circuit and takes it to the start of the run through the
// driver's start-up, quietly (its counts and warnings go nowhere); opens
// the window only when withWindow is set.
static void buildAndPrepare(void (*build)(), bool withWindow = false) {
    kernelResetForTest();
    resetOptions();
    useXDisplay = withWindow ? 1 : 0;
    std::streambuf* saved = std::cerr.rdbuf(nullptr);
    startUp(build, "tovrin_bench");
    std::cerr.rdbuf(saved);
}

static double userSeconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (double)u.ru_utime.tv_sec + (double)u.ru_utime.tv_usec * 1e-6;
}

struct LoopTimes {
    double startup = 0, wall = 0, user = 0;
};

// Builds the circuit and takes it through the start-up, then times the
// iteration loop as PhaseFour::run runs it, to the stop time, calling
// afterIteration after each iteration.
template <class AfterIteration>
static LoopTimes timedRun(void (*build)(), uint64_t stop, AfterIteration afterIteration) {
    LoopTimes t;
    auto t0 = std::chrono::steady_clock::now();
    buildAndPrepare(build);
    stopTime = stop;
    phaseFour->runStartup();
#ifdef TOVRIN_COUNT_TRANSITIONS
    tovrinTransitionCount = tovrinDefiniteTransitionCount = tovrinXxxTransitionCount = 0;
#endif
    auto t1 = std::chrono::steady_clock::now();
    double u1 = userSeconds();
    while (!done) {
        if (!phaseFour->runIteration()) break;
        afterIteration();
    }
    t.user = userSeconds() - u1;
    auto t2 = std::chrono::steady_clock::now();
    t.startup = std::chrono::duration<double>(t1 - t0).count();
    t.wall = std::chrono::duration<double>(t2 - t1).count();
    return t;
}

static void report(const char* name, const LoopTimes& t, double cycles) {
    printf("bench=%s\n", name);
    printf("components=%d\nsignals=%d\n", phaseTwo->numberOfComponents, phaseTwo->numberOfSignals);
    printf("startup_seconds=%.6f\nseconds=%.6f\nuser_seconds=%.6f\n", t.startup, t.wall, t.user);
#ifdef TOVRIN_COUNT_TRANSITIONS
    // transitions counts every change the run loop applies; of those,
    // definite_transitions the changes to ZERO or ONE, xxx_transitions the
    // changes to XXX.
    uint64_t n = tovrinTransitionCount;
    printf("transitions=%llu\ndefinite_transitions=%llu\nxxx_transitions=%llu\n",
           (unsigned long long)n, (unsigned long long)tovrinDefiniteTransitionCount,
           (unsigned long long)tovrinXxxTransitionCount);
    printf("transitions_per_second=%.0f\n", (double)n / t.wall);
    printf("ns_per_transition=%.2f\n", t.wall * 1e9 / (double)n);
#endif
    printf("cycles=%.0f\ncycles_per_second=%.0f\n", cycles, cycles / t.wall);
    printf("sim_time=%llu\n", (unsigned long long)phaseFour->time);
}

// Every input vector (count value) is checked: once a falling clock edge is
// applied, and at the end of the run. The counter answers an edge no sooner
// than 13 units later, so the last adder still holds the settled sum of the
// count before the edge: (adders + 1) times the count.
struct SumCheck {
    long vectors = 0, wrong = 0;
    SignalValue clockWas = UNINITIALIZED;

    void check() {
        vectors++;
        int count = integerFromSignals(adderWidth, countWires);
        int sum = integerFromSignals(adderWidth, lastSumWires);
        if (count < 0 || sum != (((adderCount + 1) * count) & 0xffff)) wrong++;
    }
    void afterIteration() {
        SignalValue v = phaseThree->currentSignals[adderClockWire];
        if (v == ZERO && clockWas == ONE) check();
        if (v == ZERO || v == ONE) clockWas = v;
    }
};

static int runAdders(long cycles) {
    SumCheck sums;
    LoopTimes t = timedRun(adderChain, (uint64_t)cycles * (adderClockPeriod + 18),
                           [&] { sums.afterIteration(); });
    sums.check();
    report("adders", t, (double)cycles);
    int count = integerFromSignals(adderWidth, countWires);
    printf("count=%d\nlast_sum=%d\nexpected_sum=%d\n", count,
           integerFromSignals(adderWidth, lastSumWires), ((adderCount + 1) * count) & 0xffff);
    printf("vectors=%ld\nwrong=%ld\nvectors_per_second=%.1f\n", sums.vectors, sums.wrong,
           (double)sums.vectors / t.wall);
    return sums.wrong ? 1 : 0;
}

// ---- The event queue alone ------------------------------------------------

// A queue operation as the counting build logs it: an insertion of an
// event at time for wire, or (time ~0) a removal of the root, which held
// wire.
struct QueueOperation {
    uint64_t time;
    int wire;
};

// Counting build: runs the adder chain as runAdders does and writes every
// queue operation of its iteration loop, in order, to path.
static int logQueue(long cycles, const char* path) {
#ifdef TOVRIN_COUNT_TRANSITIONS
    std::vector<std::pair<uint64_t, int>> log;
    SumCheck sums;
    tovrinQueueLog = &log;  // the start-up's operations too: the queue starts empty
    timedRun(adderChain, (uint64_t)cycles * (adderClockPeriod + 18),
             [&] { sums.afterIteration(); });
    tovrinQueueLog = nullptr;
    FILE* f = fopen(path, "wb");
    if (!f) return 1;
    for (const auto& op : log) {
        QueueOperation q = {op.first, op.second};
        fwrite(&q, sizeof q, 1, f);
    }
    fclose(f);
    printf("queue_operations=%zu\n", log.size());
    return 0;
#else
    (void)cycles;
    (void)path;
    fprintf(stderr, "the queue is logged by tovrin_bench\n");
    return 2;
#endif
}

// One replay on a fresh queue; returns the removals that took another
// event than the logged run's. Out of line, so that bench/instructions
// can count it alone. Insertions go through add, which makes one call more
// than the engine's inlined insertion.
__attribute__((noinline)) static long replayOnce(const std::vector<QueueOperation>& ops) {
    SkewHeap* heap = new SkewHeap;  // its nodes go with the process, as the engine's do
    long wrong = 0;
    for (const QueueOperation& op : ops) {
        if (op.time != ~uint64_t(0)) {
            heap->add(Event(op.time, signalChange, op.wire, ZERO));
            continue;
        }
        if (heap->isEmpty()) {
            wrong++;
            continue;
        }
        wrong += heap->top()->signalSerialNumber != op.wire;
        heap->removeMin();
    }
    return wrong;
}

// Replays a logged run on a fresh queue of the real engine's code, runs
// times, and reports the best time: the same insertions and removals in
// the same order build the same trees, so every removal must take the
// event the logged run took; a different one fails the replay.
static int replayQueue(const char* path, int runs) {
    std::vector<QueueOperation> ops;
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    QueueOperation q;
    while (fread(&q, sizeof q, 1, f) == 1) ops.push_back(q);
    fclose(f);
    double best = 1e9;
    long wrong = 0;
    for (int r = 0; r < runs; r++) {
        double u0 = userSeconds();
        wrong = replayOnce(ops);
        best = std::min(best, userSeconds() - u0);
    }
    printf("queue_operations=%zu\nqueue_user_seconds=%.6f\nqueue_wrong=%ld\n", ops.size(), best,
           wrong);
    return wrong ? 1 : 0;
}

static int runProcessor(long cycles) {
    // A clock cycle lasts its period plus 18 units of indeterminate edges.
    LoopTimes t = timedRun(benchProcessor, (uint64_t)cycles * (benchClockPeriod + 18), [] {});
    report("processor", t, (double)cycles);
    return 0;
}

// ---- Display: repaint and key-press times under an X server ----------------

static void settleRun() {
    while (!done && !phaseFour->settled())
        if (!phaseFour->runIteration()) break;
}

static double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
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
    CharacterKeyOperate('0');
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
        CharacterKeyOperate('1');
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
        fprintf(stderr,
                "usage: tovrin_bench adders|processor|display <cycles or presses>\n"
                "       tovrin_bench queue-log <cycles> <file>\n"
                "       tovrin_bench queue-replay <file> [runs]\n");
        return 2;
    }
    long cycles = argc > 2 ? atol(argv[2]) : 100;
    if (!strcmp(argv[1], "adders")) return runAdders(cycles);
    if (!strcmp(argv[1], "processor")) return runProcessor(cycles);
    if (!strcmp(argv[1], "display")) return runDisplay(cycles);
    if (!strcmp(argv[1], "queue-log") && argc > 3) return logQueue(cycles, argv[3]);
    if (!strcmp(argv[1], "queue-replay"))
        return replayQueue(argv[2] ? argv[2] : "", argc > 3 ? atoi(argv[3]) : 5);
    fprintf(stderr, "unknown benchmark %s\n", argv[1]);
    return 2;
}
