// The installed package, the way README.md shows it: the README's own
// blocks (each marked by the comment <!-- tested: NAME --> on the line just
// before its fence) install this build into a scratch prefix, build the
// README's circuit out of the tree as a project of its own against the
// package, and run it; its standard error must be the README's output block.
// The scratch folder is the home directory of every command, so the
// README's "$HOME/tovrin" prefix lies inside it, and holds a link named
// build to this build, from which the README's install command installs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "harness.h"
#include "readme.h"

namespace {

const std::string scratch = std::string(TOVRIN_FIXTURE_DIR) + "/installed_package";

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs a README command block in folder dir with the scratch folder as home
// and this build's cmake first on the path; the outside project compiles
// with every warning as an error.
int runBlock(const std::string& block, const std::string& dir, std::string* out, std::string* err) {
    const std::string script = dir + "/.tested.sh";
    writeFile(script, block);
    std::string cmakeDir = TOVRIN_CMAKE_COMMAND;
    cmakeDir = cmakeDir.substr(0, cmakeDir.rfind('/'));
    return runCommand("cd '" + dir + "' && HOME='" + scratch + "' PATH='" + cmakeDir +
                          "':\"$PATH\" CXXFLAGS='-Wall -Wextra -Werror' sh -eu .tested.sh",
                      out, err, 240);
}

}  // namespace

TEST(InstalledPackage, TheReadmeCircuitBuildsAgainstItAndRuns) {
    const std::string circuit = scratch + "/blink";
    ASSERT_EQ(runCommand("rm -rf '" + scratch + "' && mkdir -p '" + circuit + "' && ln -s '" +
                             TOVRIN_BIN_DIR + "' '" + scratch + "/build'",
                         nullptr, nullptr),
              0);
    writeFile(circuit + "/blink.cpp", readmeBlock("own-circuit-source"));
    writeFile(circuit + "/CMakeLists.txt", readmeBlock("installed-circuit-cmake"));

    std::string out, err;
    ASSERT_EQ(runBlock(readmeBlock("installed-circuit-install"), scratch, &out, &err), 0)
        << out << err;
    EXPECT_EQ(err, "");
    // The library folder depends on the platform; the build below finds it.
    for (const char* installed : {"bin/tovrin", "include/tovrin/tovrin.h"})
        EXPECT_EQ(
            runCommand("test -f '" + scratch + "/tovrin/" + installed + "'", nullptr, nullptr), 0)
            << installed;

    // Configuring and building write nothing on standard error: no warning
    // from the package or from the public headers.
    ASSERT_EQ(runBlock(readmeBlock("installed-circuit-build"), circuit, &out, &err), 0)
        << out << err;
    EXPECT_EQ(err, "") << out;

    ASSERT_EQ(runBlock(readmeBlock("installed-circuit-run"), circuit, &out, &err), 0) << err;
    EXPECT_EQ(err, readmeBlock("installed-circuit-output"));
    EXPECT_NE(out.find("F1 Reset Simulation to Time Zero (restart)\n"), std::string::npos) << out;
}
