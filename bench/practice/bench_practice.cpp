// The mistake book and the fact map from 10,000 kept papers of 40 answers each, as the progress
// book computes them when it opens (goal: both together within 100 ms), and the daily paper's
// plan made from them at each 出题 of 每日练习.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "daily_paper.h"
#include "fact_map.h"
#include "kept_papers.h"
#include "mistake_book.h"

namespace {

using kept_papers::kAnswers;
constexpr int kPapers = 10000;

// Fourteen papers a day for two years (see kept_papers), each answer typed 1 to 8 s after the
// one before.
const std::vector<KeptPaper>& papers() {
  // Built on the first call and kept for the whole run, so the benchmarks share one set of papers.
  // Each calls papers() before its timed loop, which leaves the building out of the measurement.
  static const std::vector<KeptPaper> kept = [] {
    XoshiroSource random(20261214);
    const std::int64_t start = kept_papers::twoYearsAgoMs();
    std::vector<KeptPaper> out(kPapers);
    for (int p = 0; p < kPapers; ++p) {
      KeptPaper& paper = out[static_cast<std::size_t>(p)];
      const ExerciseSettings& s = kept_papers::anyKind(random);
      paper.id = p + 1;
      paper.handedInAtMs = kept_papers::handedInAtMs(start, p, kPapers);
      paper.settings.questionCount = kAnswers;
      std::int64_t at = 0;
      for (int i = 1; i <= kAnswers; ++i) {
        // Reseeding gives each answer its own seed: with 40 answers, paper 0 uses 1 to 40, paper 1
        // uses 41 to 80, and the last ends at 400000, which still fits an int. A question
        // therefore doesn't depend on how many numbers the previous one drew.
        random.seed64(static_cast<std::uint64_t>(p * kAnswers + i));
        KeptAnswer a = kept_papers::rolledAnswer(i, drawQuestion(s, random), random);
        if (!a.typed.empty()) {
          // A blank answer doesn't advance the clock and keeps its default key times.
          at += 1000 + random.rnd(7000);
          a.firstKeyMs = at - 300;
          a.lastKeyMs = at;
        }
        paper.answers.push_back(std::move(a));
      }
    }
    return out;
  }();
  return kept;
}

void BM_MistakeBook(benchmark::State& state) {
  const auto& kept = papers();
  for (auto _ : state)
    benchmark::DoNotOptimize(buildMistakeBook(kept, std::chrono::system_clock::now()));
}

void BM_FactMap(benchmark::State& state) {
  const auto& kept = papers();
  for (auto _ : state)
    benchmark::DoNotOptimize(buildFactMap(kept, std::chrono::system_clock::now()));
}

void BM_BookAndFactMap(benchmark::State& state) {
  const auto& kept = papers();
  std::size_t items = 0, seen = 0;
  for (auto _ : state) {
    // One instant for both, so the book and the map are computed as of the same moment.
    const auto now = std::chrono::system_clock::now();
    const MistakeBook book = buildMistakeBook(kept, now);
    const FactMap map = buildFactMap(kept, now);
    items = book.items.size() + book.learned.size();
    // Reset on each pass, so the counter reports one pass's answers and not a sum that grows with
    // the iteration count.
    seen = 0;
    for (const FactTable& t : map.tables)
      for (const FactCell& c : t.cells) seen += c.history.size();
    benchmark::DoNotOptimize(items);
  }
  state.counters["book_items"] = static_cast<double>(items);
  state.counters["fact_answers"] = static_cast<double>(seen);
}

void BM_DailyPlan(benchmark::State& state) {
  const auto& kept = papers();
  ExerciseSettings settings;
  settings.questionCount = kAnswers;
  settings.addLimit = settings.subLimit = "20";
  std::size_t planned = 0;
  for (auto _ : state) {
    // The plan starts from the raw papers on each pass, so whatever it derives from them is timed
    // too.
    const DailyPlan plan = planDailyPaper(kept, settings, std::chrono::system_clock::now());
    planned = plan.questions.size();
    benchmark::DoNotOptimize(planned);
  }
  state.counters["planned_rows"] = static_cast<double>(planned);
}

}  // namespace

BENCHMARK(BM_MistakeBook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactMap)->Unit(benchmark::kMillisecond);
// The row to hold against the 100 ms goal, which is for both together.
BENCHMARK(BM_BookAndFactMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailyPlan)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
