// Handed-in papers as the answer store gives them back, built by hand for the tests of what the
// kept answers mean. A row is right when its typed text equals its answer, as the marks decide.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kept_answers.h"

struct KeptRow {
  KeptRow(std::string q, std::string a, std::string t, std::optional<std::int64_t> lastKey = {})
      : question(std::move(q)), answer(std::move(a)), typed(std::move(t)), lastKeyMs(lastKey) {}
  std::string question;
  std::string answer;
  std::string typed;
  std::optional<std::int64_t> lastKeyMs;  // from the paper's start; empty for an untouched row
};

inline std::int64_t msSinceEpoch(std::chrono::system_clock::time_point moment) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
}

inline KeptPaper keptPaper(std::chrono::system_clock::time_point handedIn,
                           const std::vector<KeptRow>& rows,
                           PaperMode mode = PaperMode::kOrdinary) {
  KeptPaper paper;
  paper.handedInAtMs = msSinceEpoch(handedIn);
  paper.drawnAtMs = paper.handedInAtMs - 60'000;
  paper.questionCount = static_cast<int>(rows.size());
  paper.mode = mode;
  int position = 0;
  for (const KeptRow& r : rows) {
    KeptAnswer a;
    a.position = ++position;
    a.question = r.question;
    a.answer = r.answer;
    a.typed = r.typed;
    a.right = r.typed == r.answer;
    a.firstKeyMs = r.lastKeyMs;
    a.lastKeyMs = r.lastKeyMs;
    paper.answers.push_back(std::move(a));
  }
  return paper;
}
