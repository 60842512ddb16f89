// The macro check: every control word of every score the program writes is
// MusiXTeX's (from a file that score loads), plain TeX's, defined by the
// score itself, written by its author in a literal TeX string, or defined in
// the companion macro file tex/qtv.tex; every name the companion file
// defines is one the program writes; and the list of MusiXTeX calls kept in
// tex/musixtex-calls.txt covers what is written. No TeX engine runs here:
// the check is on names, the file's own words included, which catches a
// misspelt or missing definition.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "docs/guideblocks.h"
#include "testutil.h"
#include "tex/texwords.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = QTV_SOURCE_DIR;

// The names the MusiXTeX files of a written score make available: always
// musixtex.tex (musixmad adds no name), and each extension it inputs.
std::set<std::string> musixtexnames(const std::set<std::string>& inputs) {
    static const std::map<std::string, std::string> files =
        qtvtest::namelist(qtvtest::readfile(kRoot / "tex" / "musixtex-names.txt"));
    std::set<std::string> names;
    for (const auto& [name, file] : files) {
        const std::string base = file.substr(0, file.find('.'));
        if (base == "musixtex" || inputs.count(base) != 0) names.insert(name);
    }
    return names;
}

std::set<std::string> keys(const std::map<std::string, std::string>& m) {
    std::set<std::string> s;
    for (const auto& entry : m) s.insert(entry.first);
    return s;
}

// The extension files a score inputs ("\input musixps" ...).
std::set<std::string> inputsof(const std::string& tex) {
    std::set<std::string> inputs;
    for (const std::string& line : qtvtest::splitlines(tex)) {
        if (line.rfind("\\input ", 0) == 0) {
            inputs.insert(line.substr(7, line.find_first_of("\\% ", 7) - 7));
        }
    }
    return inputs;
}

struct Written {
    std::string name;  // where the score comes from
    std::string tex;
    std::string source;  // its literal TeX strings are the author's own
};

// Compiles one source in a scratch folder; a run that stops writes nothing.
void compile(const std::string& name, std::string source, std::vector<Written>& out) {
    std::string include;
    if (auto at = source.find("\n%%include\n"); at != std::string::npos) {
        include = source.substr(at + 11);  // a fuzz seed's global include file
        source.resize(at + 1);
    }
    qtvtest::TempDir dir;
    qtvtest::writefile(dir / "s.qtv", source);
    std::string moddir;
    if (!include.empty()) {
        fs::create_directory(dir / "mod");
        qtvtest::writefile(dir / "mod" / "qtv.mod", include);
        moddir = (dir / "mod").string() + "/";
    }
    if (qtvtest::runinprocess(dir.path(), {"s"}, "", moddir).status != 0) return;
    out.push_back({name, qtvtest::readfile(dir / "s.tex"), source + include});
}

// Every score the tree holds: the examples, the whole-score cases and other
// sources under tests/, the fuzz seeds and the examples of the guide.
const std::vector<Written>& writtenscores() {
    static const std::vector<Written> written = [] {
        std::vector<Written> w;
        for (const char* folder : {"examples", "tests", "fuzz/corpus"}) {
            for (const auto& e : fs::recursive_directory_iterator(kRoot / folder)) {
                if (e.path().extension() != ".qtv") continue;
                compile(fs::relative(e.path(), kRoot).string(), qtvtest::readfile(e.path()), w);
            }
        }
        for (const auto& b : qtvtest::guideblocks(qtvtest::readfile(kRoot / "docs" / "notation.md"))) {
            compile("docs/notation.md:" + std::to_string(b.line), b.source, w);
        }
        return w;
    }();
    return written;
}

const std::string& companion() {
    static const std::string text = qtvtest::readfile(kRoot / "tex" / "qtv.tex");
    return text;
}

// The source as its literal strings reach the TeX: the two or three
// backslashes that open a string of type 2 or 3 stand for one.
std::string literaltext(std::string source) {
    for (std::size_t at = source.find("\\\\"); at != std::string::npos; at = source.find("\\\\", at)) {
        source.erase(at, 1);
    }
    return source;
}

std::set<std::string> plainnames() {
    return keys(qtvtest::namelist(qtvtest::readfile(kRoot / "tex" / "plain-names.txt")));
}

TEST(CompanionMacros, EveryWrittenNameIsDefinedSomewhere) {
    const std::set<std::string> own = qtvtest::definednames(companion());
    const std::set<std::string> plain = plainnames();
    ASSERT_GE(writtenscores().size(), 30u);  // the scores were found and compiled
    for (const Written& w : writtenscores()) {
        const std::set<std::string> musixtex = musixtexnames(inputsof(w.tex));
        const std::set<std::string> local = qtvtest::definednames(w.tex);
        const std::set<std::string> authors = qtvtest::controlwords(literaltext(w.source));
        for (const std::string& word : qtvtest::controlwords(w.tex)) {
            const bool known = musixtex.count(word) || plain.count(word) || own.count(word) ||
                               local.count(word) || authors.count(word);
            EXPECT_TRUE(known) << w.name << " writes " << word
                               << ", which neither MusiXTeX, plain TeX nor tex/qtv.tex defines";
        }
    }
}

// The companion file's own words: MusiXTeX's (musixtex.tex, which is loaded
// before it), plain TeX's, its own, and the dot macro it saves and restores.
TEST(CompanionMacros, TheFileUsesOnlyKnownNames) {
    const std::set<std::string> own = qtvtest::definednames(companion());
    const std::set<std::string> musixtex = musixtexnames({});
    const std::set<std::string> plain = plainnames();
    for (const std::string& word : qtvtest::controlwords(companion())) {
        const bool known = musixtex.count(word) || plain.count(word) || own.count(word) ||
                           word == "\\C@Point";
        EXPECT_TRUE(known) << "tex/qtv.tex uses " << word << ", which nothing defines";
    }
}

// A name that MusiXTeX or plain TeX already has is redefined only where the
// file says why: these, each with its reason in the comment above it.
TEST(CompanionMacros, RedefinitionsAreTheKnownFew) {
    std::set<std::string> taken = musixtexnames({"musixps", "musixbbm", "musixpoi"});
    const std::set<std::string> plain = plainnames();
    taken.insert(plain.begin(), plain.end());
    std::set<std::string> redefined;
    for (const std::string& name : qtvtest::definednames(companion())) {
        if (taken.count(name)) redefined.insert(name);
    }
    // \nbinstruments is set by \newnoi for a new set of instruments,
    // as the preamble of every score sets it.
    EXPECT_EQ(redefined, (std::set<std::string>{"\\ast", "\\contpiece", "\\nbinstruments",
                                                 "\\znotes"}));
}

// What a TeX run would trip over first in a file no engine runs here: each
// definition's braces balance, and every conditional has its \fi.
TEST(CompanionMacros, BracesAndConditionalsBalance) {
    int depth = 0, line = 1, conditionals = 0;
    const std::string& t = companion();
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\n') ++line;
        if (c == '%') {
            while (i + 1 < t.size() && t[i + 1] != '\n') ++i;
        } else if (c == '\\') {
            ++i;  // an escaped character, or the first letter of a name
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
            EXPECT_GE(depth, 0) << "tex/qtv.tex:" << line << ": a closing brace too many";
        } else if (c == '\n' && depth != 0 && i + 1 < t.size() && t[i + 1] == '\n') {
            ADD_FAILURE() << "tex/qtv.tex:" << line << ": a definition left open before a blank line";
            depth = 0;
        }
    }
    EXPECT_EQ(depth, 0);
    for (const std::string& line_ : qtvtest::splitlines(t)) {
        const std::string code = line_.substr(0, line_.find('%'));
        for (std::size_t at = code.find("\\if"); at != std::string::npos; at = code.find("\\if", at + 1)) {
            // \newif\ifname declares a switch; it opens nothing.
            if (at >= 6 && code.compare(at - 6, 6, "\\newif") == 0) continue;
            ++conditionals;
        }
        for (std::size_t at = code.find("\\fi"); at != std::string::npos; at = code.find("\\fi", at + 1)) {
            const char after = at + 3 < code.size() ? code[at + 3] : ' ';
            if (!std::isalpha(static_cast<unsigned char>(after))) --conditionals;
        }
    }
    EXPECT_EQ(conditionals, 0) << "conditionals without their \\fi (or the other way round)";
}

// The text of every string literal of the program's sources.
std::string sourcetext() {
    std::string text;
    for (const auto& e : fs::recursive_directory_iterator(kRoot / "src")) {
        if (e.path().extension() == ".cpp" || e.path().extension() == ".h") {
            text += qtvtest::readfile(e.path());
        }
    }
    return text;
}

// Whether the sources write the name: as a literal of its own, or as a
// literal that a direction or kind letter completes ("\\tieforis" + "u").
bool sourceswrite(const std::string& text, const std::string& name) {
    const std::string escaped = "\\" + name;  // the backslash as C++ writes it
    for (std::size_t at = text.find(escaped); at != std::string::npos;
         at = text.find(escaped, at + 1)) {
        const char after = at + escaped.size() < text.size() ? text[at + escaped.size()] : ' ';
        if (!std::isalpha(static_cast<unsigned char>(after))) return true;
    }
    const std::string stem = escaped.substr(0, escaped.size() - 1) + "\"";
    return name.size() > 4 && text.find(stem) != std::string::npos;
}

TEST(CompanionMacros, EveryDefinitionIsOneTheProgramWrites) {
    // Names the sources build rather than spell: "\\is" and a direction
    // letter, and the centred rests made by changing one letter of
    // \liftpause.
    const std::set<std::string> built = {"\\isu", "\\isd", "\\liftpausc", "\\liftPAusc"};
    std::set<std::string> written;
    for (const Written& w : writtenscores()) {
        for (const std::string& word : qtvtest::controlwords(w.tex)) written.insert(word);
    }
    const std::string text = sourcetext();
    for (const std::string& name : qtvtest::definednames(companion())) {
        if (name.find('@') != std::string::npos) continue;  // the file's own helpers
        if (name == "\\qtvheadwidth" || name == "\\ifQTVbarno" || name == "\\QTVbarnofalse") continue;
        const bool used = written.count(name) || sourceswrite(text, name) || built.count(name) ||
                          name == "\\contpiece" || name == "\\znotes";  // wrapped, see the file
        EXPECT_TRUE(used) << "tex/qtv.tex defines " << name << ", which the program never writes";
    }
}

TEST(CompanionMacros, TheCallListCoversWhatIsWritten) {
    const std::map<std::string, std::string> calls =
        qtvtest::namelist(qtvtest::readfile(kRoot / "tex" / "musixtex-calls.txt"));
    const std::set<std::string> available = musixtexnames({"musixps", "musixbbm", "musixpoi"});
    for (const auto& [name, section] : calls) {
        EXPECT_TRUE(available.count(name)) << "tex/musixtex-calls.txt lists " << name
                                           << ", which MusiXTeX does not define";
        EXPECT_FALSE(section.empty()) << name << " has no documentation section";
    }
    const std::set<std::string> plain = plainnames();
    for (const Written& w : writtenscores()) {
        for (const std::string& word : qtvtest::controlwords(w.tex)) {
            if (available.count(word) && !plain.count(word)) {
                EXPECT_TRUE(calls.count(word)) << w.name << " calls " << word
                                               << ", which tex/musixtex-calls.txt does not list";
            }
        }
    }
}

// The collector itself, on the forms the scores use.
TEST(CompanionMacros, ControlWordsOfAText) {
    const std::string tex =
        "\\pnotes{1.60}\\qu c\\en% \\notinacomment\n"
        "\\makeatletter\\def\\C@Point#1#2{\\QTVpt{-2.0}{.0}0}\\makeatother\\%\\\\\n"
        "\\newif\\ifQTVbarno \\let\\bnat\\barnoadd\n";
    EXPECT_EQ(qtvtest::controlwords(tex),
              (std::set<std::string>{"\\pnotes", "\\qu", "\\en", "\\makeatletter", "\\def",
                                     "\\C@Point", "\\QTVpt", "\\makeatother", "\\newif",
                                     "\\ifQTVbarno", "\\let", "\\bnat", "\\barnoadd"}));
    EXPECT_EQ(qtvtest::definednames(tex),
              (std::set<std::string>{"\\C@Point", "\\ifQTVbarno", "\\QTVbarnotrue",
                                     "\\QTVbarnofalse", "\\bnat"}));
}

}  // namespace
