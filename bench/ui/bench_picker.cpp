// 谁来做题？ for a family of three with 10,000 papers each (a heavy family's years): the time from
// the press until the window is shown, now that the children's answers are counted on the pool's
// threads, against counting them first on the window's thread as the picker used to; and the
// time until every child's line is filled in. Prints the ms of each and their ratio.
//   bench_picker [--benchmark_filter=...]      (offscreen unless a display is given)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "answer_store.h"
#include "child_picker.h"
#include "kept_papers.h"
#include "program_start.h"

namespace {

namespace fs = std::filesystem;
using kept_papers::kAnswers;
using Clock = std::chrono::system_clock;

constexpr int kChildren = 3;
constexpr int kPapers = 10'000;

KeptPaper paperOf(int p, std::int64_t startMs, XoshiroSource& random) {
  const ExerciseSettings& s = kept_papers::anyKind(random);
  KeptPaper paper;
  paper.dateLine = "2024年3月8日 09:05:07";
  paper.handedInAtMs = kept_papers::handedInAtMs(startMs, p, kPapers);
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

fs::path benchFolder() {
  return fs::path("/dev/shm") / ("bench_picker." + std::to_string(getpid()));
}

// Three children's folders on tmpfs, each with a store of 10,000 papers over two years (one
// store made, copied to the others).
const std::vector<Child>& family() {
  static const std::vector<Child> children = [] {
    fs::remove_all(benchFolder());
    std::vector<Child> made;
    XoshiroSource random(20270105);
    const std::int64_t start = kept_papers::twoYearsAgoMs();
    for (int c = 1; c <= kChildren; ++c) {
      const fs::path folder = benchFolder() / ("child" + std::to_string(c));
      fs::create_directories(folder);
      const fs::path store = folder / "答题记录.sqlite";
      if (c == 1) {
        AnswerStore kept(store);
        for (int p = 0; p < kPapers; ++p) kept.keep(paperOf(p, start, random));
      } else {
        fs::copy_file(benchFolder() / "child1" / "答题记录.sqlite", store);
      }
      made.push_back({QStringLiteral("孩子%1").arg(c), QString::fromStdString(folder.string())});
    }
    return made;
  }();
  return children;
}

template <typename Done>
void runUntil(Done done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool shown(const ChildPicker& picker) {
  return picker.windowHandle() != nullptr && picker.windowHandle()->isExposed();
}

bool allCounted(const ChildPicker& picker) {
  for (int c = 1; c <= kChildren; ++c) {
    const auto* button = picker.findChild<QPushButton*>(QStringLiteral("child%1").arg(c));
    if (button->findChildren<QLabel*>().value(1)->text() == QStringLiteral("正在数…")) return false;
  }
  return true;
}

// The press to the window on the screen; its counts are waited for outside the timing.
void BM_PickerShown(benchmark::State& state) {
  const std::vector<Child>& children = family();
  for (auto _ : state) {
    ChildPicker picker(children, Clock::now());
    picker.show();
    runUntil([&] { return shown(picker); });
    state.PauseTiming();
    runUntil([&] { return allCounted(picker); });
    state.ResumeTiming();
  }
}

// As the picker was: every child's answers counted on the window's thread before it shows.
void BM_PickerShownCountingFirst(benchmark::State& state) {
  const std::vector<Child>& children = family();
  for (auto _ : state) {
    const auto now = Clock::now();
    for (const Child& child : children) benchmark::DoNotOptimize(childToday(child, now));
    ChildPicker picker(children, now);
    picker.show();
    runUntil([&] { return shown(picker); });
    state.PauseTiming();
    runUntil([&] { return allCounted(picker); });
    state.ResumeTiming();
  }
}

// The press until every line says what its child's folder holds.
void BM_PickerFilled(benchmark::State& state) {
  const std::vector<Child>& children = family();
  for (auto _ : state) {
    ChildPicker picker(children, Clock::now());
    picker.show();
    runUntil([&] { return shown(picker) && allCounted(picker); });
  }
}

class Reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration)
        ms[r.run_name.function_name] =
            r.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_PickerShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PickerShownCountingFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PickerFilled)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  prepareApplication();
  benchmark::Initialize(&argc, argv);
  std::fprintf(stderr, "making %d stores of %d papers…\n", kChildren, kPapers);
  (void)family();
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double now = reporter.ms["BM_PickerShown"];
  const double before = reporter.ms["BM_PickerShownCountingFirst"];
  std::printf("\n谁来做题？ with %d children of %d papers, ms from the press (goal: within 100)\n",
              kChildren, kPapers);
  std::printf("  shown, counting on the pool:          %8.1f ms\n", now);
  std::printf("  shown, counting first (as it was):    %8.1f ms   (%.0fx)\n", before,
              now > 0 ? before / now : 0.0);
  std::printf("  every line filled in:                 %8.1f ms\n", reporter.ms["BM_PickerFilled"]);
  QThreadPool::globalInstance()->waitForDone();
  std::error_code ec;
  fs::remove_all(benchFolder(), ec);
  return 0;
}
