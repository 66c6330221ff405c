// tools/screenshot's arguments, run from a copy of tools/ alone: asked for
// help or given no output path, it says how to use it and writes no
// picture, builds nothing and starts no X server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "harness.h"

namespace {

TEST(Screenshot, HelpAndMissingOutputWriteNothing) {
    char dir[] = "/tmp/tovrin_screenshotXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string copy = dir;
    std::string out, err;
    ASSERT_EQ(runCommand("cp -R '" + std::string(TOVRIN_SOURCE_DIR) + "/tools' '" + copy + "/'",
                         &out, &err),
              0)
        << err;
    struct Row {
        const char* args;
        int status;
        bool usageOnStdout;
    };
    const Row rows[] = {
        // args                       status  usage on
        {"--help", 0, true},
        {"-h", 0, true},
        {"", 2, false},
        {"--output=x.png", 2, false},
        {"x.png build/blink", 2, false},  // a program without keys
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args);
        const int status =
            runCommand("cd '" + copy + "' && tools/screenshot " + r.args, &out, &err, 10);
        EXPECT_EQ(status, r.status);
        const std::string& usage = r.usageOnStdout ? out : err;
        EXPECT_EQ(usage.rfind("Takes a picture of a circuit's window", 0), 0u) << usage;
        EXPECT_NE(usage.find("tools/screenshot OUTPUT.png PROGRAM 'KEYS'"), std::string::npos);
        EXPECT_EQ((r.usageOnStdout ? err : out), "");
        EXPECT_NE(access((copy + "/docs").c_str(), F_OK), 0) << "a picture was written";
        EXPECT_NE(access((copy + "/x.png").c_str(), F_OK), 0) << "a picture was written";
        EXPECT_NE(access((copy + "/build").c_str(), F_OK), 0) << "a build was made";
    }
    runCommand("rm -rf '" + copy + "'", &out, &err);
}

}  // namespace
