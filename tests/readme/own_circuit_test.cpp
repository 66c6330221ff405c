// The README's circuit of one's own, built and run the way the README says:
// its source saved as blink.cpp at the top of a copy of this tree, its CMake
// lines added at the end of CMakeLists.txt, then its build commands. The
// copy lives in the build folder and is refreshed, not made anew, so a
// second run rebuilds only what changed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "readme.h"

namespace {

void writeFile(const std::string& path, const std::string& text, bool append = false) {
    std::ofstream out(path, append ? std::ios::app : std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

// Copies the source tree, without build folders and the repository, over
// the copy at tree; unchanged files keep their times.
void refreshCopy(const std::string& tree) {
    const std::string source = TOVRIN_SOURCE_DIR, bin = TOVRIN_BIN_DIR;
    std::string excludes = " --anchored --exclude=./.git --exclude='./build*'";
    if (bin.compare(0, source.size() + 1, source + "/") == 0)
        excludes += " --exclude='./" + bin.substr(source.size() + 1) + "'";
    std::string out, err;
    ASSERT_EQ(runCommand("mkdir -p '" + tree + "' && tar -C '" + source + "'" + excludes +
                             " -cf - . | tar -C '" + tree + "' -xf -",
                         &out, &err, 120),
              0)
        << err;
}

// The circuit builds by the README's commands and writes the lines the
// README shows; the same file put in circuit/ as well leaves the processor
// the test bench's own.
TEST(ReadmeOwnCircuit, BuildsAndRunsByTheReadmesCommands) {
    const std::string source = readmeBlock("own-circuit-source");
    const std::string cmake = readmeBlock("own-circuit-cmake");
    const std::string build = readmeBlock("own-circuit-build");
    const std::vector<std::string> shown = readmeBlockLines("own-circuit-output");
    ASSERT_FALSE(source.empty() || cmake.empty() || build.empty() || shown.empty());

    const std::string tree = std::string(TOVRIN_BIN_DIR) + "/readme-scratch";
    refreshCopy(tree);
    writeFile(tree + "/blink.cpp", source);
    writeFile(tree + "/CMakeLists.txt", cmake, true);
    writeFile(tree + "/circuit/blink.cpp", source);

    // The README's commands as they stand, with four build jobs.
    std::string out, err;
    const std::string env = "cd '" + tree + "' && CMAKE_BUILD_PARALLEL_LEVEL=4 ";
    writeFile(tree + "/readme-build.sh", build);
    ASSERT_EQ(runCommand(env + "sh -e readme-build.sh", &out, &err, 900), 0) << out << err;
    for (const std::string& line : shown)
        EXPECT_NE(err.find(line + "\n"), std::string::npos) << line;

    ASSERT_EQ(runCommand(env + "cmake --build build --target tovrin", &out, &err, 900), 0)
        << out << err;
    ASSERT_EQ(runCommand(env + "./build/tovrin -X -T 222", &out, &err), 0) << err;
    EXPECT_TRUE(err == readFile(std::string(TOVRIN_GOLDEN_DIR) + "/testbench_X_T222.stderr"))
        << "tovrin is not the test bench's run; it begins:\n"
        << err.substr(0, 200);
}

}  // namespace
