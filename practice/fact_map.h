// The fact map 熟练度: the one-step facts of the tables a child learns, each coloured by what the
// kept answers say. × and ÷ are the 10 × 10 table 0–9 × 0–9; ＋ and － the table 0–10 + 0–10, or
// up to the child's largest limit where that is more, within 20 (a limit of 20 gives 0–19). A
// subtraction or division sits in the cell of the fact it undoes: 13－5＝8 in the cell 8＋5,
// 56÷8＝7 in the cell 7×8 (so the ÷ column 0 is never asked).
//
// A cell's state comes from its last three answers ("recently"): any of them wrong or empty is
// kWrongRecently; all right with a median time within 3 s is kRightFast, else kRightSlow. The
// median is over the timed ones: right answers none of which has a time are kRightFast.
// Every kept answer counts, whatever the paper's mode; times follow secondsPerAnswer.
// A question of another form counts toward the one fact it asks (factQuestionOf): □＋5＝12 in the
// cell of 12－5＝, 3×□＝24 in that of 24÷3＝; a 比大小, a 有余数的除法, a 括号 and a blank in a
// question of several steps toward none. No answer counts toward two cells.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kept_answers.h"
#include "local_day.h"

enum class FactOperation : std::uint8_t { kAdd = 0, kSubtract = 1, kMultiply = 2, kDivide = 3 };
inline constexpr std::size_t kFactOperations = 4;

enum class FactState : std::uint8_t { kNotSeen, kWrongRecently, kRightSlow, kRightFast };

inline constexpr double kFastSeconds = 3.0;
inline constexpr std::size_t kRecentAnswers = 3;
inline constexpr int kFiguresDays = 30;

// Where a question sits in its table: the row and column of the forward fact.
struct FactCellRef {
  FactOperation operation = FactOperation::kAdd;
  int row = 0;
  int column = 0;
  friend bool operator==(const FactCellRef&, const FactCellRef&) = default;
};

// The cell of a one-step question within its table, or nothing ("37＋52＝", "8×6－15＝", "5－8＝").
[[nodiscard]] std::optional<FactCellRef> factCellOf(std::string_view question);
[[nodiscard]] std::optional<FactCellRef> factCellOf(std::string_view question, int tableSize);

// Rows and columns of an operation's table at the least: 11 for ＋ and －, 10 for × and ÷.
[[nodiscard]] int factTableSize(FactOperation operation);
// The most rows and columns of a ＋ or － table: 0–19, the facts within 20.
inline constexpr int kLargestFactTable = 20;
// The size of the table for papers with this limit text (operands 0 to limit − 1).
[[nodiscard]] int factTableSizeFor(FactOperation operation, std::string_view limit);

struct FactAttempt {
  std::int64_t handedInAtMs = 0;
  std::string question;
  std::string typed;
  bool right = false;
  std::optional<double> seconds;  // empty for a row the clock could not time
};

inline constexpr std::size_t kHistoryKept = 10;

struct FactCell {
  FactState state = FactState::kNotSeen;
  int answers = 0;  // every answer of the cell's questions
  int right = 0;
  std::vector<FactAttempt> history;  // the newest kHistoryKept answers, newest first
};

struct FactTable {
  FactOperation operation = FactOperation::kAdd;
  int size = 0;
  std::vector<FactCell> cells;  // row-major, size × size
  [[nodiscard]] const FactCell& cell(int row, int column) const {
    return cells[static_cast<std::size_t>(row * size + column)];
  }
};

// One operation's answers over the last kFiguresDays calendar days, today included: every
// question with the operation in any of its steps, whatever the size of the numbers.
struct OperationFigures {
  int answers = 0;
  int right = 0;
  std::optional<double> medianSeconds;  // over the timed answers
  [[nodiscard]] double shareRight() const { return answers == 0 ? 0.0 : double(right) / answers; }
};

struct FactMap {
  std::array<FactTable, kFactOperations> tables;
  std::array<OperationFigures, kFactOperations> figures;
  // The operations of any kept paper's settings or met in any step of its answers: the ones the
  // child practises.
  std::array<bool, kFactOperations> practised{};
  [[nodiscard]] const FactTable& table(FactOperation op) const {
    return tables[static_cast<std::size_t>(op)];
  }
  [[nodiscard]] const OperationFigures& figuresOf(FactOperation op) const {
    return figures[static_cast<std::size_t>(op)];
  }
};

[[nodiscard]] FactMap buildFactMap(const std::vector<KeptPaper>& papers,
                                   std::chrono::system_clock::time_point now);
