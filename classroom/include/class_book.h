// The class book: what a teacher's login reads of its class. The class-wide figures are
// aggregates the server works out; the figures that must agree with each child's own book (digits
// correct per minute, mistakes due, learned) are worked out here from that pupil's answers by the
// same practice/ steps the child's book takes, over only the answers they depend on.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kept_answers.h"

namespace pqxx {
class connection_base;
}

namespace classroom {

struct ClassPupil {
  std::string login;
  std::string name;
  bool removed = false;
  std::optional<std::int64_t> lastHandedInAtMs;  // the last paper handed in
  std::string lastDateLine;
  std::string lastScore;
  long long papersThisWeek = 0;  // drawn in the last 7 days (as the 全家 page counts them)
  std::optional<double> meanScoreThisWeek;
  std::optional<double> digitsPerMinute;  // of the last paper, as the child's table shows it
  std::size_t mistakesDue = 0;
  std::size_t learnedThisMonth = 0;  // in the last 30 days, today included
};

// One question across the class over the last 30 days.
struct ClassFact {
  std::string question;       // e.g. "7×8＝"
  long long pupils = 0;       // pupils who answered it
  long long pupilsWrong = 0;  // of them, those with a wrong answer
  long long answers = 0;
  std::optional<double> medianSeconds;  // of the timed answers (percentile_cont on the server)
  [[nodiscard]] double shareWrong() const {
    return pupils == 0 ? 0.0 : static_cast<double>(pupilsWrong) / static_cast<double>(pupils);
  }
};

// A wrong answer typed this week, by how often the class typed it.
struct CommonMistake {
  std::string question;
  std::string answer;
  long long times = 0;
  long long pupils = 0;
};

struct ClassBook {
  std::string className;
  std::vector<ClassPupil> pupils;  // by name
  std::vector<ClassFact> facts;    // one-step facts, the most pupils wrong first
  std::vector<CommonMistake> commonMistakes;
};

inline constexpr std::size_t kCommonMistakesShown = 20;

// Everything the class book shows, in one read-only transaction of the teacher's connection.
// Throws ClassError with a Chinese sentence (no such class, or not this login's).
[[nodiscard]] ClassBook readClassBook(pqxx::connection_base& teacher, const std::string& className,
                                      std::chrono::system_clock::time_point now);

// One pupil's papers with every answer, in the order they were handed in: the same KeptPapers the
// child's own answer store holds, for the tabs a parent sees.
[[nodiscard]] std::vector<KeptPaper> pupilPapers(pqxx::connection_base& teacher,
                                                 const std::string& className,
                                                 const std::string& login);

}  // namespace classroom
