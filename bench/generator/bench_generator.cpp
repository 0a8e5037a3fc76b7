// drawQuestion against the raw draws it makes, 40-question papers, the slowest single question
// under × ÷ with a huge divLimit, and (with --hang) how long A×B－C÷D can redraw when A×B is 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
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

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) timeNs[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> timeNs;
};

double microseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

void slowestQuestion() {
  ExerciseSettings s;
  s.stepCount = 3;
  s.addEnabled = s.subEnabled = false;
  s.mulEnabled = s.divEnabled = true;
  s.mulLimit = "1";
  s.divLimit = "2147483647";
  XoshiroSource random;
  std::vector<double> times;
  times.reserve(100000);
  for (int i = 0; i < 100000; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(drawQuestion(s, random));
    times.push_back(microseconds(std::chrono::steady_clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "three steps × ÷, mulLimit 1, divLimit 2147483647, 100000 questions: median %.3f us, "
      "99.9%% %.3f us, slowest %.3f us\n",
      times[times.size() / 2], times[times.size() * 999 / 1000], times.back());
}

// A×B－C÷D without negatives and A×B = 0 redraws until a plain C of 0: on average divLimit
// redraws. Timed for growing divLimit and projected to 2147483647.
void rowTwentyThree(bool full) {
  ExerciseSettings s;
  s.mulLimit = "1";
  XoshiroSource random;
  std::vector<int> shifts = {12, 16, 20};
  if (full) shifts.push_back(31);
  double nsPerRedraw = 0;
  for (const int shift : shifts) {
    const long long limit = shift == 31 ? 2147483647LL : 1LL << shift;
    s.divLimit = std::to_string(limit);
    const int runs = shift == 31 ? 3 : 20;
    double total = 0, slowest = 0;
    for (int i = 0; i < runs; ++i) {
      random.reseed();
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(drawQuestionFor(s, random, kTimes, kMinus, kDivide));
      const double us = microseconds(std::chrono::steady_clock::now() - start);
      total += us;
      slowest = std::max(slowest, us);
    }
    if (shift != 31) nsPerRedraw = 1000 * total / runs / static_cast<double>(limit);
    std::printf("A×B－C÷D, A×B = 0, divLimit %lld: mean %.1f ms, slowest %.1f ms over %d\n", limit,
                total / runs / 1000, slowest / 1000, runs);
  }
  std::printf("projected mean at divLimit 2147483647: %.1f s (%.1f ns per redraw)%s\n",
              nsPerRedraw * 2147483647.0 / 1e9, nsPerRedraw,
              full ? "" : "; run with --hang to time it");
}

}  // namespace

int main(int argc, char** argv) {
  bool hang = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--hang") {
      hang = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  for (const Case& c : kCases) {
    drawsPerQuestion[c.name] = meanDraws(settingsOf(c));
    benchmark::RegisterBenchmark((std::string("paper/") + c.name).c_str(), paper, c);
    benchmark::RegisterBenchmark((std::string("raw_draws/") + c.name).c_str(), rawDraws, c, true);
    benchmark::RegisterBenchmark((std::string("raw_draws_no_reseed/") + c.name).c_str(), rawDraws,
                                 c, false);
  }
  benchmark::Initialize(&count, args.data());
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nratio of a 40-question paper to its raw draws (target <= 3):\n");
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
  std::printf("\n");
  slowestQuestion();
  rowTwentyThree(hang);
  benchmark::Shutdown();
  return 0;
}
