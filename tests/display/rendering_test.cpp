// Component rendering without a window: icon boxes, leads and tabs,
// super-probes, connection pairing, the level filter and the start-up
// drawing's pane pass (which makes the probes write their text lines).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuits.h"
#include "display/icons.h"
#include "display/operator.h"
#include "display/rendering.h"
#include "harness.h"
#include "kernel/netlist.h"
#include "kernel/registration.h"

using namespace displaycircuits;

struct Box {
    int signal, x, y, w, h;
};

static std::vector<Box> tabsOf(const TabList& l) {
    std::vector<Box> v;
    for (const Tab* t = l.start; t; t = t->link) v.push_back({t->signalIndex, t->xc, t->yc, 0, 0});
    return v;
}

static std::vector<Box> superProbes() {
    std::vector<Box> v;
    for (const SuperProbe* p = phaseFive->superProbeList.start; p; p = p->link)
        v.push_back({p->signalIndex, p->x, p->y, p->w, p->h});
    return v;
}

static int serialA, serialB, serialC, serialD, serialOut;

// One component with data inputs (a, b) and output out; when withControls,
// also control inputs (c, d), data (a, b, out) and no outputs.
static void twoInOneOut() {
    Signal a(1, "a"), b(1, "b"), out(1, "out");
    serialA = a.serialNumber[0];
    serialB = b.serialNumber[0];
    serialOut = out.serialNumber[0];
    addStandardComponent(nullptr, andIcon, "and", SD("aa"), (b, a), noWires(), out);
}

static void controlsAndData() {
    Signal d(3, "d"), c(2, "c");
    serialA = d.serialNumber[0];
    serialB = d.serialNumber[1];
    serialC = d.serialNumber[2];
    serialD = c.serialNumber[0];
    serialOut = c.serialNumber[1];
    addStandardComponent(nullptr, rectIcon, "reg", SD("aa"), d, c, noWires());
}

// Draws component 0 again in the tile (0, 0, 1000, 1000), recording anew.
static void redrawInThousandTile() {
    phaseFive->inTab.clear();
    phaseFive->outTab.clear();
    phaseFive->superProbeList.clear();
    phaseFive->superProbeCollect = 1;
    phaseTwo->tile[0].x = 0;
    phaseTwo->tile[0].y = 0;
    phaseTwo->tile[0].w = 1000;
    phaseTwo->tile[0].h = 1000;
    iconDraw(0, phaseTwo->iconArray[0]);
}

TEST(Rendering, TabsOfTheWorkedExample) {
    buildCircuit(twoInOneOut);
    redrawInThousandTile();
    // Newest first: data input 0 (a) takes the bottom slot and is drawn last.
    std::vector<Box> in = tabsOf(phaseFive->inTab);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].signal, serialA);
    EXPECT_EQ(in[0].x, 125);
    EXPECT_EQ(in[0].y, 625);
    EXPECT_EQ(in[1].signal, serialB);
    EXPECT_EQ(in[1].x, 125);
    EXPECT_EQ(in[1].y, 375);
    std::vector<Box> out = tabsOf(phaseFive->outTab);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].signal, serialOut);
    EXPECT_EQ(out[0].x, 875);
    EXPECT_EQ(out[0].y, 500);
    std::vector<Box> sp = superProbes();
    ASSERT_EQ(sp.size(), 3u);
    // clang-format off
    const Box want[3] = {{serialOut, 850, 450, 50, 100},
                         {serialA, 100, 600, 50, 50},
                         {serialB, 100, 350, 50, 50}};
    // clang-format on
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sp[i].signal, want[i].signal);
        EXPECT_EQ(sp[i].x, want[i].x);
        EXPECT_EQ(sp[i].y, want[i].y);
        EXPECT_EQ(sp[i].w, want[i].w);
        EXPECT_EQ(sp[i].h, want[i].h);
    }
}

TEST(Rendering, InputSlotsFromTheTop) {
    buildCircuit(controlsAndData);
    redrawInThousandTile();
    // From the top: c1, c0, d2, d1, d0; the list holds them bottom first.
    std::vector<Box> in = tabsOf(phaseFive->inTab);
    ASSERT_EQ(in.size(), 5u);
    const int topDown[5] = {serialOut, serialD, serialC, serialB, serialA};
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(in[4 - i].signal, topDown[i]);
        EXPECT_EQ(in[4 - i].y, int(100 * (0.5 + i) + 250));
    }
}

TEST(Rendering, TabsAreRecordedOnceAndOnlyWithLeads) {
    buildCircuit(twoInOneOut);
    redrawInThousandTile();
    iconDraw(0, phaseTwo->iconArray[0]);
    iconDraw(0, phaseTwo->iconArray[0]);
    EXPECT_EQ(phaseFive->inTab.length, 2);
    EXPECT_EQ(phaseFive->outTab.length, 1);
    phaseFive->inTab.clear();
    phaseFive->outTab.clear();
    phaseFive->drawComponentLeadsFlag = 0;
    iconDraw(0, phaseTwo->iconArray[0]);
    EXPECT_EQ(phaseFive->inTab.start, nullptr);
    EXPECT_EQ(phaseFive->outTab.start, nullptr);
}

// Two drivers of one bus, two readers of it, one reading it twice, and a
// wire whose driver is a module box inside, drawn at another level.
static int busSerial;
static void busCircuit() {
    Signal bus(1, "bus"), q(1, "q");
    busSerial = bus.serialNumber[0];
    addStandardComponent(nullptr, tsbIcon, "t0", SD("aa"), One, One, bus);
    addStandardComponent(nullptr, tsbIcon, "t1", SD("ab"), One, One, bus);
    addStandardComponent(nullptr, andIcon, "r0", SD("ba"), bus, noWires(), q);
    addStandardComponent(nullptr, andIcon, "r1", SD("bb"), (bus, bus), noWires(), noWires());
}

TEST(Rendering, EveryDrawnOutputTabMeetsEveryDrawnInputTab) {
    buildCircuit(busCircuit);
    phaseFive->drawSchematic();
    int lines = 0, busLines = 0;
    connectTabs(phaseFive->outTab, phaseFive->inTab, false, [&](const Tab& o, const Tab& t) {
        lines++;
        if (o.signalIndex == busSerial && t.signalIndex == busSerial) busLines++;
    });
    EXPECT_EQ(busLines, 2 * 3);  // two drivers, three reading tabs
    // One (the enables) has no drawn driver; q has no drawn reader.
    EXPECT_EQ(lines, 6);
    int muxLines = 0;
    connectTabs(phaseFive->outTab, phaseFive->inTab, true,
                [&](const Tab&, const Tab&) { muxLines++; });
    EXPECT_EQ(muxLines, 0);  // no multiplexer reads the bus
    phaseFive->connect();
    EXPECT_EQ(phaseFive->inTab.start, nullptr);
    EXPECT_EQ(phaseFive->outTab.start, nullptr);
}

TEST(Rendering, LinesToMultiplexersOnly) {
    buildCircuit(probes);
    phaseFive->drawSchematic();
    int all = 0, toMux = 0;
    connectTabs(phaseFive->outTab, phaseFive->inTab, false, [&](const Tab&, const Tab&) { all++; });
    connectTabs(phaseFive->outTab, phaseFive->inTab, true, [&](const Tab& o, const Tab& t) {
        EXPECT_EQ(o.cmp, switchA);
        EXPECT_EQ(t.cmp, muxPart);
        toMux++;
    });
    // The switch's wire reaches the module box, its probe, the gate and the
    // multiplexer's select; the tri-state bus, the inverted wire and the
    // multiplexer's output reach their probes.
    EXPECT_EQ(all, 4 + 2 + 1);
    EXPECT_EQ(toMux, 1);
}

TEST(Rendering, LinesOffKeepsTheTabsForTheNextConnect) {
    buildCircuit(busCircuit);
    FunctionKeyOperate(2);  // lines off: the redraw leaves its tabs
    EXPECT_EQ(phaseFive->interconnectFlag, 0);
    EXPECT_EQ(phaseFive->inTab.length, 7);
    FunctionKeyOperate(2);
    EXPECT_EQ(phaseFive->inTab.start, nullptr);
}

// Level filter: ordinary parts stay at deeper levels, module boxes and
// tri-state buffers show at exactly their own level.
static void levels() {
    Signal w(1, "w");
    SD top("aa");
    SD inner(top, "ab");
    addStandardComponent(nullptr, rectIcon, nullptr, nullptr, 1, 0, "box", inner, noWires(),
                         noWires(), w, 0, nullptr, 0, nullptr, 0, 0, 0);
    addStandardComponent(nullptr, andIcon, "and", inner, One, noWires(), noWires());
    addStandardComponent(nullptr, andIcon, "top", top, One, noWires(), noWires());
    addStandardComponent(nullptr, andIcon, "deep", SD(inner, "aa"), One, noWires(), noWires());
}

TEST(Rendering, LevelFilter) {
    buildCircuit(levels);
    ASSERT_EQ(phaseTwo->maxGraphicDisplayLevel, 3);
    struct Row {
        int level;
        bool box, gate, top, deep;
    } rows[] = {
        // level box    and    top   deep
        {1, false, false, true, false},
        {2, true, true, true, false},
        {3, false, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        phaseFive->currentGraphicDisplayLevel = r.level;
        EXPECT_EQ(componentVisible(0), r.box);
        EXPECT_EQ(componentVisible(1), r.gate);
        EXPECT_EQ(componentVisible(2), r.top);
        EXPECT_EQ(componentVisible(3), r.deep);
    }
}

TEST(Rendering, StartupDrawingShowsTheValuesBeforeTheInitialisation) {
    std::string err = captureStderr([] { buildCircuit(probes); });
    // Level 1: the probe inside the module box (level 2) is not drawn.
    const char* lines =
        "Time = 0  Probe for one at aa  Value = ONE\n"
        "Time = 0  Probe for zero at ab  Value = ZERO\n"
        "Time = 0  Probe for undriven at ac  Value = UNINITIALIZED\n"
        "Time = 0  Probe for hiz at ad  Value = UNINITIALIZED\n"
        "Time = 0  Probe for xxx at ae  Value = UNINITIALIZED\n"
        "Time = 0  Probe for switch at bd  Value = UNINITIALIZED\n";
    EXPECT_NE(err.find(lines), std::string::npos) << err;
    EXPECT_EQ(err.find("inside"), std::string::npos);
    // Only the first full drawing records super-probes: the tabs of the
    // visible parts' leads (seven probes, the tri-state buffer, the
    // inverter, the switch, the module box, the multiplexer, the gate).
    int recorded = int(superProbes().size());
    EXPECT_EQ(recorded, 7 + 3 + 2 + 1 + 3 + 4 + 3);
    CharacterKeyOperate(13);  // one level deeper, redrawn
    EXPECT_EQ(int(superProbes().size()), recorded);
}

TEST(Rendering, DeeperLevelDrawsThePartsInsideAModule) {
    buildCircuit(probes);
    std::string err = captureStderr([] { CharacterKeyOperate(13); });
    EXPECT_NE(err.find("Probe for inside at ca.aa  Value = ONE"), std::string::npos) << err;
    EXPECT_EQ(phaseFive->currentGraphicDisplayLevel, 2);
    err = captureStderr([] { CharacterKeyOperate(1); });
    EXPECT_EQ(err.find("inside"), std::string::npos) << err;
}

TEST(Rendering, PaneDrawingInTheRunFollowsTheLevel) {
    buildCircuit(probes);
    // The run's first iterations draw every probe activated by the
    // initialisation, but the one inside the module only at level 2.
    std::string err = captureStderr([] { settle(); });
    EXPECT_NE(err.find("Probe for hiz at ad  Value = HIZ"), std::string::npos) << err;
    EXPECT_EQ(err.find("inside"), std::string::npos) << err;
    CharacterKeyOperate(26);  // the most detail
    err = captureStderr([] {
        FunctionKeyOperate(1);  // restart: every component activated again
        phaseFour->runIteration();
        settle();
    });
    EXPECT_NE(err.find("Probe for inside at ca.aa  Value = ONE"), std::string::npos) << err;
}

// The -F string is replayed before the tiling: its redraws draw nothing,
// so the probes write only the first full drawing's lines.
static void replayed() {
    probes();
    std::snprintf(FunctionKeyString, sizeof FunctionKeyString, "23589DD");
}

TEST(Rendering, FunctionKeyStringHoldsForTheFirstDrawing) {
    std::string err = captureStderr([] { buildCircuit(replayed); });
    EXPECT_EQ(phaseFive->interconnectFlag, 0);
    EXPECT_EQ(phaseFive->labelGateFlag, 0);
    EXPECT_EQ(phaseFive->labelLinesFlag, 1);
    EXPECT_EQ(phaseFive->superProbeSelect, 1);
    EXPECT_EQ(phaseFive->newWindowingMode, 0);
    EXPECT_EQ(phaseFive->currentGraphicDisplayLevel, 2);  // the deepest level here
    size_t first = err.find("Probe for one at aa");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("Probe for one at aa", first + 1), std::string::npos) << err;
    EXPECT_NE(err.find("Probe for inside"), std::string::npos) << err;
    // Level 2: the module's two parts replace its box, the tri-state buffer
    // shows only at level 1; lines off keeps the input tabs of the eight
    // probes, the inverter, the two gates and the multiplexer.
    EXPECT_EQ(phaseFive->inTab.length, 8 + 1 + 2 + 2 + 3);
}
