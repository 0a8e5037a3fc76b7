// "出题" on a review paper against an ordinary one, at 1,000 and 10,000 kept papers of 40 answers:
// the review reads the mistake book from the answer store at every press (goal: within 100 ms).
// The ordinary draw is the paper's 40 questions from the settings; the review is the book read
// as the window reads it after a hand-in, and the paper composed from it. Prints the ratio and
// the ms of each, and the reading every press did before.
//   bench_review_draw [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "answer_store.h"
#include "kept_papers.h"
#include "mistake_book.h"
#include "review_paper.h"
#include "stored_mistake_book.h"
#include "stored_mistakes.h"

namespace {

namespace fs = std::filesystem;
using kept_papers::kAnswers;

// Paper p of a store of n over two years from startMs (see kept_papers).
KeptPaper paperOf(int p, std::int64_t startMs, int papers, XoshiroSource& random) {
  const ExerciseSettings& s = kept_papers::anyKind(random);
  KeptPaper paper;
  paper.dateLine = "2024年3月8日 09:05:07";
  paper.handedInAtMs = kept_papers::handedInAtMs(startMs, p, papers);
  paper.drawnAtMs = paper.handedInAtMs - 300'000;
  paper.settings.questionCount = kAnswers;
  paper.score = "80";
  for (int i = 1; i <= kAnswers; ++i) {
    KeptAnswer a = kept_papers::rolledAnswer(i, drawQuestion(s, random), random);
    if (!a.typed.empty()) a.firstKeyMs = a.lastKeyMs = 1000 * i;
    paper.answers.push_back(std::move(a));
  }
  return paper;
}

// A store of n papers over the last two years, on tmpfs, made once per size.
fs::path storeOf(int papers) {
  static std::map<int, fs::path> made;
  if (const auto found = made.find(papers); found != made.end()) return found->second;
  const fs::path folder = fs::path("/dev/shm") / ("bench_review_draw." + std::to_string(getpid()) +
                                                  "." + std::to_string(papers));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "答题记录.sqlite";
  XoshiroSource random(20261214);
  const std::int64_t start = kept_papers::twoYearsAgoMs();
  AnswerStore store(file);
  for (int p = 0; p < papers; ++p) store.keep(paperOf(p, start, papers, random));
  made[papers] = file;
  return file;
}

ExerciseSettings paperSettings() {
  ExerciseSettings s;
  s.questionCount = kAnswers;
  return s;
}

void BM_OrdinaryDraw(benchmark::State& state) {
  const ExerciseSettings s = paperSettings();
  XoshiroSource random(7);
  for (auto _ : state)
    for (int i = 0; i < s.questionCount; ++i) benchmark::DoNotOptimize(drawQuestion(s, random));
}

// A press after each hand-in: the book brought up to date with the paper just kept.
void BM_ReviewDraw(benchmark::State& state) {
  const int papers = static_cast<int>(state.range(0));
  const fs::path store = storeOf(papers);
  const ExerciseSettings s = paperSettings();
  XoshiroSource random(7);
  AnswerStore writer(store);
  (void)storedMistakes(store);  // the walk made while the window opens
  std::size_t due = 0;
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    writer.keep(paperOf(papers + added++, 0, papers, random));
    state.ResumeTiming();
    const StoredMistakes m = storedMistakes(store);
    due = m.book.dueCount;
    benchmark::DoNotOptimize(composeReviewPaper(m.book, s, random));
  }
  state.counters["due"] = static_cast<double>(due);
}

// What the window does meanwhile as it opens: every paper of the store walked once.
void BM_ReviewFirstWalk(benchmark::State& state) {
  const fs::path store = storeOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    MistakeWalk walk;
    for (const KeptPaper& paper : readAnswerStore(store).papers) walk.add(paper);
    benchmark::DoNotOptimize(walk.bookAt(std::chrono::system_clock::now()));
  }
}

// The reading before: every answer of the store at every press, then the book.
void BM_ReviewDrawFullRead(benchmark::State& state) {
  const fs::path store = storeOf(static_cast<int>(state.range(0)));
  const ExerciseSettings s = paperSettings();
  XoshiroSource random(7);
  for (auto _ : state) {
    const MistakeBook book =
        buildMistakeBook(readAnswerStore(store).papers, std::chrono::system_clock::now());
    benchmark::DoNotOptimize(composeReviewPaper(book, s, random));
  }
}

// Keeps each run's time per iteration for the ratios printed at the end.
class Reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
        ms[r.run_name.function_name + "/" + r.run_name.args] =
            r.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_OrdinaryDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviewDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviewFirstWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviewDrawFullRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ordinary = reporter.ms["BM_OrdinaryDraw/"];
  std::printf("\n出题, ms per press (goal for the review: within 100 ms)\n");
  std::printf("  ordinary paper of 40: %.3f ms\n", ordinary);
  for (const char* papers : {"1000", "10000"}) {
    const double review = reporter.ms[std::string("BM_ReviewDraw/") + papers];
    const double before = reporter.ms[std::string("BM_ReviewDrawFullRead/") + papers];
    const double walk = reporter.ms[std::string("BM_ReviewFirstWalk/") + papers];
    std::printf(
        "  review, %5s papers: %.2f ms (%.0fx the ordinary); before, reading every answer at "
        "every press: %.1f ms (%.0fx); the walk as the window opens: %.1f ms\n",
        papers, review, ordinary > 0 ? review / ordinary : 0.0, before,
        ordinary > 0 ? before / ordinary : 0.0, walk);
  }
  std::error_code ec;
  for (const char* papers : {"1000", "10000"})
    fs::remove_all(
        fs::path("/dev/shm") / ("bench_review_draw." + std::to_string(getpid()) + "." + papers),
        ec);
  return 0;
}
