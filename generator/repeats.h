// The repeats whose chance of passing can fall very low: A＋B－C when subLimit dwarfs addLimit,
// C×D under a small A×B or A÷B, the plain C÷D under A×B = 0, and q2 under q1 = 1. Each makes the
// table's own tries first, so a usual question draws exactly as the table reads. If none of the
// first kLiteralTries has passed, it draws among the passing values only, each with the same
// chance it has when the table's repeat ends on it, so the odds of every question stay as they
// are and no question can keep the window waiting.
#pragma once

#include <optional>

#include "draws.h"

inline constexpr int kLiteralTries = 64;

// Tries `literal` up to kLiteralTries times, then `direct` until it passes. Both give an
// std::optional that is empty when the try failed.
template <class Literal, class Direct>
auto firstPassing(const Draws& r, Literal literal, Direct direct) {
  for (int i = 0; i < kLiteralTries; ++i) {
    if (auto passed = literal()) return *passed;
    r.again();
  }
  for (;;) {
    if (auto passed = direct()) return *passed;
  }
}

// A, B, C of A＋B－C (two-step rule 5, the start of three-step rows 5 and 21 of ＋ －).
struct SumMinus {
  double a = 0, b = 0, c = 0;
};
// C op D, the group after the "－" of rows 7, 8, 23 and 24 of × ÷, with its value.
struct Group {
  double c = 0, d = 0, value = 0;
};

// One try as the table reads: A = rnd(addLimit), B = rnd(addLimit), C = rnd(subLimit); passes
// unless (A + B) − C < 0 without negatives.
[[nodiscard]] std::optional<SumMinus> sumMinusTry(Draws& r);
// C drawn only from the values that some A + B can reach.
[[nodiscard]] std::optional<SumMinus> sumMinusDirectTry(Draws& r);
[[nodiscard]] SumMinus drawSumMinus(Draws& r);

// C = rnd(mulLimit), D = rnd(mulLimit); passes unless C × D > left without negatives.
[[nodiscard]] std::optional<Group> productTry(Draws& r, double left);
// One draw picks a pair under the staircase that holds every pair with C × D <= left.
[[nodiscard]] std::optional<Group> productDirectTry(Draws& r, double left);
[[nodiscard]] Group drawProductNotAbove(Draws& r, double left);

// D = rnd(divLimit)+1, q = rnd(divLimit)+1, C = q × D; passes unless C ÷ D > left without
// negatives. The first try of A×B－C÷D and every try of A÷B－C÷D.
[[nodiscard]] std::optional<Group> quotientTry(Draws& r, double left);
// q drawn only up to the whole part of left plus one.
[[nodiscard]] std::optional<Group> quotientDirectTry(Draws& r, double left);
[[nodiscard]] Group drawQuotientNotAbove(Draws& r, double left);

// The repeat of A×B－C÷D: C = rnd(divLimit), D = rnd(divLimit)+1, C no multiple of D.
[[nodiscard]] std::optional<Group> plainQuotientTry(Draws& r, double left);
// Under left = 0 only C = 0 passes; under a left of 1 or more the table's try passes often.
[[nodiscard]] std::optional<Group> plainQuotientDirectTry(Draws& r, double left);
[[nodiscard]] Group drawPlainQuotientNotAbove(Draws& r, double left);
