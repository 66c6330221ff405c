// The display state PhaseFive and the component rendering.
// Owns: the window object, the drawing flags and display level, the two
// lists of connection tabs gathered by the icon drawing, and the list of
// super-probes (tab rectangles recorded at the first full drawing). Created
// at the display's start, destroyed first at the end of the run; reads the
// flat netlist (PhaseTwo) and current wire values, and writes the tiles.
#ifndef TOVRIN_PHASEFIVE_H
#define TOVRIN_PHASEFIVE_H

#include <functional>
#include <unordered_set>

#include "display/display.h"
#include "display/grid.h"
#include "display/windex.h"

// One connection tab: the end of a drawn lead.
struct Tab {
    Tab* link;
    int cmp;
    int signalIndex;
    int xc, yc;  // centre, world coordinates
};

// Tabs, newest first. A tab already in the list is not recorded again, so
// redrawing while lines are off, or at every exposure, does not pile up.
class TabList {
public:
    Tab* start = nullptr;
    int length = 0;
    TabList() {}
    ~TabList() { clear(); }
    TabList(const TabList&) = delete;
    TabList& operator=(const TabList&) = delete;
    void addTab(int cmp, int signalIndex, int xc, int yc);
    void clear();

private:
    struct Key {
        int cmp, signalIndex, xc, yc;
        bool operator==(const Key& o) const {
            return cmp == o.cmp && signalIndex == o.signalIndex && xc == o.xc && yc == o.yc;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            size_t h = size_t(k.cmp) * 0x9E3779B97F4A7C15ull;
            h ^= size_t(unsigned(k.signalIndex)) + (h << 6) + (h >> 2);
            h ^= size_t(unsigned(k.xc)) + (h << 6) + (h >> 2);
            h ^= size_t(unsigned(k.yc)) + (h << 6) + (h >> 2);
            return h;
        }
    };
    std::unordered_set<Key, KeyHash> recorded;
};

// One value box on a tab.
struct SuperProbe {
    SuperProbe* link;
    int signalIndex;
    int x, y, w, h;
};

class SuperProbeList {
public:
    SuperProbe* start = nullptr;
    SuperProbeList() {}
    ~SuperProbeList() { clear(); }
    SuperProbeList(const SuperProbeList&) = delete;
    SuperProbeList& operator=(const SuperProbeList&) = delete;
    void addSuperProbe(int signalIndex, int x, int y, int w, int h);
    void clear();
};

class PhaseFive {
public:
    Windex* windexPointer = nullptr;
    TabList inTab;
    TabList outTab;
    SuperProbeList superProbeList;
    int superProbeCollect = 1;
    int superProbeSelect = 0;
    int newWindowingMode = 1;
    int currentGraphicDisplayLevel = 1;
    int interconnectFlag = 1;
    int labelGateFlag = 1;
    int drawComponentLeadsFlag = 1;
    int labelLinesFlag = 0;
    // 0 until componentTiling has laid out the tiles: the key strings are
    // replayed before that, and their redraws draw nothing then.
    int tilesLaidOut = 0;

    PhaseFive();
    ~PhaseFive();
    PhaseFive(const PhaseFive&) = delete;
    PhaseFive& operator=(const PhaseFive&) = delete;

    void componentTiling(SchematicCell* schematic);
    void drawSchematic();
    void connect();
    void drawPanes();
    // The value boxes on the tabs recorded as super-probes.
    void displaySuperProbes();
    // Clears the window and draws the schematic again; draws nothing
    // before the tiling.
    void repaint();
};

// Draws component cind with its icon inside its tile and records its tabs
// (and, while superProbeCollect is set, its super-probes).
void iconDraw(int cind, const int* icon);

// Icon coordinate (0..1000 across the box) into the icon box.
int TrX(int x, int xs, int ws, int scale);
int TrY(int y, int ys, int hs, int scale);

// The pairing of connect: for every output tab (newest first) and every
// input tab on the same wire (newest first), calls line(output, input)
// unless muxOnly is set and the input's component is not a multiplexer.
void connectTabs(const TabList& outTab, const TabList& inTab, bool muxOnly,
                 const std::function<void(const Tab&, const Tab&)>& line);

// True when component c's evaluation hook is the multiplexer's.
bool isMultiplexer(int c);

#endif
