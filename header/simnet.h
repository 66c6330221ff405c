// The circuit's build function, the one thing a circuit gives the program.
// Every program built on the simulator defines simnet; the entry point
// hands it to the driver, which calls it once, while the circuit is built,
// to declare the circuit's wires and place its components. Tests and
// benchmarks that run a whole circuit call it the same way.
#ifndef TOVRIN_SIMNET_H
#define TOVRIN_SIMNET_H

void simnet();

#endif
