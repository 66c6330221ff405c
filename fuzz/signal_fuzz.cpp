// Fuzzes the signal handle operations (bit selection, slicing and
// concatenation) over arbitrary ranges; fatal exits are trapped.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>

#include "fuzz_support.h"
#include "kernel/driver.h"
#include "kernel/fatal.h"
#include "kernel/registration.h"

namespace {

// Consumes one byte as a signed value, so indices run from -128 to 127; once the input is used up
// it gives 0 and leaves p alone.
int take(const uint8_t*& p, const uint8_t* end) {
    if (p >= end) return 0;
    return (int)(int8_t)*p++;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fatalExitHook = trapExit;
    kernelResetForTest();
    std::ostringstream sink;
    std::streambuf* saved = std::cerr.rdbuf(sink.rdbuf());
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    // The mask also folds negative bytes into 0..63: byte 0xFF is -1, which gives 63.
    int width = (take(p, end) & 63);
    Signal s(width, "s");
    std::unique_ptr<Signal> cur(new Signal(s));
    int total = phaseOne->signalList.numberOfSignals;
    try {
        for (int step = 0; step < 16 && p < end; step++) {
            int op = take(p, end) & 3;
            // Separate declarators fix the order, a before b; both bytes are consumed even when
            // the operation ignores them.
            int a = take(p, end), b = take(p, end);
            if (op == 0) {
                Signal t = (*cur)[a];
                if (t.length != 1) __builtin_trap();
            } else if (op == 1) {
                Signal t = cur->sub(a, b);
                for (int i = 0; i < t.length; i++)
                    if (t.serialNumber[i] < 0 || t.serialNumber[i] >= total) __builtin_trap();
                // Later steps work on this slice; an empty one, or one of 200 wires or more,
                // leaves cur as it was.
                if (t.length > 0 && t.length < 200) cur.reset(new Signal(t));
            } else if (op == 2) {
                Signal t = (*cur, s);
                if (t.length != cur->length + s.length) __builtin_trap();
            } else {
                Signal t = (s, *cur)[0];
                (void)t;
            }
        }
    } catch (const Exited&) {}
    // Must precede the return: sink is local, and cerr would otherwise keep a pointer to its
    // destroyed buffer.
    std::cerr.rdbuf(saved);
    return 0;
}
