// tools/check-format on small trees of its own: one well-formatted and one
// badly formatted file, exported without .git, in a git checkout, or in a
// checkout whose files git cannot list. A badly formatted file that is
// checked fails the run, and so does a tree where nothing could be checked;
// a clang-format of another major version is named and refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

const char* const kBadFile = "printf 'int  x ;\\n' > src/bad.cpp";
const char* const kCommit =
    "git init -q && git add -A && git -c user.name=t -c user.email=t@t commit -qm t";

struct Row {
    const char* name;
    std::string setUp;  // run in the tree before the check
    const char* path;   // the check's PATH ("" for the test's own)
    bool passes;        // the check's exit status is 0
    const char* shows;  // text its output must hold ("" for none)
};

std::vector<Row> rows() {
    const std::string bad = kBadFile, commit = kCommit;
    std::vector<Row> r = {
        {"exported, well formatted", "true", "", true, ""},
        {"exported, a badly formatted file", bad, "", false, "src/bad.cpp:1:4: error"},
        {"exported, a bad file only in a build tree",
         "mkdir -p b/gen && touch b/CMakeCache.txt && printf 'int  x ;\\n' > b/gen/bad.cpp", "",
         true, ""},
        {"exported, no C++ files at all", "rm -r src", "", false, "no C++ files found"},
        {"checkout, a bad tracked file", commit + " && " + bad + " && git add src/bad.cpp", "",
         false, "src/bad.cpp:1:4: error"},
        {"checkout, a bad untracked file", commit + " && " + bad, "", true, ""},
        {"checkout whose .git leads nowhere", bad + " && echo 'gitdir: /nowhere' > .git", "", false,
         "git cannot list the tracked files"},
        // A clang-format 19 alone on the PATH, with no way to install 14.
        {"another clang-format version",
         "mkdir fake && for c in sh sed find xargs git mktemp rm cat dirname id; do "
         "ln -s \"$(command -v $c)\" fake/$c; done && "
         "printf '#!/bin/sh\\necho \"clang-format version 19.1.7\"\\n' > fake/clang-format && "
         "chmod +x fake/clang-format",
         "$PWD/fake", false,
         "needs clang-format 14 (clang-format-14 or clang-format); found: clang-format 19"},
    };
    // Only root can give the tree to another user; git then refuses to
    // read it ("dubious ownership").
    if (geteuid() == 0)
        r.push_back({"checkout owned by another user",
                     commit + " && " + bad + " && git add src/bad.cpp && chown -R nobody .", "",
                     false, "git cannot list the tracked files"});
    return r;
}

TEST(CheckFormat, FailsOnEveryBadFileItChecksAndOnTreesItCannotCheck) {
    std::string out, err;
    for (const Row& r : rows()) {
        SCOPED_TRACE(r.name);
        char dir[] = "/tmp/tovrin_formatXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        const std::string tree = dir, source = TOVRIN_SOURCE_DIR;
        ASSERT_EQ(runCommand("cp -R '" + source + "/tools' '" + source + "/.clang-format' '" +
                                 tree + "/' && mkdir '" + tree + "/src' && printf 'int x;\\n' > '" +
                                 tree + "/src/good.cpp'",
                             &out, &err),
                  0)
            << err;
        ASSERT_EQ(runCommand("cd '" + tree + "' && " + r.setUp, &out, &err), 0) << err;
        const std::string path = *r.path ? std::string("PATH=") + r.path + " " : "";
        const int status =
            runCommand("cd '" + tree + "' && " + path + "tools/check-format", &out, &err, 120);
        EXPECT_EQ(status == 0, r.passes) << "status " << status << "\n" << out << err;
        EXPECT_NE((out + err).find(r.shows), std::string::npos) << out << err;
        runCommand("rm -rf '" + tree + "'", &out, &err);
    }
}

}  // namespace
