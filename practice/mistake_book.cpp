#include "mistake_book.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace {

// Days until due on entering box 2, 3 and 4.
constexpr std::array<int, kLastBox + 1> kDaysInBox = {0, 0, 1, 3, 7};

// One question's story so far; the texts stay in the papers, which outlive the walk.
struct Track {
  std::string_view answer;
  bool inBook = false;
  int box = 1;
  LocalDay due{};
  std::int64_t boxSinceMs = 0;
  int timesWrong = 0;
  std::optional<LocalDay> learnedOn;
  std::array<std::string_view, kLastTypedKept> lastTyped{};  // a ring, newest at `newest`
  std::size_t typedCount = 0;
  std::size_t newest = 0;

  void keepTyped(std::string_view typed) {
    newest = (newest + 1) % lastTyped.size();
    lastTyped[newest] = typed;
    typedCount = std::min(typedCount + 1, lastTyped.size());
  }
};

MistakeItem itemOf(std::string_view question, const Track& t) {
  MistakeItem item;
  item.question = question;
  item.answer = t.answer;
  item.box = t.box;
  item.due = t.due;
  item.boxSinceMs = t.boxSinceMs;
  item.timesWrong = t.timesWrong;
  item.learnedOn = t.learnedOn;
  const std::size_t n = t.lastTyped.size();
  for (std::size_t k = 0; k < t.typedCount; ++k)
    item.lastTyped.emplace_back(t.lastTyped[(t.newest + n - k) % n]);
  return item;
}

// The rows up to the last one with something typed in; the empty rows after it were not reached.
std::size_t rowsTried(const KeptPaper& paper) {
  const auto& answers = paper.answers;
  const auto last = std::find_if(answers.rbegin(), answers.rend(),
                                 [](const KeptAnswer& a) { return !a.typed.empty(); });
  return static_cast<std::size_t>(answers.rend() - last);
}

}  // namespace

LocalDay earliestLearnedDay(const MistakeItem& item, LocalDay today) {
  LocalDay day = std::max(item.due, today);
  for (int box = item.box + 1; box <= kLastBox; ++box)
    day += std::chrono::days{kDaysInBox[static_cast<std::size_t>(box)]};
  return day;
}

MistakeBook buildMistakeBook(const std::vector<KeptPaper>& papers,
                             std::chrono::system_clock::time_point now) {
  // Only questions that were ever wrong can be in the book. Finding them first keeps the table
  // that every answer is looked up in small enough to stay in the cache.
  std::unordered_map<std::string_view, Track> tracks;
  // Most answers are of questions never wrong: with buckets to spare, most find an empty one.
  tracks.max_load_factor(0.25f);
  for (const KeptPaper& paper : papers) {
    const std::size_t tried = rowsTried(paper);
    for (std::size_t i = 0; i < tried; ++i) {
      const KeptAnswer& a = paper.answers[i];
      if (!a.right && !a.question.empty()) tracks.try_emplace(a.question);
    }
  }

  for (const KeptPaper& paper : papers) {
    const LocalDay day = localDay(paper.handedInAtMs);
    const std::size_t tried = rowsTried(paper);
    for (std::size_t i = 0; i < tried; ++i) {
      const KeptAnswer& a = paper.answers[i];
      const auto found = tracks.find(a.question);
      if (found == tracks.end()) continue;
      Track& t = found->second;
      t.answer = a.answer;
      t.keepTyped(a.typed);
      if (!a.right) {
        ++t.timesWrong;
        t.inBook = true;
        t.box = 1;
        t.due = day;
        t.boxSinceMs = paper.handedInAtMs;
        t.learnedOn.reset();
      } else if (t.inBook && day >= t.due) {
        if (t.box == kLastBox) {
          t.inBook = false;
          t.learnedOn = day;
        } else {
          ++t.box;
          t.due = day + std::chrono::days{kDaysInBox[static_cast<std::size_t>(t.box)]};
          t.boxSinceMs = paper.handedInAtMs;
        }
      }
    }
  }

  MistakeBook book;
  book.today = localDay(now);
  for (const auto& [question, t] : tracks) {
    if (t.inBook)
      book.items.push_back(itemOf(question, t));
    else if (t.learnedOn)
      book.learned.push_back(itemOf(question, t));
  }
  std::sort(book.items.begin(), book.items.end(), [](const MistakeItem& a, const MistakeItem& b) {
    return std::tie(a.due, a.boxSinceMs, a.question) < std::tie(b.due, b.boxSinceMs, b.question);
  });
  book.dueCount = static_cast<std::size_t>(
      std::find_if(book.items.begin(), book.items.end(),
                   [&](const MistakeItem& i) { return i.due > book.today; }) -
      book.items.begin());
  std::sort(book.learned.begin(), book.learned.end(),
            [](const MistakeItem& a, const MistakeItem& b) {
              return std::tie(*b.learnedOn, a.question) < std::tie(*a.learnedOn, b.question);
            });
  return book;
}
