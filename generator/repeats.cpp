// Each direct try draws from a set that holds every value the table's try can pass with, each
// value as likely as any other, and passes by the table's own test. A try that passes therefore
// gives each passing value with the chance it has when the table's repeat ends on it. The sets
// are chosen so that a direct try passes at least a third of the time.
#include "repeats.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "paper_options.h"

namespace {

std::optional<SumMinus> passing(const SumMinus& s, const Draws& r) {
  if ((s.a + s.b) - s.c < 0 && !r.negative()) return std::nullopt;
  return s;
}

std::optional<Group> notAbove(const Group& g, double left, const Draws& r) {
  if (g.value > left && !r.negative()) return std::nullopt;
  return g;
}

// A and B, under a carry rule among the pairs whose A ＋ B keeps it.
void firstTwo(Draws& r, SumMinus& s) {
  if (r.caps().columns) {
    (void)columnPair(r, s.a, s.b, true);
    return;
  }
  s.a = r.add(Slot::kA);
  s.b = r.add(Slot::kB);
}

}  // namespace

std::optional<SumMinus> sumMinusTry(Draws& r) {
  SumMinus s;
  firstTwo(r, s);
  s.c = r.sub(Slot::kC);
  return passing(s, r);
}

// A + B is at most (addCount − 1) × 2, so no C from 2 × addCount − 1 on passes. Below that
// bound a C passes for at least half of the pairs A, B. (The counts are those of each operand,
// under the caps of the answer range when they are less.)
std::optional<SumMinus> sumMinusDirectTry(Draws& r) {
  SumMinus s;
  firstTwo(r, s);
  const std::int64_t sums = r.addCount(Slot::kA) + r.addCount(Slot::kB) - 1;
  s.c = static_cast<double>(r.rnd(std::min(r.subCount(Slot::kC), sums)));
  return passing(s, r);
}

SumMinus drawSumMinus(Draws& r) {
  return firstPassing(
      r, [&] { return sumMinusTry(r); }, [&] { return sumMinusDirectTry(r); });
}

std::optional<Group> productTry(Draws& r, double left) {
  Group g;
  g.c = r.mul();
  g.d = r.mul();
  g.value = g.c * g.d;
  return notAbove(g, left, r);
}

// The pairs C, D (each 0..n − 1) that pass lie under a staircase: C = 0 with every D, and each
// C from 1 on with the D up to top ÷ C, where top is the next double above left, which no whole
// product whose double is at most left can reach. The cover is column C = 0 and the blocks of
// columns [2^k, 2^(k+1)), each as high as its first column allows; every column of a block holds
// at least half as many passing pairs as the block is high, so a try passes at least half the
// time. One draw picks a cell of the cover.
std::optional<Group> productDirectTry(Draws& r, double left) {
  struct Block {
    std::int64_t first, columns, height;
  };
  const std::int64_t n = r.mulCount();
  // left is A × B or A ÷ B, at least 0 and below 2^62.
  const auto top = static_cast<std::int64_t>(std::nextafter(left, HUGE_VAL));
  std::vector<Block> blocks = {{0, 1, n}};
  for (std::int64_t first = 1; first < n; first *= 2) {
    blocks.push_back({first, std::min(2 * first, n) - first, std::min(n, top / first + 1)});
  }
  std::int64_t cells = 0;
  for (const Block& b : blocks) cells += b.columns * b.height;

  std::int64_t cell = r.rnd(cells);
  Group g;
  for (const Block& b : blocks) {
    if (cell < b.columns * b.height) {
      g.c = static_cast<double>(b.first + cell / b.height);
      g.d = static_cast<double>(cell % b.height);
      break;
    }
    cell -= b.columns * b.height;
  }
  g.value = g.c * g.d;
  return notAbove(g, left, r);
}

Group drawProductNotAbove(Draws& r, double left) {
  return firstPassing(
      r, [&] { return productTry(r, left); }, [&] { return productDirectTry(r, left); });
}

std::optional<Group> quotientTry(Draws& r, double left) {
  Group g;
  g.d = r.divisor();
  g.c = r.divisor() * g.d;
  g.value = g.c / g.d;
  return notAbove(g, left, r);
}

// C ÷ D is q up to a rounding far below 1/2, so no q above trunc(left) + 1 passes. left is A ÷ B,
// at least 1, so q = 1 always passes, and so does every q up to trunc(left) − 1: a try passes at
// least a third of the time.
std::optional<Group> quotientDirectTry(Draws& r, double left) {
  Group g;
  g.d = r.divisor();
  const std::int64_t top = std::min(r.divCount(), trunc64(left) + 1);
  g.c = static_cast<double>(r.rnd(top) + 1) * g.d;
  g.value = g.c / g.d;
  return notAbove(g, left, r);
}

Group drawQuotientNotAbove(Draws& r, double left) {
  return firstPassing(
      r, [&] { return quotientTry(r, left); }, [&] { return quotientDirectTry(r, left); });
}

std::optional<Group> plainQuotientTry(Draws& r, double left) {
  Group g;
  g.c = r.plainDiv();
  g.d = r.divisor();
  g.value = g.c / g.d;
  return notAbove(g, left, r);
}

// left is A × B, a whole number. From 1 on, every pair with C <= D passes, at least half of them,
// so the table's own try serves. At 0 only C = 0 passes, with any D.
std::optional<Group> plainQuotientDirectTry(Draws& r, double left) {
  if (left > 0) return plainQuotientTry(r, left);
  Group g;
  g.d = r.divisor();
  return notAbove(g, left, r);
}

Group drawPlainQuotientNotAbove(Draws& r, double left) {
  return firstPassing(
      r, [&] { return plainQuotientTry(r, left); },
      [&] { return plainQuotientDirectTry(r, left); });
}
