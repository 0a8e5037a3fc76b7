// Numbers read column by column from the units up, as the paper options count carries and borrows.
#pragma once

#include <cstdint>
#include <vector>

namespace digit_columns {

// How a number compares with a bound over the columns read so far.
enum Cmp { kLess = 0, kEqual = 1, kGreater = 2 };

// The decimal digits of v (at least one), units first.
inline std::vector<int> digitsOf(std::int64_t v) {
  std::vector<int> d;
  do {
    d.push_back(static_cast<int>(v % 10));
    v /= 10;
  } while (v > 0);
  return d;
}

// The comparison with a bound after one more column, given the comparison of the columns below
// it: a higher column decides unless its digits are equal.
inline int compared(int digit, int bound, int before) {
  return digit < bound ? kLess : digit > bound ? kGreater : before;
}

}  // namespace digit_columns
