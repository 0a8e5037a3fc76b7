#include "generator.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "forms.h"
#include "no_carry_sums.h"
#include "operand_rules.h"
#include "paper_options.h"
#include "question_eval.h"

namespace {

constexpr const char* kInvalidFloatMessage = "Invalid floating point operation";
// Shown by the window instead of drawing for ever when every operation is switched off.
constexpr const char* kNoOperationMessage = "请至少选择一种运算哟！";
// Around the kind of question that has none under 乘除在口诀表内 beside other options.
const std::string kNoneWithTable[] = {
    "这样的出题设置出不了合要求的",
    "这样的题，请放宽乘除在口诀表内、得数范围、进位或退位的要求哟！"};
// Room for the usual question text at once: four operands of up to 15 digits, the signs and "＝".
constexpr std::size_t kTextRoom = 80;
// Tries of a rule of several steps for a question that keeps the options: each try takes well
// under 0.3 us, so a question that is not found gives up within a millisecond.
constexpr int kOptionTries = 3000;
// A paper keeps the tries its questions did not need, up to this many (a few milliseconds), and
// starts with some: a rare kind of question drawn on a paper then has more than its own.
constexpr int kSpareTries = 30000;
constexpr int kFirstSpareTries = 4 * kOptionTries;
// Draw sequences walked to show that a kind of question has none that keeps the options, once
// its tries have found none (some 4 ms); past this many it is only too rare.
constexpr std::int64_t kProvedPaths = 20000;
// Tries of each kind of question at the start of a paper of several steps, before a walk looks
// for one that keeps the options.
constexpr int kKindTries = 200;
// Draw sequences walked to list the questions of several steps that keep the options; past this
// many the count is not worked out (it takes some 20 ms).
constexpr std::int64_t kListedPaths = 100000;
// Below this many questions per operation, the operation of a question without repeats is chosen
// by one weighted draw; the product of four such counts stays below 2^63.
constexpr std::int64_t kSmallDeck = std::int64_t{1} << 15;

Op opOf(const OperatorSign& sign) {
  if (sign.empty()) return Op::kNone;
  const auto found = std::find(kSigns.begin(), kSigns.end(), sign);
  if (found == kSigns.end()) throw std::invalid_argument("not an operator sign: " + sign);
  return static_cast<Op>(found - kSigns.begin());
}

const OperatorSign& signOf(Op op) {
  static const OperatorSign kNoSign;
  return op == Op::kNone ? kNoSign : kSigns[static_cast<std::size_t>(op)];
}

std::array<bool, 4> enabledOf(const ExerciseSettings& settings) {
  if (!anyOperationEnabled(settings)) throw NoOperationError();
  return {settings.addEnabled, settings.subEnabled, settings.mulEnabled, settings.divEnabled};
}

// k = rnd(4) until its operation is enabled: at least one draw in four passes.
Op drawOp(const std::array<bool, 4>& enabled, RandomSource& random) {
  for (;;) {
    const auto k = random.rnd(4);
    if (enabled[static_cast<std::size_t>(k)]) return static_cast<Op>(k);
  }
}

Question questionOf(const Operands& o, Op first, Op second, Op third) {
  Question q;
  q.op1 = signOf(first);
  q.op2 = signOf(second);
  q.op3 = signOf(third);
  q.a = o.a;
  q.b = o.b;
  q.c = o.c;
  q.d = o.d;
  q.answer = o.answer;
  std::string& text = q.questionText;
  text.reserve(kTextRoom);
  text += formatOperand(o.a);
  text += q.op1;
  text += formatOperand(o.b);
  if (second != Op::kNone) {
    text += q.op2;
    text += formatOperand(o.c);
  }
  if (third != Op::kNone) {
    text += q.op3;
    text += formatOperand(o.d);
  }
  text += kQuestionEnd;
  q.answerText = formatAnswer(o.answer);
  return q;
}

// Hands out every sequence of draws in turn, depth first: each run of a rule follows one, and
// the next raises the last draw that can still be raised. A rule draws the same bounds after the
// same draws, so every sequence it can make comes once.
class EverySequence final : public RandomSource {
 public:
  void reseed() override {}
  std::int64_t rnd(std::int64_t bound) override {
    if (depth_ == path_.size()) path_.push_back({std::max<std::int64_t>(bound, 1), 0});
    return path_[depth_++].value;
  }
  // After a run: false when every sequence has been run.
  bool next() {
    path_.resize(depth_);
    depth_ = 0;
    while (!path_.empty() && path_.back().value + 1 == path_.back().bound) path_.pop_back();
    if (path_.empty()) return false;
    ++path_.back().value;
    return true;
  }

 private:
  struct Draw {
    std::int64_t bound, value;
  };
  std::vector<Draw> path_;
  std::size_t depth_ = 0;
};

// Walks the first pass of every draw sequence of the rule of `ops` under the options' caps (a
// repeat only draws again what a first pass can give, and the capped operands of a question that
// keeps the options never lie beyond their caps), handing each question that keeps the options to
// `kept`. False when `walked` would pass `limit`.
template <class Kept>
bool walkKept(const ExerciseSettings& settings, std::array<Op, 3> ops, std::int64_t& walked,
              std::int64_t limit, Kept kept) {
  const OperandCaps caps = operandCaps(settings, ops);
  EverySequence every;
  do {
    if (++walked > limit) return false;
    try {
      const Operands o = drawOperands(settings, every, ops[0], ops[1], ops[2], caps, true);
      if (keepsOptions(settings, o, ops)) kept(o);
    } catch (const RepeatCut&) {
    } catch (const FloatingPointError&) {
      // That question would end the paper; it is not one of its questions.
    }
  } while (every.next());
  return true;
}

// Why no question of `ops` was found: none keeps the options, when a short walk shows it, or
// they are too rare to find.
// The message for a kind of question none of which keeps the options, when a short walk shows
// that; nothing when it has some or is too big to walk.
std::optional<std::string> noneMessage(const ExerciseSettings& settings, std::array<Op, 3> ops) {
  bool any = false;
  std::int64_t walked = 0;
  if (!walkKept(settings, ops, walked, kProvedPaths, [&](const Operands&) { any = true; }) || any) {
    return std::nullopt;
  }
  std::string shape = "□";
  for (const Op op : ops) {
    if (op != Op::kNone) shape += signOf(op) + "□";
  }
  if (!tableTouches(settings, ops)) {
    return "这样的出题设置出不了合要求的" + shape +
           "这样的题，请放宽得数范围、进位或退位的要求哟！";
  }
  if (!settings.answerWithin && settings.carry == ColumnRule::kAny &&
      settings.borrow == ColumnRule::kAny) {
    return tableNoneMessage(settings, shape);
  }
  return kNoneWithTable[0] + shape + kNoneWithTable[1];
}

std::string notFoundMessage(const ExerciseSettings& settings, std::array<Op, 3> ops) {
  return noneMessage(settings, ops)
      .value_or(tableTouches(settings, ops) ? kTooRareTableMessage : kTooRareMessage);
}

// The texts of the different questions of several steps that keep the options, listed by walking
// every enabled combination's rule. Nothing when more than kListedPaths sequences would be walked:
// then the settings allow so many questions, or ones so spread out, that they are not listed.
std::optional<std::set<std::string>> severalStepTexts(const ExerciseSettings& settings,
                                                      const std::array<bool, 4>& enabled) {
  std::vector<Op> ops;
  for (int k = 0; k < 4; ++k) {
    if (enabled[static_cast<std::size_t>(k)]) ops.push_back(static_cast<Op>(k));
  }
  const bool three = settings.stepCount == 3;
  std::set<std::string> texts;
  std::int64_t walked = 0;
  for (const Op first : ops) {
    for (const Op second : ops) {
      for (const Op third : three ? ops : std::vector<Op>{Op::kNone}) {
        const bool done = walkKept(settings, {first, second, third}, walked, kListedPaths,
                                   [&](const Operands& o) {
                                     texts.insert(questionOf(o, first, second, third).questionText);
                                   });
        if (!done) return std::nullopt;
      }
    }
  }
  return texts;
}

// A question of only ＋ steps under 不要进位: its operands are each drawn evenly under their
// caps, so the questions that keep the options are the tuples that carry in no column (and keep
// the answer range), all equally likely; one draw among them. Nothing for other questions.
std::shared_ptr<const NoCarrySums> noCarrySums(const ExerciseSettings& settings,
                                               std::array<Op, 3> ops, const OperandCaps& caps) {
  if (settings.carry != ColumnRule::kNo || ops[0] != Op::kPlus || ops[1] != Op::kPlus ||
      (ops[2] != Op::kPlus && ops[2] != Op::kNone)) {
    return nullptr;
  }
  const std::int64_t limit = toLimit(settings.addLimit);
  std::vector<std::int64_t> tops;
  for (std::size_t i = 0; i < (ops[2] == Op::kNone ? 3U : 4U); ++i) {
    tops.push_back(std::min(std::max<std::int64_t>(1, limit), caps.below[i]) - 1);
  }
  std::optional<std::int64_t> cap;
  if (settings.answerWithin) cap = std::max<std::int64_t>(0, limit);
  thread_local std::map<std::pair<std::vector<std::int64_t>, std::int64_t>,
                        std::shared_ptr<const NoCarrySums>>
      cache;
  return keptCounts(cache, std::make_pair(tops, cap.value_or(-1)), 16,
                    [&] { return NoCarrySums(tops, cap); });
}

Operands noCarrySum(const NoCarrySums& sums, RandomSource& random) {
  // 0 ＋ 0 ＋ 0 is always one of them.
  Operands o;
  const std::vector<std::int64_t> x = sums.at(wideBelow(random, sums.count()));
  double* const operands[4] = {&o.a, &o.b, &o.c, &o.d};
  for (std::size_t i = 0; i < x.size(); ++i) {
    *operands[i] = static_cast<double>(x[i]);
    o.answer += *operands[i];
  }
  return o;
}

// A － B － C without negatives under 不要退位: drawn among the questions that borrow nowhere, each
// with the rule's chance (see NoBorrowChain). Nothing for other questions.
std::shared_ptr<const NoBorrowChain> noBorrowChain(const ExerciseSettings& settings,
                                                   std::array<Op, 3> ops, const OperandCaps& caps) {
  if (settings.borrow != ColumnRule::kNo || settings.allowNegative || ops[0] != Op::kMinus ||
      ops[1] != Op::kMinus || ops[2] != Op::kNone || !caps.columns) {
    return nullptr;
  }
  const std::int64_t count = std::max<std::int64_t>(1, toLimit(settings.subLimit));
  const std::int64_t na = std::min(count, caps.below[0]), nb = std::min(count, caps.below[1]);
  thread_local std::map<std::pair<std::int64_t, std::int64_t>, std::shared_ptr<const NoBorrowChain>>
      cache;
  return keptCounts(cache, std::make_pair(na, nb), 16, [&] { return NoBorrowChain(na, nb); });
}

// One try of the chain as the operands of A － B － C; nothing when the try is refused.
std::optional<Operands> noBorrowChainTry(const NoBorrowChain& chain, RandomSource& random) {
  const auto abc = chain.draw(random);
  if (!abc) return std::nullopt;
  Operands o;
  o.a = static_cast<double>((*abc)[0]);
  o.b = static_cast<double>((*abc)[1]);
  o.c = static_cast<double>((*abc)[2]);
  o.answer = o.a - o.b - o.c;
  return o;
}

// One question of several steps that keeps the options, or nothing once `tries` run out. Each try
// is the rule with its lone ＋ － operands drawn below their caps: that is the rule's own
// distribution given that every capped operand is below its cap, which every question that keeps
// the options is, so a try that keeps them gives each such question with the chance the rule gives
// it, conditioned on the options.
std::optional<Operands> severalStepTry(const ExerciseSettings& settings, RandomSource& random,
                                       std::array<Op, 3> ops, int& tries) {
  const OperandCaps caps = operandCaps(settings, ops);
  const std::shared_ptr<const NoCarrySums> sums = noCarrySums(settings, ops, caps);
  const std::shared_ptr<const NoBorrowChain> chain = noBorrowChain(settings, ops, caps);
  for (; tries > 0; --tries) {
    const std::optional<Operands> o =
        sums    ? noCarrySum(*sums, random)
        : chain ? noBorrowChainTry(*chain, random)
                : drawOperands(settings, random, ops[0], ops[1], ops[2], caps);
    if (o && keepsOptions(settings, *o, ops)) return o;
  }
  return std::nullopt;
}

// Ends a paper of several steps at once when some kind of question it can draw has none that
// keeps the options: drawn only now and then, such a kind would end some papers and not others,
// and the settings dialog's trial paper might miss it. A kind that keeps the options on one of
// its first kKindTries tries is not walked.
void checkEveryKind(const ExerciseSettings& settings, const std::array<bool, 4>& enabled,
                    RandomSource& random) {
  std::vector<Op> ops;
  for (int k = 0; k < 4; ++k) {
    if (enabled[static_cast<std::size_t>(k)]) ops.push_back(static_cast<Op>(k));
  }
  const bool three = settings.stepCount == 3;
  for (const Op first : ops) {
    for (const Op second : ops) {
      for (const Op third : three ? ops : std::vector<Op>{Op::kNone}) {
        if (!optionsTouch(settings, first, second, third)) continue;
        int tries = kKindTries;
        if (severalStepTry(settings, random, {first, second, third}, tries)) {
          continue;
        }
        if (auto message = noneMessage(settings, {first, second, third})) {
          throw PaperOptionsError(*message);
        }
      }
    }
  }
}

// The rule of the combination, conditioned on the options: one step of ＋ or － draws among the
// allowed pairs with one draw; several steps as severalStepTry, giving up after `tries`.
// Without options touching the combination, exactly the rule's draws.
Operands optionedOperands(const ExerciseSettings& settings, RandomSource& random, Op first,
                          Op second, Op third, int& tries) {
  if (!optionsTouch(settings, first, second, third)) {
    return drawOperands(settings, random, first, second, third);
  }
  if (second == Op::kNone) {
    const OneStepDeck deck(settings, first);
    if (deck.count() == 0) throw PaperOptionsError(emptyDeckMessage(settings, first));
    return deck.at(random.rnd(deck.count()));
  }
  const auto o = severalStepTry(settings, random, {first, second, third}, tries);
  if (!o) throw PaperOptionsError(notFoundMessage(settings, {first, second, third}));
  return *o;
}

Question buildQuestion(const ExerciseSettings& settings, RandomSource& random, Op first, Op second,
                       Op third, int& tries) {
  if (second == Op::kNone) third = Op::kNone;
  return questionOf(optionedOperands(settings, random, first, second, third, tries), first, second,
                    third);
}

}  // namespace

ConversionError::ConversionError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value") {}

FloatingPointError::FloatingPointError() : std::runtime_error(kInvalidFloatMessage) {}

NoOperationError::NoOperationError() : std::runtime_error(kNoOperationMessage) {}

bool anyOperationEnabled(const ExerciseSettings& settings) {
  return settings.addEnabled || settings.subEnabled || settings.mulEnabled || settings.divEnabled;
}

bool hasPaperOptions(const ExerciseSettings& settings) {
  return settings.answerWithin || settings.carry != ColumnRule::kAny ||
         settings.borrow != ColumnRule::kAny || settings.noRepeats || settings.withinTable ||
         !settings.forms.plain();
}

ExerciseSettings withPaperOptions(ExerciseSettings settings, const ExerciseSettings& from) {
  settings.answerWithin = from.answerWithin;
  settings.carry = from.carry;
  settings.borrow = from.borrow;
  settings.noRepeats = from.noRepeats;
  settings.withinTable = from.withinTable;
  settings.forms = from.forms;
  return settings;
}

std::int32_t toLimit(const std::string& text) {
  // std::from_chars takes a minus sign but no plus sign, and no blanks.
  const char* first = text.data();
  const char* const last = first + text.size();
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc{} || end != last) throw ConversionError(text);
  return value;
}

OperatorSign drawOperator(const ExerciseSettings& settings, RandomSource& random) {
  return signOf(drawOp(enabledOf(settings), random));
}

Question drawQuestionFor(const ExerciseSettings& settings, RandomSource& random,
                         const OperatorSign& op1, const OperatorSign& op2,
                         const OperatorSign& op3) {
  const Op first = opOf(op1);
  if (first == Op::kNone) throw std::invalid_argument("a question needs its first operator");
  int tries = kOptionTries;
  return buildQuestion(settings, random, first, opOf(op2), opOf(op3), tries);
}

namespace {

// A question of the settings' steps under the options, without reseeding.
Question plainQuestion(const ExerciseSettings& settings, RandomSource& random, int& tries) {
  const std::array<bool, 4> enabled = enabledOf(settings);
  const Op first = drawOp(enabled, random);
  Op second = Op::kNone, third = Op::kNone;
  if (settings.stepCount == 2 || settings.stepCount == 3) second = drawOp(enabled, random);
  if (settings.stepCount == 3) third = drawOp(enabled, random);
  return buildQuestion(settings, random, first, second, third, tries);
}

Question drawQuestionWithin(const ExerciseSettings& settings, RandomSource& random, int& tries) {
  enabledOf(settings);
  random.reseed();
  return plainQuestion(settings, random, tries);
}

}  // namespace

Question drawQuestion(const ExerciseSettings& settings, RandomSource& random) {
  int tries = kOptionTries;
  return drawQuestionWithin(settings, random, tries);
}

bool keepsOptions(const Question& q, const ExerciseSettings& settings) {
  return keepsOptions(settings, Operands{q.a, q.b, q.c, q.d, q.answer},
                      {opOf(q.op1), opOf(q.op2), opOf(q.op3)});
}

// ---------------------------------------------------------------------------------------------
// Papers without repeats.

// The one-step questions of each enabled operation, ranked, and the ranks already given in this
// round; a round ends when every allowed question has come once.
struct PaperDraw::Decks {
  std::vector<OneStepDeck> decks;
  std::vector<std::vector<std::int64_t>> given;  // sorted
  std::array<bool, 4> enabled{};

  // The rank among all of the index-th rank that is not given yet.
  static std::int64_t skipGiven(std::int64_t index, const std::vector<std::int64_t>& given) {
    for (const std::int64_t g : given) {
      if (g > index) break;
      ++index;
    }
    return index;
  }
  void give(std::size_t deck, std::int64_t rank) {
    auto& g = given[deck];
    const auto at = std::lower_bound(g.begin(), g.end(), rank);
    if (at == g.end() || *at != rank) g.insert(at, rank);
  }
  bool isGiven(std::size_t deck, std::int64_t rank) const {
    return std::binary_search(given[deck].begin(), given[deck].end(), rank);
  }
};

PaperDraw::PaperDraw(ExerciseSettings settings, std::set<std::string> avoid)
    : settings_(std::move(settings)), avoid_(std::move(avoid)), spareTries_(kFirstSpareTries) {}

PaperDraw::~PaperDraw() = default;

Question drawQuestionOfForm(const ExerciseSettings& settings, RandomSource& random,
                            QuestionForm form) {
  if (form == QuestionForm::kResult) return drawQuestion(settings, random);
  enabledOf(settings);
  random.reseed();
  int tries = kOptionTries;
  return forms::formQuestion(settings, random, form, tries, plainQuestion);
}

namespace {

// The rows' forms of a paper of `count` rows: each form's share of the rows by its weight, the
// largest remainders rounded up first (ties in the order of the forms), shuffled.
std::vector<QuestionForm> formPlan(const FormShares& shares, int count, RandomSource& random) {
  std::int64_t total = 0;
  for (int f = 0; f < kQuestionForms; ++f) total += shares.weightOf(static_cast<QuestionForm>(f));
  std::vector<QuestionForm> plan;
  if (count <= 0 || total <= 0) return plan;
  std::array<std::int64_t, kQuestionForms> rows{}, left{};
  std::int64_t given = 0;
  for (int f = 0; f < kQuestionForms; ++f) {
    const std::int64_t share = count * std::int64_t{shares.weightOf(static_cast<QuestionForm>(f))};
    rows[f] = share / total;
    left[f] = share % total;
    given += rows[f];
  }
  while (given < count) {
    const auto most =
        static_cast<std::size_t>(std::max_element(left.begin(), left.end()) - left.begin());
    ++rows[most];
    left[most] = -1;
    ++given;
  }
  for (int f = 0; f < kQuestionForms; ++f) {
    plan.insert(plan.end(), static_cast<std::size_t>(rows[f]), static_cast<QuestionForm>(f));
  }
  for (std::size_t i = plan.size(); i > 1; --i) {
    std::swap(plan[i - 1],
              plan[static_cast<std::size_t>(random.rnd(static_cast<std::int64_t>(i)))]);
  }
  return plan;
}

// A form drawn by the weights, for rows past the plan.
QuestionForm weightedForm(const FormShares& shares, RandomSource& random) {
  std::int64_t total = 0;
  for (int f = 0; f < kQuestionForms; ++f) total += shares.weightOf(static_cast<QuestionForm>(f));
  std::int64_t r = random.rnd(total);
  for (int f = 0; f < kQuestionForms; ++f) {
    r -= shares.weightOf(static_cast<QuestionForm>(f));
    if (r < 0) return static_cast<QuestionForm>(f);
  }
  return QuestionForm::kResult;
}

// Tries of a form question under 不出重复题 for one that has not come yet; past them it comes
// again.
constexpr int kNewFormTries = 200;

}  // namespace

Question PaperDraw::next(RandomSource& random) {
  if (settings_.forms.plain()) return nextPlain(random);
  if (!planned_) {
    plan_ = formPlan(settings_.forms, settings_.questionCount, random);
    planned_ = true;
    // A form with no question at all ends the paper on its first row, not half way.
    for (int f = 0; f < kQuestionForms; ++f) {
      if (settings_.forms.weightOf(static_cast<QuestionForm>(f)) > 0) {
        forms::checkForm(settings_, static_cast<QuestionForm>(f));
      }
    }
  }
  const QuestionForm form =
      row_ < plan_.size() ? plan_[row_] : weightedForm(settings_.forms, random);
  ++row_;
  if (form == QuestionForm::kResult) {
    Question q = nextPlain(random);
    seen_.insert(q.questionText);
    return q;
  }
  return nextOfForm(random, form);
}

Question PaperDraw::nextOfForm(RandomSource& random, QuestionForm form) {
  enabledOf(settings_);
  random.reseed();
  int tries = kOptionTries + spareTries_;
  Question q = forms::formQuestion(settings_, random, form, tries, plainQuestion);
  if (settings_.noRepeats) {
    for (int n = 0;
         n < kNewFormTries && (seen_.contains(q.questionText) || avoid_.contains(q.questionText));
         ++n) {
      q = forms::formQuestion(settings_, random, form, tries, plainQuestion);
    }
    seen_.insert(q.questionText);
  }
  spareTries_ = std::min(std::max(tries, 0), kSpareTries);
  return q;
}

Question PaperDraw::nextPlain(RandomSource& random) {
  const bool severalSteps = settings_.stepCount == 2 || settings_.stepCount == 3;
  if (!kindsChecked_ && severalSteps && hasPaperOptions(settings_)) {
    checkEveryKind(settings_, enabledOf(settings_), random);
    kindsChecked_ = true;
  }
  // Each question has its own tries and those the questions before it left.
  int tries = kOptionTries + spareTries_;
  const auto keepSpare = [&] { spareTries_ = std::min(std::max(tries, 0), kSpareTries); };
  if (!settings_.noRepeats) {
    Question q = drawQuestionWithin(settings_, random, tries);
    keepSpare();
    return q;
  }
  const std::array<bool, 4> enabled = enabledOf(settings_);
  const bool oneStep = settings_.stepCount != 2 && settings_.stepCount != 3;
  if (!oneStep) {
    // Several steps: the question, its signs and all, drawn under the options again while its
    // text has come already, so each new question keeps its chance among the new ones. Once a
    // question comes again, the allowed ones are listed (when they are few); when all of them
    // have come, a new round starts, as with one step. When none of the tries is new and they
    // cannot be listed, one comes again.
    random.reseed();
    const auto hasCome = [&](const std::string& t) {
      return seen_.contains(t) || avoid_.contains(t);
    };
    const auto allCome = [&] {
      if (!allowedListed_) {
        allowed_ = severalStepTexts(settings_, enabled);
        allowedListed_ = true;
      }
      return allowed_ && seen_.size() + avoid_.size() >= allowed_->size() &&
             std::all_of(allowed_->begin(), allowed_->end(), hasCome);
    };
    std::optional<Question> kept;
    while (tries > 0) {
      if (kept && allCome()) {
        seen_.clear();
        avoid_.clear();
      }
      const Op first = drawOp(enabled, random);
      const Op second = drawOp(enabled, random);
      const Op third = settings_.stepCount == 3 ? drawOp(enabled, random) : Op::kNone;
      const auto o = severalStepTry(settings_, random, {first, second, third}, tries);
      if (!o) {
        if (kept) break;
        throw PaperOptionsError(notFoundMessage(settings_, {first, second, third}));
      }
      Question q = questionOf(*o, first, second, third);
      if (!hasCome(q.questionText)) {
        keepSpare();
        seen_.insert(q.questionText);
        return q;
      }
      kept = std::move(q);
    }
    keepSpare();
    return *kept;
  }

  // One step: every enabled operation's questions are ranked, and a question is drawn among
  // those not given yet, each with the chance the rules give it, conditioned on not being given.
  if (!decks_) {
    decks_ = std::make_unique<Decks>();
    decks_->enabled = enabled;
    for (int k = 0; k < 4; ++k) {
      const Op op = static_cast<Op>(k);
      if (!enabled[k]) continue;
      decks_->decks.emplace_back(settings_, op);
      if (decks_->decks.back().count() == 0) {
        throw PaperOptionsError(emptyDeckMessage(settings_, op));
      }
    }
    decks_->given.resize(decks_->decks.size());
    for (const std::string& text : avoid_) {
      const std::optional<double> value = evaluateQuestion(text);
      if (!value) continue;
      for (std::size_t d = 0; d < decks_->decks.size(); ++d) {
        const std::string& sign = kSigns[static_cast<std::size_t>(decks_->decks[d].op())];
        const std::size_t at = operandLength(text);
        if (at == 0 || text.compare(at, sign.size(), sign) != 0) continue;
        const std::string_view rest = std::string_view(text).substr(at + sign.size());
        const std::size_t length = operandLength(rest);
        if (length == 0 || rest.substr(length) != kQuestionEnd) continue;
        double a = 0, b = 0;
        std::from_chars(text.data(), text.data() + at, a);
        std::from_chars(rest.data(), rest.data() + length, b);
        if (const auto rank = decks_->decks[d].rankOf(a, b)) decks_->give(d, *rank);
      }
    }
  }
  Decks& k = *decks_;
  const std::size_t n = k.decks.size();
  bool anyLeft = false, allSmall = true;
  for (std::size_t d = 0; d < n; ++d) {
    anyLeft |= k.given[d].size() < static_cast<std::size_t>(k.decks[d].count());
    allSmall &= k.decks[d].count() <= kSmallDeck;
  }
  if (!anyLeft) {
    for (auto& g : k.given) g.clear();
  }
  random.reseed();
  std::size_t deck = 0;
  std::int64_t rank = 0;
  if (allSmall) {
    // Operation d has the chance (left_d / count_d) / Σ (left_e / count_e): one draw over the
    // weights left_d × Π_{e≠d} count_e.
    std::vector<std::int64_t> weights(n);
    std::int64_t total = 0;
    for (std::size_t d = 0; d < n; ++d) {
      weights[d] = k.decks[d].count() - static_cast<std::int64_t>(k.given[d].size());
      for (std::size_t e = 0; e < n; ++e) {
        if (e != d) weights[d] *= k.decks[e].count();
      }
      total += weights[d];
    }
    std::int64_t r = random.rnd(total);
    while (r >= weights[deck]) r -= weights[deck++];
    const std::int64_t left =
        k.decks[deck].count() - static_cast<std::int64_t>(k.given[deck].size());
    rank = Decks::skipGiven(random.rnd(left), k.given[deck]);
  } else {
    // An operation as usual and a rank among all of its questions, again while that question
    // was given. Some deck holds more than 2^15 questions and at most a few hundred of them are
    // given, so a try passes about once in four tries or more often.
    for (;;) {
      const Op op = drawOp(enabled, random);
      deck = static_cast<std::size_t>(
          std::count(enabled.begin(), enabled.begin() + static_cast<int>(op), true));
      rank = random.rnd(k.decks[deck].count());
      if (!k.isGiven(deck, rank)) break;
    }
  }
  k.give(deck, rank);
  return questionOf(k.decks[deck].at(rank), k.decks[deck].op(), Op::kNone, Op::kNone);
}

std::vector<Question> drawPaper(const ExerciseSettings& settings, RandomSource& random, int count,
                                const std::set<std::string>& avoid) {
  ExerciseSettings planned = settings;
  planned.questionCount = count;
  PaperDraw paper(planned, avoid);
  std::vector<Question> questions;
  questions.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) questions.push_back(paper.next(random));
  return questions;
}

std::optional<std::int64_t> differentQuestionCount(const ExerciseSettings& settings) {
  const std::array<bool, 4> enabled = enabledOf(settings);
  if (settings.stepCount == 2 || settings.stepCount == 3) {
    const auto texts = severalStepTexts(settings, enabled);
    if (!texts) return std::nullopt;
    return static_cast<std::int64_t>(texts->size());
  }
  std::int64_t total = 0;
  for (int k = 0; k < 4; ++k) {
    if (!enabled[k]) continue;
    const std::int64_t count = OneStepDeck(settings, static_cast<Op>(k)).count();
    if (__builtin_add_overflow(total, count, &total)) return std::nullopt;
  }
  return total;
}
