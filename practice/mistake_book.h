// The mistake book 错题本: every question handed in wrong or empty comes back until it has been
// answered right on the spaced days of its boxes. Computed from the kept answers each time, so it
// always says what the answers say.
//
// A question is its text and its form: "18÷6＝" asked as 有余数的除法 is another question than the
// 求得数 of the same text, and a review asks each in the form it was missed in.
// A question enters in box 1, due at once. Each later hand-in of the same question while it
// is due: right moves it on (box 2 due 1 day later, box 3 after 3 days, box 4 after 7 days), right
// in box 4 leaves the book as learned. Wrong, in any box and due or not, puts it back in box 1,
// due at once. A right answer before it is due changes nothing. Days are local calendar days.
// Rows left empty after the last row the child typed in (a paper handed in early) were never
// tried: they change nothing in the book, though the paper's score counts them wrong.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kept_answers.h"
#include "local_day.h"

inline constexpr int kLastBox = 4;
inline constexpr std::size_t kLastTypedKept = 3;

struct MistakeItem {
  std::string question;  // e.g. "7×8＝", "□＋5＝12": with the form, what identifies the item
  std::string answer;    // the right answer text, e.g. "56"
  QuestionForm form = QuestionForm::kResult;
  int box = 1;     // 1..kLastBox
  LocalDay due{};  // due from this day on
  // The hand-in that put the item into its box; of two items due on the same day the one put
  // there earlier comes first.
  std::int64_t boxSinceMs = 0;
  int timesWrong = 0;                  // every wrong or empty hand-in of the question
  std::vector<std::string> lastTyped;  // newest first, at most kLastTypedKept; "" for empty
  std::optional<LocalDay> learnedOn;   // learned items only: the day of the last right answer
};

struct MistakeBook {
  LocalDay today{};
  // In the book: the due ones first, most overdue first, then the rest by their due day.
  std::vector<MistakeItem> items;
  std::size_t dueCount = 0;  // items[0 .. dueCount) are due today
  // Learned and not wrong since: the latest learned first.
  std::vector<MistakeItem> learned;

  [[nodiscard]] std::span<const MistakeItem> due() const {
    return std::span<const MistakeItem>(items).first(dueCount);
  }
};

// The first day the item can be learned: right on each due day from its next due day on.
[[nodiscard]] LocalDay earliestLearnedDay(const MistakeItem& item, LocalDay today);

// The book as it stands at `now`, from every kept paper in the order they were handed in.
[[nodiscard]] MistakeBook buildMistakeBook(const std::vector<KeptPaper>& papers,
                                           std::chrono::system_clock::time_point now);

// One question's story so far, told one hand-in at a time.
struct MistakeTrack {
  std::string answer;
  bool inBook = false;
  int box = 1;
  LocalDay due{};
  std::int64_t boxSinceMs = 0;
  int timesWrong = 0;
  std::optional<LocalDay> learnedOn;
  std::array<std::string, kLastTypedKept> lastTyped{};  // a ring, newest at `newest`
  std::size_t typedCount = 0;
  std::size_t newest = 0;

  void take(const KeptAnswer& answer, LocalDay day, std::int64_t handedInAtMs);
  void keepTyped(std::string_view typed);
};

// A question as the book tells them apart: its text and its form.
template <typename Text>
struct MistakeKey {
  Text question;
  QuestionForm form = QuestionForm::kResult;
  friend bool operator==(const MistakeKey&, const MistakeKey&) = default;
};
// Either kind of key finds the other: a lookup needs no copy of the text.
struct MistakeKeyHash {
  using is_transparent = void;
  template <typename Text>
  std::size_t operator()(const MistakeKey<Text>& key) const {
    return std::hash<std::string_view>{}(key.question) ^ static_cast<std::size_t>(key.form);
  }
};
struct MistakeKeyEqual {
  using is_transparent = void;
  template <typename A, typename B>
  bool operator()(const MistakeKey<A>& a, const MistakeKey<B>& b) const {
    return a.form == b.form && std::string_view(a.question) == std::string_view(b.question);
  }
};

// The same book carried on as papers are kept, so a long history is walked once and each later
// paper only adds itself. Papers are added in the order they were handed in.
class MistakeWalk {
 public:
  void add(const KeptPaper& paper);
  [[nodiscard]] MistakeBook bookAt(std::chrono::system_clock::time_point now) const;

 private:
  using Key = MistakeKey<std::string>;
  std::unordered_map<Key, MistakeTrack, MistakeKeyHash, MistakeKeyEqual>
      tracks_;  // questions ever wrong
  // Every other question: its right answers so far, counted up to kLastTypedKept.
  std::unordered_map<Key, std::uint8_t, MistakeKeyHash, MistakeKeyEqual> rightSoFar_;
};
