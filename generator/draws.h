// The draws of the operand rules, each under the limit it names.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "generator.h"

// trunc as a 64-bit integer; from 2^63 on the conversion fails with FloatingPointError.
[[nodiscard]] inline std::int64_t trunc64(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!(value >= -kTwoTo63 && value < kTwoTo63)) throw FloatingPointError();
  return static_cast<std::int64_t>(value);
}

// Every draw of a rule goes through here, so that each limit is converted from its text at the
// moment the draw needs it, and anew every time: a limit of an operation that no rule reaches is
// never read.
class Draws {
 public:
  Draws(const ExerciseSettings& settings, RandomSource& random)
      : settings_(settings), random_(random) {}

  double add() { return plain(settings_.addLimit); }
  double sub() { return plain(settings_.subLimit); }
  double mul() { return plain(settings_.mulLimit); }
  // A divisor or a quotient, 1..divLimit: never 0, so every division comes out even.
  double divisor() { return plain(settings_.divLimit) + 1; }
  // The plain rnd(divLimit) of the one-step division and of the redrawn C of A×B－C÷D.
  double plainDiv() { return plain(settings_.divLimit); }
  // rnd(trunc(x)): a subtrahend kept below the value it is taken from.
  double below(double x) { return static_cast<double>(random_.rnd(trunc64(x))); }
  // The margin rnd(10) that a built minuend keeps above what it loses.
  std::int64_t margin() { return random_.rnd(kMarginBound); }
  // Any other bound: the repeats that draw their passing values directly.
  std::int64_t rnd(std::int64_t bound) { return random_.rnd(bound); }

  // How many values a plain draw under a limit can give: rnd(0) and rnd(1) both give only 0.
  [[nodiscard]] std::int64_t addCount() const { return countOf(settings_.addLimit); }
  [[nodiscard]] std::int64_t subCount() const { return countOf(settings_.subLimit); }
  [[nodiscard]] std::int64_t mulCount() const { return countOf(settings_.mulLimit); }
  [[nodiscard]] std::int64_t divCount() const { return countOf(settings_.divLimit); }

  [[nodiscard]] std::int32_t subLimit() const { return toLimit(settings_.subLimit); }
  [[nodiscard]] std::int32_t divLimit() const { return toLimit(settings_.divLimit); }
  [[nodiscard]] bool negative() const { return settings_.allowNegative; }

 private:
  static constexpr std::int64_t kMarginBound = 10;

  double plain(const std::string& limit) {
    return static_cast<double>(random_.rnd(toLimit(limit)));
  }
  static std::int64_t countOf(const std::string& limit) {
    return std::max<std::int64_t>(1, toLimit(limit));
  }

  const ExerciseSettings& settings_;
  RandomSource& random_;
};
