// Fuzzes the operator's keys and mouse: a command line (its -F and -K
// strings are replayed by the real start-up drawing), then a sequence of
// window events handled by the real event operations, on a small circuit
// with switch keys, probes, a module box at two display levels and a
// multiplexer. The display state is the real one without a window: every
// drawing call computes its world and pixel arithmetic and draws nothing.
//
// Input: the bytes up to the first 0xFF byte are the command line, split at
// NUL bytes into words after the program name; after it, events, each a
// kind byte (modulo 6: character, function key, cursor key, button press,
// button release, motion) and a code byte (the character or key code,
// signed; the button for presses and releases), followed for the pointer
// events by two bytes of position (times 16, so 0..4080).
//
// After the replay and after every event the display level stays within
// the circuit's levels, the slow-down within its range, every switch of
// the display and the run is 0 or 1, the view keeps a width and a height,
// and the drag zone is one of the subwindow's ten.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/operator.h"
#include "display/rendering.h"
#include "fuzz_circuit.h"
#include "fuzz_support.h"
#include "kernel/driver.h"
#include "kernel/engine.h"
#include "kernel/fatal.h"
#include "kernel/netlist.h"
#include "kernel/options.h"

namespace {

bool bit(int v) { return v == 0 || v == 1; }

void check() {
    const PhaseFive& p = *phaseFive;
    const Windex& w = *p.windexPointer;
    int deepest = phaseTwo->maxGraphicDisplayLevel;
    if (p.currentGraphicDisplayLevel < 1 || p.currentGraphicDisplayLevel > deepest)
        __builtin_trap();
    if (stallLevel < 0 || stallLevel > maxStallLevel) __builtin_trap();
    for (int f : {p.interconnectFlag, p.labelGateFlag, p.drawComponentLeadsFlag, p.labelLinesFlag,
                  p.superProbeSelect, p.newWindowingMode, displayTimeFlag, connectMuxOnlyFlag,
                  haltFlag, reStart, done})
        if (!bit(f)) __builtin_trap();
    if (w.viewXs == w.viewXe || w.viewYs == w.viewYe) __builtin_trap();
    if (windowInput.panState < 0 || windowInput.panState > 9) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fatalExitHook = trapExit;
    std::ostringstream sink;
    std::streambuf* saved = std::cerr.rdbuf(sink.rdbuf());
    buildOnce();

    std::vector<std::string> words;
    size_t i = splitWords(data, size, words, 0xFF);
    std::vector<char*> argv = argvOf(words);

    try {
        resetOptions();
        commandLine((int)words.size(), argv.data());
        useXDisplay = 0;  // the display state without a window
        displayEnd();
        displayStart();
        phaseFour->runStartup();
        check();
        static const int kinds[6] = {1, 2, 3, 8, 9, 10};
        for (int n = 0; n < 256 && i + 1 < size; n++) {
            int kind = kinds[data[i] % 6];
            int code = (int8_t)data[i + 1];
            i += 2;
            if (kind >= 8) {
                int x = i < size ? data[i++] * 16 : 0;
                int y = i < size ? data[i++] * 16 : 0;
                code = packPointer(kind == 10 ? 0 : code & 7, x, y);
            }
            windowEventOperate(kind, code);
            check();
        }
    } catch (const Exited&) {}
    std::cerr.rdbuf(saved);
    return 0;
}
