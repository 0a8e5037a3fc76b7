// A question worked as 竖式, the way a teacher writes it on the board: digits in columns on a grid
// of cells, the rules under them, the long division's 厂. Plain arithmetic on the question's
// text, no drawing: the painter only places the cells. A question of several steps is one 竖式
// per step, in the order the steps are worked (× and ÷ first, then left to right); an operand
// that is an earlier step's result is the child's to copy, so it is key-only ink.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vertical {

// Given: printed on the child's paper. Answer: the key's result, in full black. Working: the
// key's carries, borrows, partial products and division steps, lighter.
enum class Ink { kGiven, kAnswer, kWorking };

struct Glyph {
  int row = 0;
  int col = 0;
  std::string text;  // one digit, or a sign ("＋", "－", "×", "÷" is never drawn: the 厂 says it)
  Ink ink = Ink::kGiven;
};

// A rule under row, across columns from..to (inclusive). The child's paper has the rules a
// child draws before working (under the operands, under the partial products); the division's
// steps are the child's to rule.
struct Rule {
  int row = 0;
  int from = 0;
  int to = 0;
  Ink ink = Ink::kGiven;
};

// The long division's 厂: its bar over row from column from to to, its stroke down the left of
// column from beside that row.
struct Bracket {
  int row = -1;  // -1: none
  int from = 0;
  int to = 0;
};

struct Figure {
  int cols = 0;
  std::vector<bool> smallRows;  // one per row: a row of small carry or borrow marks
  std::vector<Glyph> glyphs;
  std::vector<Rule> rules;
  Bracket bracket;
  [[nodiscard]] int rows() const { return static_cast<int>(smallRows.size()); }
};

struct Working {
  // Empty when the question cannot be laid out in columns (a step below zero or not whole,
  // numbers too long): it is then printed on a line, as the worksheet prints it.
  std::vector<Figure> steps;
};

// Columns at most in one 竖式: wider numbers are printed on a line.
inline constexpr int kMostColumns = 14;

[[nodiscard]] Working workOf(std::string_view questionText);

// The arithmetic of each kind of 竖式, for the key and its tests.
// The carry into each column of a＋b, units first (index 0 is always 0).
[[nodiscard]] std::vector<int> additionCarries(std::int64_t a, std::int64_t b);
// Whether each column of a－b (a ≥ b) lends 1 to the column below it, units first.
[[nodiscard]] std::vector<bool> subtractionBorrows(std::int64_t a, std::int64_t b);
// a × each digit of b from its units up, shifted to its place (36×24: 144, 720); a zero digit
// gives 0.
[[nodiscard]] std::vector<std::int64_t> partialProducts(std::int64_t a, std::int64_t b);

struct DivisionStep {
  int column = 0;            // the dividend's digit (from the left) the step ends under
  std::int64_t value = 0;    // what is divided at this step (the remainder and the digit down)
  std::int64_t product = 0;  // quotient digit × divisor, taken off
};
struct LongDivision {
  std::int64_t quotient = 0;
  std::int64_t remainder = 0;
  std::vector<DivisionStep> steps;  // only the steps with a quotient digit above zero
};
[[nodiscard]] LongDivision longDivision(std::int64_t dividend, std::int64_t divisor);

// The figure as text, for reading and testing: one character a cell ('+', '-', 'x' for the
// signs, ' ' empty), a line of '_' under a ruled row's cells, "(" left of a 厂's row and a line
// of '^' over its row. Small rows begin with '\''. Key-only ink is left out unless key is true.
[[nodiscard]] std::vector<std::string> sketch(const Figure& figure, bool key);

}  // namespace vertical
