// The driver: the list of phases a run goes through.
#include <iostream>

#include "display/display.h"
#include "kernel/kernel.h"
#include "kernel/options.h"
#include "kernel/output.h"

#include <cstdlib>

void resetBusOwnershipForTest();

void (*fatalExitHook)(int status) = nullptr;

void fatalExit(int status) {
    if (fatalExitHook) fatalExitHook(status);
    exit(status);
}

void Sim(int argc, char** argv, void (*build)()) {
    commandLine(argc, argv);

    build();

    phaseTwo = new PhaseTwo();
    phaseTwo->listsToArrays();

    if (phaseOne) {
        delete phaseOne;  // stops here after counted construction errors
        phaseOne = nullptr;
    }
    // The counts are the run's first lines on the error stream: lost, the
    // run ends before any window opens.
    if (writeFailed(std::cerr)) endIfOutputLost(argv[0]);

    phaseThree = new PhaseThree();
    phaseThree->checkConnectivity();
    phaseThree->formActivationLists();

    phaseFour = new PhaseFour();

    displayStart();

    if (!earlyExitFlag) phaseFour->run();

    displayEnd();

    delete phaseFour;
    phaseFour = nullptr;
    delete phaseThree;
    phaseThree = nullptr;
    delete phaseTwo;
    phaseTwo = nullptr;

    endIfOutputLost(argv[0]);
}

void kernelResetForTest() {
    displayEnd();
    delete phaseFour;
    phaseFour = nullptr;
    delete phaseThree;
    phaseThree = nullptr;
    delete phaseTwo;
    phaseTwo = nullptr;
    if (phaseOne) {
        // Drop the lists without the end-of-phase report.
        phaseOne->fatalDiagnosticCount = 0;
        PhaseOne* old = phaseOne;
        phaseOne = nullptr;
        std::streambuf* saved = std::cerr.rdbuf(nullptr);
        delete old;
        std::cerr.rdbuf(saved);
    }
    phaseOne = new PhaseOne();
    phaseOne->signalList.add(0, ZERO, "Zero[0]", 1);
    phaseOne->signalList.add(1, ONE, "One[0]", 1);
    phaseOne->signalList.numberOfSignals = 2;
    resetBusOwnershipForTest();
}
