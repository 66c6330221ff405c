// Fuzzes the option reader over arbitrary argument vectors. The input is
// split at NUL bytes into words; the first word stands for the program name.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "kernel/fatal.h"
#include "kernel/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fatalExitHook = trapExit;
    std::vector<std::string> words;
    splitWords(data, size, words);
    std::vector<char*> argv = argvOf(words);

    resetOptions();
    std::ostringstream sink;
    std::streambuf* saved = std::cerr.rdbuf(sink.rdbuf());
    try {
        commandLine((int)words.size(), argv.data());
    } catch (const Exited&) {}
    std::cerr.rdbuf(saved);
    // The buffers always stay terminated within their size.
    if (FunctionKeyString[sizeof(FunctionKeyString) - 1] != 0) __builtin_trap();
    if (XW_geometry[sizeof(XW_geometry) - 1] != 0) __builtin_trap();
    if (stallLevel < 0 || stallLevel > maxStallLevel) __builtin_trap();
    return 0;
}
