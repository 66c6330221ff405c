// Lost output: the note of the first failed write and its report.
#include "kernel/lost_output.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "kernel/constants.h"
#include "kernel/fatal.h"

namespace {

const std::ostream* lost = nullptr;
int lostErrno = 0;

bool failed(const std::ostream& os) { return os.rdbuf() != nullptr && os.fail(); }

// errno tells why only right after the failed write; later, a closed
// descriptor is the one reason still known.
void note(const std::ostream& os, bool justWritten) {
    if (lost || !failed(os)) return;
    lost = &os;
    int fd = &os == &std::cout ? 1 : 2;
    lostErrno = justWritten ? errno : (fcntl(fd, F_GETFD) == -1 ? EBADF : 0);
}

}  // namespace

bool writeFailed(const std::ostream& os) {
    note(os, true);
    return failed(os);
}

void endIfOutputLost(const char* programName) {
    note(std::cout, false);
    note(std::cerr, false);
    std::cout.flush();
    note(std::cout, true);
    if (!lost) return;
    bool outLost = lost == &std::cout;
    std::ostream& other = outLost ? std::cerr : std::cout;
    if (!failed(other)) {
        other << programName << ": error writing "
              << (outLost ? "standard output" : "standard error");
        if (lostErrno != 0) other << ": " << strerror(lostErrno);
        other << std::endl;
    }
    fatalExit(exitOutputLost);
}
