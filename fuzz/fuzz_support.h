// What the fuzz targets share: fatal exits of the build and the option
// reader trapped as an exception, input bytes split into command-line words,
// and an argument vector over those words. Knows nothing of any one target.
#ifndef TOVRIN_FUZZ_SUPPORT_H
#define TOVRIN_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Thrown by trapExit; set fatalExitHook = trapExit and catch it around the
// code under test, so that a fatal exit ends the input instead of the fuzzer.
struct Exited {};
[[noreturn]] inline void trapExit(int) { throw Exited(); }

// Splits data[0..size) at NUL bytes into words after the program name, at
// most 64 words in all, up to the first byte equal to stop (none when stop
// is -1). Returns the index just past that byte, or size.
inline size_t splitWords(const uint8_t* data, size_t size, std::vector<std::string>& words,
                         int stop = -1) {
    words.assign(1, "tovrin");
    std::string cur;
    size_t i = 0;
    for (; i < size && data[i] != stop && words.size() < 64; i++) {
        if (data[i] == 0) {
            words.push_back(cur);
            cur.clear();
        } else {
            cur.push_back((char)data[i]);
        }
    }
    if (!cur.empty()) words.push_back(cur);
    while (i < size && data[i] != stop) i++;
    return i < size ? i + 1 : size;
}

// A null-terminated argument vector over words (which must outlive it).
inline std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    return argv;
}

#endif
