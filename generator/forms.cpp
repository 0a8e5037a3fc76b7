/*
 * Draws fill-in-the-blank, comparison, remainder and bracket questions, and reads a shown text
 * back into an expression. Control enters at formQuestion, which refuses hopeless settings first
 * and then hands over to one function for the form. Blank and comparison questions reshape
 * questions drawn by the `plain` callback, a remainder question is built backwards from its
 * quotient, and a bracketed one fills a tree with operands and checks the outcome. Apart from the
 * remainder, these forms work by drawing, testing and drawing again, and throw PaperOptionsError
 * once a fixed number of tries is used up. For reading, tokensOf feeds expressionOf, whose result
 * valueOf can work out.
 */
#include "forms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "paper_options.h"
#include "question_eval.h"

namespace forms {
namespace {

// Questions of a form tried before the settings are called too narrow for it; a try is one plain
// question, well under a microsecond without options, so a form gives up within a few
// milliseconds at worst.
constexpr int kFormTries = 2000;
// 比大小 with a question on the right: right sides drawn once per question, then left sides tried
// against all of them.
constexpr int kRightSides = 128;
constexpr int kLeftSides = 256;
// Draws of a bracketed dividend for one that a drawn divisor divides.
constexpr int kDividendTries = 64;
// Values past this are not written as whole digits: such a question is tried again.
constexpr double kLargest = 1e15;

const char* const kNoRemainderMessage = "出有余数的除法，请勾选除法哟！";
const char* const kSmallDivisorMessage = "出有余数的除法，除法的范围至少要是 2 哟！";
const char* const kNoBlankMessage =
    "这样的出题设置出不了只有一个答案的填空题，请放宽范围或出题要求哟！";
const char* const kNoCompareMessage = "这样的出题设置出不了比大小的题，请放宽范围或出题要求哟！";
const char* const kNoBracketsMessage = "出带括号的题，请勾选加法或减法，再勾选乘法、除法或减法哟！";
const char* const kRareBracketsMessage = "这样的出题设置很难出带括号的题，请放宽范围或出题要求哟！";

bool isAddition(Op op) { return op == Op::kPlus || op == Op::kMinus; }
// The finite test comes first so that infinities and NaN are refused. Below 1e15 a double holds
// whole numbers exactly, so the equality and fmod tests on values that passed here need no
// tolerance.
bool isWhole(double v) { return std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < kLargest; }

// The number behind an Op is its index in kSigns, so the two orders must stay the same. The empty
// sign is static because a reference to it is returned.
const OperatorSign& signOf(Op op) {
  static const OperatorSign kNoSign;
  return op == Op::kNone ? kNoSign : kSigns[static_cast<std::size_t>(op)];
}

// A limit of zero or below counts as 1, which keeps the result usable as a bound for rnd. Text
// that is not an integer makes toLimit throw ConversionError.
std::int64_t countOf(const std::string& limit) { return std::max<std::int64_t>(1, toLimit(limit)); }

int stepsOf(const ExerciseSettings& s) {
  return s.stepCount == 2 || s.stepCount == 3 ? s.stepCount : 1;
}

// ---- 括号 ----------------------------------------------------------------------------------

// A binary tree over the operands of an expression: a leaf holds an operand's index.
struct Node {
  // An inner node has an operator and two children and keeps leaf at -1; a leaf has only its
  // operand index. Code tells them apart by leaf >= 0, not by op.
  Op op = Op::kNone;
  int left = -1, right = -1, leaf = -1;
};

struct Tree {
  // Children are named by index, not by pointer, because push_back may move the nodes.
  std::vector<Node> nodes;
  int root = -1;
};

int buildRange(Tree& t, const Expression& e, int lo, int hi);

// × and ÷ bind first, then ＋ and －, equal ranks from the left; the pair is one atom.
int buildRange(Tree& t, const Expression& e, int lo, int hi) {
  struct Atom {
    // The sign after an atom is ops[last]. For a bracketed pair over operands 1..2 that is ops[2],
    // the first sign beyond the bracket.
    int node, last;  // the atom's node and its last operand
  };
  std::vector<Atom> atoms;
  for (int i = lo; i <= hi;) {
    // The last condition ends the recursion. For （a－b）×c the call over 0..2 meets the pair 0..1
    // and recurses; inside, the pair covers the whole range, so its operands are read as plain
    // leaves instead of recursing again.
    if (i == e.from && e.to <= hi && !(e.from == lo && e.to == hi)) {
      atoms.push_back({buildRange(t, e, e.from, e.to), e.to});
      i = e.to + 1;
    } else {
      t.nodes.push_back({Op::kNone, -1, -1, i});
      atoms.push_back({static_cast<int>(t.nodes.size()) - 1, i});
      ++i;
    }
  }
  // Terms first.
  std::vector<int> terms{atoms[0].node};
  std::vector<Op> joins;
  for (std::size_t k = 1; k < atoms.size(); ++k) {
    const Op op = e.ops[static_cast<std::size_t>(atoms[k - 1].last)];
    if (isAddition(op)) {
      joins.push_back(op);
      terms.push_back(atoms[k].node);
    } else {
      // A × or ÷ replaces the latest term by a node over it, so 8÷2×3 grows as （8÷2）×3 and equal
      // ranks stay left to right.
      t.nodes.push_back({op, terms.back(), atoms[k].node, -1});
      terms.back() = static_cast<int>(t.nodes.size()) - 1;
    }
  }
  int node = terms[0];
  // The sums are joined only after the terms are complete, each new node taking the previous one
  // as its left child: a－b－c becomes （a－b）－c.
  for (std::size_t k = 0; k < joins.size(); ++k) {
    t.nodes.push_back({joins[k], node, terms[k + 1], -1});
    node = static_cast<int>(t.nodes.size()) - 1;
  }
  return node;
}

Tree treeOf(const Expression& e) {
  Tree t;
  // Three steps need at most 4 leaves and 3 inner nodes, so the vector does not grow while such a
  // tree is built.
  t.nodes.reserve(8);
  t.root = buildRange(t, e, 0, static_cast<int>(e.operands.size()) - 1);
  return t;
}

// A divisor of n among 2..min(top, kSmallDivisors), each as likely; 1 when it has none.
constexpr std::int64_t kSmallDivisors = 1000;
// Takes a whole n above 0, as the caller checks. With n = 35 and top = 10 the list is 5 and 7;
// with n = 37 it is empty and 1 is returned, which still divides evenly.
double smallDivisorOf(double n, std::int64_t top, RandomSource& random) {
  const auto whole = static_cast<std::int64_t>(n);
  std::vector<std::int64_t> divisors;
  for (std::int64_t d = 2; d <= std::min(top, kSmallDivisors); ++d) {
    if (whole % d == 0) divisors.push_back(d);
  }
  if (divisors.empty()) return 1;
  return static_cast<double>(
      divisors[static_cast<std::size_t>(random.rnd(static_cast<std::int64_t>(divisors.size())))]);
}

// Fills the operands of one tree from the bottom up, choosing each where it can so that its step
// comes out whole and, unless allowed, not negative. It holds only references, so the tree and the
// operand vector must outlive it, and the vector must already have its full size because set
// writes by index.
struct BracketDraw {
  const ExerciseSettings& s;
  RandomSource& random;
  const Tree& tree;
  std::vector<double>& operands;
  // Once set, further draws return 0 at once and the caller throws the attempt away. Only the
  // retry loop for a bracketed dividend clears it again.
  bool failed = false;

  // The range of a lone operand depends on the sign it stands under. With limits of 10, an operand
  // of ＋, － or × is 0..9, while a divisor is 1..10, shifted by one so that it cannot be 0.
  double leafUnder(Op parent) {
    switch (parent) {
      case Op::kPlus:
        return static_cast<double>(random.rnd(toLimit(s.addLimit)));
      case Op::kMinus:
        return static_cast<double>(random.rnd(toLimit(s.subLimit)));
      case Op::kTimes:
        return static_cast<double>(random.rnd(toLimit(s.mulLimit)));
      default:
        return static_cast<double>(random.rnd(toLimit(s.divLimit)) + 1);  // a divisor
    }
  }
  bool isLeaf(int n) const { return tree.nodes[static_cast<std::size_t>(n)].leaf >= 0; }
  double set(int n, double v) {
    operands[static_cast<std::size_t>(tree.nodes[static_cast<std::size_t>(n)].leaf)] = v;
    return v;
  }
  // The value of node n whose parent is `parent`, drawing its operands.
  double draw(int n, Op parent) {
    if (failed) return 0;
    const Node node = tree.nodes[static_cast<std::size_t>(n)];
    if (node.leaf >= 0) return set(n, leafUnder(parent));
    const bool negative = s.allowNegative;
    double l = 0, r = 0, v = 0;
    switch (node.op) {
      case Op::kPlus:
        l = draw(node.left, node.op);
        r = draw(node.right, node.op);
        v = l + r;
        break;
      case Op::kTimes:
        l = draw(node.left, node.op);
        r = draw(node.right, node.op);
        v = l * r;
        break;
      case Op::kMinus:
        if (isLeaf(node.left) && !isLeaf(node.right) && !negative) {
          // As A － B×C draws it: the minuend raised by what is taken from it.
          r = draw(node.right, node.op);
          // The right side has to be known before the minuend can be raised by it. For A－（B＋C）
          // with B＋C = 9 and a draw of 3, A becomes 12 and the difference is 3.
          if (r < 0) failed = true;
          l = set(node.left, leafUnder(Op::kMinus) + r);
        } else {
          l = draw(node.left, node.op);
          if (isLeaf(node.right) && !negative) {
            // A subtrahend no larger than the minuend, as A × B － C draws it.
            if (l < 0) failed = true;
            // The bound is exclusive, so the added 1 lets the subtrahend equal the minuend: a
            // minuend of 6 under a limit of 20 gives rnd(7), or 0..6. Clamping l at 0 keeps the
            // bound at least 1 even when the draw has just failed.
            const auto top = std::min<double>(static_cast<double>(countOf(s.subLimit)),
                                              std::trunc(std::max(l, 0.0)) + 1);
            r = set(node.right, static_cast<double>(random.rnd(static_cast<std::int64_t>(top))));
          } else {
            r = draw(node.right, node.op);
          }
        }
        v = l - r;
        if (v < 0 && !negative) failed = true;
        break;
      case Op::kDivide: {
        if (isLeaf(node.left)) {
          // The dividend built from the divisor and a quotient of 1..divLimit.
          r = draw(node.right, node.op);
          // A bracket used as divisor can come out as 0 or below, and no dividend is built on
          // that. Otherwise a divisor of 3 and a quotient of 4 give the dividend 12, so the
          // division is exact by construction.
          if (r <= 0 || !isWhole(r)) {
            failed = true;
            break;
          }
          v = static_cast<double>(random.rnd(toLimit(s.divLimit)) + 1);
          l = set(node.left, r * v);
        } else if (isLeaf(node.right)) {
          // The divisor as the rules draw it, 1..divLimit, then the bracketed dividend drawn
          // again until it divides evenly (a divisor among those of the dividend would be 1 far
          // too often).
          r = set(node.right, leafUnder(Op::kDivide));
          bool even = false;
          for (int k = 0; k < kDividendTries && !even; ++k) {
            // Cleared for each try, since draw returns 0 immediately while it is set and one bad
            // dividend would spoil the remaining tries.
            failed = false;
            l = draw(node.left, node.op);
            even = !failed && isWhole(l) && (l >= 0 || negative) && std::fmod(l, r) == 0 &&
                   (l != 0 || k >= kDividendTries / 2);  // 0 divides by anything: not at first
          }
          // Here l is the dividend of the last try, and the divisor already written is replaced.
          // With l = 35, a drawn divisor of 6 and a limit of 10, the divisor becomes 5 or 7.
          if (!even && !failed && l > 0 && isWhole(l)) {
            // No drawn divisor divides this dividend: one of its small divisors instead.
            r = set(node.right, smallDivisorOf(l, countOf(s.divLimit), random));
            even = true;
          }
          failed = !even;
          v = l / r;
        } else {
          l = draw(node.left, node.op);
          r = draw(node.right, node.op);
          // With brackets or steps on both sides neither value can be built to suit the other, so
          // an uneven pair is refused and the whole question is drawn afresh.
          if (r == 0 || !isWhole(l) || !isWhole(r) || std::fmod(l, r) != 0) {
            failed = true;
            break;
          }
          v = l / r;
        }
        break;
      }
      case Op::kNone:
        break;
    }
    // This catches a step that has grown to 1e15 or beyond, whichever branch produced it.
    if (!isWhole(v)) failed = true;
    return v;
  }
};

// kYes wants the carry or borrow to have happened and kNo wants it not to; kAny accepts both.
bool ruleHolds(ColumnRule rule, bool happened) {
  return rule == ColumnRule::kAny || (rule == ColumnRule::kYes) == happened;
}

// Every step of the tree within the options of the paper, the bracketed ones too.
bool stepsKeepOptions(const ExerciseSettings& s, const Tree& t, const std::vector<double>& x) {
  // carried and borrowed gather over the whole tree, so kYes is met by a single step that carries
  // while kNo needs all of them free of it. plus and minus record whether the sign occurs, so a
  // question without ＋ is not refused for lacking a carry.
  bool plus = false, minus = false, carried = false, borrowed = false, kept = true;
  // A lambda cannot call itself by name, so it receives itself as the first argument.
  const auto walk = [&](auto&& self, int n) -> double {
    const Node& node = t.nodes[static_cast<std::size_t>(n)];
    if (node.leaf >= 0) return x[static_cast<std::size_t>(node.leaf)];
    const double l = self(self, node.left), r = self(self, node.right);
    double v = 0;
    switch (node.op) {
      case Op::kPlus: {
        v = l + r;
        const auto limit = static_cast<double>(std::max(0, toLimit(s.addLimit)));
        if (s.answerWithin && (v > limit || v < (s.allowNegative ? -limit : 0))) kept = false;
        plus = true;
        if (s.carry != ColumnRule::kAny) carried |= columnCarries(l, r);
        break;
      }
      case Op::kMinus: {
        v = l - r;
        const auto limit = static_cast<double>(std::max(0, toLimit(s.subLimit)));
        // The minuend is held to the limit, not just the difference: under a limit of 20, 25－8 is
        // refused although it gives 17.
        if (s.answerWithin && (l > limit || v < (s.allowNegative ? -limit : 0))) kept = false;
        if (v < 0 && !s.allowNegative) kept = false;
        minus = true;
        if (s.borrow != ColumnRule::kAny) borrowed |= columnBorrows(l, r);
        break;
      }
      case Op::kTimes: {
        v = l * r;
        // The largest factor is one below the limit, matching what leafUnder draws. Bracketed
        // factors are held to it too, so with a limit of 10, （5＋6）×3 is refused for its 11.
        const auto top = static_cast<double>(countOf(s.mulLimit) - 1);
        if (s.withinTable && (l > top || r > top)) kept = false;
        break;
      }
      case Op::kDivide: {
        v = r == 0 ? 0 : l / r;
        const auto top = static_cast<double>(countOf(s.divLimit));
        if (r == 0 || v != std::trunc(v)) kept = false;
        if (s.withinTable && (r < 1 || r > top || v > top)) kept = false;
        break;
      }
      case Op::kNone:
        break;
    }
    return v;
  };
  walk(walk, t.root);
  return kept && (!plus || ruleHolds(s.carry, carried)) &&
         (!minus || ruleHolds(s.borrow, borrowed));
}

std::array<bool, 4> enabledOf(const ExerciseSettings& s) {
  if (!anyOperationEnabled(s)) throw NoOperationError();
  return {s.addEnabled, s.subEnabled, s.mulEnabled, s.divEnabled};
}

// Needs at least one enabled operation or it would not end; enabledOf guarantees that by throwing
// first. Drawing again gives the enabled operations equal chances.
Op drawOp(const std::array<bool, 4>& enabled, RandomSource& random) {
  for (;;) {
    const auto k = random.rnd(4);
    if (enabled[static_cast<std::size_t>(k)]) return static_cast<Op>(k);
  }
}

Question bracketQuestion(const ExerciseSettings& s, RandomSource& random) {
  const std::array<bool, 4> enabled = enabledOf(s);
  // One-step settings are raised to two steps, because a pair in a one-step question could only
  // surround all of it.
  const int steps = stepsOf(s) == 3 ? 3 : 2;
  Expression e;
  e.operands.resize(static_cast<std::size_t>(steps) + 1);
  e.ops.resize(static_cast<std::size_t>(steps));
  std::vector<std::pair<int, int>> pairs;
  for (int tries = 0; tries < kFormTries; ++tries) {
    for (Op& op : e.ops) op = drawOp(enabled, random);
    // Each pair that changes the order, as likely as any other.
    pairs.clear();
    for (int from = 0; from < steps; ++from) {
      for (int to = from + 1; to <= steps; ++to) {
        if (pairChangesOrder(e.ops, from, to)) pairs.emplace_back(from, to);
      }
    }
    // Signs such as ＋ and ＋ leave no pair that matters. The attempt still counts, so settings that
    // rarely offer one end in the message below.
    if (pairs.empty()) continue;
    std::tie(e.from, e.to) =
        pairs[static_cast<std::size_t>(random.rnd(static_cast<std::int64_t>(pairs.size())))];
    const Tree tree = treeOf(e);
    BracketDraw draw{s, random, tree, e.operands};
    // The root always has a sign of its own here, so the parent passed in is not used; it only
    // matters for a leaf.
    draw.draw(tree.root, Op::kPlus);
    if (draw.failed || !stepsKeepOptions(s, tree, e.operands)) continue;
    const std::optional<double> value = valueOf(e);
    if (!value || !isWhole(*value)) continue;
    Question q;
    q.form = QuestionForm::kBrackets;
    q.op1 = signOf(e.ops[0]);
    q.op2 = signOf(e.ops[1]);
    if (steps == 3) q.op3 = signOf(e.ops[2]);
    double* const fields[4] = {&q.a, &q.b, &q.c, &q.d};
    for (std::size_t i = 0; i < e.operands.size(); ++i) *fields[i] = e.operands[i];
    q.answer = *value;
    q.bracketFrom = e.from;
    q.bracketTo = e.to;
    q.questionText = textOf(e) + std::string(kQuestionEnd);
    q.answerText = formatAnswer(q.answer);
    return q;
  }
  throw PaperOptionsError(kRareBracketsMessage);
}

// ---- 填空, 比大小, 有余数的除法 ------------------------------------------------------------

Expression expressionOf(const Question& q) {
  Expression e;
  const OperatorSign* signs[3] = {&q.op1, &q.op2, &q.op3};
  const double values[4] = {q.a, q.b, q.c, q.d};
  e.operands.push_back(values[0]);
  for (int i = 0; i < 3 && !signs[i]->empty(); ++i) {
    const auto found = std::find(kSigns.begin(), kSigns.end(), *signs[i]);
    e.ops.push_back(static_cast<Op>(found - kSigns.begin()));
    e.operands.push_back(values[i + 1]);
  }
  return e;
}

Question blankQuestion(const ExerciseSettings& s, RandomSource& random, int& tries,
                       PlainDraw plain) {
  // The position first, so every position has the same chance; then a question whose blank
  // there has one answer.
  const int at = static_cast<int>(random.rnd(stepsOf(s) + 1));
  for (int n = 0; n < kFormTries; ++n) {
    Question q = plain(s, random, tries);
    const Expression e = expressionOf(q);
    // The result is printed after ＝, so it must be whole. For 3＋□＝7 the answer text is the hidden
    // operand 4, while q.answer stays 7.
    if (!isWhole(q.answer) || !blankIsUnique(e.operands, e.ops, at)) continue;
    q.form = QuestionForm::kBlank;
    q.blankAt = at;
    q.questionText = textOf(e, at) + std::string(kQuestionEnd) + formatAnswer(q.answer);
    q.answerText = formatOperand(e.operands[static_cast<std::size_t>(at)]);
    return q;
  }
  throw PaperOptionsError(kNoBlankMessage);
}

// The text must end with kQuestionEnd, as its length in bytes is cut off without a look.
std::string withoutEnd(const std::string& questionText) {
  return questionText.substr(0, questionText.size() - kQuestionEnd.size());
}

// How far from the left's value the right number may lie: a tenth of it, at least 3.
double windowOf(double v) { return std::max(3.0, std::floor(std::fabs(v) / 10)); }

// Indexed by the relation drawn in compareQuestion: 0 is greater, 1 is less, 2 is equal. The order
// must match the test there.
const std::string_view kRelations[3] = {kGreaterSign, kLessSign, kEqualSign};

Question compared(Question left, const std::string& rightText, double rightValue, bool question,
                  int relation) {
  left.form = QuestionForm::kCompare;
  left.rightText = rightText;
  left.rightValue = rightValue;
  left.rightIsQuestion = question;
  left.questionText = withoutEnd(left.questionText) + std::string(kCompareMark) + rightText;
  left.answerText = std::string(kRelations[relation]);
  return left;
}

// A one-step question of an enabled operation whose value is v: x＋y, x－y or x÷y with the
// operation's own draw for one operand and the other built; nothing when none fits.
std::optional<std::string> equalStep(const ExerciseSettings& s, RandomSource& random, double v) {
  if (!isWhole(v) || (v < 0 && !s.allowNegative)) return std::nullopt;
  const auto text = [](double x, const OperatorSign& sign, double y) {
    return formatOperand(x) + sign + formatOperand(y);
  };
  if (s.addEnabled && v >= 0) {
    const double x = static_cast<double>(
        random.rnd(static_cast<std::int64_t>(std::min<double>(v, toLimit(s.addLimit) - 1.0)) + 1));
    if (s.answerWithin && v > toLimit(s.addLimit)) return std::nullopt;
    return text(x, kPlus, v - x);
  }
  if (s.subEnabled) {
    const auto y = static_cast<double>(random.rnd(toLimit(s.subLimit)));
    if (s.answerWithin && v + y > toLimit(s.subLimit)) return std::nullopt;
    return text(v + y, kMinus, y);
  }
  if (s.divEnabled) {
    const auto y = static_cast<double>(random.rnd(toLimit(s.divLimit)) + 1);
    if (s.withinTable && v > countOf(s.divLimit)) return std::nullopt;
    return text(v * y, kDivide, y);
  }
  return std::nullopt;
}

Question compareQuestion(const ExerciseSettings& s, RandomSource& random, int& tries,
                         PlainDraw plain) {
  // The relation first, each a third of the time; then sides that keep it.
  const int relation = static_cast<int>(random.rnd(3));
  const auto holds = [relation](double left, double right) {
    return relation == 0 ? left > right : relation == 1 ? left < right : left == right;
  };
  // Under 得数也在范围内 the right number stays within the largest limit of the paper.
  std::optional<double> top;
  if (s.answerWithin) {
    double limit = 0;
    if (s.addEnabled) limit = std::max(limit, static_cast<double>(toLimit(s.addLimit)));
    if (s.subEnabled) limit = std::max(limit, static_cast<double>(toLimit(s.subLimit)));
    if (s.mulEnabled) limit = std::max(limit, static_cast<double>(toLimit(s.mulLimit)));
    if (s.divEnabled) limit = std::max(limit, static_cast<double>(toLimit(s.divLimit)));
    top = limit;
  }
  if (!s.forms.compareWithQuestion) {
    for (int n = 0; n < kFormTries; ++n) {
      const Question left = plain(s, random, tries);
      const double v = left.answer;
      if (!isWhole(v)) continue;
      const auto w = static_cast<std::int64_t>(windowOf(v));
      // The fixed step of 1 keeps the relation strict. With v = 50 the window is 5, so the right
      // number is 45..49 for greater and 51..55 for less.
      const double right = relation == 2   ? v
                           : relation == 0 ? v - 1 - static_cast<double>(random.rnd(w))
                                           : v + 1 + static_cast<double>(random.rnd(w));
      if (right < 0 && !s.allowNegative) continue;
      // v itself may lie beyond the limit, and taking the larger of the two means that equal and
      // smaller right numbers are not refused for it.
      if (top && right > std::max(*top, v)) continue;
      return compared(left, formatOperand(right), right, false, relation);
    }
    throw PaperOptionsError(kNoCompareMessage);
  }
  std::vector<Question> rights;
  rights.reserve(kRightSides);
  for (int n = 0; n < kRightSides; ++n) {
    Question q = plain(s, random, tries);
    if (isWhole(q.answer)) rights.push_back(std::move(q));
  }
  std::vector<std::size_t> fits;
  for (int n = 0; n < kLeftSides && !rights.empty(); ++n) {
    const Question left = plain(s, random, tries);
    const double v = left.answer;
    if (!isWhole(v)) continue;
    // A right side near the left one, and never the very same question.
    const double w = 2 * windowOf(v);
    fits.clear();
    for (std::size_t k = 0; k < rights.size(); ++k) {
      const double r = rights[k].answer;
      if (holds(v, r) && std::fabs(v - r) <= w && rights[k].questionText != left.questionText) {
        fits.push_back(k);
      }
    }
    if (fits.empty()) continue;
    const Question& right =
        rights[fits[static_cast<std::size_t>(random.rnd(static_cast<std::int64_t>(fits.size())))]];
    return compared(left, withoutEnd(right.questionText), right.answer, true, relation);
  }
  // Equal values are rare among large ones: one step built to the left's value instead.
  if (relation == 2) {
    for (int n = 0; n < kLeftSides; ++n) {
      const Question left = plain(s, random, tries);
      if (const auto right = equalStep(s, random, left.answer)) {
        // equalStep returns its text without the closing ＝, so that is added before the two are
        // compared; otherwise both sides could show the same question.
        if (*right + std::string(kQuestionEnd) == left.questionText) continue;
        return compared(left, *right, left.answer, true, relation);
      }
    }
  }
  throw PaperOptionsError(kNoCompareMessage);
}

Question remainderQuestion(const ExerciseSettings& s, RandomSource& random) {
  // Guarantees a limit of at least 2, so rnd(limit - 1) below has a bound of at least 1.
  checkForm(s, QuestionForm::kRemainder);
  // The divisor as the one-step ÷ draws it (1..divLimit − 1), a quotient of 0..divLimit − 1 and
  // a remainder evenly over 0..divisor − 1.
  const std::int64_t limit = toLimit(s.divLimit);
  const auto b = static_cast<double>(random.rnd(limit - 1) + 1);
  const auto quotient = static_cast<double>(random.rnd(limit));
  const auto remainder = static_cast<double>(random.rnd(static_cast<std::int64_t>(b)));
  Question q;
  q.form = QuestionForm::kRemainder;
  q.op1 = kDivide;
  // Building the dividend makes quotient and remainder right without dividing: 4 × 7 ＋ 3 gives
  // 31÷7. A divisor of 1 leaves only remainder 0, and then the answer text shows the quotient
  // alone.
  q.a = quotient * b + remainder;
  q.b = b;
  q.answer = quotient;
  q.remainder = remainder;
  q.questionText = formatOperand(q.a) + kDivide + formatOperand(q.b) + std::string(kQuestionEnd);
  q.answerText = formatAnswer(quotient);
  if (remainder != 0) q.answerText += std::string(kRemainderMark) + formatAnswer(remainder);
  return q;
}

}  // namespace

// Forms without a condition here pass. PaperDraw::next also calls it for each form with a weight,
// before the first row is drawn.
void checkForm(const ExerciseSettings& s, QuestionForm form) {
  if (form == QuestionForm::kRemainder) {
    if (!s.divEnabled) throw PaperOptionsError(kNoRemainderMessage);
    if (toLimit(s.divLimit) < 2) throw PaperOptionsError(kSmallDivisorMessage);
  }
  if (form == QuestionForm::kBrackets) {
    // A pair changes the order only around a ＋ or － next to a ×, a ÷ or a －.
    if (!(s.addEnabled || s.subEnabled) || !(s.subEnabled || s.mulEnabled || s.divEnabled)) {
      throw PaperOptionsError(kNoBracketsMessage);
    }
  }
}

Question formQuestion(const ExerciseSettings& settings, RandomSource& random, QuestionForm form,
                      int& tries, PlainDraw plain) {
  // Brackets and remainders do not touch `tries`; only the forms that call `plain` hand the budget
  // on.
  checkForm(settings, form);
  switch (form) {
    case QuestionForm::kBlank:
      return blankQuestion(settings, random, tries, plain);
    case QuestionForm::kCompare:
      return compareQuestion(settings, random, tries, plain);
    case QuestionForm::kRemainder:
      return remainderQuestion(settings, random);
    case QuestionForm::kBrackets:
      return bracketQuestion(settings, random);
    case QuestionForm::kResult:
      break;
  }
  return plain(settings, random, tries);
}

// ---- Texts ---------------------------------------------------------------------------------

std::optional<std::vector<Token>> tokensOf(std::string_view text) {
  std::vector<Token> tokens;
  const std::pair<std::string_view, Token> marks[] = {
      {kSigns[0], {Token::Kind::kSign, 0, Op::kPlus}},
      {kSigns[1], {Token::Kind::kSign, 0, Op::kMinus}},
      {kSigns[2], {Token::Kind::kSign, 0, Op::kTimes}},
      {kSigns[3], {Token::Kind::kSign, 0, Op::kDivide}},
      {kBlankMark, {Token::Kind::kBlank, 0, Op::kNone}},
      {kOpenBracket, {Token::Kind::kOpen, 0, Op::kNone}},
      {kCloseBracket, {Token::Kind::kClose, 0, Op::kNone}},
      {kCompareMark, {Token::Kind::kCompare, 0, Op::kNone}},
      {kQuestionEnd, {Token::Kind::kEnd, 0, Op::kNone}},
  };
  while (!text.empty()) {
    if (const std::size_t n = operandLength(text); n > 0) {
      double v = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + n, v);
      // The number must use up exactly the length measured for it; a partly read or out-of-range
      // number refuses the whole text.
      if (ec != std::errc() || end != text.data() + n) return std::nullopt;
      tokens.push_back({Token::Kind::kNumber, v, Op::kNone});
      text.remove_prefix(n);
      continue;
    }
    bool found = false;
    for (const auto& [mark, token] : marks) {
      if (text.starts_with(mark)) {
        tokens.push_back(token);
        text.remove_prefix(mark.size());
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  return tokens;
}

std::optional<Expression> expressionOf(const std::vector<Token>& tokens, std::size_t& at,
                                       int* blankAt) {
  Expression e;
  if (blankAt) *blankAt = -1;
  bool expectOperand = true;
  for (; at < tokens.size(); ++at) {
    const Token& t = tokens[at];
    // The index the next operand will get, so at a closing bracket the last operand read is index
    // - 1.
    const int index = static_cast<int>(e.operands.size());
    if (t.kind == Token::Kind::kCompare || t.kind == Token::Kind::kEnd) break;
    if (expectOperand) {
      if (t.kind == Token::Kind::kOpen) {
        if (e.from >= 0) return std::nullopt;
        e.from = index;
        continue;
      }
      if (t.kind == Token::Kind::kBlank) {
        if (!blankAt || *blankAt >= 0) return std::nullopt;
        *blankAt = index;
        e.operands.push_back(0);
      } else if (t.kind == Token::Kind::kNumber) {
        e.operands.push_back(t.value);
      } else {
        return std::nullopt;
      }
      expectOperand = false;
    } else if (t.kind == Token::Kind::kClose) {
      // A closing bracket needs an open one, must be the first, and must enclose at least two
      // operands: in （3） index is 1 and from is 0, so it is refused.
      if (e.from < 0 || e.to >= 0 || index - 1 <= e.from) return std::nullopt;
      e.to = index - 1;
    } else if (t.kind == Token::Kind::kSign) {
      e.ops.push_back(t.op);
      expectOperand = true;
    } else {
      return std::nullopt;
    }
  }
  // Refuses an empty text, one ending in a sign, a lone number, and more than three steps.
  if (expectOperand || e.ops.empty() || e.ops.size() > 3) return std::nullopt;
  if (e.from >= 0 && (e.to < 0 || (e.from == 0 && e.to == static_cast<int>(e.ops.size())))) {
    return std::nullopt;  // an open pair, or one around everything
  }
  return e;
}

namespace {

// Needs one operand more than there are signs. In 8－6÷2＋1 the term 8 goes into the sum at －, 6÷2
// shrinks the next term to 3, ＋ brings the sum to 5, and the closing kNone adds the last term for
// 6.
std::optional<double> plainValue(const std::vector<double>& x, const std::vector<Op>& ops) {
  // As evaluateQuestion works it: terms left to right, then the sum left to right.
  double sum = 0, term = x[0];
  Op pending = Op::kPlus;
  bool haveSum = false;
  for (std::size_t i = 0; i <= ops.size(); ++i) {
    const Op op = i < ops.size() ? ops[i] : Op::kNone;
    if (op == Op::kTimes || op == Op::kDivide) {
      if (op == Op::kDivide && x[i + 1] == 0) return std::nullopt;
      term = op == Op::kTimes ? term * x[i + 1] : term / x[i + 1];
      continue;
    }
    sum = !haveSum ? term : pending == Op::kPlus ? sum + term : sum - term;
    haveSum = true;
    if (op == Op::kNone) break;
    pending = op;
    term = x[i + 1];
  }
  return sum;
}

}  // namespace

// The pair is worked first and then stands as a single operand, its inner signs dropped. For
// 2×（3＋4）－5 the rest is 2×7－5, which gives 9.
std::optional<double> valueOf(const Expression& e) {
  if (e.from < 0) return plainValue(e.operands, e.ops);
  const auto from = static_cast<std::size_t>(e.from), to = static_cast<std::size_t>(e.to);
  const std::optional<double> inner =
      plainValue({e.operands.begin() + e.from, e.operands.begin() + e.to + 1},
                 {e.ops.begin() + e.from, e.ops.begin() + e.to});
  if (!inner) return std::nullopt;
  std::vector<double> x(e.operands.begin(), e.operands.begin() + e.from);
  x.push_back(*inner);
  x.insert(x.end(), e.operands.begin() + e.to + 1, e.operands.end());
  std::vector<Op> ops(e.ops.begin(), e.ops.begin() + e.from);
  ops.insert(ops.end(), e.ops.begin() + static_cast<std::ptrdiff_t>(to), e.ops.end());
  (void)from;
  return plainValue(x, ops);
}

// A ＋ or － behind the pair does not count, as （5－3）＋4 is worked the same without it, but 9－（5－3）
// is not. Positions out of range and a pair around everything give false.
bool pairChangesOrder(const std::vector<Op>& ops, int from, int to) {
  if (from < 0 || to <= from || to > static_cast<int>(ops.size())) return false;
  if (from == 0 && to == static_cast<int>(ops.size())) return false;
  bool lowInside = false;
  for (int i = from; i < to; ++i) lowInside |= isAddition(ops[static_cast<std::size_t>(i)]);
  if (!lowInside) return false;
  const Op before = from > 0 ? ops[static_cast<std::size_t>(from - 1)] : Op::kNone;
  const Op after =
      to < static_cast<int>(ops.size()) ? ops[static_cast<std::size_t>(to)] : Op::kNone;
  return before == Op::kMinus || before == Op::kTimes || before == Op::kDivide ||
         after == Op::kTimes || after == Op::kDivide;
}

bool blankIsUnique(const std::vector<double>& x, const std::vector<Op>& ops, int at) {
  const auto n = static_cast<int>(x.size());
  if (at < 0 || at >= n) return false;
  // Widened below to the whole × ÷ term holding the blank, stopping at ＋ or －. In 4＋0×□ it covers
  // operands 1 and 2, and the 0 makes the answer ambiguous.
  int first = at, last = at;
  while (first > 0 && !isAddition(ops[static_cast<std::size_t>(first - 1)])) --first;
  while (last < n - 1 && !isAddition(ops[static_cast<std::size_t>(last)])) ++last;
  for (int k = first; k <= last; ++k) {
    // The blank's own value may be 0: □×5＝0 still has just one answer.
    if (k != at && x[static_cast<std::size_t>(k)] == 0) return false;
  }
  return true;
}

std::string textOf(const Expression& e, int blankAt) {
  std::string text;
  for (std::size_t i = 0; i < e.operands.size(); ++i) {
    // Without a pair or a blank the positions are -1 and match no index, so nothing extra is
    // written.
    if (static_cast<int>(i) == e.from) text += kOpenBracket;
    text += static_cast<int>(i) == blankAt ? std::string(kBlankMark) : formatOperand(e.operands[i]);
    if (static_cast<int>(i) == e.to) text += kCloseBracket;
    if (i < e.ops.size()) text += signOf(e.ops[i]);
  }
  return text;
}

}  // namespace forms
