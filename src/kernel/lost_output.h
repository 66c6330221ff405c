// Lost output: how the program's two streams are written, and whether a
// write to standard output or the error stream has failed. Owns the error
// stream's line buffer and the note of the first failure seen (which
// stream, and why). The writers that may go on for a long time (probe
// lines, text outputs) test it after writing and end the run; the
// program's start and end report it. Knows nothing of the circuit or the
// window.
#ifndef TOVRIN_OUTPUT_H
#define TOVRIN_OUTPUT_H

#include <ostream>

// Called by the entry point before it writes anything. A closed pipe then
// makes a write fail with EPIPE instead of ending the program with SIGPIPE
// (so lost output, and a lost X server, end the run as they report), and
// std::cerr holds its text until a newline, so that each line goes out
// whole in one write. Text after a line's last newline goes out when the
// stream is flushed (writeFailed, std::endl, the display's waits) and at
// the program's end; std::cout stays as the C library buffers it, flushed
// before every write to std::cerr. SIGINT and SIGTERM, unless ignored,
// still end the program by the signal, but only once a write under way has
// returned.
void setUpOutput();

// Flushes os, then tells whether a write to os (std::cout or std::cerr)
// has failed. Notes the first failure seen, with errno as the reason, so
// call it right after writing to os: a writer that ends without a newline
// then has its text out too. A stream without a buffer has been silenced
// on purpose and never counts as failed.
bool writeFailed(std::ostream& os);

// Flushes standard output; then, when a write to either stream has failed,
// writes "<programName>: error writing standard output: <reason>" (or
// standard error) on the other stream where that still works and ends the
// program with exitOutputLost. Returns when nothing was lost.
void endIfOutputLost(const char* programName);

#endif
