// The papers a parent set aside (不算这张): a paper drawn in the wrong child's window stays in
// that child's 题目.txt and 答题记录.sqlite as it was, and is counted nowhere. The marks are a
// small file of their own beside them, 不算的试卷.txt, one line per paper; removing a line
// counts the paper again. Plain C++.
#pragma once

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kept_answers.h"

inline constexpr char kSetAsideFileName[] = "不算的试卷.txt";

// A paper's mark: its date line, a tab and a fingerprint of its questions, e.g.
// "2024年3月8日 09:05:07\t9c2f0e41a7b3d5e8". The log and the store know a paper by the same two
// things, and papers drawn within one second are still told apart.
[[nodiscard]] std::string setAsideKey(std::string_view dateLine,
                                      const std::vector<std::string>& questions);
[[nodiscard]] std::string setAsideKey(const KeptPaper& paper);

struct SetAsideMarks {
  std::set<std::string> keys;
  // A Chinese sentence when the file is there but cannot be used; its papers are counted then.
  std::string problem;

  [[nodiscard]] bool contains(const std::string& key) const { return keys.contains(key); }
  // Whether any paper of this date line may be set aside: the cheap test before the key.
  [[nodiscard]] bool mayHold(std::string_view dateLine) const;
};

// 不算的试卷.txt in the folder.
[[nodiscard]] std::filesystem::path setAsideFileIn(const std::filesystem::path& folder);

// The marks kept in the folder; none when the file is not there. Never throws.
[[nodiscard]] SetAsideMarks readSetAside(const std::filesystem::path& folder);

// Why a mark could not be kept, in one Chinese clause without a full stop.
class SetAsideError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sets the paper of this key aside (aside) or counts it again, writing the file anew beside
// itself and putting it in place in one step. Throws SetAsideError, and then nothing has changed.
// A file that is not ours, read-only by its mode bits or another user's is never written, nor
// one in a read-only folder, whoever runs us.
void markSetAside(const std::filesystem::path& folder, const std::string& key, bool aside);
