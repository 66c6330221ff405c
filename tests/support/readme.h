// The README's tested examples: a code block marked on the line before its
// fence with <!-- tested: NAME --> is read back by name, so a test can
// build, run or compare it and a README that drifts fails.
#ifndef TOVRIN_README_H
#define TOVRIN_README_H

#include <string>
#include <vector>

// The lines between the fences of the block marked NAME, each with its
// newline. Fails the test (an empty text) when README.md has no such
// block, or more than one.
std::string readmeBlock(const std::string& name);

// The block's lines, without their newlines.
std::vector<std::string> readmeBlockLines(const std::string& name);

// A claim in the README's running text: the groups of the one match of the
// ECMAScript pattern in README.md with every run of white space made one
// blank (so that a phrase may wrap at any blank), group 1 first. Fails the
// test (no groups) when the pattern matches less or more than once.
std::vector<std::string> readmeMatch(const std::string& pattern);

#endif
