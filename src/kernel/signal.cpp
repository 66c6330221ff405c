// Signals, the wire registry and schematic descriptors.
#include "tovrin_signal.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "kernel/constants.h"
#include "kernel/fatal.h"
#include "kernel/registration.h"

// Implements signals as arrays of wire numbers with a name, and the descriptors that place and
// label components. Declaring a signal registers new wires in phaseOne, which is created on
// demand; copying, indexing, slicing and joining build new Signal objects that refer to existing
// wires and register none. Signals and descriptors own their arrays and texts, so copies are deep
// and the destructors free them. Element 0 is the low end: joining puts the right operand first,
// and a slice starts with its second bound.
static void ensurePhaseOne() {
    if (!phaseOne) phaseOne = new PhaseOne();
}

// Leaves numberOfSignals alone, unlike the add of the other two lists; declareWires raises it
// after each call.
void SignalList::add(int number, SignalValue sv, const char* name, int constSpec) {
    SignalNode* node = new SignalNode{nullptr, number, copyText(name), constSpec, sv};
    if (end) end->ptr = node;
    else start = node;
    end = node;
}

SignalList::~SignalList() {
    for (SignalNode* n = start; n;) {
        SignalNode* next = n->ptr;
        delete[] n->name;
        delete n;
        n = next;
    }
}

// Does not free the name it replaces, so callers that rename a signal delete the old one first.
void Signal::setOwnedName(char* name) {
    nameTag = name;
    ownsName = true;
}

// Registers nr new wires, named "<name>[<bit>]".
static void declareWires(Signal& s, unsigned nr, unsigned setMask, bool constant) {
    // Needs nameTag set beforehand, since the wire names are built from it. With nr 0 the signal
    // gets no array, and phaseOne is not created.
    s.serialNumber = nullptr;
    if (nr == 0) return;
    ensurePhaseOne();
    SignalList& list = phaseOne->signalList;
    s.serialNumber = new int[nr];
    for (unsigned i = 0; i < nr; i++) {
        s.serialNumber[i] = list.numberOfSignals;
        std::string wireName = std::string(s.nameTag) + "[" + std::to_string(i) + "]";
        SignalValue v = UNINITIALIZED;
        // Bit i of the mask sets wire i: mask 5 on four wires gives ONE, ZERO, ONE, ZERO. The mask
        // repeats after 32 wires, and the modulo keeps the shift within the width of an unsigned.
        if (constant) v = ((setMask >> (i % 32)) & 1) ? ONE : ZERO;
        list.add(list.numberOfSignals, v, wireName.c_str(), constant ? 1 : 0);
        list.numberOfSignals++;
    }
}

// The name is copied: callers may pass a name built in a temporary buffer.
Signal::Signal(unsigned nr, const char* name)
    : length((int)nr), serialNumber(nullptr), nameTag(nullptr), ownsName(false) {
    setOwnedName(copyText(name));
    declareWires(*this, nr, 0, false);
}

Signal::Signal(unsigned nr, unsigned setMask, const char* name)
    : length((int)nr), serialNumber(nullptr), nameTag(nullptr), ownsName(false) {
    setOwnedName(copyText(name));
    declareWires(*this, nr, setMask, true);
}

// The copy stands for the same wires: the numbers are duplicated, but nothing is registered.
Signal::Signal(const Signal& other)
    : length(other.length), serialNumber(nullptr), nameTag(nullptr), ownsName(false) {
    setOwnedName(copyText(other.nameTag));
    if (length > 0) {
        serialNumber = new int[length];
        memcpy(serialNumber, other.serialNumber, sizeof(int) * length);
    }
}

Signal::~Signal() {
    delete[] serialNumber;
    serialNumber = nullptr;
    if (ownsName) delete[] const_cast<char*>(nameTag);
    ownsName = false;
    nameTag = "DELETED";
}

Signal Signal::operator[](int sub) const {
    // A bad subscript stops at once through fatalExit, whereas a bad range in sub is counted and
    // the build goes on.
    if (sub < 0 || sub >= length) {
        std::cerr << "Signal :: operator[] subscript out of range--" << std::endl;
        std::cerr << "  -- Signal = " << nameTag << " sub = " << sub << std::endl;
        fatalExit(exitConstructionError);
    }
    // A signal of length 0 registers no wires, which makes it a blank to fill in by hand. Its
    // placeholder name is freed before the new one is set, or it would leak.
    Signal r(0, "UnNamed");
    delete[] const_cast<char*>(r.nameTag);
    std::string name = nameTag;
    // Bit 2 of a four-wire "a" is named "a[2]"; a one-wire signal keeps its plain name.
    if (length > 1) name += "[" + std::to_string(sub) + "]";
    r.setOwnedName(copyText(name.c_str()));
    r.length = 1;
    r.serialNumber = new int[1];
    r.serialNumber[0] = serialNumber[sub];
    return r;
}

Signal Signal::sub(int start, int end) const {
    bool bad = start < 0 || end < 0 || start >= length || end >= length;
    if (bad) {
        std::cerr << "Signal member sub(int,int)--bad range: " << start << "," << end << std::endl;
        std::cerr << "Source length = " << length << std::endl;
        // A bad range is a construction error: the driver stops after the
        // build. Positions outside the source read the constant Zero wire so
        // that the build can go on without touching memory it does not own;
        // a bad slice wider than maxBadSliceWidth gets no wires.
        if (phaseOne) phaseOne->fatalDiagnosticCount++;
    }
    Signal r(0, "UnNamed");
    delete[] const_cast<char*>(r.nameTag);
    r.setOwnedName(copyText(nameTag));
    // Both bounds are included, so sub(3,0) and sub(0,3) each have 4 wires.
    long n = start > end ? (long)start - end + 1 : (long)end - start + 1;
    if (bad && n > maxBadSliceWidth) n = 0;
    r.length = (int)n;
    r.serialNumber = n ? new int[n] : nullptr;
    for (long k = 0; k < n; k++) {
        // The second bound lands in element 0: sub(7,4) yields positions 4, 5, 6, 7 and sub(4,7)
        // yields 7, 6, 5, 4, so writing the lower bound first reverses the order.
        long pos = start > end ? end + k : end - k;
        r.serialNumber[k] = (pos >= 0 && pos < length) ? serialNumber[pos] : 0;
    }
    return r;
}

Signal Signal::operator,(const Signal&siga) const {
    Signal r(0, "UnNamed");
    delete[] const_cast<char*>(r.nameTag);
    std::string name = std::string(nameTag) + "," + siga.nameTag;
    r.setOwnedName(copyText(name.c_str()));
    r.length = length + siga.length;
    r.serialNumber = r.length ? new int[r.length] : nullptr;
    // The right operand fills the low elements: with a on wires 10, 11 and b on 20, 21, 22, (a,b)
    // holds 20, 21, 22, 10, 11.
    for (int i = 0; i < siga.length; i++) r.serialNumber[i] = siga.serialNumber[i];
    for (int i = 0; i < length; i++) r.serialNumber[siga.length + i] = serialNumber[i];
    return r;
}

// Changes neither operand: it prints a message and returns an empty signal, and the build
// continues.
Signal Signal::operator=(const Signal& sig) const {
    std::cerr << "Assignment from SignalName = " << sig.nameTag << " to Signal Name = " << nameTag
              << " not implemented." << std::endl;
    std::cerr << "  Try to use initialization instead -- or talk to the Prof." << std::endl;
    return Signal(0, "UnNamed");
}

void saySignalValue(SignalValue sv) {
    switch (sv) {
    case ZERO: std::cerr << "ZERO"; break;
    case UNINITIALIZED: std::cerr << "UNINITIALIZED"; break;
    case XXX: std::cerr << "XXX"; break;
    case HIZ: std::cerr << "HIZ"; break;
    case ONE: std::cerr << "ONE"; break;
    default: std::cerr << "NOT A SIGNAL"; break;
    }
}

// ---- Schematic descriptors -------------------------------------------------

SD::SD(const char* pos, const char* thisDecal)
    : graphicLevel(1),
      graphicPosition(copyText(pos)),
      decal(thisDecal ? copyText(thisDecal) : nullptr) {}

// Describes a part nested in sd: one level deeper, with its position appended after a dot, so "b2"
// inside "a1" becomes "a1.b2".
SD::SD(const SD& sd, const char* pos, const char* thisDecal)
    : graphicLevel(sd.graphicLevel + 1), graphicPosition(nullptr), decal(nullptr) {
    std::string p = std::string(sd.graphicPosition) + "." + (pos ? pos : "");
    graphicPosition = copyText(p.c_str());
    // Joins the parent's label and this one without a separator. decal stays null only if both are
    // missing, which lets addStandardComponent fall back to the component's default.
    if (sd.decal && thisDecal) decal = copyText((std::string(sd.decal) + thisDecal).c_str());
    else if (sd.decal) decal = copyText(sd.decal);
    else if (thisDecal) decal = copyText(thisDecal);
}

SD::SD(const SD& other)
    : graphicLevel(other.graphicLevel),
      graphicPosition(copyText(other.graphicPosition)),
      decal(other.decal ? copyText(other.decal) : nullptr) {}

SD::~SD() {
    delete[] graphicPosition;
    delete[] decal;
}

// Zero and One own wires 0 and 1: they are the only signals declared
// during static initialisation, and the first of them creates phaseOne.
const Signal Zero(1, 0u, "Zero");
// Must stay below Zero: objects in one source file are initialised in the order of their
// definitions, and that gives this one wire 1. Out-of-range slice positions rely on wire 0 being
// Zero.
const Signal One(1, 1u, "One");

// A local static is built on the first call, so the empty signal is ready even for callers that
// run during static initialisation.
const Signal& noWires() {
    static const Signal empty(0, "UnNamed");
    return empty;
}
