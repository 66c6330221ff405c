// Placeholder test bench: builds nothing, so the run ends at once.
void simnet() {}
