/*
 * Reads README.md afresh on each call and returns a marked code block or the groups matched in its
 * prose. Hits are counted, so a duplicate fails like a missing one. ADD_FAILURE does not stop the
 * test: callers go on with an empty result.
 */
#include "readme.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "harness.h"

std::string readmeBlock(const std::string& name) {
    const std::string marker = "<!-- tested: " + name + " -->";
    std::istringstream readme(readFile(std::string(TOVRIN_SOURCE_DIR) + "/README.md"));
    std::string line, block;
    int found = 0;
    while (std::getline(readme, line)) {
        // The whole line must equal the marker; an indent or trailing blank hides it.
        if (line != marker) continue;
        found++;
        // The fence follows the marker at once; the block ends at the next
        // line that is a fence alone.
        if (!std::getline(readme, line) || line.compare(0, 3, "```") != 0) {
            ADD_FAILURE() << "README.md: " << marker << " is not followed by a code fence";
            return "";
        }
        while (std::getline(readme, line) && line != "```") block += line + "\n";
    }
    if (found != 1) {
        ADD_FAILURE() << "README.md has " << found << " blocks marked " << marker;
        return "";
    }
    return block;
}

std::vector<std::string> readmeBlockLines(const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream block(readmeBlock(name));
    std::string line;
    while (std::getline(block, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> readmeMatch(const std::string& pattern) {
    const std::string text = readFile(std::string(TOVRIN_SOURCE_DIR) + "/README.md");
    std::string prose;
    // Only the first blank of a run is kept, and none at the start: "a \n b" becomes "a b".
    for (char c : text) {
        bool blank = c == ' ' || c == '\n' || c == '\t';
        if (!blank) prose += c;
        else if (!prose.empty() && prose.back() != ' ') prose += ' ';
    }
    const std::regex re(pattern);
    std::vector<std::string> groups;
    int found = 0;
    for (auto it = std::sregex_iterator(prose.begin(), prose.end(), re);
         it != std::sregex_iterator(); ++it) {
        found++;
        groups.clear();
        // A group that took no part in the match gives an empty string, so later groups keep their
        // positions.
        for (size_t g = 1; g < it->size(); g++) groups.push_back((*it)[g].str());
    }
    if (found != 1) {
        ADD_FAILURE() << "README.md matches " << pattern << " " << found << " times";
        return {};
    }
    return groups;
}
