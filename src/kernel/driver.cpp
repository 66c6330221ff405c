// The driver: the list of phases a run goes through.
#include <iostream>

#include "display/display.h"
#include "kernel/activation.h"
#include "kernel/driver.h"
#include "kernel/engine.h"
#include "kernel/fatal.h"
#include "kernel/lost_output.h"
#include "kernel/netlist.h"
#include "kernel/options.h"
#include "kernel/registration.h"

#include <cstdlib>

#ifdef TOVRIN_LSAN_SUPPRESSIONS
#include "lsan_suppressions.h"

// The sanitizer build's leak check reads these suppressions at the end of
// every program that starts up through here (the phases' arrays live until
// the program ends), with or without LSAN_OPTIONS; any other leak is still
// reported. A clean run's error stream stays as it is: no list of the
// suppressions used (LSAN_OPTIONS can still ask for it).
extern "C" const char* __lsan_default_suppressions() { return lsanSuppressions; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

void (*fatalExitHook)(int status) = nullptr;

void fatalExit(int status) {
    if (fatalExitHook) fatalExitHook(status);
    exit(status);
}

// The registration lists become the flat netlist. Ending phase one reports
// the numbers of components and signals, or stops the program after
// counted construction errors; a stop that a hook turns into an exception
// leaves both phases for kernelResetForTest.
static void flatten() {
    phaseTwo = new PhaseTwo();
    phaseTwo->listsToArrays();
    phaseOne->endPhase();
    delete phaseOne;
    phaseOne = nullptr;
}

void startUp(void (*build)(), const char* programName) {
    build();
    flatten();
    // The counts are the run's first lines on the error stream: lost, the
    // run ends before any window opens.
    if (writeFailed(std::cerr)) endIfOutputLost(programName);
    phaseThree = new PhaseThree();
    phaseThree->checkConnectivity();
    phaseThree->formActivationLists();
    phaseFour = new PhaseFour();
    displayStart();
}

void tearDown() {
    displayEnd();
    delete phaseFour;
    phaseFour = nullptr;
    delete phaseThree;
    phaseThree = nullptr;
    delete phaseTwo;
    phaseTwo = nullptr;
}

void Sim(int argc, char** argv, void (*build)()) {
    commandLine(argc, argv);
    startUp(build, argv[0]);
    if (!earlyExitFlag) phaseFour->run();
    tearDown();
    endIfOutputLost(argv[0]);
}

void kernelResetForTest() {
    tearDown();
    delete phaseOne;
    phaseOne = new PhaseOne();
    phaseOne->signalList.add(0, ZERO, "Zero[0]", 1);
    phaseOne->signalList.add(1, ONE, "One[0]", 1);
    phaseOne->signalList.numberOfSignals = 2;
}
