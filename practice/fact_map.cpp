#include "fact_map.h"

#include <algorithm>
#include <charconv>

#include "fluency.h"
#include "generator.h"
#include "question_eval.h"

namespace {

// Both views point into the question text passed to oneStep, so a OneStep must not outlive that
// text.
struct OneStep {
  FactOperation operation;
  std::string_view left, right;
};

// "A<sign>B＝" with exactly one of the four signs and something on either side of it. One pass
// over the bytes: every answer of every paper comes through here.
std::optional<OneStep> oneStep(std::string_view question) {
  if (!question.ends_with(kQuestionEnd)) return std::nullopt;
  question.remove_suffix(kQuestionEnd.size());
  std::optional<OneStep> found;
  for (std::size_t at = 0; at < question.size(); ++at) {
    // Plain char may be signed, and a negative value would never equal 0xC3 or 0xEF.
    const auto c = static_cast<unsigned char>(question[at]);
    if (c != 0xC3 && c != 0xEF) continue;  // the lead bytes of ×, ÷ and of ＋, －
    for (std::size_t i = 0; i < kSigns.size(); ++i) {
      const std::string_view sign = kSigns[i];
      if (question.compare(at, sign.size(), sign) != 0) continue;
      if (found) return std::nullopt;  // two operators
      // The index in kSigns becomes the operation, so the signs must stand in the order of
      // FactOperation.
      found = OneStep{static_cast<FactOperation>(i), question.substr(0, at),
                      question.substr(at + sign.size())};
      // Together with the loop's own ++at this lands on the first byte after the sign.
      at += sign.size() - 1;
      break;
    }
  }
  // A sign at either end, as in "＋5＝", leaves one side empty and is refused.
  if (!found || found->left.empty() || found->right.empty()) return std::nullopt;
  return found;
}

// A whole number of at most two digits, as the tables' facts are written.
std::optional<int> smallNumber(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts a minus sign and stops quietly at the first non-digit, so "-5" and "3."
  // both need refusing here.
  if (error != std::errc() || end != text.data() + text.size() || text[0] == '-')
    return std::nullopt;
  return value;
}

// The operations met in any step of a question: "2×21÷3＝" is one of × and one of ÷.
std::array<bool, kFactOperations> operationsIn(std::string_view question) {
  std::array<bool, kFactOperations> found{};
  for (std::size_t at = 0; at < question.size(); ++at) {
    const auto c = static_cast<unsigned char>(question[at]);
    if (c != 0xC3 && c != 0xEF) continue;
    for (std::size_t i = 0; i < kSigns.size(); ++i)
      if (question.compare(at, kSigns[i].size(), kSigns[i]) == 0) found[i] = true;
  }
  return found;
}

// Takes its values by copy because nth_element reorders them. For 5, 1, 3, 2 the upper middle is
// 3; nothing left before it is larger, so the greatest of those, 2, is the lower middle and the
// result is 2.5.
std::optional<double> median(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
  const double upper = values[mid];
  if (values.size() % 2 == 1) return upper;
  const double lower =
      *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid));
  return (lower + upper) / 2;
}

FactState stateOf(const std::vector<FactAttempt>& newestFirst) {
  if (newestFirst.empty()) return FactState::kNotSeen;
  const std::size_t recent = std::min(kRecentAnswers, newestFirst.size());
  std::vector<double> seconds;
  for (std::size_t i = 0; i < recent; ++i) {
    const FactAttempt& a = newestFirst[i];
    if (!a.right) return FactState::kWrongRecently;
    if (a.seconds) seconds.push_back(*a.seconds);
  }
  // Right with no time kept (the first answer of a paper) says nothing of speed: never slow.
  const std::optional<double> m = median(std::move(seconds));
  return !m || *m <= kFastSeconds ? FactState::kRightFast : FactState::kRightSlow;
}

// The cell of a one-step question, or nothing when it lies outside its table.
std::optional<FactCellRef> cellOf(const OneStep& q, int size) {
  const std::optional<int> a = smallNumber(q.left);
  const std::optional<int> b = smallNumber(q.right);
  if (!a || !b) return std::nullopt;
  FactCellRef ref{q.operation, *a, *b};
  switch (q.operation) {
    case FactOperation::kAdd:
    case FactOperation::kMultiply:
      break;
    case FactOperation::kSubtract:  // a－b＝c is the fact c＋b
      ref.row = *a - *b;
      break;
    case FactOperation::kDivide:  // a÷b＝c is the fact c×b
      // Zero is tested first, since % by zero is undefined. An inexact quotient such as 57÷8
      // undoes no fact of the table.
      if (*b == 0 || *a % *b != 0) return std::nullopt;
      ref.row = *a / *b;
      break;
  }
  // 5－8 gives row −3 and is dropped here. The column needs no lower check, because smallNumber
  // never returns a negative.
  if (ref.row < 0 || ref.row >= size || ref.column >= size) return std::nullopt;
  return ref;
}

// The one-step question whose fact a question of a form other than 求得数 asks.
std::optional<std::string> factOfForm(const std::string& question, QuestionForm form) {
  const std::optional<Question> q = questionFromText(question, form);
  return q ? factQuestionOf(*q) : std::nullopt;
}

}  // namespace

int factTableSize(FactOperation operation) {
  return operation == FactOperation::kAdd || operation == FactOperation::kSubtract ? 11 : 10;
}

// Text that is not wholly a number falls back to the least size. For ＋ and －, "5" gives 11, "15"
// gives 15 and "100" gives 20.
int factTableSizeFor(FactOperation operation, std::string_view limit) {
  const int least = factTableSize(operation);
  if (operation == FactOperation::kMultiply || operation == FactOperation::kDivide) return least;
  int value = 0;
  const auto [end, error] = std::from_chars(limit.data(), limit.data() + limit.size(), value);
  if (error != std::errc() || end != limit.data() + limit.size()) return least;
  return std::clamp(value, least, kLargestFactTable);
}

std::optional<FactCellRef> factCellOf(std::string_view question, int tableSize) {
  const std::optional<OneStep> q = oneStep(question);
  return q ? cellOf(*q, tableSize) : std::nullopt;
}

// Uses the least size, so 15－2 (row 13) has no cell here though a 20-row table would hold it.
std::optional<FactCellRef> factCellOf(std::string_view question) {
  const std::optional<OneStep> q = oneStep(question);
  return q ? cellOf(*q, factTableSize(q->operation)) : std::nullopt;
}

FactMap buildFactMap(const std::vector<KeptPaper>& papers,
                     std::chrono::system_clock::time_point now) {
  FactMap map;
  std::array<int, kFactOperations> sizes{};
  for (std::size_t op = 0; op < kFactOperations; ++op)
    sizes[op] = factTableSize(static_cast<FactOperation>(op));
  for (const KeptPaper& paper : papers) {
    const ExerciseSettings& s = paper.settings;
    const std::array<bool, kFactOperations> enabled = {s.addEnabled, s.subEnabled, s.mulEnabled,
                                                       s.divEnabled};
    const std::array<const std::string*, kFactOperations> limits = {&s.addLimit, &s.subLimit,
                                                                    &s.mulLimit, &s.divLimit};
    for (std::size_t op = 0; op < kFactOperations; ++op) {
      if (!enabled[op]) continue;
      map.practised[op] = true;
      sizes[op] =
          std::max(sizes[op], factTableSizeFor(static_cast<FactOperation>(op), *limits[op]));
    }
  }
  for (std::size_t op = 0; op < kFactOperations; ++op) {
    FactTable& table = map.tables[op];
    table.operation = static_cast<FactOperation>(op);
    table.size = sizes[op];
    table.cells.resize(static_cast<std::size_t>(table.size * table.size));
  }

  const LocalDay firstFigureDay = localDay(now) - std::chrono::days{kFiguresDays - 1};
  std::array<std::vector<double>, kFactOperations> figureSeconds;
  // Newest first, so each cell keeps its newest answers and the times of a paper are worked out
  // only when one of its answers still needs them.
  for (auto paper = papers.rbegin(); paper != papers.rend(); ++paper) {
    const bool inFigures = localDay(paper->handedInAtMs) >= firstFigureDay;
    std::optional<std::vector<std::optional<double>>> seconds;
    auto secondsOf = [&](std::size_t i) {
      if (!seconds) seconds = secondsPerAnswer(*paper);
      return (*seconds)[i];
    };
    for (std::size_t i = 0; i < paper->answers.size(); ++i) {
      const KeptAnswer& a = paper->answers[i];
      const std::array<bool, kFactOperations> met = operationsIn(a.question);
      for (std::size_t op = 0; op < kFactOperations; ++op) {
        if (!met[op]) continue;
        map.practised[op] = true;
        if (!inFigures) continue;
        OperationFigures& f = map.figures[op];
        ++f.answers;
        if (a.right) ++f.right;
        if (const std::optional<double> s = secondsOf(i)) figureSeconds[op].push_back(*s);
      }
      // A question of another form counts toward the one fact it asks, if any (□＋5＝12 toward
      // 12－5＝), as the generator says; a comparison, a remainder or brackets toward none.
      const std::optional<std::string> fact =
          a.form == QuestionForm::kResult ? std::nullopt : factOfForm(a.question, a.form);
      if (a.form != QuestionForm::kResult && !fact) continue;
      const std::optional<OneStep> q = oneStep(fact ? *fact : a.question);
      if (!q) continue;
      const auto op = static_cast<std::size_t>(q->operation);
      if (const std::optional<FactCellRef> ref = cellOf(*q, sizes[op])) {
        FactTable& table = map.tables[op];
        FactCell& cell = table.cells[static_cast<std::size_t>(ref->row * table.size + ref->column)];
        ++cell.answers;
        if (a.right) ++cell.right;
        if (cell.history.size() < kHistoryKept)
          cell.history.push_back({paper->handedInAtMs, a.question, a.typed, a.right, secondsOf(i)});
      }
    }
  }

  for (std::size_t op = 0; op < kFactOperations; ++op) {
    map.figures[op].medianSeconds = median(std::move(figureSeconds[op]));
    for (FactCell& cell : map.tables[op].cells) {
      cell.state = stateOf(cell.history);
    }
  }
  return map;
}
