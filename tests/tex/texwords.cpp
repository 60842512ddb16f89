/*
 * Scans TeX source for control words and reads plain lists of such names. One scanner drops
 * comments and control symbols and tracks whether "@" counts as a letter; the set of words in use
 * and the set of names defined are both built from its ordered result. Definitions depend on that
 * order, because the word right after a defining one is taken as the name. The list reader goes
 * line by line without the scanner.
 */
#include "tex/texwords.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace qtvtest {

namespace {

bool isletter(char c, bool atletter) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || (atletter && c == '@');
}

// The control words of the text in order, with the catcode of "@" followed.
std::vector<std::string> wordsinorder(const std::string& tex) {
    std::vector<std::string> words;
    bool atletter = false;
    for (std::size_t i = 0; i < tex.size(); ++i) {
        const char c = tex[i];
        if (c == '%') {
            while (i < tex.size() && tex[i] != '\n') ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= tex.size()) continue;
        // Both characters are passed over: in "\\def" the second backslash would otherwise begin
        // the word "\def".
        if (!isletter(tex[i + 1], atletter)) {
            ++i;  // a control symbol such as \% or \\ names nothing here
            continue;
        }
        std::size_t j = i + 1;
        while (j < tex.size() && isletter(tex[j], atletter)) ++j;
        std::string word = tex.substr(i, j - i);
        if (word == "\\makeatletter") atletter = true;
        if (word == "\\makeatother") atletter = false;
        // j may equal the length of the text; compare then sees an empty rest and does not throw.
        if (word == "\\catcode" && tex.compare(j, 6, "`\\@=11") == 0) atletter = true;
        if (word == "\\catcode" && tex.compare(j, 6, "`\\@=12") == 0) atletter = false;
        i = j - 1;
        if (word == "\\@") continue;  // the "@" of a catcode change, not a name
        words.push_back(word);
    }
    return words;
}

}  // namespace

std::set<std::string> controlwords(const std::string& tex) {
    std::vector<std::string> words = wordsinorder(tex);
    return {words.begin(), words.end()};
}

std::set<std::string> definednames(const std::string& tex) {
    static const std::set<std::string> definers = {
        "\\def",      "\\gdef",     "\\edef",    "\\xdef",   "\\let",    "\\font",
        "\\newcount", "\\newdimen", "\\newskip", "\\newbox", "\\newtoks"};
    std::vector<std::string> words = wordsinorder(tex);
    std::set<std::string> names;
    // Testing k + 1 avoids the wrap of size() - 1 on an empty list; a defining word that ends the
    // text names nothing.
    for (std::size_t k = 0; k + 1 < words.size(); ++k) {
        if (definers.count(words[k]) != 0) names.insert(words[k + 1]);
        if (words[k] == "\\newif" && words[k + 1].rfind("\\if", 0) == 0) {
            // For "\ifdraft" the base is "draft", which gives "\drafttrue" and "\draftfalse".
            const std::string base = words[k + 1].substr(3);
            names.insert(words[k + 1]);
            names.insert("\\" + base + "true");
            names.insert("\\" + base + "false");
        }
    }
    return names;
}

std::map<std::string, std::string> namelist(const std::string& text) {
    std::map<std::string, std::string> names;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '\\') continue;
        const std::size_t gap = line.find_first_of(" \t");
        // A name alone, with or without trailing blanks, leaves rest at npos and maps to an empty
        // text.
        const std::size_t rest = gap == std::string::npos ? gap : line.find_first_not_of(" \t", gap);
        if (rest == std::string::npos || line[rest] != '\\') {
            // One name, and what the rest of its line says about it.
            names[line.substr(0, gap)] = rest == std::string::npos ? "" : line.substr(rest);
            continue;
        }
        std::istringstream fields(line);  // several names to a line
        std::string name;
        while (fields >> name) names[name];
    }
    return names;
}

}  // namespace qtvtest
