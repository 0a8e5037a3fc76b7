// A fingerprint of the generator: 100,000 questions over many settings, each drawn from a source
// seeded with the question's own number, so a change in one question moves no other. A change to
// the rules or the texts shows as a changed hash; a question that is "long" (a repeat ran for
// many draws) is counted apart, since only a long repeat may end differently when a repeat is cut
// short.
#include "fingerprint.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "generator.h"

namespace {

constexpr int kQuestions = 100000;
// A question that made fewer draws than this ran no repeat for 64 tries (every repeated try
// makes at least two draws), so it must come out the same whatever happens after 64 tries.
constexpr long long kLongFrom = 128;
// A repeat that still runs after this many draws is cut off and the question written as such,
// so that settings that once took seconds per question can stay in the fingerprint.
constexpr long long kDrawCap = 1000000;

struct DrawCapReached {};

// splitmix64 with an exact rejection draw; independent of the program's own source, so the
// fingerprint stays the same when that source changes.
class FixedSource final : public RandomSource {
 public:
  void seed(std::uint64_t seed) {
    state_ = seed;
    draws = 0;
  }
  void reseed() override {}
  std::int64_t rnd(std::int64_t bound) override {
    if (++draws > kDrawCap) throw DrawCapReached{};
    if (bound <= 1) return 0;
    const auto n = static_cast<std::uint64_t>(bound);
    const std::uint64_t skip = (0 - n) % n;  // 2^64 mod n: the low values that would bias r % n
    std::uint64_t r = next();
    while (r < skip) r = next();
    return static_cast<std::int64_t>(r % n);
  }
  long long draws = 0;

 private:
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  std::uint64_t state_ = 0;
};

struct Limits {
  const char* add;
  const char* sub;
  const char* mul;
  const char* div;
};

// Everyday limits, degenerate ones, unequal ones, and those that once froze the window.
const Limits kLimitSets[] = {
    {"100", "100", "100", "100"},
    {"10", "20", "30", "40"},
    {"0", "1", "2", "3"},
    {"2", "5000", "3000", "5000"},
    {"1000000", "7", "3000", "100000"},
    {"1", "2147483647", "100", "100"},
    {"100", "100", "1", "2147483647"},
    {"2147483647", "2147483647", "2147483647", "2147483647"},
};

std::vector<ExerciseSettings> cases() {
  std::vector<ExerciseSettings> all;
  for (const Limits& l : kLimitSets) {
    for (int ops = 1; ops < 16; ++ops) {
      for (int steps = 1; steps <= 3; ++steps) {
        for (const bool negative : {false, true}) {
          ExerciseSettings s;
          s.stepCount = steps;
          s.addEnabled = ops & 1;
          s.subEnabled = ops & 2;
          s.mulEnabled = ops & 4;
          s.divEnabled = ops & 8;
          s.addLimit = l.add;
          s.subLimit = l.sub;
          s.mulLimit = l.mul;
          s.divLimit = l.div;
          s.allowNegative = negative;
          all.push_back(s);
        }
      }
    }
  }
  return all;
}

// FNV-1a, 64 bits.
void mix(std::uint64_t& hash, const std::string& text) {
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
}

}  // namespace

int printFingerprint(bool everyQuestion) {
  const std::vector<ExerciseSettings> settings = cases();
  FixedSource random;
  std::uint64_t all = 0xcbf29ce484222325ULL, usual = all;
  long long usualCount = 0, longCount = 0, capped = 0, longDraws = 0;
  for (int n = 0; n < kQuestions; ++n) {
    const ExerciseSettings& s = settings[static_cast<std::size_t>(n) % settings.size()];
    random.seed(static_cast<std::uint64_t>(n));
    std::string line;
    try {
      const Question q = drawQuestion(s, random);
      line = q.questionText + '\t' + q.answerText;
    } catch (const DrawCapReached&) {
      line = "(more than " + std::to_string(kDrawCap) + " draws)";
      ++capped;
    } catch (const std::exception& e) {
      line = std::string("error: ") + e.what();
    }
    line += '\n';
    mix(all, line);
    if (random.draws < kLongFrom) {
      mix(usual, line);
      ++usualCount;
    } else {
      ++longCount;
      longDraws += random.draws;
    }
    if (everyQuestion) std::printf("%d\t%lld\t%s", n, random.draws, line.c_str());
  }
  std::printf(
      "fingerprint of %d questions over %zu settings: %016llx\n"
      "  %lld questions under %lld draws: %016llx\n"
      "  %lld questions of %lld draws or more, %lld draws in all, %lld cut off at %lld draws\n",
      kQuestions, settings.size(), static_cast<unsigned long long>(all), usualCount, kLongFrom,
      static_cast<unsigned long long>(usual), longCount, kLongFrom, longDraws, capped, kDrawCap);
  return 0;
}
