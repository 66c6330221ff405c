// The entry point: key help and colour legend, then the driver with the
// circuit's build function.
#include <iostream>

#include "kernel/driver.h"
#include "kernel/lost_output.h"
#include "simnet.h"

int main(int argc, char** argv) {
    setUpOutput();
    static const char* const keyHelp[] = {
        "F1 Reset Simulation to Time Zero (restart)",
        "F2 Toggle Interconnecting Lines Drawing",
        "F3 Toggle Component Labels Drawing",
        "F4 Toggle Connection Tabs Drawing",
        "F5 Toggle Interconnecting Lines Labeling (show signal names !)",
        "F6 Toggle Time, QueueLength, Slowness Display",
        "F7 Toggle Interconnecting Lines for Mux'es Only",
        "F8 Toggle SuperProbe Display",
        "F9 Toggle Windowing Mode",
        "F10 Exit",
        "",
        "Control-a:  give the least detail (with macros)",
        "Control-n:  give a little less detail (with macros)",
        "Control-m:  give a little more detail (with macros)",
        "Control-z:  give the most detail (with macros)",
        "Control-l:  re-paint",
        "",
    };
    for (const char* l : keyHelp) std::cout << l << std::endl;
    std::cout << "\033[30;48;5;151m   \033[0m <-- ZERO signal\t\t\033[30;48;5;208m   \033[0m <-- "
                 "XXX signal    \n";
    std::cout << "\033[30;48;5;28m   \033[0m <-- ONE signal\t\t\033[30;48;5;222m   \033[0m <-- HIZ "
                 "signal    \n";
    std::cout << "\t\t\t\t\033[30;48;5;231m   \033[0m <-- UNINITIALIZED signal    \n\n";
    // Flushed at once (writeFailed flushes): a run that never ends is often
    // ended by a signal. Lost, it ends the program before anything else
    // happens.
    if (writeFailed(std::cout)) endIfOutputLost(argv[0]);
    Sim(argc, argv, simnet);
    return 0;
}
