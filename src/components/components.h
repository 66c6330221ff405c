// Run-time functions of the component library, the one home of every hook
// that the construction functions register. Owns nothing. Circuit code never
// calls these: the run loop calls the evaluation hooks during its evaluation
// pass, the display the pane hooks and the operator-key dispatch the key
// hooks, each with the component index. The display compares
// `logicEvaluate` entries with `mux` to find multiplexers; tests compare
// registered hooks with these.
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

// Memories: evaluation of the ROM and of the RAM and register file.
void rom(int cind);
void multiPortRam(int cind);

// Stimulus parts: the key hooks of switches and pulsers, the evaluation of
// power-on parts, clocks and the stop part, and the pane hook they share.
void toggleSwitch(int cind);
void togglePulser(int cind);
void powerOn(int cind);
void clock(int cind);
void stop(int cind);
void switchPane(int cind);

// Probes: the pane hooks of the one-bit and the two 8-bit probes.
void probe(int cind);
void probebyte(int cind);
void probebyteh(int cind);

// Text outputs: evaluation of Stderr, IntOut and HexOut.
void stderrOut(int cind);
void intOut(int cind);
void hexOut(int cind);

#endif
