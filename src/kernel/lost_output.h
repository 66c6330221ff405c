// Lost output: whether a write to standard output or the error stream has
// failed. Owns the note of the first failure seen (which stream, and why).
// The writers that may go on for a long time (probe lines, text outputs)
// test it after writing and end the run; the program's start and end report
// it. Knows nothing of the circuit or the window.
#ifndef TOVRIN_OUTPUT_H
#define TOVRIN_OUTPUT_H

#include <ostream>

// True when a write to os (std::cout or std::cerr) has failed. Notes the
// first failure seen, with errno as the reason, so call it right after
// writing to os. A stream without a buffer has been silenced on purpose
// and never counts as failed.
bool writeFailed(const std::ostream& os);

// Flushes standard output; then, when a write to either stream has failed,
// writes "<programName>: error writing standard output: <reason>" (or
// standard error) on the other stream where that still works and ends the
// program with exitOutputLost. Returns when nothing was lost.
void endIfOutputLost(const char* programName);

#endif
