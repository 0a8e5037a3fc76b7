// The question generator: settings, the random source, the operator draw, the operand rules
// and the number texts. Plain C++20; links no Qt.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "question_form.h"

// One of "＋", "－", "×", "÷" (UTF-8 inside the program), or empty for an unused position.
using OperatorSign = std::string;

// The four signs, numbered as the operator draw numbers them; the rule tables try them in this
// order too.
inline const std::array<OperatorSign, 4> kSigns = {"＋", "－", "×", "÷"};
inline const OperatorSign& kPlus = kSigns[0];
inline const OperatorSign& kMinus = kSigns[1];
inline const OperatorSign& kTimes = kSigns[2];
inline const OperatorSign& kDivide = kSigns[3];

// Carrying in ＋, borrowing in －: 不限, 要 (at least one column of a step does), 不要 (none does).
enum class ColumnRule : std::int8_t { kAny, kYes, kNo };

// The user's choices when "出题" is pressed. Limits stay text: each draw converts the text
// it needs at that moment, so the field of an operation that is never drawn is never read.
struct ExerciseSettings {
  int questionCount = 0;
  int stepCount = 1;
  bool addEnabled = true;
  bool subEnabled = true;
  bool mulEnabled = false;
  bool divEnabled = false;
  std::string addLimit = "100";
  std::string subLimit = "100";
  std::string mulLimit = "100";
  std::string divLimit = "100";
  bool allowNegative = false;
  // The paper options parents choose, all off by default; off, a paper draws exactly as without
  // them. 得数也在范围内: every ＋ step's result at most addLimit, every － step's minuend at most
  // subLimit, and no step below zero (with negatives, none below minus the limit).
  bool answerWithin = false;
  // 进位 (退位) of a question: 要 when a column of some ＋ (－) step carries (borrows), 不要 when
  // none does; a question without such a step keeps either.
  ColumnRule carry = ColumnRule::kAny;   // 进位
  ColumnRule borrow = ColumnRule::kAny;  // 退位
  bool noRepeats = false;                // 不出重复题
  // 乘除在口诀表内: in every step of a question of several steps, each factor of a × is one that
  // rnd(mulLimit) gives (0..mulLimit−1), and each ÷ divides by a divisor of 1..divLimit to a whole
  // quotient of 0..divLimit, as the rules draw divisors and quotients.
  bool withinTable = false;
  // The forms of question and their shares (question_form.h); 求得数 alone by default, which
  // draws exactly the plain paper. A form question keeps every option above on each of its steps.
  FormShares forms{};
};

// Whether any paper option is on, or any form beside 求得数 is chosen: with none, a paper draws
// exactly as without them (and needs no PaperDraw).
[[nodiscard]] bool hasPaperOptions(const ExerciseSettings& settings);
// `settings` with the paper options and the forms of `from` (the window shows neither: a child's
// settings file brings them).
[[nodiscard]] ExerciseSettings withPaperOptions(ExerciseSettings settings,
                                                const ExerciseSettings& from);

struct Question {
  OperatorSign op1, op2, op3;
  double a = 0, b = 0, c = 0, d = 0;
  double answer = 0;
  std::string questionText;  // UTF-8, e.g. "37＋52＝"
  std::string answerText;    // formatAnswer(answer); for the forms, as question_form.h writes it

  // The form and its own fields; a 求得数 question leaves them at their defaults. Operand
  // positions count A, B, C, D as 0..3. `answer` stays the value of the arithmetic shown: for
  // 填空 the value right of "＝", for 比大小 the left side's value, for 有余数的除法 the quotient,
  // for 括号 the value with the brackets worked first.
  QuestionForm form = QuestionForm::kResult;
  int blankAt = -1;  // 填空: the operand shown as □; its value is the answer the child types
  // 比大小: the right side as shown (a number, or a question without its "＝") and its value.
  std::string rightText;
  double rightValue = 0;
  bool rightIsQuestion = false;
  double remainder = 0;  // 有余数的除法: below the divisor B
  // 括号: the operands inside the one pair, e.g. 0 and 1 for （12－5）×3＝, 1 and 2 for
  // 30－（4＋6）×2＝.
  int bracketFrom = -1, bracketTo = -1;
};

// A limit text that is not a signed 32-bit decimal integer: "'<text>' is not a valid integer
// value".
class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(const std::string& text);
};

// A value too large for the 64-bit conversion a rule makes: "Invalid floating point operation".
class FloatingPointError : public std::runtime_error {
 public:
  FloatingPointError();
};

// No operation enabled: the operator draw would never end. Its message is what the window shows
// when it refuses such a paper.
class NoOperationError : public std::runtime_error {
 public:
  NoOperationError();
};

// Settings under which the paper options leave no question, or under which a question of several
// steps that keeps them is too rare to find quickly. Its message is what the window shows.
class PaperOptionsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether any of the four operations is ticked: without one there is no paper to draw.
[[nodiscard]] bool anyOperationEnabled(const ExerciseSettings& settings);

// Where every draw comes from. reseed() runs at the start of every question.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void reseed() = 0;
  // Uniform on 0..bound-1; 0 for a bound of 0, 1 or below 0. Bounds above 2^31-1 occur in
  // some three-step rules and are drawn with 64 bits.
  [[nodiscard]] virtual std::int64_t rnd(std::int64_t bound) = 0;
};

// The real source, reseeded from the low 32 bits of a nanosecond clock.
[[nodiscard]] RandomSource& clockSeededSource();

// Converts a limit text: decimal, optional sign, leading zeros allowed, signed 32-bit range.
[[nodiscard]] std::int32_t toLimit(const std::string& text);

[[nodiscard]] OperatorSign drawOperator(const ExerciseSettings& settings, RandomSource& random);
[[nodiscard]] Question drawQuestion(const ExerciseSettings& settings, RandomSource& random);
// The operand rule of the given operators and both texts, without reseeding or drawing operators:
// op2 empty gives one step, op3 empty two. Tests, benchmarks and tools choose rows with it.
[[nodiscard]] Question drawQuestionFor(const ExerciseSettings& settings, RandomSource& random,
                                       const OperatorSign& op1, const OperatorSign& op2 = {},
                                       const OperatorSign& op3 = {});

// One question of the given form under the settings, reseeding first as drawQuestion does; for
// 求得数 exactly drawQuestion. Throws PaperOptionsError, with the window's message, when the
// settings allow no question of the form (有余数的除法 without ÷, a blank with no unique answer…).
[[nodiscard]] Question drawQuestionOfForm(const ExerciseSettings& settings, RandomSource& random,
                                          QuestionForm form);

// Whether q keeps the answer-range, carry, borrow and table options of the settings (not the
// repeats).
[[nodiscard]] bool keepsOptions(const Question& q, const ExerciseSettings& settings);

// The questions of one paper, one at a time, so that a failure leaves those drawn before it.
// Without 不出重复题 each is drawQuestion. With it, no two have the same text and none has a text
// of `avoid` (a review paper's due questions); where the settings allow fewer different questions,
// every allowed one comes once before any comes again. A row of another form than 求得数 is
// drawn again, up to 200 times, while its text has come, so it comes again only when new ones
// are that rare.
// With forms chosen, the rows' forms are planned for settings.questionCount rows by the shares
// (FormShares) and shuffled; rows past the plan draw their form by the weights.
class PaperDraw {
 public:
  explicit PaperDraw(ExerciseSettings settings, std::set<std::string> avoid = {});
  ~PaperDraw();
  PaperDraw(const PaperDraw&) = delete;
  PaperDraw& operator=(const PaperDraw&) = delete;
  [[nodiscard]] Question next(RandomSource& random);

 private:
  [[nodiscard]] Question nextPlain(RandomSource& random);
  [[nodiscard]] Question nextOfForm(RandomSource& random, QuestionForm form);
  struct Decks;
  ExerciseSettings settings_;
  std::set<std::string> avoid_, seen_;
  std::unique_ptr<Decks> decks_;  // one-step papers under 不出重复题
  int spareTries_;                // for questions of several steps under the options
  bool kindsChecked_ = false;     // every kind of question of several steps has one to draw
  // The different questions of several steps the settings allow, listed once the paper has run
  // out of new ones; nothing when there are too many to list.
  bool allowedListed_ = false;
  std::optional<std::set<std::string>> allowed_;
  std::vector<QuestionForm> plan_;  // the rows' forms, planned on the first row
  bool planned_ = false;
  std::size_t row_ = 0;
};

// `count` rows; the forms are planned for `count` rows.
[[nodiscard]] std::vector<Question> drawPaper(const ExerciseSettings& settings,
                                              RandomSource& random, int count,
                                              const std::set<std::string>& avoid = {});

// How many different questions these settings allow, for the 友情提示 of a paper that must repeat
// some: always for one step; for several steps when they can be listed by walking at most 100,000
// draw sequences (a few steps under small limits or a narrow answer range), else nothing.
[[nodiscard]] std::optional<std::int64_t> differentQuestionCount(const ExerciseSettings& settings);

[[nodiscard]] std::string formatOperand(double value);  // shortest general form, 15 digits
[[nodiscard]] std::string formatAnswer(double value);   // "0.###"
[[nodiscard]] std::string formatScore(double value);    // "0.##"
