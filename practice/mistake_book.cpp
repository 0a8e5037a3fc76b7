#include "mistake_book.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace {

// Days until due on entering box 2, 3 and 4.
constexpr std::array<int, kLastBox + 1> kDaysInBox = {0, 0, 1, 3, 7};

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

void MistakeTrack::keepTyped(std::string_view typed) {
  newest = (newest + 1) % lastTyped.size();
  lastTyped[newest] = typed;
  typedCount = std::min(typedCount + 1, lastTyped.size());
}

void MistakeTrack::take(const KeptAnswer& a, LocalDay day, std::int64_t handedInAtMs) {
  answer = a.answer;
  keepTyped(a.typed);
  if (!a.right) {
    ++timesWrong;
    inBook = true;
    box = 1;
    due = day;
    boxSinceMs = handedInAtMs;
    learnedOn.reset();
  } else if (inBook && day >= due) {
    if (box == kLastBox) {
      inBook = false;
      learnedOn = day;
    } else {
      ++box;
      due = day + std::chrono::days{kDaysInBox[static_cast<std::size_t>(box)]};
      boxSinceMs = handedInAtMs;
    }
  }
}

namespace {

template <typename Text>
MistakeItem itemOf(const MistakeKey<Text>& key, const MistakeTrack& t) {
  MistakeItem item;
  item.question = key.question;
  item.answer = t.answer;
  item.form = key.form;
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

template <typename Tracks>
MistakeBook bookOf(const Tracks& tracks, std::chrono::system_clock::time_point now) {
  MistakeBook book;
  book.today = localDay(now);
  for (const auto& [key, t] : tracks) {
    if (t.inBook)
      book.items.push_back(itemOf(key, t));
    else if (t.learnedOn)
      book.learned.push_back(itemOf(key, t));
  }
  std::sort(book.items.begin(), book.items.end(), [](const MistakeItem& a, const MistakeItem& b) {
    return std::tie(a.due, a.boxSinceMs, a.question, a.form) <
           std::tie(b.due, b.boxSinceMs, b.question, b.form);
  });
  book.dueCount = static_cast<std::size_t>(
      std::find_if(book.items.begin(), book.items.end(),
                   [&](const MistakeItem& i) { return i.due > book.today; }) -
      book.items.begin());
  std::sort(book.learned.begin(), book.learned.end(),
            [](const MistakeItem& a, const MistakeItem& b) {
              return std::tie(*b.learnedOn, a.question, a.form) <
                     std::tie(*a.learnedOn, b.question, b.form);
            });
  return book;
}

}  // namespace

MistakeBook buildMistakeBook(const std::vector<KeptPaper>& papers,
                             std::chrono::system_clock::time_point now) {
  // Only questions that were ever wrong can be in the book. Finding them first keeps the table
  // that every answer is looked up in small enough to stay in the cache.
  using Key = MistakeKey<std::string_view>;
  std::unordered_map<Key, MistakeTrack, MistakeKeyHash, MistakeKeyEqual> tracks;
  // Most answers are of questions never wrong: with buckets to spare, most find an empty one.
  tracks.max_load_factor(0.25f);
  for (const KeptPaper& paper : papers) {
    const std::size_t tried = rowsTried(paper);
    for (std::size_t i = 0; i < tried; ++i) {
      const KeptAnswer& a = paper.answers[i];
      if (!a.right && !a.question.empty()) tracks.try_emplace(Key{a.question, a.form});
    }
  }

  for (const KeptPaper& paper : papers) {
    const LocalDay day = localDay(paper.handedInAtMs);
    const std::size_t tried = rowsTried(paper);
    for (std::size_t i = 0; i < tried; ++i) {
      const KeptAnswer& a = paper.answers[i];
      const auto found = tracks.find(Key{a.question, a.form});
      if (found != tracks.end()) found->second.take(a, day, paper.handedInAtMs);
    }
  }
  return bookOf(tracks, now);
}

void MistakeWalk::add(const KeptPaper& paper) {
  const LocalDay day = localDay(paper.handedInAtMs);
  const std::size_t tried = rowsTried(paper);
  for (std::size_t i = 0; i < tried; ++i) {
    const KeptAnswer& a = paper.answers[i];
    if (a.question.empty()) continue;
    // Looked up without a copy of the text: most answers are of questions seen before.
    const MistakeKey<std::string_view> key{a.question, a.form};
    if (const auto found = tracks_.find(key); found != tracks_.end()) {
      found->second.take(a, day, paper.handedInAtMs);
      continue;
    }
    auto seenAt = rightSoFar_.find(key);
    if (seenAt == rightSoFar_.end()) seenAt = rightSoFar_.emplace(Key{a.question, a.form}, 0).first;
    std::uint8_t& seen = seenAt->second;
    if (a.right) {
      seen = static_cast<std::uint8_t>(std::min<std::size_t>(seen + 1u, kLastTypedKept));
      continue;
    }
    // Wrong for the first time: the right answers before it were typed as the answer itself,
    // and the last of them are the first of its last typed.
    MistakeTrack& t = tracks_[Key{a.question, a.form}];
    KeptAnswer right = a;
    right.typed = a.answer;
    right.right = true;
    for (std::uint8_t k = 0; k < seen; ++k) t.take(right, day, paper.handedInAtMs);
    t.take(a, day, paper.handedInAtMs);
    rightSoFar_.erase(seenAt);
  }
}

MistakeBook MistakeWalk::bookAt(std::chrono::system_clock::time_point now) const {
  return bookOf(tracks_, now);
}
