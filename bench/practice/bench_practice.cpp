// The mistake book and the fact map from 10,000 kept papers of 40 answers each, as the progress
// book computes them when it opens (goal: both together within 100 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "fact_map.h"
#include "generator.h"
#include "kept_answers.h"
#include "mistake_book.h"
#include "random_source.h"

namespace {

constexpr int kPapers = 10000;
constexpr int kAnswers = 40;

// Fourteen papers a day for two years: table drills (＋ － within 11, × ÷ within 10) and
// harder two-step papers within 100; four answers in five right, the rest wrong or empty, each
// typed 1 to 8 s after the one before.
const std::vector<KeptPaper>& papers() {
  static const std::vector<KeptPaper> kept = [] {
    XoshiroSource random(20261214);
    std::vector<ExerciseSettings> kinds(5);
    kinds[0].addLimit = kinds[0].subLimit = "11";
    kinds[1].mulEnabled = true, kinds[1].addEnabled = kinds[1].subEnabled = false;
    kinds[1].mulLimit = "10";
    kinds[2].divEnabled = true, kinds[2].addEnabled = kinds[2].subEnabled = false;
    kinds[2].divLimit = "10";
    kinds[3].stepCount = 2, kinds[3].mulEnabled = kinds[3].divEnabled = true;
    kinds[4].addLimit = kinds[4].subLimit = "20";

    const std::int64_t start =
        std::chrono::duration_cast<std::chrono::milliseconds>(
            (std::chrono::system_clock::now() - std::chrono::days{730}).time_since_epoch())
            .count();
    std::vector<KeptPaper> out(kPapers);
    for (int p = 0; p < kPapers; ++p) {
      KeptPaper& paper = out[static_cast<std::size_t>(p)];
      const ExerciseSettings& s = kinds[static_cast<std::size_t>(random.rnd(5))];
      paper.id = p + 1;
      paper.handedInAtMs = start + std::int64_t{p} * 730 * 86'400'000 / kPapers;
      paper.settings.questionCount = kAnswers;
      std::int64_t at = 0;
      for (int i = 1; i <= kAnswers; ++i) {
        random.seed64(static_cast<std::uint64_t>(p * kAnswers + i));
        const Question q = drawQuestion(s, random);
        KeptAnswer a;
        a.position = i;
        a.question = q.questionText;
        a.answer = q.answerText;
        const std::int64_t roll = random.rnd(10);
        a.typed = roll < 8 ? q.answerText : roll == 8 ? "0" : "";
        a.right = a.typed == a.answer;
        if (!a.typed.empty()) {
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
    const auto now = std::chrono::system_clock::now();
    const MistakeBook book = buildMistakeBook(kept, now);
    const FactMap map = buildFactMap(kept, now);
    items = book.items.size() + book.learned.size();
    seen = 0;
    for (const FactTable& t : map.tables)
      for (const FactCell& c : t.cells) seen += c.history.size();
    benchmark::DoNotOptimize(items);
  }
  state.counters["book_items"] = static_cast<double>(items);
  state.counters["fact_answers"] = static_cast<double>(seen);
}

}  // namespace

BENCHMARK(BM_MistakeBook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookAndFactMap)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
