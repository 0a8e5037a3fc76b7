// The draws of the operand rules, each under the limit it names.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "generator.h"

// trunc as a 64-bit integer; from 2^63 on the conversion fails with FloatingPointError.
[[nodiscard]] inline std::int64_t trunc64(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!(value >= -kTwoTo63 && value < kTwoTo63)) throw FloatingPointError();
  return static_cast<std::int64_t>(value);
}

// Which operand a plain ＋ or － draw is for. The answer range of the paper options bounds the
// operands that stand alone between ＋ and －; a draw for such an operand is kept below its cap.
enum class Slot : std::int8_t { kA, kB, kC, kD, kFree };

inline constexpr std::int64_t kNoCap = std::numeric_limits<std::int64_t>::max();

// Counts above 2^63: the sums of four operands near 2^31 that carry nowhere number about 10^28.
__extension__ using WideCount = unsigned __int128;

// Uniform on 0..bound−1 for any bound up to 2^124, from draws of the random source.
[[nodiscard]] WideCount wideBelow(RandomSource& random, WideCount bound);

// Column counts are worked out once per setting (a paper asks for the same ones forty times) and
// kept in the caller's cache under `key`, which starts again once it holds more than `most`.
template <class T, class Key, class Make>
[[nodiscard]] std::shared_ptr<const T> keptCounts(std::map<Key, std::shared_ptr<const T>>& cache,
                                                  const Key& key, std::size_t most, Make make) {
  if (const auto found = cache.find(key); found != cache.end()) return found->second;
  if (cache.size() > most) cache.clear();
  auto counts = std::make_shared<const T>(make());
  cache.emplace(key, counts);
  return counts;
}

// What the answer range leaves the draws of a rule. Without it, nothing is capped.
struct OperandCaps {
  // For each of A..D: a draw for it gives a value below this.
  std::array<std::int64_t, 4> below = {kNoCap, kNoCap, kNoCap, kNoCap};
  // For a run of operands joined by × and ÷ that starts at A..D: its value is at most this, and
  // with groupPositive at least 1.
  std::array<std::int64_t, 4> groupAtMost = {kNoCap, kNoCap, kNoCap, kNoCap};
  std::array<bool, 4> groupPositive = {false, false, false, false};
  // A question that starts A － B ± C: the range of A − B, when it has one.
  bool band = false;
  std::int64_t bandLow = 0, bandHigh = 0;
  // A question that starts A ＋ B ± C or A － B ± C (without a band) under a carry (borrow) rule:
  // A and B are drawn among the pairs whose first step keeps it, and for ＋ keeps A + B at most
  // sumAtMost.
  bool columns = false;
  ColumnRule rule = ColumnRule::kAny;
  std::int64_t sumAtMost = kNoCap;
};
inline const OperandCaps kNoCaps{};

// Thrown by Draws::again() when only the first pass of a rule is wanted.
struct RepeatCut {};

// Every draw of a rule goes through here, so that each limit is converted from its text at the
// moment the draw needs it, and anew every time: a limit of an operation that no rule reaches is
// never read.
class Draws {
 public:
  Draws(const ExerciseSettings& settings, RandomSource& random, const OperandCaps& caps = kNoCaps,
        bool firstPassOnly = false)
      : settings_(settings), random_(random), caps_(caps), firstPassOnly_(firstPassOnly) {}

  double add(Slot slot) { return plain(settings_.addLimit, slot); }
  double sub(Slot slot) { return plain(settings_.subLimit, slot); }
  double mul() { return plain(settings_.mulLimit, Slot::kFree); }
  // A divisor or a quotient, 1..divLimit: never 0, so every division comes out even.
  double divisor() { return plain(settings_.divLimit, Slot::kFree) + 1; }
  // The plain rnd(divLimit) of the one-step division and of the redrawn C of A×B－C÷D.
  double plainDiv() { return plain(settings_.divLimit, Slot::kFree); }
  // rnd(trunc(x)): a subtrahend kept below the value it is taken from.
  double below(double x) { return static_cast<double>(random_.rnd(trunc64(x))); }
  // The margin rnd(10) that a built minuend keeps above what it loses.
  std::int64_t margin() { return random_.rnd(kMarginBound); }
  // Any other bound: the repeats that draw their passing values directly.
  std::int64_t rnd(std::int64_t bound) { return random_.rnd(bound); }
  WideCount wide(WideCount bound) { return wideBelow(random_, bound); }

  // A repeat is about to draw again. Listing the questions a rule can give, one pass is enough:
  // a repeat only draws what a first pass can give.
  void again() const {
    if (firstPassOnly_) throw RepeatCut{};
  }

  // How many values a plain draw under a limit can give: rnd(0) and rnd(1) both give only 0.
  [[nodiscard]] std::int64_t addCount(Slot slot) const {
    return std::min(countOf(settings_.addLimit), capOf(slot));
  }
  [[nodiscard]] std::int64_t subCount(Slot slot) const {
    return std::min(countOf(settings_.subLimit), capOf(slot));
  }
  [[nodiscard]] std::int64_t mulCount() const { return countOf(settings_.mulLimit); }
  [[nodiscard]] std::int64_t divCount() const { return countOf(settings_.divLimit); }

  [[nodiscard]] const OperandCaps& caps() const { return caps_; }
  [[nodiscard]] std::int32_t subLimit() const { return toLimit(settings_.subLimit); }
  [[nodiscard]] std::int32_t divLimit() const { return toLimit(settings_.divLimit); }
  [[nodiscard]] bool negative() const { return settings_.allowNegative; }
  [[nodiscard]] bool withinTable() const { return settings_.withinTable; }

 private:
  static constexpr std::int64_t kMarginBound = 10;

  [[nodiscard]] std::int64_t capOf(Slot slot) const {
    return slot == Slot::kFree ? kNoCap : caps_.below[static_cast<std::size_t>(slot)];
  }
  double plain(const std::string& limit, Slot slot) {
    return static_cast<double>(random_.rnd(std::min<std::int64_t>(toLimit(limit), capOf(slot))));
  }
  static std::int64_t countOf(const std::string& limit) {
    return std::max<std::int64_t>(1, toLimit(limit));
  }

  const ExerciseSettings& settings_;
  RandomSource& random_;
  OperandCaps caps_;
  bool firstPassOnly_;
};
