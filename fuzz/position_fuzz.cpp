// Fuzzes the position-string parser and the tiling: arbitrary position
// strings, any number of components sharing one, laid out by the display's
// own PhaseFive::componentTiling on a fresh grid.
//
// Input: byte 0 is how many more components share the first string (0-255,
// so groups of up to 256 slices); the rest is split at line ends into the
// position strings of the components, in component order (a NUL byte ends
// a string early, as in a C text).
//
// Every tile must lie in the world, with no negative size, and laying out
// the same strings again must give the same tiles.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "display/grid.h"
#include "display/rendering.h"
#include "display/windex.h"
#include "kernel/netlist.h"
#include "kernel/options.h"

namespace {

const size_t maxComponents = 1024;

// The display state without a window: the tiling needs no connection.
PhaseFive* display() {
    static PhaseFive* p = [] {
        useXDisplay = 0;
        return new PhaseFive();
    }();
    return p;
}

bool inWorld(int v) { return v >= 0 && v <= worldMax; }

std::vector<ScreenTile> layOut(std::vector<std::string>& positions) {
    std::vector<char*> rcpos;
    for (std::string& s : positions) rcpos.push_back(&s[0]);
    std::vector<ScreenTile> tiles(positions.size());
    PhaseTwo two;
    two.numberOfComponents = (int)positions.size();
    two.rcpos = rcpos.data();
    two.tile = tiles.data();
    phaseTwo = &two;
    SchematicCell root;
    display()->componentTiling(&root);
    phaseTwo = nullptr;
    two.rcpos = nullptr;
    two.tile = nullptr;
    return tiles;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t repeats = data[0];
    std::vector<std::string> positions;
    std::string cur;
    bool ended = false;  // a NUL ended the current string early
    for (size_t i = 1; i < size && positions.size() < maxComponents; i++) {
        char ch = (char)data[i];
        if (ch == '\n') {
            positions.push_back(cur);
            cur.clear();
            ended = false;
        } else if (ch == 0) {
            ended = true;
        } else if (!ended) {
            cur.push_back(ch);
        }
    }
    if (positions.size() < maxComponents) positions.push_back(cur);
    for (size_t k = 0; k < repeats; k++) positions.insert(positions.begin(), positions.front());

    // The parser's messages for empty strings and fields are not checked here.
    std::ostringstream sink;
    std::streambuf* saved = std::cerr.rdbuf(sink.rdbuf());
    std::vector<ScreenTile> first = layOut(positions);
    std::vector<ScreenTile> again = layOut(positions);
    std::cerr.rdbuf(saved);

    for (size_t c = 0; c < first.size(); c++) {
        const ScreenTile& t = first[c];
        if (!inWorld(t.x) || !inWorld(t.y) || !inWorld(t.w) || !inWorld(t.h)) __builtin_trap();
        const ScreenTile& u = again[c];
        if (t.x != u.x || t.y != u.y || t.w != u.w || t.h != u.h) __builtin_trap();
    }
    return 0;
}
