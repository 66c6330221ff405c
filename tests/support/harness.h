// Test harness: builds a test's own circuit in-process, headless unless the
// test asks for the window, and steps the run loop until the circuit
// settles; also runs the real executables and captures what code writes.
// Test inputs and traced wires are in trace.h.
#ifndef TOVRIN_HARNESS_H
#define TOVRIN_HARNESS_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/engine.h"
#include "kernel/options.h"
#include "tovrin_signal.h"
#include "trace.h"

// Fresh kernel and options (-X unless withWindow), the driver's start-up
// (startUp: build, flattening, which prints the two counts or stops after
// counted errors, connectivity, activation lists, event engine, display),
// then the run's start-up (key hooks called). The circuit is then at time 0
// with every component activated. withWindow opens the window on $DISPLAY;
// options are command-line words read after the reset (-X is not added).
void buildCircuit(void (*build)(), bool withWindow = false,
                  const std::vector<std::string>& options = {});

// Runs loop iterations until the queue is empty and nothing is activated.
// Returns false if the loop ended (done, stop time) or maxIterations passed.
bool settle(uint64_t maxIterations = 10000000);

// Runs loop iterations while the simulation time is at most t (and the
// loop has not ended). An iteration evaluates and then advances, so when
// components are still activated at time t the last iteration may apply
// the first events after t; record wire changes where exact times matter.
void runUntil(SimTime t);

SimTime now();
SignalValue wireValue(int serial);
// The value of wires serials[0..n-1] as an integer, serials[0] the lowest
// bit; -1 when a wire is not ZERO or ONE.
int wireInt(const int* serials, int n);

// Presses the key keyChar through the display's own key operation, as a
// typed character: the first switch bound to it has its key hook called.
void pressKey(char keyChar);

// The serial numbers of a signal's wires, bit 0 first.
std::vector<int> serials(const Signal& s);

// A construction error that is counted, not fatal at once: built
// in-process, build writes exactly message and counts one error with its
// one component placed; through the driver the program then stops with
// status 1 after the build, with the count line. Checked with gtest
// expectations.
void expectCounted(void (*build)(), const std::string& message);

// A fatal exit as an exception: with fatalExitHook = throwFatalExit, a fatal
// error ends the call under test where the test catches FatalExitThrown,
// with the status the program would have ended with.
struct FatalExitThrown {
    int status;
};
[[noreturn]] void throwFatalExit(int status);

// Captures what f writes to the error stream (fd 2) or standard output.
std::string captureStderr(const std::function<void()>& f);
std::string captureStdout(const std::function<void()>& f);

// What f writes to both streams.
struct Messages {
    std::string errorText, outputText;
};
Messages captureMessages(const std::function<void()>& f);
// Expects f to write exactly errorText to the error stream and outputText
// to standard output.
void expectMessages(const std::function<void()>& f, const std::string& errorText,
                    const std::string& outputText = "");

// Runs a shell command line, capturing its streams; returns the exit
// status (128+signal when killed, -1 on timeout).
int runCommand(const std::string& cmd, std::string* out, std::string* err, int timeoutSeconds = 60);

// Reads a file into a string (golden files).
std::string readFile(const std::string& path);

#endif
