// Fuzzes the option reader over arbitrary argument vectors. The input is
// split at NUL bytes into words; the first word stands for the program name.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/options.h"

namespace {
struct Exited {};
void trapExit(int) { throw Exited(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fatalExitHook = trapExit;
    std::vector<std::string> words{"tovrin"};
    std::string cur;
    for (size_t i = 0; i < size && words.size() < 64; i++) {
        if (data[i] == 0) {
            words.push_back(cur);
            cur.clear();
        } else {
            cur.push_back((char)data[i]);
        }
    }
    if (!cur.empty()) words.push_back(cur);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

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
