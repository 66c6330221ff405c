// The display state and the component rendering: tiling, icons, labels,
// leads and tabs, connection lines, the pane pass, the super-probes' value
// boxes and the full repaint.
#include "display/rendering.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "components/components.h"
#include "kernel/activation.h"
#include "kernel/netlist.h"
#include "kernel/options.h"

PhaseFive* phaseFive = nullptr;

// A multiplexer is recognised by its evaluation hook.
bool isMultiplexer(int c) { return phaseTwo->logicEvaluate[c] == mux; }

// ---- Tab and super-probe lists -------------------------------------------------

void TabList::addTab(int cmp, int signalIndex, int xc, int yc) {
    if (!recorded.insert(Key{cmp, signalIndex, xc, yc}).second) return;
    start = new Tab{start, cmp, signalIndex, xc, yc};
    length++;
}

void TabList::clear() {
    while (start) {
        Tab* next = start->link;
        delete start;
        start = next;
    }
    length = 0;
    recorded.clear();
}

void SuperProbeList::addSuperProbe(int signalIndex, int x, int y, int w, int h) {
    start = new SuperProbe{start, signalIndex, x, y, w, h};
}

void SuperProbeList::clear() {
    while (start) {
        SuperProbe* next = start->link;
        delete start;
        start = next;
    }
}

// ---- Display state ---------------------------------------------------------------

PhaseFive::PhaseFive() { windexPointer = new Windex(windowTitle); }

PhaseFive::~PhaseFive() {
    delete windexPointer;
    windexPointer = nullptr;
}

bool componentVisible(int c) {
    int level = phaseFive ? phaseFive->currentGraphicDisplayLevel : 1;
    if (phaseTwo->outputOverloadable[c]) return level == phaseTwo->graphicLevel[c];
    return level >= phaseTwo->graphicLevel[c];
}

// ---- Tiling ----------------------------------------------------------------------

void PhaseFive::componentTiling(SchematicCell* schematic) {
    int n = phaseTwo->numberOfComponents;
    // Rank of each component among those with the same position string.
    std::vector<int> rank(size_t(n > 0 ? n : 0)), groupSize(rank.size());
    std::unordered_map<std::string, int> groups;
    for (int c = 0; c < n; c++) rank[c] = ++groups[phaseTwo->rcpos[c]];
    for (int c = 0; c < n; c++) groupSize[c] = groups[phaseTwo->rcpos[c]];

    // Every grid knows all its fields before any rectangle is computed.
    for (int c = 0; c < n; c++) enterSchematicCell(schematic, phaseTwo->rcpos[c]);

    for (int c = 0; c < n; c++) {
        int x = 0, y = 0, w = worldMax, h = worldMax;
        schematicSubSpace(schematic, phaseTwo->rcpos[c], &x, &y, &w, &h);
        ScreenTile& t = phaseTwo->tile[c];
        t.x = x;
        t.w = w;
        tileSlice(rank[c], groupSize[c], y, h, &t.y, &t.h);
    }
    tilesLaidOut = 1;
}

// ---- Icons, leads and tabs ---------------------------------------------------------

int TrX(int x, int xs, int ws, int scale) {
    float product = float(ws) * float(x);
    float mapped = product / float(scale) + float(xs);
    return int(mapped);
}

int TrY(int y, int ys, int hs, int scale) {
    float product = float(hs) * float(y);
    float mapped = product / float(scale) + float(ys);
    return int(mapped);
}

void iconDraw(int cind, const int* icon) {
    Windex* win = phaseFive->windexPointer;
    const ScreenTile& tile = phaseTwo->tile[cind];
    int x = tile.x, y = tile.y, w = tile.w, h = tile.h;
    const float fBlank = 0.1f, fTab = 0.05f, fLine = 0.1f, fComp = 0.5f;

    // Seven columns: blank, input tabs, input leads, icon, output leads,
    // output tabs, blank; the icon box takes the middle half of the height.
    float dxBlank = float(w) * fBlank;
    float dxTab = float(w) * fTab;
    float dxLine = float(w) * fLine;
    float dxComp = float(w) * fComp;
    float dyBlank = float(h) * fBlank;
    float dyComp = float(h) * fComp;
    float dySpace = (float(h) - (dyBlank + dyBlank) - dyComp) / 2;

    float leftOfBox = float(x) + dxBlank + dxTab + dxLine;
    float topOfBox = float(y) + dyBlank + dySpace;
    int xs = int(leftOfBox);
    int ys = int(topOfBox);
    int ws = int(dxComp);
    int hs = int(dyComp);

    // The polylines: P, the P vertex counts, then every vertex pair.
    int P = icon[0];
    const int* vertex = icon + 1 + P;
    for (int p = 0; p < P; p++) {
        int count = icon[1 + p];
        for (int v = 0; v + 1 < count; v++) {
            const int* a = vertex + 2 * v;
            win->drawLine(TrX(a[0], xs, ws, 1000), TrY(a[1], ys, hs, 1000), TrX(a[2], xs, ws, 1000),
                          TrY(a[3], ys, hs, 1000));
        }
        vertex += 2 * count;
    }

    if (phaseFive->labelGateFlag) win->drawText(xs, ys, phaseTwo->decal[cind]);
    if (!phaseFive->drawComponentLeadsFlag) return;

    // Inputs from the top: the control inputs from the last one down, then
    // the data inputs from the last one down; data input 0 at the bottom.
    int nCtl = phaseTwo->numberOfControlInputs[cind];
    int nrIn = phaseTwo->numberOfDataInputs[cind] + nCtl;
    if (nrIn > 0) {
        int inDelta = hs / nrIn;
        float dyTabIn = inDelta * 0.2;
        float leadStart = float(x) + dxBlank + dxTab;
        float leadEnd = float(x) + dxBlank + dxTab + dxLine;
        float tabLeft = float(x) + dxBlank;
        float tabCentre = float(x) + dxBlank + dxTab / 2;
        for (int i = 0; i < nrIn; i++) {
            int wire = i < nCtl ? phaseTwo->controlInputs[cind][nCtl - 1 - i]
                                : phaseTwo->dataInputs[cind][nrIn - 1 - i];
            double Y = inDelta * (0.5 + i) + ys;
            int yi = int(Y);
            win->drawLine(int(leadStart), yi, int(leadEnd), yi);
            if (phaseFive->labelLinesFlag)
                win->drawText(int(leadStart), yi, phaseTwo->signalNames[wire]);
            double tabTop = Y - dyTabIn / 2;
            int left = int(tabLeft), top = int(tabTop), tw = int(dxTab), th = int(dyTabIn);
            win->drawRectangle(left, top, tw, th);
            phaseFive->inTab.addTab(cind, wire, int(tabCentre), yi);
            if (phaseFive->superProbeCollect)
                phaseFive->superProbeList.addSuperProbe(wire, left, top, tw, th);
        }
    }

    // Outputs from the top: the last output first, output 0 at the bottom.
    int nrOut = phaseTwo->numberOfOutputs[cind];
    if (nrOut > 0) {
        int outDelta = hs / nrOut;
        float dyTabOut = outDelta * 0.2;
        float R = float(x) + dxBlank + dxTab + dxLine + dxComp;
        float leadEnd = R + dxLine;
        float tabCentre = R + dxLine + dxTab / 2;
        for (int j = 0; j < nrOut; j++) {
            int wire = phaseTwo->outputs[cind][nrOut - 1 - j];
            double Y = outDelta * (0.5 + j) + ys;
            int yj = int(Y);
            win->drawLine(int(R), yj, int(leadEnd), yj);
            double tabTop = Y - dyTabOut / 2;
            int left = int(leadEnd), top = int(tabTop), tw = int(dxTab), th = int(dyTabOut);
            win->drawRectangle(left, top, tw, th);
            phaseFive->outTab.addTab(cind, wire, int(tabCentre), yj);
            if (phaseFive->superProbeCollect)
                phaseFive->superProbeList.addSuperProbe(wire, left, top, tw, th);
            if (phaseFive->labelLinesFlag) win->drawText(int(R), yj, phaseTwo->signalNames[wire]);
        }
    }
}

// ---- Drawing passes ------------------------------------------------------------------

void PhaseFive::drawSchematic() {
    for (int c = 0; c < phaseTwo->numberOfComponents; c++) {
        const int* icon = phaseTwo->iconArray[c];
        if (icon && componentVisible(c)) iconDraw(c, icon);
    }
}

void PhaseFive::drawPanes() {
    for (int c = 0; c < phaseTwo->numberOfComponents; c++) {
        ComponentHook pane = phaseTwo->drawDynamic[c];
        if (pane && componentVisible(c)) pane(c);
    }
}

void connectTabs(const TabList& outTab, const TabList& inTab, bool muxOnly,
                 const std::function<void(const Tab&, const Tab&)>& line) {
    // The input tabs of each wire, newest first: the same pairs, in the
    // same order, as comparing every output tab with every input tab.
    std::unordered_map<int, std::vector<const Tab*>> readers;
    for (const Tab* t = inTab.start; t; t = t->link) readers[t->signalIndex].push_back(t);
    for (const Tab* o = outTab.start; o; o = o->link) {
        auto found = readers.find(o->signalIndex);
        if (found == readers.end()) continue;
        for (const Tab* t : found->second)
            if (!muxOnly || isMultiplexer(t->cmp)) line(*o, *t);
    }
}

void PhaseFive::connect() {
    Windex* win = windexPointer;
    connectTabs(outTab, inTab, connectMuxOnlyFlag != 0,
                [win](const Tab& o, const Tab& t) { win->drawLine(o.xc, o.yc, t.xc, t.yc); });
    inTab.clear();
    outTab.clear();
}

void PhaseFive::displaySuperProbes() {
    for (SuperProbe* p = superProbeList.start; p; p = p->link)
        drawPane(p->x, p->y, p->w, p->h, phaseThree->currentSignals[p->signalIndex], true, 0.66f);
}

void PhaseFive::repaint() {
    if (!tilesLaidOut) return;
    windexPointer->clear();
    drawSchematic();
    if (interconnectFlag) connect();
    drawPanes();
    windexPointer->drawSubWindow();
}
