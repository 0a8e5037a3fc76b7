// drawQuestion against the raw draws it makes; each mended repeat in its worst state; the paper
// options in their worst settings against the plain paper; and the slowest question and
// 40-question paper over a grid of settings (goal: 1 ms and 20 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "generator.h"
#include "random_source.h"

namespace {

constexpr int kPaper = 40;
constexpr int kRecordedPapers = 200;
constexpr int kCountedQuestions = 400000;

// Passes every draw through to the real source and keeps its bound, or only counts it.
class RecordingSource final : public RandomSource {
 public:
  explicit RecordingSource(bool keep) : keep_(keep) {}
  void reseed() override { real.reseed(); }
  std::int64_t rnd(std::int64_t bound) override {
    ++draws;
    if (keep_) bounds.push_back(bound);
    return real.rnd(bound);
  }
  XoshiroSource real;
  std::vector<std::int64_t> bounds;
  long long draws = 0;

 private:
  bool keep_;
};

struct Case {
  const char* name;
  int steps;
  bool add, sub, mul, div;
  const char* limit;
};

const Case kCases[] = {
    {"1step_as_100", 1, true, true, false, false, "100"},
    {"2step_as_100", 2, true, true, false, false, "100"},
    {"2step_all_100", 2, true, true, true, true, "100"},
    {"3step_all_100", 3, true, true, true, true, "100"},
    {"3step_all_10000", 3, true, true, true, true, "10000"},
};

ExerciseSettings settingsOf(const Case& c) {
  ExerciseSettings s;
  s.stepCount = c.steps;
  s.addEnabled = c.add;
  s.subEnabled = c.sub;
  s.mulEnabled = c.mul;
  s.divEnabled = c.div;
  s.addLimit = s.subLimit = s.mulLimit = s.divLimit = c.limit;
  return s;
}

void paper(benchmark::State& state, const Case& c) {
  const ExerciseSettings s = settingsOf(c);
  XoshiroSource random;
  for (auto _ : state) {
    for (int i = 0; i < kPaper; ++i) benchmark::DoNotOptimize(drawQuestion(s, random));
  }
  state.SetItemsProcessed(state.iterations() * kPaper);
}

// Redraws make the number of draws per question vary a lot under large limits (one paper in
// a few thousand redraws thousands of times), so a few thousand recorded questions can be 30%
// off the mean either way. The baseline therefore makes the mean number of draws of many
// questions, per question, with bounds taken in turn from recorded questions.
double meanDraws(const ExerciseSettings& s) {
  RecordingSource counter(false);
  for (int i = 0; i < kCountedQuestions; ++i) (void)drawQuestion(s, counter);
  return static_cast<double>(counter.draws) / kCountedQuestions;
}

std::map<std::string, double> drawsPerQuestion;

// The draws of a paper of this case with their bounds, and the reseed of every question,
// without the rules.
void rawDraws(benchmark::State& state, const Case& c, bool reseed) {
  const ExerciseSettings s = settingsOf(c);
  RecordingSource recorder(true);
  for (int i = 0; i < kPaper * kRecordedPapers; ++i) (void)drawQuestion(s, recorder);
  const std::vector<std::int64_t>& bounds = recorder.bounds;
  const double perQuestion = drawsPerQuestion.at(c.name);
  // Draws that end each question of a paper, counted from the start of the paper.
  std::vector<std::size_t> ends(kPaper);
  for (int i = 0; i < kPaper; ++i) {
    ends[i] = static_cast<std::size_t>(std::llround(perQuestion * (i + 1)));
  }
  XoshiroSource random;
  std::size_t next = 0;
  for (auto _ : state) {
    std::size_t drawn = 0;
    for (int i = 0; i < kPaper; ++i) {
      if (reseed) random.reseed();
      for (; drawn < ends[i]; ++drawn) {
        benchmark::DoNotOptimize(random.rnd(bounds[next]));
        next = next + 1 == bounds.size() ? 0 : next + 1;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kPaper);
}

// Keeps the fastest repetition of each benchmark, in CPU time: on a machine shared with other
// work, that is the figure another process disturbs least.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
        timeNs[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> timeNs;
};

double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

void repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ComputeStatistics("min", fastest)->DisplayAggregatesOnly(true);
}

double microseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// ---------------------------------------------------------------------------------------------
// The slowest question and paper over a grid of settings.

// The real generator, reseeded from a counter instead of the clock, so that a slow question can
// be drawn again and timed once more.
class CountedSeeds final : public RandomSource {
 public:
  void reseed() override { real.seed64(++seed); }
  std::int64_t rnd(std::int64_t bound) override { return real.rnd(bound); }
  XoshiroSource real;
  std::uint64_t seed = 0;
};

constexpr double kRecheckAboveUs = 5;

const char* const kGridLimits[] = {"0",   "1",     "2",       "3",         "10",
                                   "100", "10000", "1000000", "2147483647"};
constexpr int kGridValues = sizeof kGridLimits / sizeof kGridLimits[0];
constexpr const char* kOpLetters = "asmd";  // ＋ － × ÷

struct Timed {
  double us = 0;
  ExerciseSettings settings;
  std::uint64_t seed = 0;  // the question's seed, or the first of the paper's
};

std::string describe(const ExerciseSettings& s) {
  const bool on[4] = {s.addEnabled, s.subEnabled, s.mulEnabled, s.divEnabled};
  const std::string* limit[4] = {&s.addLimit, &s.subLimit, &s.mulLimit, &s.divLimit};
  std::string text =
      std::to_string(s.stepCount) + " steps" + (s.allowNegative ? ", negatives" : "");
  for (int i = 0; i < 4; ++i) {
    if (on[i]) text += std::string(" ") + kOpLetters[i] + "=" + *limit[i];
  }
  return text;
}

// Keeps the `keep` largest times.
void remember(std::vector<Timed>& worst, Timed t, std::size_t keep) {
  worst.push_back(std::move(t));
  std::sort(worst.begin(), worst.end(), [](const Timed& x, const Timed& y) { return x.us > y.us; });
  if (worst.size() > keep) worst.pop_back();
}

// Draws the question of `seed` again `times` times and gives the fastest, which leaves out the
// moments another process had the core.
double retime(const ExerciseSettings& s, std::uint64_t seed, int questions, int times) {
  CountedSeeds random;
  double best = 1e300;
  for (int i = 0; i < times; ++i) {
    random.seed = seed - 1;
    const auto start = std::chrono::steady_clock::now();
    try {
      for (int q = 0; q < questions; ++q) benchmark::DoNotOptimize(drawQuestion(s, random));
    } catch (const FloatingPointError&) {
    }
    best = std::min(best, microseconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

// Every operation set, steps 1 to 3, negatives off and on, and every limit of the grid for each
// enabled operation (a disabled operation's limit is never read). `papers` papers per cell; a
// paper ends at the 2^63 conversion error, as the paper command does.
void grid(int papers) {
  constexpr std::size_t kKeep = 8;
  std::vector<Timed> worstQuestions, worstPapers;
  long long cells = 0, questions = 0, stopped = 0, rechecked = 0;
  CountedSeeds random;
  const auto gridStart = std::chrono::steady_clock::now();
  for (int ops = 1; ops < 16; ++ops) {
    std::vector<int> enabled;
    for (int i = 0; i < 4; ++i) {
      if (ops & (1 << i)) enabled.push_back(i);
    }
    int tuples = 1;
    for (std::size_t i = 0; i < enabled.size(); ++i) tuples *= kGridValues;
    for (int tuple = 0; tuple < tuples; ++tuple) {
      ExerciseSettings s;
      s.addEnabled = ops & 1;
      s.subEnabled = ops & 2;
      s.mulEnabled = ops & 4;
      s.divEnabled = ops & 8;
      std::string* limit[4] = {&s.addLimit, &s.subLimit, &s.mulLimit, &s.divLimit};
      for (int i = 0, rest = tuple; i < static_cast<int>(enabled.size()); ++i) {
        *limit[enabled[i]] = kGridLimits[rest % kGridValues];
        rest /= kGridValues;
      }
      for (int steps = 1; steps <= 3; ++steps) {
        for (const bool negative : {false, true}) {
          s.stepCount = steps;
          s.allowNegative = negative;
          ++cells;
          for (int p = 0; p < papers; ++p) {
            const std::uint64_t firstSeed = random.seed + 1;
            Timed paper{0, s, firstSeed};
            Timed slowest;
            try {
              for (int q = 0; q < kPaper; ++q) {
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(drawQuestion(s, random));
                double us = microseconds(std::chrono::steady_clock::now() - start);
                // Far above the usual time, most often another process had the core: the same
                // question is drawn again and the fastest time kept.
                if (us > kRecheckAboveUs) {
                  ++rechecked;
                  us = std::min(us, retime(s, random.seed, 1, 3));
                }
                ++questions;
                paper.us += us;
                if (us > slowest.us) slowest = {us, s, random.seed};
              }
            } catch (const FloatingPointError&) {
              ++stopped;
            }
            remember(worstQuestions, slowest, kKeep);
            remember(worstPapers, paper, kKeep);
          }
        }
      }
    }
  }
  std::printf(
      "grid: %lld cells, %d papers each, %lld questions in %.1f s; %lld papers ended at the 2^63 "
      "conversion error; %lld questions over %.0f us drawn again\n",
      cells, papers, questions, microseconds(std::chrono::steady_clock::now() - gridStart) / 1e6,
      stopped, rechecked, kRecheckAboveUs);
  std::printf(
      "slowest questions (us: as timed in the grid, where a time over %.0f us is drawn again and "
      "the fastest kept; the fastest of 5 new draws of the same seed):\n",
      kRecheckAboveUs);
  for (const Timed& t : worstQuestions) {
    std::printf("  %9.1f %9.1f  %s\n", t.us, retime(t.settings, t.seed, 1, 5),
                describe(t.settings).c_str());
  }
  std::printf(
      "slowest 40-question papers (us: as timed in the grid; the fastest of 5 new draws):\n");
  for (const Timed& t : worstPapers) {
    std::printf("  %9.1f %9.1f  %s\n", t.us, retime(t.settings, t.seed, kPaper, 5),
                describe(t.settings).c_str());
  }
}

// ---------------------------------------------------------------------------------------------
// Each mended repeat in the state where its table try passes least often.

// The real source, but the chosen draws of each question (counted from its reseed) give 0.
class ZeroAt final : public RandomSource {
 public:
  explicit ZeroAt(std::vector<int> zeros) : zeros_(std::move(zeros)) {}
  void reseed() override {
    real_.seed64(++seed);
    drawn_ = 0;
  }
  std::int64_t rnd(std::int64_t bound) override {
    const std::int64_t r = real_.rnd(bound);
    return std::find(zeros_.begin(), zeros_.end(), drawn_++) != zeros_.end() ? 0 : r;
  }
  std::uint64_t seed = 0;

 private:
  XoshiroSource real_;
  std::vector<int> zeros_;
  int drawn_ = 0;
};

struct Forced {
  const char* name;
  const char* signs;  // op1 op2 op3 as letters of kOpLetters
  const char* add;
  const char* sub;
  const char* mul;
  const char* div;
  std::vector<int> zeros;
};

void forcedWorst() {
  const std::string big = "2147483647";
  const Forced cases[] = {
      {"A＋B－C, addLimit 1: C must be 0", "as", "1", "2147483647", "1", "1", {}},
      {"A＋B－C－D, addLimit 2: C at most 2", "ass", "2", "2147483647", "1", "1", {}},
      {"A×B－C×D, A = 0: C or D must be 0", "msm", "1", "1", "2147483647", "1", {0}},
      {"A÷B－C×D, A÷B = 1: C×D at most 1", "dsm", "1", "1", "2147483647", "2147483647", {1}},
      {"A×B－C÷D, A×B = 0: a plain C of 0", "msd", "1", "1", "100", "2147483647", {0}},
      {"A÷B－C÷D, A÷B = 1: q2 must be 1", "dsd", "1", "1", "1", "2147483647", {1}},
  };
  constexpr int kQuestions = 20000;
  std::printf("\neach mended repeat where its table try passes least often, %d questions:\n",
              kQuestions);
  for (const Forced& c : cases) {
    ExerciseSettings s;
    s.addLimit = c.add;
    s.subLimit = c.sub;
    s.mulLimit = c.mul;
    s.divLimit = c.div;
    OperatorSign signs[3];
    for (int i = 0; c.signs[i] != 0; ++i) {
      signs[i] = kSigns[std::string_view(kOpLetters).find(c.signs[i])];
    }
    ZeroAt random(c.zeros);
    // The time of the question of `seed`, drawn `times` times: the fastest.
    const auto timed = [&](std::uint64_t seed, int times) {
      double best = 1e300;
      for (int i = 0; i < times; ++i) {
        random.seed = seed - 1;
        random.reseed();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(drawQuestionFor(s, random, signs[0], signs[1], signs[2]));
        best = std::min(best, microseconds(std::chrono::steady_clock::now() - start));
      }
      return best;
    };
    double total = 0, slowest = 0;
    for (std::uint64_t seed = 1; seed <= kQuestions; ++seed) {
      double us = timed(seed, 1);
      if (us > kRecheckAboveUs) us = std::min(us, timed(seed, 3));
      total += us;
      slowest = std::max(slowest, us);
    }
    std::printf("  mean %6.2f us, slowest %7.1f us  %s\n", total / kQuestions, slowest, c.name);
  }
}

// ---------------------------------------------------------------------------------------------
// The paper options in their worst settings, each against the same paper without options.

struct OptionCase {
  const char* name;
  int steps;
  const char* ops;  // letters of kOpLetters
  const char* limit;
  bool negative, within;
  ColumnRule carry, borrow;
  bool noRepeats;
  const char* subLimit = nullptr;  // when － has a limit of its own
  const char* mulLimit = nullptr;  // when × and ÷ have a limit of their own
  bool withinTable = false;        // 乘除在口诀表内
};

ExerciseSettings settingsOf(const OptionCase& c, bool options) {
  ExerciseSettings s;
  s.stepCount = c.steps;
  s.addEnabled = std::strchr(c.ops, 'a') != nullptr;
  s.subEnabled = std::strchr(c.ops, 's') != nullptr;
  s.mulEnabled = std::strchr(c.ops, 'm') != nullptr;
  s.divEnabled = std::strchr(c.ops, 'd') != nullptr;
  s.addLimit = s.subLimit = s.mulLimit = s.divLimit = c.limit;
  if (c.subLimit != nullptr) s.subLimit = c.subLimit;
  if (c.mulLimit != nullptr) s.mulLimit = s.divLimit = c.mulLimit;
  s.allowNegative = c.negative;
  if (options) {
    s.answerWithin = c.within;
    s.carry = c.carry;
    s.borrow = c.borrow;
    s.noRepeats = c.noRepeats;
    s.withinTable = c.withinTable;
  }
  return s;
}

constexpr ColumnRule kAny = ColumnRule::kAny, kYes = ColumnRule::kYes, kNo = ColumnRule::kNo;
const OptionCase kOptionCases[] = {
    // One step: one draw among the allowed pairs, counted by columns under the largest limit.
    {"1step_a_2^31_within_carry", 1, "a", "2147483647", false, true, kYes, kAny, false},
    {"1step_a_2^31_no_carry", 1, "a", "2147483647", false, false, kNo, kAny, false},
    {"1step_s_2^31_borrow_negative", 1, "s", "2147483647", true, false, kAny, kYes, false},
    // No repeats: one weighted draw over small decks; a try again over large ones.
    {"1step_a_20_within_no_repeats", 1, "a", "20", false, true, kAny, kAny, true},
    {"1step_asmd_2^31_no_repeats", 1, "asmd", "2147483647", false, false, kAny, kAny, true},
    // Several steps: the rule again until the question keeps the options.
    {"2step_as_20_within", 2, "as", "20", false, true, kAny, kAny, false},
    {"2step_as_1000_sub_37_within", 2, "as", "1000", false, true, kAny, kAny, false, "37"},
    {"3step_as_2^31_sub_20_within", 3, "as", "2147483647", false, true, kAny, kAny, false, "20"},
    {"3step_as_2^31_sub_20_within_neg", 3, "as", "2147483647", true, true, kAny, kAny, false, "20"},
    {"3step_as_20_within_no_repeats", 3, "as", "20", false, true, kAny, kAny, true},
    {"3step_asmd_100_within", 3, "asmd", "100", false, true, kAny, kAny, false},
    {"3step_as_100_carry_borrow", 3, "as", "100", false, false, kYes, kYes, false},
    {"3step_am_2^31_carry", 3, "am", "2147483647", false, false, kYes, kAny, false},
    // Sums of three steps that carry nowhere: one draw among them, counted by columns.
    {"3step_a_2^31_within_no_carry", 3, "a", "2147483647", false, true, kNo, kAny, false},
    {"3step_as_10000_no_carry_no_borrow", 3, "as", "10000", false, false, kNo, kNo, false},
    // A － B － C that borrows nowhere: one draw among such chains, kept with a chance in
    // proportion to 1/(A − B).
    {"2step_s_2^31_within_no_borrow", 2, "s", "2147483647", false, true, kAny, kNo, false},
    // × ÷ pairs beside a narrow answer range: drawn among the pairs the range allows.
    {"2step_amd_20_within_mul_1000", 2, "amd", "20", false, true, kAny, kAny, false, nullptr,
     "1000"},
    // 不出重复题 on several steps where the paper must start a second round.
    {"2step_as_3_within_no_repeats", 2, "as", "3", false, true, kAny, kAny, true},
    // 乘除在口诀表内: runs of three or four drawn among those that stay in the table.
    {"3step_asmd_9_table", 3, "asmd", "9", false, false, kAny, kAny, false, "100", nullptr, true},
    {"3step_md_2^31_table", 3, "md", "2147483647", false, false, kAny, kAny, false, nullptr,
     nullptr, true},
};

// A 40-question paper as the paper command draws it; a question the options cannot find ends the
// paper as it ends the command (so the paper's time is short), and is counted for its case.
struct Papers {
  long long drawn = 0, givenUp = 0;
};
std::map<std::string, Papers> optionPapers;
void optionPaper(benchmark::State& state, const OptionCase& c, bool options) {
  const ExerciseSettings s = settingsOf(c, options);
  XoshiroSource random;
  Papers& papers = optionPapers[std::string(options ? "options/" : "plain/") + c.name];
  for (auto _ : state) {
    PaperDraw paper(s);
    ++papers.drawn;
    try {
      for (int i = 0; i < kPaper; ++i) benchmark::DoNotOptimize(paper.next(random));
    } catch (const PaperOptionsError&) {
      ++papers.givenUp;
    } catch (const FloatingPointError&) {
    }
  }
  state.SetItemsProcessed(state.iterations() * kPaper);
}

// The slowest single questions: the first of a new one-step setting, which counts its columns,
// and a question of several steps that the options cannot keep, which gives up.
void optionWorst() {
  std::printf("\nthe slowest questions under the options (fastest of 5, us):\n");
  const auto timed = [](const char* name, const auto& draw) {
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
      const auto start = std::chrono::steady_clock::now();
      draw(i);
      best = std::min(best, microseconds(std::chrono::steady_clock::now() - start));
    }
    std::printf("  %9.1f  %s\n", best, name);
  };
  XoshiroSource random;
  timed("first ＋ question of a new limit near 2^31, within, carry", [&](int i) {
    ExerciseSettings s;
    s.subEnabled = false;
    s.addLimit = std::to_string(2147483647 - i);
    s.answerWithin = true;
    s.carry = kYes;
    benchmark::DoNotOptimize(drawQuestion(s, random));
  });
  timed("first － question of a new limit near 2^31, borrow, negatives", [&](int i) {
    ExerciseSettings s;
    s.addEnabled = false;
    s.subLimit = std::to_string(2147483647 - i);
    s.borrow = kYes;
    s.allowNegative = true;
    benchmark::DoNotOptimize(drawQuestion(s, random));
  });
  timed("first ＋＋＋ question of a new limit near 2^31, within, no carry", [&](int i) {
    ExerciseSettings s;
    s.stepCount = 3;
    s.subEnabled = false;
    s.addLimit = std::to_string(2147483647 - i);
    s.answerWithin = true;
    s.carry = kNo;
    benchmark::DoNotOptimize(drawQuestion(s, random));
  });
  timed("3 steps ＋－ within 10 with borrow: none exists, given up", [&](int) {
    ExerciseSettings s;
    s.stepCount = 3;
    s.subEnabled = true;
    s.addEnabled = false;
    s.subLimit = "10";
    s.answerWithin = true;
    s.borrow = kYes;
    try {
      benchmark::DoNotOptimize(drawQuestion(s, random));
    } catch (const PaperOptionsError&) {
    }
  });
  timed("2 steps ＋－ within, ＋ 1000, － 37: a 40-question paper", [&](int) {
    ExerciseSettings s;
    s.stepCount = 2;
    s.addLimit = "1000";
    s.subLimit = "37";
    s.answerWithin = true;
    try {
      benchmark::DoNotOptimize(drawPaper(s, random, kPaper));
    } catch (const PaperOptionsError&) {
    }
  });
  timed("3 steps ×＋ 2^31 within, no carry: kept rarely", [&](int) {
    ExerciseSettings s;
    s.stepCount = 3;
    s.subEnabled = false;
    s.mulEnabled = true;
    s.addLimit = s.mulLimit = "2147483647";
    s.answerWithin = true;
    s.carry = kNo;
    try {
      benchmark::DoNotOptimize(drawQuestion(s, random));
    } catch (const PaperOptionsError&) {
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  // --grid-papers=N: papers per cell of the grid (0 leaves the grid out).
  int gridPapers = 2;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--grid-papers=", 0) == 0) {
      gridPapers = std::atoi(arg.c_str() + arg.find('=') + 1);
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  for (const Case& c : kCases) {
    drawsPerQuestion[c.name] = meanDraws(settingsOf(c));
    repeated(benchmark::RegisterBenchmark((std::string("paper/") + c.name).c_str(), paper, c));
    repeated(benchmark::RegisterBenchmark((std::string("raw_draws/") + c.name).c_str(), rawDraws, c,
                                          true));
    repeated(benchmark::RegisterBenchmark((std::string("raw_draws_no_reseed/") + c.name).c_str(),
                                          rawDraws, c, false));
  }
  for (const OptionCase& c : kOptionCases) {
    repeated(benchmark::RegisterBenchmark((std::string("options/") + c.name).c_str(), optionPaper,
                                          c, true));
    repeated(benchmark::RegisterBenchmark((std::string("plain/") + c.name).c_str(), optionPaper, c,
                                          false));
  }
  benchmark::Initialize(&count, args.data());
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf(
      "\nratio of a 40-question paper to its raw draws, fastest of 5 in CPU time (target <= 5):\n");
  for (const Case& c : kCases) {
    const double paperNs = reporter.timeNs[std::string("paper/") + c.name];
    const double rawNs = reporter.timeNs[std::string("raw_draws/") + c.name];
    const double bareNs = reporter.timeNs[std::string("raw_draws_no_reseed/") + c.name];
    if (paperNs == 0 || rawNs == 0) continue;
    std::printf(
        "  %-16s paper %7.2f us  ratio %.2f (draws with reseed), %.2f (draws alone), "
        "%.2f draws per question\n",
        c.name, paperNs / 1000, paperNs / rawNs, bareNs > 0 ? paperNs / bareNs : 0.0,
        drawsPerQuestion.at(c.name));
  }
  std::printf(
      "\nratio of a 40-question paper with the options to the same paper without them, fastest "
      "of 5 in CPU time, and the papers ended by a question the options could not keep:\n");
  for (const OptionCase& c : kOptionCases) {
    const double optionNs = reporter.timeNs[std::string("options/") + c.name];
    const double plainNs = reporter.timeNs[std::string("plain/") + c.name];
    if (optionNs == 0 || plainNs == 0) continue;
    const Papers& papers = optionPapers[std::string("options/") + c.name];
    std::printf("  %-32s paper %8.2f us, %7.2f us a question  ratio %6.2f  given up %lld of %lld\n",
                c.name, optionNs / 1000, optionNs / 1000 / kPaper, optionNs / plainNs,
                papers.givenUp, papers.drawn);
  }
  optionWorst();
  std::printf("\n");
  forcedWorst();
  if (gridPapers > 0) grid(gridPapers);
  benchmark::Shutdown();
  return 0;
}
