// The question forms: a 40-question paper of mixed forms against the plain paper of the same
// settings (ratio, fastest of 5 runs of 100 papers), and the slowest single question of each
// setting over those papers (goal: 1 ms).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "generator.h"
#include "random_source.h"

namespace {

constexpr int kPaper = 40;
constexpr int kPapers = 100;
constexpr int kRuns = 5;

using Clock = std::chrono::steady_clock;

struct Case {
  const char* name;
  ExerciseSettings settings;
};

// Letters may come in any order, and one left out turns its operation off: "asd" gives ＋, － and ÷
// without ×. The one limit is set for all four, also for those turned off.
ExerciseSettings settingsOf(const char* ops, int steps, const char* limit) {
  ExerciseSettings s;
  s.questionCount = kPaper;
  s.stepCount = steps;
  s.addEnabled = std::string(ops).find('a') != std::string::npos;
  s.subEnabled = std::string(ops).find('s') != std::string::npos;
  s.mulEnabled = std::string(ops).find('m') != std::string::npos;
  s.divEnabled = std::string(ops).find('d') != std::string::npos;
  s.addLimit = s.subLimit = s.mulLimit = s.divLimit = limit;
  return s;
}

FormShares even(bool withQuestion = false) { return {1, 1, 1, 1, 1, withQuestion}; }

std::vector<Case> cases() {
  std::vector<Case> c;
  auto add = [&](const char* name, ExerciseSettings s, FormShares forms) {
    // s is the lambda's own copy, so the forms never reach the caller's settings, which later
    // cases build on.
    s.forms = forms;
    c.push_back({name, s});
  };
  add("＋－÷ 100 one step, even", settingsOf("asd", 1, "100"), even());
  add("all 100 two steps, even", settingsOf("asmd", 2, "100"), even());
  add("all 100 three steps, even", settingsOf("asmd", 3, "100"), even());
  ExerciseSettings s = settingsOf("asmd", 3, "100");
  add("all 100 three, compare question", s, {0, 0, 1, 0, 0, true});
  // Adds to the settings of the case above, so this one is still three steps under 100. The next
  // assignment to s starts afresh.
  s.answerWithin = s.noRepeats = true;
  add("three, within, no repeats, even", s, even(true));
  s = settingsOf("asmd", 3, "20");
  s.withinTable = s.answerWithin = true;
  s.carry = ColumnRule::kNo;
  add("three 20, table, within, no carry", s, even(true));
  s = settingsOf("md", 3, "10");
  s.withinTable = true;
  add("×÷ 10 three, table, blank", s, {0, 1, 0, 0, 0, false});
  s = settingsOf("asmd", 3, "1000000");
  add("all 10^6 three, brackets+compare", s, {0, 0, 1, 0, 1, true});
  return c;
}

struct Timing {
  // Starts above any real time, so that the first run always replaces it.
  double paperNs = 1e300;  // fastest run, per paper
  double worstQuestionNs = 0;
  // Counted over all the runs, so out of 5 × 100 × 40 = 20,000 questions.
  int failed = 0;
};

Timing timePapers(const ExerciseSettings& s) {
  XoshiroSource random(1);
  Timing t;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    for (int p = 0; p < kPapers; ++p) {
      // A new PaperDraw for each paper. Building it counts towards the paper's time but not
      // towards any question's.
      PaperDraw paper(s);
      for (int i = 0; i < kPaper; ++i) {
        const auto before = Clock::now();
        try {
          (void)paper.next(random);
        } catch (const std::exception&) {
          // A refused question doesn't end the paper. The time it took to fail still counts, in
          // the paper and as a possible slowest question.
          ++t.failed;
        }
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - before).count();
        // The largest time over all runs, whereas the paper's time is that of the fastest run. One
        // interruption by another process can therefore raise this figure alone.
        t.worstQuestionNs = std::max(t.worstQuestionNs, ns);
      }
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    // A run of 4,000,000 ns gives 40,000 ns a paper. The clock reads around each question are part
    // of it, for formed and plain papers alike.
    t.paperNs = std::min(t.paperNs, ns / kPapers);
  }
  return t;
}

}  // namespace

int main() {
  std::printf("a %d-question paper of the forms against the plain paper (fastest of %d x %d):\n",
              kPaper, kRuns, kPapers);
  double worst = 0;
  for (const Case& c : cases()) {
    ExerciseSettings plain = c.settings;
    // Only the forms go back to their defaults. Limits, steps and options stay, so the ratio shows
    // what the forms cost.
    plain.forms = {};
    const Timing formed = timePapers(c.settings);
    const Timing base = timePapers(plain);
    // Takes the papers with forms only; the plain paper's slowest question is not reported.
    worst = std::max(worst, formed.worstQuestionNs);
    std::printf(
        "  %-36s forms %9.1f us  plain %9.1f us  ratio %6.2f  slowest question %8.1f us"
        "  refused %d\n",
        c.name, formed.paperNs / 1000, base.paperNs / 1000, formed.paperNs / base.paperNs,
        formed.worstQuestionNs / 1000, formed.failed);
  }
  // The goal is only printed beside the figure: a slower question leaves the exit status at 0.
  std::printf("slowest question of any setting: %.1f us (goal 1000 us)\n", worst / 1000);
  return 0;
}
