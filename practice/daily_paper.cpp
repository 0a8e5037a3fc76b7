/*
 * Turns the kept papers into the rows of one paper in two stages. planDailyPaper takes the due
 * mistakes first, then walks the fact map, lets factQuestion turn each answered cell into a
 * question the settings allow, and sorts these into unknown and known facts to build blocks from.
 * composeDailyPaper hands that plan to a ReviewPaper and asks it for one row at a time, with a
 * PaperDraw at hand for fresh questions. Only this second stage uses the random source.
 */
#include "daily_paper.h"

#include <algorithm>
#include <set>
#include <string>

#include "mistake_book.h"
#include "question_eval.h"
#include "review_paper.h"

namespace {

// The limit of the operation, or nothing when its field is not a number the draw would take.
std::optional<std::int64_t> limitOf(const ExerciseSettings& s, FactOperation op) {
  const std::string* text = nullptr;
  switch (op) {
    case FactOperation::kAdd:
      if (!s.addEnabled) return std::nullopt;
      text = &s.addLimit;
      break;
    case FactOperation::kSubtract:
      if (!s.subEnabled) return std::nullopt;
      text = &s.subLimit;
      break;
    case FactOperation::kMultiply:
      if (!s.mulEnabled) return std::nullopt;
      text = &s.mulLimit;
      break;
    case FactOperation::kDivide:
      if (!s.divEnabled) return std::nullopt;
      text = &s.divLimit;
      break;
  }
  try {
    return toLimit(*text);
  } catch (const std::exception&) {
    // A limit that cannot be parsed counts like an unticked operation: its facts are left out and
    // the rest of the paper is still made.
    return std::nullopt;
  }
}

struct Fact {
  Question question;
  FactState state = FactState::kNotSeen;
  std::int64_t lastAnsweredMs = 0;
};

}  // namespace

std::optional<Question> factQuestion(const FactCellRef& cell, const ExerciseSettings& settings) {
  // Papers of two or three steps never ask a fact alone.
  if (settings.stepCount == 2 || settings.stepCount == 3) return std::nullopt;
  const std::optional<std::int64_t> limit = limitOf(settings, cell.operation);
  if (!limit) return std::nullopt;
  // The one-step rules draw each operand (for －, minuend and subtrahend; for ÷, divisor and
  // quotient) from 0 to the limit − 1, a divisor never 0.
  const std::int64_t row = cell.row, column = cell.column;
  Question q;
  // The enum value is the index into kSigns, so the two must keep the same order.
  q.op1 = kSigns[static_cast<std::size_t>(cell.operation)];
  switch (cell.operation) {
    case FactOperation::kAdd:
      if (row >= *limit || column >= *limit) return std::nullopt;
      q.a = double(row), q.b = double(column), q.answer = double(row + column);
      break;
    case FactOperation::kSubtract:
      // The cell holds difference and subtrahend, so the limit applies to their sum, the minuend:
      // cell 8, 5 asks 13－5 and needs a limit of at least 14. The subtrahend is never larger than
      // the minuend, so it needs no test of its own.
      if (row + column >= *limit) return std::nullopt;
      q.a = double(row + column), q.b = double(column), q.answer = double(row);
      break;
    case FactOperation::kMultiply:
      if (row >= *limit || column >= *limit) return std::nullopt;
      q.a = double(row), q.b = double(column), q.answer = double(row * column);
      break;
    case FactOperation::kDivide:
      // Column is the divisor and row the quotient, so the dividend may exceed the limit: row 3,
      // column 4 gives 12÷4 under a limit of 5.
      if (column < 1 || row >= *limit || column >= *limit) return std::nullopt;
      q.a = double(row * column), q.b = double(column), q.answer = double(row);
      break;
  }
  q.questionText = formatOperand(q.a) + q.op1 + formatOperand(q.b) + std::string(kQuestionEnd);
  q.answerText = formatAnswer(q.answer);
  if (!keepsOptions(q, settings)) return std::nullopt;
  return q;
}

DailyPlan planDailyPaper(const std::vector<KeptPaper>& papers, const ExerciseSettings& settings,
                         std::chrono::system_clock::time_point now) {
  DailyPlan plan;
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge unsigned
  // number.
  const auto count = static_cast<std::size_t>(std::max(settings.questionCount, 0));
  plan.questions = dueQuestions(buildMistakeBook(papers, now), count);
  plan.due = plan.questions.size();
  // Holds the due mistakes only. Facts need not be added, since two cells of a table never give
  // the same operands.
  std::set<std::string> asked;
  for (const Question& q : plan.questions) asked.insert(q.questionText);

  std::vector<Fact> unknown, known;
  const FactMap map = buildFactMap(papers, now);
  for (const FactTable& table : map.tables) {
    for (int row = 0; row < table.size; ++row) {
      for (int column = 0; column < table.size; ++column) {
        const FactCell& cell = table.cell(row, column);
        if (cell.state == FactState::kNotSeen || cell.history.empty()) continue;
        std::optional<Question> q = factQuestion({table.operation, row, column}, settings);
        if (!q || asked.contains(q->questionText)) continue;
        // The front of the history stands for the latest answer; both sorts below rely on that.
        Fact fact{std::move(*q), cell.state, cell.history.front().handedInAtMs};
        (cell.state == FactState::kRightFast ? known : unknown).push_back(std::move(fact));
      }
    }
  }
  // stable: facts of one standing keep the tables' order
  std::ranges::stable_sort(unknown, [](const Fact& x, const Fact& y) {
    const bool xWrong = x.state == FactState::kWrongRecently;
    const bool yWrong = y.state == FactState::kWrongRecently;
    if (xWrong != yWrong) return xWrong;
    return x.lastAnsweredMs > y.lastAnsweredMs;
  });
  std::ranges::stable_sort(
      known, [](const Fact& x, const Fact& y) { return x.lastAnsweredMs < y.lastAnsweredMs; });

  constexpr std::size_t kBlock = kKnownPerUnknown + 1;
  // The scarcest of three things sets the number of blocks: unknown facts, room left after the due
  // rows, and known facts. With 20 rows, 5 due, 3 unknown and 13 known, that is min(3, 15 / 7, 13
  // / 6) = 2 blocks, or 14 rows. The subtraction is unsigned, so due must not exceed count.
  const std::size_t blocks =
      std::min({unknown.size(), (count - plan.due) / kBlock, known.size() / kKnownPerUnknown});
  std::size_t nextKnown = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    for (std::size_t k = 0; k < kKnownPerUnknown; ++k) {
      // Reached at k = 3, before the fourth known fact is added, which puts the unknown one in the
      // middle of its seven.
      if (k == kKnownPerUnknown / 2) plan.questions.push_back(unknown[b].question);
      plan.questions.push_back(known[nextKnown++].question);
    }
  }
  plan.unknown = blocks;
  plan.known = nextKnown;
  return plan;
}

std::vector<Question> composeDailyPaper(const std::vector<KeptPaper>& papers,
                                        const ExerciseSettings& settings,
                                        std::chrono::system_clock::time_point now,
                                        RandomSource& random) {
  ReviewPaper paper(planDailyPaper(papers, settings, now).questions);
  // Built after the plan, because it takes the planned texts to keep fresh questions from
  // repeating them.
  PaperDraw draw(settings, paper.dueTexts());
  const auto fresh = [&] { return draw.next(random); };
  std::vector<Question> questions;
  for (int i = 0; i < settings.questionCount; ++i) questions.push_back(paper.next(fresh));
  return questions;
}
