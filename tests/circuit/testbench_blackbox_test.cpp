// The real executable without a window: `tovrin -X -T 222` builds the test
// bench, reports its counts, and every one-bit probe writes a line at time
// 0 and one per change of its wire until the start-up settles at 223, which
// passes the stop time. The whole error stream is also kept as a golden file.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "kernel/netlist.h"
#include "simnet.h"

namespace {

struct ProbeLine {
    unsigned long time;
    std::string probe;  // decal and position: "MemRq at ak.aa-ac"
    std::string value;
};

// Splits "Time = 0  Probe for MemRq at ak.aa-ac  Value = UNINITIALIZED".
bool parseProbeLine(const std::string& line, ProbeLine* p) {
    const std::string t = "Time = ", f = "  Probe for ", v = "  Value = ";
    if (line.compare(0, t.size(), t) != 0) return false;
    size_t fp = line.find(f), vp = line.find(v);
    if (fp == std::string::npos || vp == std::string::npos) return false;
    p->time = std::stoul(line.substr(t.size(), fp - t.size()));
    p->probe = line.substr(fp + f.size(), vp - fp - f.size());
    p->value = line.substr(vp + v.size());
    return true;
}

class BlackBox : public ::testing::Test {
protected:
    static int status;
    static std::string out, err;
    static std::vector<ProbeLine> lines;
    static void SetUpTestSuite() {
        status = runCommand(std::string(TOVRIN_BIN_DIR) + "/tovrin -X -T 222", &out, &err, 120);
        std::istringstream in(err);
        std::string line;
        while (std::getline(in, line)) {
            ProbeLine p;
            if (parseProbeLine(line, &p)) lines.push_back(p);
        }
    }
};
int BlackBox::status;
std::string BlackBox::out, BlackBox::err;
std::vector<ProbeLine> BlackBox::lines;

TEST_F(BlackBox, ExitsNormallyAfterTheCounts) {
    EXPECT_EQ(status, 0);
    int components = 0;
    captureStderr([&] {
        buildCircuit(simnet);
        components = phaseTwo->numberOfComponents;
    });
    std::string counts =
        "There are " + std::to_string(components) + " components.\nThere are 1690 signals.\n";
    EXPECT_NE(err.find(counts), std::string::npos) << err.substr(0, 200);
}

// The first drawing, before the start values are set, may write one line
// per probe as well; those lines come first, in one block of 469.
TEST_F(BlackBox, OneStartLinePerProbeThen928Changes) {
    size_t atZero = 0;
    while (atZero < lines.size() && lines[atZero].time == 0) atZero++;
    ASSERT_TRUE(atZero == 469 || atZero == 938) << atZero << " lines at time 0";
    size_t begin = atZero - 469;
    std::map<std::string, int> startLines;
    for (size_t i = begin; i < atZero; i++) {
        EXPECT_EQ(lines[i].value, "UNINITIALIZED") << lines[i].probe;
        startLines[lines[i].probe]++;
    }
    EXPECT_EQ(startLines.size(), 469u);
    EXPECT_EQ(lines.size() - atZero, 928u);
    EXPECT_EQ(lines.back().time, 84u);
}

TEST_F(BlackBox, EveryProbeEndsAtItsResetValue) {
    std::map<std::string, std::string> last;
    for (const ProbeLine& p : lines) last[p.probe] = p.value;
    ASSERT_EQ(last.size(), 469u);
    int dataBus = 0;
    for (const auto& kv : last) {
        std::string want = "ZERO";
        if (kv.first == "R/W at bk.aa-ac") want = "ONE";
        bool onDataBus = kv.first.rfind(" at bk.ae") != std::string::npos ||
                         kv.first.find(" at bl.") != std::string::npos ||
                         kv.first.find(" at bm.") != std::string::npos ||
                         kv.first.find(" at bn.") != std::string::npos;
        if (onDataBus) {
            want = "HIZ";
            dataBus++;
        }
        EXPECT_EQ(kv.second, want) << kv.first;
    }
    EXPECT_EQ(dataBus, 16);
}

// Reports the first line that differs.
TEST_F(BlackBox, ErrorStreamMatchesGolden) {
    std::istringstream got(err);
    std::istringstream want(readFile(std::string(TOVRIN_GOLDEN_DIR) + "/testbench_X_T222.stderr"));
    std::string g, w;
    for (int line = 1;; line++) {
        bool moreGot = (bool)std::getline(got, g), moreWant = (bool)std::getline(want, w);
        if (!moreGot && !moreWant) break;
        ASSERT_TRUE(moreGot && moreWant && g == w)
            << "line " << line << ": got \"" << (moreGot ? g : "(end)") << "\", want \""
            << (moreWant ? w : "(end)") << "\"";
    }
}

}  // namespace
