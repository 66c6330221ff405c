// Lost output: the streams' set-up (signals, the error stream's line
// buffer), the note of the first failed write and its report.
#include "kernel/lost_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <streambuf>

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

// The error stream's buffer, on descriptor 2: text is held until it ends
// a line, and the lines are written with one write(2) each time, so that a
// signal never leaves a cut line and another writer on the same stream
// never splits one. A failed write loses what was held and fails the
// stream; errno keeps the reason. A line longer than the buffer goes out
// in pieces.
class LineBuffer : public std::streambuf {
public:
    LineBuffer() : previous(std::cerr.rdbuf(this)) {}
    // At the program's end (exit and fatalExit included) what is held goes
    // out, and the stream gets its own buffer back for the library's last
    // flush.
    ~LineBuffer() override {
        sync();
        std::cerr.rdbuf(previous);
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        size_t size = size_t(n);
        if (used + size > sizeof held) {
            if (!emit(used)) return 0;
            if (size > sizeof held) return writeAll(s, size) ? n : 0;
        }
        std::memcpy(held + used, s, size);
        used += size;
        for (size_t i = size; i > 0; i--)
            if (s[i - 1] == '\n') return emit(used - (size - i)) ? n : 0;
        return n;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    int sync() override { return emit(used) ? 0 : -1; }

private:
    // Writes the first n bytes held and keeps the rest.
    bool emit(size_t n) {
        bool written = writeAll(held, n);
        if (!written) n = used;
        std::memmove(held, held + n, used - n);
        used -= n;
        return written;
    }
    bool writeAll(const char* s, size_t n) {
        while (n > 0) {
            ssize_t w = ::write(2, s, n);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return false;
            s += w;
            n -= size_t(w);
        }
        return true;
    }

    std::streambuf* previous;
    size_t used = 0;
    char held[4096];
};

// Reached with the disposition default again (SA_RESETHAND): the signal
// raised once more ends the program as it would have, once the handler
// returns.
void endBySignal(int sig) { raise(sig); }

}  // namespace

void setUpOutput() {
    std::signal(SIGPIPE, SIG_IGN);
    // An interrupt or a termination that arrives during a write into a file
    // would end the write at a page boundary, cutting the line. Caught, it
    // waits until the write has returned, then ends the program as before;
    // a signal that is ignored (a background job's interrupt) stays so.
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction was;
        if (sigaction(sig, nullptr, &was) != 0 || was.sa_handler != SIG_DFL) continue;
        struct sigaction caught = {};
        caught.sa_handler = endBySignal;
        caught.sa_flags = SA_RESETHAND;
        sigemptyset(&caught.sa_mask);
        sigaction(sig, &caught, nullptr);
    }
    static LineBuffer errorLines;
    // Without unitbuf the stream flushes only when asked, not after every
    // insertion.
    std::cerr.unsetf(std::ios_base::unitbuf);
}

bool writeFailed(std::ostream& os) {
    os.flush();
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
