// Option globals, control flags and the option reader.
// Owns: every setting read from the command line (filled once before the
// build) and the control flags by which the keys, the X error handlers and
// the stop component steer the run loop.
#ifndef TOVRIN_OPTIONS_H
#define TOVRIN_OPTIONS_H

#include <cstdint>

#include "kernel/constants.h"

extern int red_fg, green_fg, blue_fg;
extern int red_bg, green_bg, blue_bg;
extern int red_sw, green_sw, blue_sw;
extern int earlyExitFlag;
extern char FunctionKeyString[keyStringSize];
extern char CursorKeyString[keyStringSize];
extern char XW_geometry[geometryStringSize];
extern char WindowLabelString[keyStringSize];
extern int connectMuxOnlyFlag;
extern uint64_t stopTime;
extern int displayTimeFlag;
extern int useXDisplay;
extern int profRunTimeFlag[numberOfRunTimeFlags];
extern int numberOfProfRunTimeFlags;
extern int userRunTimeFlag[numberOfRunTimeFlags];
extern int numberOfUserRunTimeFlags;
extern int zFlagSet;
extern int zSetXa, zSetYa, zSetXb, zSetYb;

// Control flags.
extern int done;
extern int reStart;
extern int haltFlag;
extern int stallLevel;

// Reads every option into the globals above; -h does not return.
void commandLine(int gargc, char** gargv);

// Puts every option global and control flag back to its start value.
void resetOptions();

namespace tovrin {
extern int opterr, optind, optopt;
extern char* optarg;
int getopt(int nargc, char** nargv, const char* ostr);
const char* index(const char* sp, char c);
}  // namespace tovrin

#endif
