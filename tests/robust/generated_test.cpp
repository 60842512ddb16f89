// Random valid scores: beams, forced beams with "]-[" and "][" (also where
// they fall on a bar line), rests, bar lines, repeats, meter and key
// changes, multibar rests, second voices and MIDI commands. Every score is
// compiled in-process and must end with status 0, no internal stop, and the
// .tex (and the .mid when asked for) written with no temporary file left.
// The scores come from fixed seeds, so a failure is reproduced by its
// seed; the failing score is printed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

// The meters the generator writes: numerator, denominator, and the length
// of the chunks a bar is filled with (a quarter, or a dotted quarter in
// 6/8), in time units (64 to a whole note).
struct Meter {
    int num;
    int den;
    int chunk;
    int lenbar() const { return num * 64 / den; }
};

const Meter kMeters[] = {{4, 4, 16}, {3, 4, 16}, {2, 4, 16}, {2, 2, 16}, {6, 8, 24}};

class ScoreGen {
   public:
    explicit ScoreGen(unsigned seed) : rng_(seed) {}

    std::string score() {
        nstaff_ = pick(3) == 0 ? 2 : 1;
        midi_ = pick(2) == 0;
        const Meter first = kMeters[pick(5)];
        meter_ = first;
        pickup_ = meter_.den == 4 && meter_.num > 2 && pick(4) == 0;
        int nblocks = 1 + pick(5);
        std::string body;
        int bars = 0;
        for (int b = 1; b <= nblocks; ++b) body += block(b, bars);
        std::string head = std::to_string(nstaff_) + " 1 " + std::to_string(first.num) + " " +
                           std::to_string(first.den) + " " + std::to_string(first.num) + " " +
                           std::to_string(first.den) + (pickup_ ? " 1" : " 0") + " 0 1 " +
                           std::to_string(std::max(1, bars / 4)) + " 20 0.0\n";
        head += nstaff_ == 2 ? "Piano\nbt\n./\n" : "Solo\nt\n./\n";
        return head + body;
    }

   private:
    std::mt19937 rng_;
    int nstaff_ = 1;
    bool midi_ = false;
    bool pickup_ = false;
    Meter meter_{4, 4, 16};
    std::string line_;
    std::string text_;

    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    // Tokens are put on lines of at most 72 characters; a line end reads as
    // a blank, so any blank may become one.
    void put(const std::string& token) {
        if (line_.size() + token.size() + 1 > 72) {
            text_ += line_ + "\n";
            line_.clear();
        }
        if (!line_.empty()) line_ += ' ';
        line_ += token;
    }
    std::string flush() {
        std::string out = text_ + line_ + "\n";
        text_.clear();
        line_.clear();
        return out;
    }

    std::string note(char digit, int staff) {
        std::string n(1, "abcdefg"[pick(7)]);
        n += digit;
        n += staff == 1 ? (pick(2) == 0 ? '4' : '5') : '3';
        return n;
    }

    std::string beamstart() {
        static const char* kinds[] = {"[", "[", "[u", "[l", "[f", "[+2", "[-1+1", "[h"};
        return kinds[pick(8)];
    }

    // A chunk of one quarter: a note, a rest, eighths or sixteenths, beamed
    // automatically or by force, with an interruption or a restart.
    void quarter(int staff) {
        switch (pick(9)) {
            case 0: put(note('4', staff)); break;
            case 1: put("r4"); break;
            case 2: put(note('8', staff)); put(note('8', staff)); break;
            case 3: put(beamstart()); put(note('8', staff)); put(note('8', staff)); put("]"); break;
            case 4:
                put(beamstart());
                put(note('1', staff));
                put(note('1', staff));
                put("]-[");
                put(note('1', staff));
                put(note('1', staff));
                put("]");
                break;
            case 5:
                put(beamstart());
                put(note('1', staff));
                put(note('1', staff));
                put("][");
                put(note('1', staff));
                put(note('1', staff));
                put("]");
                break;
            case 6: put(note('8', staff)); put(note('1', staff)); put(note('1', staff)); break;
            case 7:
                if (pick(2) == 0) {
                    put("r8");
                    put(note('8', staff));
                } else {
                    // A rest inside a forced beam, also where it resumes.
                    put(beamstart());
                    put(pick(2) == 0 ? "r1" : note('1', staff));
                    put(note('1', staff));
                    put("]-[");
                    put(pick(2) == 0 ? "r1" : note('1', staff));
                    put(note('1', staff));
                    put("]");
                }
                break;
            default: put(beamstart()); put(note('1', staff)); put(note('1', staff)); put(note('8', staff)); put("]");
        }
    }

    // A chunk of a dotted quarter, in 6/8.
    void dottedquarter(int staff) {
        switch (pick(5)) {
            case 0: put(note('4', staff)); put(note('8', staff)); break;
            case 1:
                put(beamstart());
                put(note('8', staff));
                put(note('8', staff));
                put(note('8', staff));
                put("]");
                break;
            case 2:
                put(beamstart());
                put(note('8', staff));
                put("]-[");
                put(note('8', staff));
                put(note('8', staff));
                put("]");
                break;
            case 3: put("r4"); put(note('8', staff)); break;
            default: put(note('8', staff)); put(note('8', staff)); put(note('8', staff));
        }
    }

    // One bar of length len. A forced beam may run over the bar line into
    // the next bar, closed, restarted or interrupted there; carry says that
    // the bar starts inside such a beam and must close it.
    void bar(int len, int staff, bool last, bool& carry) {
        int t = 0;
        if (carry) {
            switch (pick(3)) {
                case 0: put(note('8', staff)); put(note('8', staff)); break;
                case 1: put("r8"); put(note('8', staff)); break;
                default: put(note('1', staff)); put(note('1', staff)); put(note('8', staff));
            }
            put("]");
            t = 16;
            carry = false;
        }
        while (t < len) {
            const int left = len - t;
            if (meter_.chunk == 16 && left == 16 && !last && pick(4) == 0) {
                static const char* ends[] = {"]-[", "][", ""};
                put(beamstart());
                put(note('8', staff));
                put(note('8', staff));
                std::string end = ends[pick(3)];
                if (!end.empty()) put(end);
                carry = true;
                t = len;
            } else if (meter_.chunk == 16 && left >= 32 && t % 32 == 0 && pick(4) == 0) {
                if (pick(2) == 0) {
                    put(note('2', staff));
                } else {
                    put(beamstart());
                    put(note('8', staff));
                    put(note('8', staff));
                    put("]-[");
                    put(note('8', staff));
                    put(note('8', staff));
                    put("]");
                }
                t += 32;
            } else if (meter_.chunk == 16) {
                quarter(staff);
                t += 16;
            } else {
                dottedquarter(staff);
                t += 24;
            }
        }
    }

    // The symbols that may open a block in the first voice.
    void blockstart(int b) {
        if (b > 1 && pick(5) == 0) {
            meter_ = kMeters[pick(5)];
            put("m" + std::to_string(meter_.num) + std::to_string(meter_.den) + std::to_string(meter_.num) +
                std::to_string(meter_.den));
        }
        if (b > 1 && pick(6) == 0) put(pick(2) == 0 ? "K+0+1" : "K+0-2");
        if (midi_ && b == 1) {
            std::string cmd = "It" + std::to_string(60 + pick(80));
            if (pick(2) == 0) cmd += "g" + std::to_string(pick(30));
            if (pick(2) == 0) cmd += nstaff_ == 2 ? "iflvc" : "i41";
            if (nstaff_ == 2 && pick(2) == 0) cmd += "v100:90";
            put(cmd);
        } else if (midi_ && pick(4) == 0) {
            put(pick(2) == 0 ? "It" + std::to_string(50 + pick(100)) : "Ip" + std::to_string(1 + pick(8)));
        }
    }

    std::string block(int b, int& bars) {
        std::string out;
        if (b > 1 && pick(6) == 0) {
            int n = 2 + pick(6);
            for (int iv = 1; iv <= nstaff_; ++iv) {
                if (iv == 1) blockstart(b);
                put("rm" + std::to_string(n));
                put("/");
                out += flush();
            }
            bars += 1;
            return out;
        }
        // The first voice's symbols at the block start change the meter, so
        // they are drawn before the bar lengths.
        blockstart(b);
        std::string starts = line_;
        line_.clear();
        int nbars = 1 + pick(4);
        bars += nbars;
        bool second = pick(5) == 0;
        for (int iv = 1; iv <= nstaff_; ++iv) {
            for (int voice = 1; voice <= (iv == 1 && second ? 2 : 1); ++voice) {
                if (iv == 1 && voice == 1) line_ = starts;
                bool carry = false;
                for (int k = 1; k <= nbars; ++k) {
                    int len = b == 1 && k == 1 && pickup_ ? 16 : meter_.lenbar();
                    if (iv == 1 && voice == 1 && k > 1 && pick(6) == 0) put(pick(2) == 0 ? "Rl" : "Rr");
                    bar(len, iv, k == nbars, carry);
                    if (k < nbars) put("|");
                }
                put(voice == 1 && iv == 1 && second ? "//" : "/");
                out += flush();
            }
        }
        return out;
    }
};

// Seeds are taken in groups, one test per group, so that the groups run in
// parallel.
class Generated : public ::testing::TestWithParam<int> {};

constexpr int kScoresPerGroup = 200;

// The scores are many and small, so their folder is kept in memory where
// the machine has a memory file system.
std::filesystem::path scratchbase() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

TEST_P(Generated, EveryScoreCompiles) {
    qtvtest::TempDir dir(scratchbase());
    int timing = 0;
    for (int k = 0; k < kScoresPerGroup; ++k) {
        const unsigned seed = static_cast<unsigned>(GetParam() * kScoresPerGroup + k);
        ScoreGen gen(seed);
        const std::string score = gen.score();
        qtvtest::writefile(dir / "gen.qtv", score);
        std::filesystem::remove(dir / "gen.mid");
        qtvtest::Result r = qtvtest::runinprocess(dir.path(), {"gen"});
        ASSERT_EQ(r.status, 0) << "seed " << seed << "\n" << score << "\n" << r.out;
        ASSERT_EQ(r.out.find("Internal error"), std::string::npos) << "seed " << seed << "\n" << score << r.out;
        const bool midi = score.find("\nIt") != std::string::npos || score.find(" It") != std::string::npos;
        std::vector<std::string> expected = {"gen.qtl", "gen.qtv", "gen.tex", "qtvaerr.dat"};
        if (midi) expected.insert(expected.begin(), "gen.mid");
        ASSERT_EQ(qtvtest::filesin(dir.path()), expected) << "seed " << seed << "\n" << score;
        if (r.out.find("Timing problem w/ forced beams") != std::string::npos) ++timing;
    }
    // The generator does reach forced beams over a bar line.
    EXPECT_GT(timing, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Generated, ::testing::Range(0, 16));

}  // namespace
