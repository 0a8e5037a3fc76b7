// The answer store's cost, in one run:
//  - a hand-in: the log's hand-in block (opened, appended, fsync'd, closed) against the same block
//    followed by keeping the paper, medians of many, interleaved; target: the store adds at most
//    3x the block's own append;
//  - the first hand-in in a folder, which makes the store;
//  - reading 10,000 papers of 40 answers for the progress book; target <= 0.5 s.
//   bench_answer_store [FOLDER]   FOLDER: where the hand-ins are timed (default: the current
//                                 folder), on the disk a family's folder would be on
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "answer_store.h"
#include "exercise_log.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

KeptPaper paperOf(int salt) {
  KeptPaper p;
  p.dateLine = "2024年3月8日 09:05:07";
  p.drawnAtMs = 1'700'000'000'000 + salt;
  p.handedInAtMs = p.drawnAtMs + 300'000;
  p.settings.stepCount = 2;
  p.settings.addEnabled = p.settings.subEnabled = true;
  p.settings.addLimit = p.settings.subLimit = p.settings.mulLimit = p.settings.divLimit = "100";
  p.settings.questionCount = 40;
  p.score = "92.5";
  p.minutes = 5;
  for (int k = 1; k <= 40; ++k) {
    KeptAnswer a;
    a.position = k;
    a.question = std::to_string(k + salt % 50) + "＋" + std::to_string(k) + "－7＝";
    a.answer = std::to_string(2 * k + salt % 50 - 7);
    a.typed = k % 8 == 0 ? "1" + a.answer : a.answer;
    a.right = a.typed == a.answer;
    a.firstKeyMs = 7000 * k;
    a.lastKeyMs = 7000 * k + 900;
    p.answers.push_back(a);
  }
  return p;
}

double seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

fs::path freshFolder(const fs::path& under, const std::string& name) {
  const fs::path folder = under / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::current_path()) /
                        ("bench_answer_store." + std::to_string(getpid()));

  // The hand-in, interleaved so both see the same disk.
  constexpr int kHandIns = 200;
  const fs::path folder = freshFolder(base, "hand-in");
  const fs::path logFile = folder / "题目.txt";
  std::ofstream(logFile) << "";
  AnswerStore store(folder / "答题记录.sqlite");
  store.keep(paperOf(0));  // the store exists, as after the first hand-in
  std::vector<double> logOnly, withStore;
  for (int i = 0; i < kHandIns; ++i) {
    auto start = Clock::now();
    {
      ExerciseLog log(logFile);
      log.beginHandIn();
      log.writeHandIn("92.5", "5", "0");
    }
    logOnly.push_back(seconds(start));
    start = Clock::now();
    {
      ExerciseLog log(logFile);
      log.beginHandIn();
      log.writeHandIn("92.5", "5", "0");
    }
    store.keep(paperOf(i));
    withStore.push_back(seconds(start));
  }
  const double without = median(logOnly), with = median(withStore);
  std::printf("hand-in, median of %d: log block %.2f ms, log block + store %.2f ms\n", kHandIns,
              without * 1e3, with * 1e3);
  std::printf("  ratio %.2fx; the store adds %.2fx the log block's append (target <= 3x)\n",
              with / without, (with - without) / without);

  // The first hand-in in a folder makes the store.
  std::vector<double> firsts;
  for (int i = 0; i < 10; ++i) {
    const fs::path f = freshFolder(base, "first");
    const auto start = Clock::now();
    AnswerStore(f / "答题记录.sqlite").keep(paperOf(i));
    firsts.push_back(seconds(start));
  }
  std::printf("first hand-in in a folder (makes the store), median of 10: %.2f ms\n",
              median(firsts) * 1e3);
  fs::remove_all(base);

  // Reading: the large store is written on tmpfs, where a hand-in's fsync costs nothing, and read
  // from the page cache like any store read twice.
  const fs::path shm = freshFolder("/dev/shm", "bench_answer_store." + std::to_string(getpid()));
  const fs::path large = shm / "答题记录.sqlite";
  constexpr int kPapers = 10'000;
  {
    AnswerStore writer(large);
    for (int i = 0; i < kPapers; ++i) writer.keep(paperOf(i));
  }
  std::vector<double> reads;
  std::size_t answers = 0;
  for (int i = 0; i < 7; ++i) {
    const auto start = Clock::now();
    const StoreContents contents = readAnswerStore(large);
    reads.push_back(seconds(start));
    answers = 0;
    for (const KeptPaper& p : contents.papers) answers += p.answers.size();
  }
  std::printf(
      "readAnswerStore, %d papers, %zu answers, %.1f MB, median of 7: %.3f s (target "
      "<= 0.5 s)\n",
      kPapers, answers, static_cast<double>(fs::file_size(large)) / 1e6, median(reads));
  fs::remove_all(shm);
}
