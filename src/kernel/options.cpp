// Option globals, control flags, the option scanner and the option reader.
#include "kernel/options.h"

#include "kernel/fatal.h"
#include "kernel/lost_output.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

// Holds the program's settings and run control flags as globals and fills the settings from the
// command line. commandLine asks tovrin::getopt for one option letter at a time and finds its
// first value in optarg; moreValues takes any further values straight from the argument words by
// advancing the same optind. Numbers pass through readers that saturate instead of wrapping, and
// texts are cut to their buffers. The scanner keeps its position in globals between calls, so a
// second scan needs resetOptions first.
int red_fg, green_fg, blue_fg;
int red_bg, green_bg, blue_bg;
int red_sw, green_sw, blue_sw;
int earlyExitFlag;
char FunctionKeyString[keyStringSize];
char CursorKeyString[keyStringSize];
char XW_geometry[geometryStringSize];
char WindowLabelString[keyStringSize];
int connectMuxOnlyFlag;
uint64_t stopTime;
int displayTimeFlag;
int useXDisplay = 1;
// Slots start at -1 so that an untouched flag differs from one set to 0. The list spells out 16
// values; if numberOfRunTimeFlags grew, the added slots would start at 0 until resetOptions ran.
int profRunTimeFlag[numberOfRunTimeFlags] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1};
// Counts accepted settings, not distinct flags: setting flag 3 twice adds 2.
int numberOfProfRunTimeFlags;
int userRunTimeFlag[numberOfRunTimeFlags] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1};
int numberOfUserRunTimeFlags;
int zFlagSet;
int zSetXa, zSetYa, zSetXb, zSetYb;

int done;
int reStart;
int haltFlag;
int stallLevel;

namespace tovrin {

int opterr = 1;
int optind = 1;
int optopt;
char* optarg;
static char emptyText[] = "";
// Next unread letter inside the current word. When it points at a terminator, getopt moves on to
// the word at optind, so several letters can share one word.
static char* place = emptyText;

// Compares before testing for the end, so searching for '\0' finds the terminator, as strchr does.
const char* index(const char* sp, char c) {
    for (;; sp++) {
        if (*sp == c) return sp;
        if (*sp == '\0') return nullptr;
    }
}

// Returns the next option letter, '?' for an unknown letter or a missing value, and -1 at the end
// of the options. For "-tT50" the first call returns 't' and leaves optind alone; the second
// returns 'T' with optarg at "50" and steps to the next word.
int getopt(int nargc, char** nargv, const char* ostr) {
    if (*place == '\0') {
        // A word without a leading '-', or a lone "-", ends the scan and is left at optind.
        if (optind >= nargc || nargv[optind][0] != '-' || nargv[optind][1] == '\0') {
            place = emptyText;
            return -1;
        }
        // Only the second character is tested, so "--" and also "--abc" end the scan, and the word
        // is consumed.
        if (nargv[optind][1] == '-') {
            optind++;
            place = emptyText;
            return -1;
        }
        place = nargv[optind] + 1;
    }
    optopt = (unsigned char)*place++;
    // ':' marks options with a value in ostr, so it must not be looked up as a letter itself.
    const char* oli = (optopt == ':') ? nullptr : index(ostr, (char)optopt);
    if (!oli || optopt == 0) {
        if (*place == '\0') optind++;
        if (opterr) std::cerr << nargv[0] << ": illegal option -- " << (char)optopt << std::endl;
        return '?';
    }
    if (oli[1] != ':') {
        optarg = nullptr;
        if (*place == '\0') optind++;
    } else {
        // The value is the rest of this word ("-T500") or else the whole next word ("-T 500"). The
        // ++optind in the second test steps past the option word whether or not a value follows.
        if (*place != '\0') {
            optarg = place;
        } else if (nargc <= ++optind) {
            place = emptyText;
            if (opterr)
                std::cerr << nargv[0] << ": option requires an argument -- " << (char)optopt
                          << std::endl;
            return '?';
        } else {
            optarg = nargv[optind];
        }
        place = emptyText;
        optind++;
    }
    return optopt;
}

}  // namespace tovrin

// The scanner's position is reset with the settings: a leftover place would make the next getopt
// call continue inside an old word.
void resetOptions() {
    red_fg = green_fg = blue_fg = 0;
    red_bg = green_bg = blue_bg = 0;
    red_sw = green_sw = blue_sw = 0;
    earlyExitFlag = 0;
    FunctionKeyString[0] = CursorKeyString[0] = XW_geometry[0] = WindowLabelString[0] = '\0';
    connectMuxOnlyFlag = 0;
    stopTime = 0;
    displayTimeFlag = 0;
    useXDisplay = 1;
    for (int i = 0; i < numberOfRunTimeFlags; i++) profRunTimeFlag[i] = userRunTimeFlag[i] = -1;
    numberOfProfRunTimeFlags = numberOfUserRunTimeFlags = 0;
    zFlagSet = 0;
    zSetXa = zSetYa = zSetXb = zSetYb = 0;
    done = reStart = haltFlag = stallLevel = 0;
    tovrin::optind = 1;
    tovrin::optarg = nullptr;
    tovrin::optopt = 0;
    tovrin::place = tovrin::emptyText;
}

// Skips white space, reads an optional sign and the digits up to the first
// other character (none give 0). The magnitude saturates at UINT64_MAX.
static uint64_t readMagnitude(const char* s, bool* negative) {
    while (isspace((unsigned char)*s)) s++;
    *negative = false;
    if (*s == '+' || *s == '-') *negative = *s++ == '-';
    uint64_t v = 0;
    for (; isdigit((unsigned char)*s); s++) {
        uint64_t d = *s - '0';
        // Tests before multiplying, as v * 10 + d could wrap. With v at 1844674407370955161 a
        // digit 5 still fits and gives exactly UINT64_MAX, while a 6 saturates. Once saturated, v
        // stays there for the remaining digits.
        v = (v > (UINT64_MAX - d) / 10) ? UINT64_MAX : v * 10 + d;
    }
    return v;
}

// The sign and digits of a decimal text as typed, for messages.
static std::string typedNumber(const char* s) {
    while (isspace((unsigned char)*s)) s++;
    // Keeps the digits as text, so a message can show a number too large for the readers instead
    // of its saturated value.
    const char* end = s;
    if (*end == '+' || *end == '-') end++;
    while (isdigit((unsigned char)*end)) end++;
    return std::string(s, end);
}

// Decimal, saturating at the ends of long long.
static long long readDecimal(const char* s) {
    bool neg;
    uint64_t v = readMagnitude(s, &neg);
    // Limiting the magnitude to LLONG_MAX first keeps the negation below from overflowing; the
    // lowest result is therefore -LLONG_MAX.
    long long r = v > (uint64_t)LLONG_MAX ? LLONG_MAX : (long long)v;
    return neg ? -r : r;
}

// A plain cast would not keep the size of a large value; here 3000000000 becomes 2147483647.
static int saturateToInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

static int readInt(const char* s) { return saturateToInt(readDecimal(s)); }

// The three values of -C, -c or -S: red, green, blue.
static void readColour(const char* const* v, int* red, int* green, int* blue) {
    *red = readInt(v[0]);
    *green = readInt(v[1]);
    *blue = readInt(v[2]);
}

static uint64_t readTime(const char* s) {
    bool neg;
    uint64_t v = readMagnitude(s, &neg);
    // A negative stop time makes no sense; it means no stop time.
    return neg ? 0 : v;
}

// Decimal, octal after 0, hexadecimal after 0x, saturated to a 32-bit int
// (strtoll itself saturates at the ends of long long).
static int readFlag(const char* s) { return saturateToInt(strtoll(s, nullptr, 0)); }

// Copies an option text, truncated to what its buffer holds.
static void copyBounded(char* dst, int size, const char* src) {
    // strncpy writes no terminator when src fills the space, so the last byte is set by hand. With
    // size 4, "abcdef" becomes "abc".
    strncpy(dst, src, size - 1);
    dst[size - 1] = '\0';
}

static void help() {
    static const char* const lines[] = {
        "Command line options:",
        " Colors (ForeGround,BackGround,SubWindow) (0-255 for each component)",
        "  -C <redFG> <greenFG> <blueFG>",
        "  -c <redBG> <greenBG> <blueBG>",
        "  -S <redSW> <greenSW> <blueSW>",
        " Early Exit",
        "  -E",
        " Function Key Operate",
        "  -F <string of operations> ops from {23456789HUDE}>",
        "     {H:Home; U:PgUp; D:PgDn; E:End}",
        "   for example:  -F 23589DD",
        " Geometry (standard X Window geometry format)",
        "  -g wxh+x+y",
        "   for example:  -g 1000x900+100+50",
        " Cursor Key Operate",
        "  -K <digit string> , digits from {0123}>",
        "     {0:left; 1:up; 2:right; 3:down}",
        "   for example:  -K 0003",
        " ProfRunTimeFlags",
        "  -p <flagNr> <flag> ",
        "   (flag[0..15]: octal, hex or int accepted)",
        " StopTime",
        "  -T <time>",
        " Time Display",
        "  -t",
        " UserRunTimeFlags",
        "  -u <flagNr> <flag> ",
        "   (flag[0..15]: octal, hex or int accepted)",
        " WindowLabelString",
        "  -W <windowLabel>",
        " Don't use X-Display",
        "  -X",
        " ZoomIn (to upper left and lower right coordinates)",
        "  -z <xul> <yul> <xlr> <ylr>",
        " Help",
        "  -h",
    };
    for (const char* l : lines) std::cerr << l << std::endl;
}

// Takes the further values of a multi-value option from the next words.
// Returns false, with a message, when the command line ends too early.
static bool moreValues(int gargc, char** gargv, int count, const char** values) {
    // getopt has already taken the first value and left optind at the word after it, so count - 1
    // words must remain. For "prog -C 1 2 3", optind is 3 and gargc 5: 3 + 3 - 1 = 5 just fits.
    // The words are not checked for a leading '-', so negative coordinates work.
    values[0] = tovrin::optarg;
    if (tovrin::optind + count - 1 > gargc) {
        std::cerr << gargv[0] << ": option requires " << count << " values -- "
                  << (char)tovrin::optopt << std::endl;
        // Ends the scan, so that the values left over are not read as options.
        tovrin::optind = gargc;
        return false;
    }
    for (int i = 1; i < count; i++) values[i] = gargv[tovrin::optind++];
    return true;
}

static void setRunTimeFlag(char** gargv, const char** v, int* flags, int* count) {
    // The number stays a long long until the range check, so a huge one is rejected instead of
    // wrapping into a valid index.
    long long nr = readDecimal(v[0]);
    if (nr < 0 || nr >= numberOfRunTimeFlags) {
        std::cerr << gargv[0] << ": flag number " << typedNumber(v[0]) << " out of range 0-"
                  << numberOfRunTimeFlags - 1 << " -- " << (char)tovrin::optopt << std::endl;
        return;
    }
    // Base 0 applies to the flag's value but not to its number: "010" is 8 here, while as a flag
    // number it is 10.
    flags[nr] = readFlag(v[1]);
    (*count)++;
}

void commandLine(int gargc, char** gargv) {
    static const char optionString[] = "C:c:S:EF:g:K:hmp:T:tu:W:Xz:";
    int c;
    // Four slots cover -z, the option with the most values; an option with more needs a larger
    // array.
    const char* v[4];
    while ((c = tovrin::getopt(gargc, gargv, optionString)) != -1) {
        switch (c) {
        case 'C':
            if (moreValues(gargc, gargv, 3, v)) readColour(v, &red_fg, &green_fg, &blue_fg);
            break;
        case 'c':
            if (moreValues(gargc, gargv, 3, v)) readColour(v, &red_bg, &green_bg, &blue_bg);
            break;
        case 'S':
            if (moreValues(gargc, gargv, 3, v)) readColour(v, &red_sw, &green_sw, &blue_sw);
            break;
        case 'E': earlyExitFlag = 1; break;
        case 'F': copyBounded(FunctionKeyString, keyStringSize, tovrin::optarg); break;
        case 'g': copyBounded(XW_geometry, geometryStringSize, tovrin::optarg); break;
        case 'K': copyBounded(CursorKeyString, keyStringSize, tovrin::optarg); break;
        case 'h':
            help();
            // Lost help output has to be dealt with before fatalExit, which does not return; that
            // is also why this case has no break.
            if (writeFailed(std::cerr)) endIfOutputLost(gargv[0]);
            fatalExit(exitNormal);
        case 'm': connectMuxOnlyFlag = 1; break;
        case 'p':
            if (moreValues(gargc, gargv, 2, v))
                setRunTimeFlag(gargv, v, profRunTimeFlag, &numberOfProfRunTimeFlags);
            break;
        case 'T': stopTime = readTime(tovrin::optarg); break;
        // Toggles, so giving -t twice turns the time display off again.
        case 't': displayTimeFlag = !displayTimeFlag; break;
        case 'u':
            if (moreValues(gargc, gargv, 2, v))
                setRunTimeFlag(gargv, v, userRunTimeFlag, &numberOfUserRunTimeFlags);
            break;
        case 'W': copyBounded(WindowLabelString, keyStringSize, tovrin::optarg); break;
        case 'X': useXDisplay = 0; break;
        case 'z':
            if (moreValues(gargc, gargv, 4, v)) {
                // Set only once four values are present, so a cut-off -z leaves the zoom settings
                // untouched.
                zFlagSet = 1;
                zSetXa = readInt(v[0]);
                zSetYa = readInt(v[1]);
                zSetXb = readInt(v[2]);
                zSetYb = readInt(v[3]);
            }
            break;
        // '?' lands here: getopt has already printed its message if opterr is set, and the scan
        // goes on with the next option.
        default: break;
        }
    }
}
