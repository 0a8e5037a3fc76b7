// One password check per keystroke in the answer field: it has to stay well under 10 ms.
#include <benchmark/benchmark.h>

#include "answer_password.h"

static void checkOneKeystroke(benchmark::State& state) {
  const AnswerPassword password;
  const QString typed = QStringLiteral("plum");
  for (auto _ : state) benchmark::DoNotOptimize(password.matches(typed));
}
BENCHMARK(checkOneKeystroke)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
