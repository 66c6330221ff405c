// Run-time functions of the component library that other modules refer to.
// Owns nothing: these are the evaluation hooks that the gate, storage and
// arithmetic construction functions register. The display compares
// `logicEvaluate` entries with `mux` to find multiplexers; tests compare
// registered hooks with these. Each takes the component index and is called
// only by the run loop during its evaluation pass.
#ifndef TOVRIN_COMPONENTS_H
#define TOVRIN_COMPONENTS_H

// Gates and tri-state buffer (small components, delays 7/10).
void tsb(int cind);
void not_(int cind);
void nand(int cind);
void and_(int cind);
void iand(int cind);
void cior(int cind);
void inand(int cind);
void cinor(int cind);
void xor_(int cind);
void xnor(int cind);
void multiLevelCompare(int cind);
void or_(int cind);
void nor(int cind);

// Edge-triggered storage parts (medium components, delays 13/17).
void dff(int cind);
void jkff(int cind);
void gate(int cind);
void counter(int cind);
void enabledRegister(int cind);
void bitAddressibleRegister(int cind);

// Arithmetic and selection parts (medium components, delays 13/17).
// `mux` is the one evaluation function of every multiplexer and of nothing
// else: the display recognises multiplexers by this pointer.
void adder(int cind);
void increment(int cind);
void mux(int cind);
void decoder(int cind);
void encoder(int cind);

#endif
