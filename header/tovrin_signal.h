// Five-valued wire values and Signal handles on wires.
// Owns: the SignalValue codes, the Signal handle type, the two constant
// signals Zero and One and the empty signal noWires(). Written while the
// circuit is built; wires, once declared, live to the end of the program.
// Knows nothing of components, the event engine or the window.
#ifndef TOVRIN_TOVRIN_SIGNAL_H
#define TOVRIN_TOVRIN_SIGNAL_H

// The numeric order is relied on: AND is the minimum and OR the maximum of
// two values, so UNINITIALIZED and HIZ pass through gates as they are.
enum SignalValue { ZERO = 0, UNINITIALIZED = 1, XXX = 2, HIZ = 3, ONE = 4 };

// A handle on an ordered bundle of wires, bit 0 first. Declaring a signal
// with a width creates wires; bit selection, slicing and concatenation
// only build new handles on existing wires.
class Signal {
public:
    int length;
    int* serialNumber;
    const char* nameTag;

    // Width constructor: creates nr new wires named "<name>[<bit>]".
    Signal(unsigned nr, const char* name);
    // Mask constructor: nr constant wires, bit i ONE when bit i%32 of setMask is set.
    Signal(unsigned nr, unsigned setMask, const char* name);
    Signal(const Signal& other);
    ~Signal();

    // Bit selection; a subscript out of range ends the program with status 1.
    Signal operator[](int sub) const;
    // Slicing: sub(hi, lo) keeps the order, sub(lo, hi) reverses it. A bad
    // range is reported and counted as a construction error; positions
    // outside the source read Zero, and a bad slice wider than 65536 wires
    // gets no wires.
    Signal sub(int start, int end) const;
    // Concatenation (a, b): b in the low bits, a above it.
    Signal operator,(const Signal& siga) const;
    // Signals cannot be assigned: prints a message and changes nothing.
    Signal operator=(const Signal& sig) const;

private:
    bool ownsName;
    void setOwnedName(char* name);
};

extern const Signal Zero;
extern const Signal One;

// The signal of no wires, for a port a part leaves empty (a Module without
// inputs, a component without data inputs, control inputs or outputs).
const Signal& noWires();

// Writes the value's name to the error stream, with no line end.
void saySignalValue(SignalValue sv);

// True for the two logic levels, ZERO and ONE.
inline bool definite(SignalValue v) { return v == ZERO || v == ONE; }

// Schematic descriptor: nesting level, position string and optional label.
class SD {
public:
    int graphicLevel;
    char* graphicPosition;
    char* decal;

    SD(const char* pos, const char* thisDecal = nullptr);
    SD(const SD& sd, const char* pos, const char* thisDecal = nullptr);
    SD(const SD& other);
    ~SD();
    SD& operator=(const SD&) = delete;
};

#endif
