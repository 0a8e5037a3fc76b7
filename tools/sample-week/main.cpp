// sample-week FOLDER YYYY-MM-DD: two weeks of a child's papers, the week holding the day and the
// one before, into FOLDER/题目.txt and FOLDER/答题记录.sqlite as 算灵宝 keeps them. Knows most of
// its ＋ within 20 and its tables, with 7×8, 6×7, 8×9 and 9＋7 still hard; quicker in the second
// week. For the weekly report's picture (scripts/make-pictures report); the same papers each run.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "answer_store.h"
#include "exercise_log.h"

namespace {

using Clock = std::chrono::system_clock;

Clock::time_point localAt(int y, int m, int d, int hour) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = hour;
  tm.tm_isdst = -1;
  return Clock::from_time_t(std::mktime(&tm));
}

std::int64_t msOf(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

struct Fact {
  std::string question, answer;
  bool hard = false;
};

Fact drawFact(std::mt19937& random) {
  const bool times = random() % 2 == 0;
  if (times) {
    const int a = 2 + static_cast<int>(random() % 8), b = 2 + static_cast<int>(random() % 8);
    const bool hard = (a == 7 && b == 8) || (a == 6 && b == 7) || (a == 8 && b == 9);
    return {std::to_string(a) + "×" + std::to_string(b) + "＝", std::to_string(a * b), hard};
  }
  const int a = 2 + static_cast<int>(random() % 9), b = 2 + static_cast<int>(random() % 9);
  return {std::to_string(a) + "＋" + std::to_string(b) + "＝", std::to_string(a + b),
          a == 9 && b == 7};
}

void paper(AnswerStore& store, const std::filesystem::path& logFile, Clock::time_point at,
           double pace, std::mt19937& random) {
  ExerciseLog log(logFile, [at] { return at; });
  KeptPaper p;
  p.settings.questionCount = 20;
  p.settings.stepCount = 1;
  p.settings.addEnabled = true;
  p.settings.mulEnabled = true;
  p.settings.addLimit = "11";
  p.settings.mulLimit = "10";
  p.settings.subLimit = "20";
  p.settings.divLimit = "10";
  log.beginPaper();
  std::int64_t ms = 0;
  int right = 0;
  for (int row = 1; row <= 20; ++row) {
    const Fact f = drawFact(random);
    log.writeQuestion(f.question);
    KeptAnswer a;
    a.position = row;
    a.question = f.question;
    a.answer = f.answer;
    const bool wrong = f.hard ? random() % 2 == 0 : random() % 25 == 0;
    a.typed = wrong ? std::to_string(std::stoi(f.answer) + (random() % 2 == 0 ? 1 : -2)) : f.answer;
    a.right = a.typed == a.answer;
    right += a.right;
    ms += static_cast<std::int64_t>((f.hard ? 5200 : 1700 + random() % 1000) * pace);
    a.firstKeyMs = ms - 300;
    a.lastKeyMs = ms;
    p.answers.push_back(a);
  }
  log.endPaper();
  const int seconds = static_cast<int>(ms / 1000) + 2;
  char score[16];
  std::snprintf(score, sizeof score, "%g", right * 5.0);
  log.beginHandIn();
  log.writeHandIn(score, std::to_string(seconds / 60), std::to_string(seconds % 60));
  p.dateLine = log.dateLine();
  p.drawnAtMs = msOf(at);
  p.handedInAtMs = msOf(at) + seconds * 1000;
  p.score = score;
  p.minutes = seconds / 60;
  p.seconds = seconds % 60;
  store.keep(p);
}

}  // namespace

int main(int argc, char* argv[]) {
  int y = 0, m = 0, d = 0;
  if (argc != 3 || std::sscanf(argv[2], "%d-%d-%d", &y, &m, &d) != 3) {
    std::fprintf(stderr, "usage: sample-week FOLDER YYYY-MM-DD\n");
    return 1;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  AnswerStore store(folder / "答题记录.sqlite");
  std::mt19937 random(20240304);
  // The Monday of the day's week, then its days of practice and those of the week before.
  std::tm tm{};
  const std::time_t noon = Clock::to_time_t(localAt(y, m, d, 12));
  localtime_r(&noon, &tm);
  const int back = (tm.tm_wday + 6) % 7;
  for (const int day : {-7, -6, -4, -2, 0, 2, 3, 4}) {
    const double pace = day < 0 ? 1.25 : 1.0;
    paper(store, folder / "题目.txt", localAt(y, m, d - back + day, 18), pace, random);
  }
  return 0;
}
