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
};

// Whether any paper option is on: with none, a paper draws exactly as without them.
[[nodiscard]] bool hasPaperOptions(const ExerciseSettings& settings);
// `settings` with the paper options of `from` (the window shows no options: a child's settings
// file brings them).
[[nodiscard]] ExerciseSettings withPaperOptions(ExerciseSettings settings,
                                                const ExerciseSettings& from);

struct Question {
  OperatorSign op1, op2, op3;
  double a = 0, b = 0, c = 0, d = 0;
  double answer = 0;
  std::string questionText;  // UTF-8, e.g. "37＋52＝"
  std::string answerText;    // formatAnswer(answer)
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

// Whether q keeps the answer-range, carry, borrow and table options of the settings (not the
// repeats).
[[nodiscard]] bool keepsOptions(const Question& q, const ExerciseSettings& settings);

// The questions of one paper, one at a time, so that a failure leaves those drawn before it.
// Without 不出重复题 each is drawQuestion. With it, no two have the same text and none has a text
// of `avoid` (a review paper's due questions); where the settings allow fewer different questions,
// every allowed one comes once before any comes again.
class PaperDraw {
 public:
  explicit PaperDraw(ExerciseSettings settings, std::set<std::string> avoid = {});
  ~PaperDraw();
  PaperDraw(const PaperDraw&) = delete;
  PaperDraw& operator=(const PaperDraw&) = delete;
  [[nodiscard]] Question next(RandomSource& random);

 private:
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
};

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
