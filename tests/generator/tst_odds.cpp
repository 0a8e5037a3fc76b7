// The repeats that draw their passing values directly after 64 tries keep the odds of the table's
// own repeat. Under small limits every sequence of draws of one try is walked, so both accepted
// distributions are known exactly and must be equal; under large limits, where no walk reaches,
// real draws of both are compared by a chi-square test. The paper options keep the odds of the
// rules given the options: every allowed question of one step equally likely, a question of a
// paper without repeats as likely as the rules make it among those not given yet, and a question
// of several steps as likely as the rule, kept to the questions that keep the options, makes it.
#include <QTest>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>

#include "option_check.h"
#include "question_eval.h"
#include "random_source.h"
#include "repeats.h"
#include "rule_script.h"
#include "seeded_source.h"

namespace {

using namespace option_check;

// An exact chance: a reduced fraction that fails the test rather than overflow.
struct Chance {
  std::uint64_t num = 0, den = 1;
};

std::uint64_t times(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) throw std::overflow_error("chance too fine");
  return product;
}

Chance reduced(std::uint64_t num, std::uint64_t den) {
  const std::uint64_t g = std::gcd(num, den);
  return g == 0 ? Chance{0, 1} : Chance{num / g, den / g};
}

Chance operator+(Chance x, Chance y) {
  const std::uint64_t den = times(x.den / std::gcd(x.den, y.den), y.den);
  return reduced(times(x.num, den / x.den) + times(y.num, den / y.den), den);
}

// x / y, y not 0.
Chance ratio(Chance x, Chance y) { return reduced(times(x.num, y.den), times(x.den, y.num)); }

bool operator==(Chance x, Chance y) { return x.num == y.num && x.den == y.den; }

QString text(Chance x) { return QString("%1/%2").arg(x.num).arg(x.den); }

using Outcome = std::array<double, 4>;
using Distribution = std::map<Outcome, Chance>;

// Walks every sequence of draws that a try can make, depth first: each run of the try follows
// one path, and the next path raises the last draw that can still be raised.
class EveryPath final : public RandomSource {
 public:
  // Thrown by the draw after the first `maxDraws` of a path.
  struct Cut {};
  explicit EveryPath(std::size_t maxDraws = SIZE_MAX) : maxDraws_(maxDraws) {}

  void reseed() override {}
  std::int64_t rnd(std::int64_t bound) override {
    if (depth_ == maxDraws_) throw Cut{};
    const std::int64_t values = std::max<std::int64_t>(bound, 1);
    if (depth_ == path_.size()) path_.push_back({values, 0});
    if (path_[depth_].bound != values) throw std::logic_error("a path changed its bounds");
    return path_[depth_++].value;
  }

  // The chance of each passing outcome of one try, and in `passing` the chance that it passes.
  template <class Try>
  Distribution walk(Try once, Chance& passing) {
    Distribution passed;
    passing = {};
    path_.clear();
    for (;;) {
      depth_ = 0;
      std::optional<Outcome> outcome;
      try {
        outcome = once(*this);
      } catch (const Cut&) {
      }
      std::uint64_t den = 1;
      for (const Draw& d : path_) den = times(den, static_cast<std::uint64_t>(d.bound));
      if (outcome) {
        passed[*outcome] = passed[*outcome] + Chance{1, den};
        passing = passing + Chance{1, den};
      }
      while (!path_.empty() && path_.back().value + 1 == path_.back().bound) path_.pop_back();
      if (path_.empty()) return passed;
      ++path_.back().value;
    }
  }

 private:
  struct Draw {
    std::int64_t bound, value;
  };
  std::vector<Draw> path_;
  std::size_t depth_ = 0;
  std::size_t maxDraws_;
};

Outcome outcomeOf(const SumMinus& s) { return {s.a, s.b, s.c}; }
Outcome outcomeOf(const Group& g) { return {g.c, g.d, g.value}; }

// A try of one repeat under given settings, its outcome as three numbers.
using Try = std::function<std::optional<Outcome>(Draws&)>;

template <class Result>
Try tryOf(std::optional<Result> (*once)(Draws&)) {
  return [once](Draws& r) -> std::optional<Outcome> {
    const auto result = once(r);
    return result ? std::optional<Outcome>(outcomeOf(*result)) : std::nullopt;
  };
}

template <class Result>
Try tryOf(std::optional<Result> (*once)(Draws&, double), double left) {
  return [once, left](Draws& r) -> std::optional<Outcome> {
    const auto result = once(r, left);
    return result ? std::optional<Outcome>(outcomeOf(*result)) : std::nullopt;
  };
}

// Empty when the table's try and the direct try, both given they pass, give every outcome with
// the same chance and the direct try passes at least a third of the time.
QString compare(const ExerciseSettings& s, const Try& literal, const Try& direct) {
  EveryPath paths;
  Chance literalPasses, directPasses;
  const auto run = [&](const Try& t) {
    return [&](RandomSource& random) {
      Draws r(s, random);
      return t(r);
    };
  };
  const Distribution expected = paths.walk(run(literal), literalPasses);
  const Distribution got = paths.walk(run(direct), directPasses);
  if (literalPasses.num == 0) return "the table's try never passes";
  if (directPasses.num * 3 < directPasses.den) return "direct try passes " + text(directPasses);
  std::set<Outcome> outcomes;
  for (const auto& [o, c] : expected) outcomes.insert(o);
  for (const auto& [o, c] : got) outcomes.insert(o);
  for (const Outcome& o : outcomes) {
    const auto e = expected.find(o), g = got.find(o);
    const Chance want = e == expected.end() ? Chance{} : ratio(e->second, literalPasses);
    const Chance have = g == got.end() ? Chance{} : ratio(g->second, directPasses);
    if (!(want == have)) {
      return QString("outcome %1 %2 %3: %4 by the table, %5 directly")
          .arg(o[0])
          .arg(o[1])
          .arg(o[2])
          .arg(text(want), text(have));
    }
  }
  return {};
}

int countOf(const QString& limit) { return std::max(1, limit.toInt()); }

// Two-sample chi-square over `bins` cells of equal samples; above the 99.9% point for up to 11
// degrees of freedom (31.3) the two differ.
double chiSquare(const std::vector<int>& x, const std::vector<int>& y) {
  double chi = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] + y[i] > 0) chi += double(x[i] - y[i]) * (x[i] - y[i]) / (x[i] + y[i]);
  }
  return chi;
}

// Every pass of the rule of `ops` under `s` (cut after `optionDraws` draws: a refused pass draws
// again) against every pass of the plain rule under `plain` kept to the options of `s`: each
// question's chance, exactly. What differs, or empty.
QString exactAgainstPlain(const ExerciseSettings& s, const ExerciseSettings& plain,
                          const std::vector<OperatorSign>& signs, int optionDraws) {
  std::vector<OperatorSign> ops = signs;
  while (!ops.empty() && ops.back().empty()) ops.pop_back();
  const auto textOf = [&](const Outcome& o) {
    std::string text = formatOperand(o[0]);
    for (std::size_t i = 0; i < ops.size(); ++i) text += ops[i] + formatOperand(o[i + 1]);
    return text + "＝";
  };
  const auto walkedTexts = [&](const ExerciseSettings& settings, std::size_t draws, bool keep) {
    EveryPath paths(draws);
    Chance passing;
    const Distribution got = paths.walk(
        [&](RandomSource& r) -> std::optional<Outcome> {
          const Question q =
              drawQuestionFor(settings, r, ops[0], ops[1], ops.size() > 2 ? ops[2] : "");
          if (keep && !optionProblem(q, s).isEmpty()) return std::nullopt;
          return Outcome{q.a, q.b, q.c, q.d};
        },
        passing);
    std::map<std::string, Chance> texts;
    for (const auto& [o, chance] : got)
      texts[textOf(o)] = texts[textOf(o)] + ratio(chance, passing);
    return texts;
  };
  const auto want = walkedTexts(plain, ops.size() + 1, true);
  const auto have = walkedTexts(s, static_cast<std::size_t>(optionDraws), false);
  if (want.empty()) return "the plain rule keeps the options nowhere";
  for (const auto& [t, expected] : want) {
    const Chance drawn = have.contains(t) ? have.at(t) : Chance{};
    if (!(drawn == expected)) {
      return QString::fromStdString(t) + ": " + text(drawn) + ", not " + text(expected);
    }
  }
  if (have.size() != want.size()) {
    return QString("%1 questions drawn, %2 kept by the plain rule")
        .arg(have.size())
        .arg(want.size());
  }
  return {};
}

}  // namespace

class TestOdds : public QObject {
  Q_OBJECT

 private slots:
  void oneStepOptions_data();
  void oneStepOptions();
  void noRepeatsOdds_data();
  void noRepeatsOdds();
  void severalStepOptions_data();
  void severalStepOptions();
  void severalStepExact_data();
  void severalStepExact();
  void cappedGroupsExact_data();
  void cappedGroupsExact();
  void tableRunsExact_data();
  void tableRunsExact();
  void everyPath_data();
  void everyPath();
  void largeLimits_data();
  void largeLimits();
};

void TestOdds::everyPath_data() {
  QTest::addColumn<QStringList>("limits");  // ＋ － × ÷
  QTest::newRow("all 0") << QStringList{"0", "0", "0", "0"};
  QTest::newRow("all 1") << QStringList{"1", "1", "1", "1"};
  QTest::newRow("all 2") << QStringList{"2", "2", "2", "2"};
  QTest::newRow("add 1, sub 9, mul 3, div 4") << QStringList{"1", "9", "3", "4"};
  QTest::newRow("add 2, sub 13, mul 7, div 6") << QStringList{"2", "13", "7", "6"};
  QTest::newRow("add 3, sub 2, mul 9, div 3") << QStringList{"3", "2", "9", "3"};
  QTest::newRow("add 5, sub 40, mul 12, div 9") << QStringList{"5", "40", "12", "9"};
  QTest::newRow("negative texts") << QStringList{"-4", "6", "-2", "-1"};
}

// Every mended repeat, and for the repeats of C op D every value that A op B can take.
void TestOdds::everyPath() {
  QFETCH(QStringList, limits);
  const ExerciseSettings s = settingsWith(limits, false);
  const int mul = countOf(limits[2]), div = countOf(limits[3]);

  QString problem = compare(s, tryOf(sumMinusTry), tryOf(sumMinusDirectTry));
  QVERIFY2(problem.isEmpty(), qPrintable("A＋B－C: " + problem));

  std::set<double> products, quotients;
  for (int a = 0; a < mul; ++a) {
    for (int b = 0; b < mul; ++b) products.insert(double(a) * double(b));
  }
  for (int q = 1; q <= div; ++q) {
    for (int b = 1; b <= div; ++b) quotients.insert(double(q) * b / b);
  }
  // Rows 7 and 8 under A × B and A ÷ B, row 23's repeat under A × B, row 24 under A ÷ B.
  for (const double left : products) {
    problem = compare(s, tryOf(productTry, left), tryOf(productDirectTry, left));
    QVERIFY2(problem.isEmpty(), qPrintable(QString("C×D under %1: ").arg(left) + problem));
    problem = compare(s, tryOf(plainQuotientTry, left), tryOf(plainQuotientDirectTry, left));
    QVERIFY2(problem.isEmpty(), qPrintable(QString("plain C÷D under %1: ").arg(left) + problem));
  }
  for (const double left : quotients) {
    problem = compare(s, tryOf(productTry, left), tryOf(productDirectTry, left));
    QVERIFY2(problem.isEmpty(), qPrintable(QString("C×D under %1: ").arg(left) + problem));
    problem = compare(s, tryOf(quotientTry, left), tryOf(quotientDirectTry, left));
    QVERIFY2(problem.isEmpty(), qPrintable(QString("C÷D under %1: ").arg(left) + problem));
  }
}

// Real draws where no walk reaches: the table's try and the direct try, each until it has passed
// kSamples times, sorted into ten cells by where the outcome lies within what can pass.
void TestOdds::largeLimits_data() {
  QTest::addColumn<QStringList>("limits");
  QTest::addColumn<QString>("repeat");
  QTest::addColumn<double>("left");
  const QString big = "2147483647";
  QTest::newRow("A＋B－C, add 2^20, sub 2^24")
      << QStringList{"1048576", "16777216", "1", "1"} << "sum" << 0.0;
  QTest::newRow("C×D, mul 2^31-1, A×B beyond 2^53")
      << QStringList{"1", "1", big, "1"} << "product" << 2147483646.0 * 33554431.0;
  QTest::newRow("C×D, mul 2^31-1, A×B = 2^55 + 2^3")
      << QStringList{"1", "1", big, "1"} << "product" << 36028797018963976.0;
  QTest::newRow("C×D, mul 2^20, A×B about 2^36")
      << QStringList{"1", "1", "1048576", "1"} << "product" << 1000003.0 * 70001.0;
  QTest::newRow("C÷D, div 2^16, A÷B 10000")
      << QStringList{"1", "1", "1", "65536"} << "quotient" << 10000.0;
  // q × D beyond 2^53, where C ÷ D and A ÷ B need not come out whole.
  QTest::newRow("C÷D, div 2^31-1, A÷B about 2^30") << QStringList{"1", "1", "1", big} << "quotient"
                                                   << 1073741827.0 * 2147483629.0 / 2147483629.0;
}

void TestOdds::largeLimits() {
  QFETCH(QStringList, limits);
  QFETCH(QString, repeat);
  QFETCH(double, left);
  constexpr int kSamples = 50000, kCells = 10;
  const ExerciseSettings s = settingsWith(limits, false);
  Try literal = tryOf(sumMinusTry), direct = tryOf(sumMinusDirectTry);
  // Where an outcome lies in what can pass, from 0 to below 1.
  std::function<double(const Outcome&)> place = [](const Outcome& o) {
    return o[2] / (o[0] + o[1] + 1);
  };
  if (repeat == "product") {
    literal = tryOf(productTry, left);
    direct = tryOf(productDirectTry, left);
    // D within the D that can pass beside this C: all n of them beside C = 0, else those up to
    // left ÷ C (give or take one where C × D is beyond 2^53).
    const double n = countOf(limits[2]);
    place = [left, n](const Outcome& o) {
      const double passing = o[0] == 0 ? n : std::min(n, std::floor(left / o[0]) + 1);
      return std::min(o[1] / passing, 0.999999);
    };
  } else if (repeat == "quotient") {
    literal = tryOf(quotientTry, left);
    direct = tryOf(quotientDirectTry, left);
    place = [left](const Outcome& o) { return (o[2] - 1) / left; };
  }
  const std::uint64_t seed = 20261214;
  qInfo("seed %llu", static_cast<unsigned long long>(seed));
  XoshiroSource random(seed);
  Draws r(s, random);
  std::vector<std::vector<int>> cells(2, std::vector<int>(kCells));
  long long tries[2] = {0, 0};
  for (int which = 0; which < 2; ++which) {
    const Try& once = which == 0 ? literal : direct;
    for (int n = 0; n < kSamples;) {
      ++tries[which];
      if (const auto o = once(r)) {
        const double x = place(*o);
        QVERIFY2(x >= 0 && x < 1, qPrintable(QString("place %1").arg(x)));
        ++cells[which][static_cast<std::size_t>(x * kCells)];
        ++n;
      }
    }
  }
  const double chi = chiSquare(cells[0], cells[1]);
  QVERIFY2(chi < 31.3, qPrintable(QString("chi-square %1").arg(chi)));
  // The direct try passes at least a third of the time.
  QVERIFY2(tries[1] < 3.3 * kSamples, qPrintable(QString("%1 direct tries").arg(tries[1])));
}

namespace {

// The questions of one step allowed by the options, by trying every pair: carry and borrow per
// column of the written sum or difference (larger minus smaller), the sum within addLimit.
std::set<Outcome> allowedPairs(const ExerciseSettings& s, const OperatorSign& sign) {
  const bool plus = sign == kPlus;
  const int n = std::max(1, toLimit(plus ? s.addLimit : s.subLimit));
  std::set<Outcome> allowed;
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      if (!plus && a < b && !s.allowNegative) continue;
      const int top = std::max(a, b), low = std::min(a, b);
      bool column = false;
      for (int x = plus ? a : top, y = plus ? b : low, c = 0; x > 0 || y > 0; x /= 10, y /= 10) {
        c = plus ? (x % 10 + y % 10 + c >= 10) : (x % 10 - y % 10 - c < 0);
        column |= c == 1;
      }
      const ColumnRule rule = plus ? s.carry : s.borrow;
      if (rule != ColumnRule::kAny && column != (rule == ColumnRule::kYes)) continue;
      if (plus && s.answerWithin && a + b > std::max(0, toLimit(s.addLimit))) continue;
      allowed.insert({double(a), double(b), plus ? double(a + b) : double(a - b)});
    }
  }
  return allowed;
}

// The chance of each outcome of `once`, walked over every sequence of draws.
template <class Once>
Distribution walked(Once once) {
  EveryPath paths;
  Chance passing;
  return paths.walk([&](RandomSource& r) { return std::optional<Outcome>(once(r)); }, passing);
}

}  // namespace

void TestOdds::oneStepOptions_data() {
  QTest::addColumn<QString>("sign");
  addOptionColumns();
  const ColumnRule any = ColumnRule::kAny, yes = ColumnRule::kYes, no = ColumnRule::kNo;
  const QStringList l20 = {"20", "20", "1", "1"}, l57 = {"57", "43", "1", "1"};
  QTest::newRow("＋ 20 within") << "＋" << l20 << false << true << any << any;
  QTest::newRow("＋ 20 within, carry") << "＋" << l20 << false << true << yes << any;
  QTest::newRow("＋ 20 within, no carry") << "＋" << l20 << false << true << no << any;
  QTest::newRow("＋ 57 carry") << "＋" << l57 << false << false << yes << any;
  QTest::newRow("＋ 57 within, no carry") << "＋" << l57 << false << true << no << any;
  QTest::newRow("＋ 10 within, carry: only 5＋5 and the like")
      << "＋" << QStringList{"10", "1", "1", "1"} << false << true << yes << any;
  QTest::newRow("＋ 1 within") << "＋" << QStringList{"1", "1", "1", "1"} << false << true << any
                               << any;
  QTest::newRow("－ 20 borrow") << "－" << l20 << false << false << any << yes;
  QTest::newRow("－ 43 no borrow") << "－" << l57 << false << true << any << no;
  QTest::newRow("－ 43 borrow, negatives") << "－" << l57 << true << false << any << yes;
  QTest::newRow("－ 20 no borrow, negatives") << "－" << l20 << true << true << any << no;
}

// One draw among the allowed pairs: each has the chance 1 / their number, as under the plain
// rule given the options.
void TestOdds::oneStepOptions() {
  QFETCH(QString, sign);
  const ExerciseSettings s = optionRow(sign == "＋" ? "a" : "s", 1);
  const OperatorSign op = sign.toStdString();
  const std::set<Outcome> allowed = allowedPairs(s, op);
  QVERIFY(!allowed.empty());
  const Distribution got = walked([&](RandomSource& r) {
    const Question q = drawQuestionFor(s, r, op);
    return Outcome{q.a, q.b, q.answer};
  });
  QCOMPARE(got.size(), allowed.size());
  for (const auto& [outcome, chance] : got) {
    QVERIFY2(allowed.contains(outcome),
             qPrintable(QString("%1 %2").arg(outcome[0]).arg(outcome[1])));
    QVERIFY2(chance == (Chance{1, allowed.size()}), qPrintable(text(chance)));
  }
}

void TestOdds::noRepeatsOdds_data() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<QStringList>("limits");
  QTest::addColumn<QStringList>("given");
  QTest::newRow("＋ 3 within, － 4")
      << "as" << QStringList{"3", "4", "1", "1"} << QStringList{"1＋1＝", "0＋2＝", "3－1＝"};
  QTest::newRow("all four") << "asmd" << QStringList{"3", "3", "3", "4"}
                            << QStringList{"2×2＝", "0×1＝", "6÷2＝", "2－1＝", "0＋0＝"};
  QTest::newRow("＋ all given but one")
      << "am" << QStringList{"2", "1", "2", "1"} << QStringList{"0＋0＝", "0＋1＝", "1＋0＝"};
}

// Given some questions, the next one of a paper without repeats has the chance the rules give it
// (1 / the enabled operations / its operation's number of questions), divided by the chance of
// all that are not given.
void TestOdds::noRepeatsOdds() {
  QFETCH(QString, ops);
  QFETCH(QStringList, limits);
  QFETCH(QStringList, given);
  ExerciseSettings s = settingsWith(limits, false);
  s.addEnabled = ops.contains('a');
  s.subEnabled = ops.contains('s');
  s.mulEnabled = ops.contains('m');
  s.divEnabled = ops.contains('d');
  s.answerWithin = true;
  s.noRepeats = true;
  std::set<std::string> avoid;
  for (const QString& g : given) avoid.insert(g.toStdString());
  // Every one-step text of each operation, from a paper long enough to bring each once.
  const auto count = differentQuestionCount(s);
  QVERIFY(count && *count < 200);
  SeededSource seeded;
  std::map<std::string, int> opOf;  // text → index of its sign
  std::map<int, std::uint64_t> perOp;
  for (const Question& q : drawPaper(s, seeded, int(*count))) {
    const int op = int(std::find(kSigns.begin(), kSigns.end(), q.op1) - kSigns.begin());
    opOf[q.questionText] = op;
    ++perOp[op];
  }
  QCOMPARE(opOf.size(), std::size_t(*count));
  Chance left;
  for (const auto& [t, op] : opOf) {
    if (!avoid.contains(t)) left = left + Chance{1, perOp[op]};
  }
  const Distribution got = walked([&](RandomSource& r) {
    PaperDraw paper(s, avoid);
    const Question q = paper.next(r);
    const double op = std::find(kSigns.begin(), kSigns.end(), q.op1) - kSigns.begin();
    return Outcome{op, q.a, q.b};
  });
  std::map<std::string, Chance> byText;
  for (const auto& [o, chance] : got) {
    byText[formatOperand(o[1]) + kSigns[int(o[0])] + formatOperand(o[2]) + "＝"] = chance;
  }
  for (const auto& [t, op] : opOf) {
    const Chance want = avoid.contains(t) ? Chance{} : ratio(Chance{1, perOp[op]}, left);
    const Chance have = byText.contains(t) ? byText[t] : Chance{};
    QVERIFY2(want == have,
             qPrintable(QString::fromStdString(t) + ": " + text(have) + ", not " + text(want)));
  }
  QCOMPARE(byText.size(), opOf.size() - avoid.size());
}

void TestOdds::severalStepOptions_data() {
  QTest::addColumn<QString>("signs");
  addOptionColumns();
  const ColumnRule any = ColumnRule::kAny, yes = ColumnRule::kYes, no = ColumnRule::kNo;
  QTest::newRow("A＋B－C 15, within")
      << "＋－" << QStringList{"15", "15", "1", "1"} << false << true << any << any;
  QTest::newRow("A＋B－C 25, carry, borrow")
      << "＋－" << QStringList{"25", "25", "1", "1"} << false << false << yes << yes;
  QTest::newRow("A－B－C 30, no borrow")
      << "－－" << QStringList{"1", "30", "1", "1"} << false << false << any << no;
  QTest::newRow("A×B＋C 12, within, no carry")
      << "×＋" << QStringList{"12", "1", "6", "1"} << false << true << no << any;
  QTest::newRow("A－B＋C 9, within, negatives")
      << "－＋" << QStringList{"9", "9", "1", "1"} << true << true << any << any;
}

// Real draws with the options against real draws of the plain rule kept to the questions that
// keep the options (the rules' own repeats make a walk endless): a two-sample chi-square test over
// every question that came.
void TestOdds::severalStepOptions() {
  QFETCH(QString, signs);
  const ExerciseSettings s = optionRow("as", 2);
  ExerciseSettings plain = s;
  plain.answerWithin = false;
  plain.carry = plain.borrow = ColumnRule::kAny;
  const std::vector<OperatorSign> ops = signsOf(signs);
  constexpr int kSamples = 40000;
  const std::uint64_t seed = 20261215;
  qInfo("seed %llu", static_cast<unsigned long long>(seed));
  XoshiroSource random(seed);
  std::map<Outcome, std::array<int, 2>> cells;
  for (int i = 0; i < kSamples; ++i) {
    const Question q = drawQuestionFor(s, random, ops[0], ops[1]);
    ++cells[{q.a, q.b, q.c}][0];
  }
  for (int i = 0; i < kSamples;) {
    const Question q = drawQuestionFor(plain, random, ops[0], ops[1]);
    if (!keepsOptions(q, s)) continue;
    ++cells[{q.a, q.b, q.c}][1];
    ++i;
  }
  std::vector<int> x, y;
  for (const auto& [o, n] : cells) {
    x.push_back(n[0]);
    y.push_back(n[1]);
  }
  const double chi = chiSquare(x, y);
  // Far above the 99.99% point of chi-square with this many cells.
  const double dof = double(cells.size()) - 1;
  QVERIFY2(chi < dof + 6 * std::sqrt(2 * dof) + 10,
           qPrintable(QString("chi-square %1 over %2 cells").arg(chi).arg(cells.size())));
}

void TestOdds::severalStepExact_data() {
  QTest::addColumn<QString>("signs");
  addOptionColumns();
  QTest::addColumn<int>("draws");  // of one pass: a refused pass draws again, which is cut
  const ColumnRule any = ColumnRule::kAny, yes = ColumnRule::kYes, no = ColumnRule::kNo;
  // clang-format off
  QTest::newRow("A＋B＋C 12, within, no carry") << "＋＋" << QStringList{"12", "1", "1", "1"} << false << true << no << any << 3;
  QTest::newRow("A＋B＋C 11, carry")            << "＋＋" << QStringList{"11", "1", "1", "1"} << false << false << yes << any << 3;
  QTest::newRow("A＋B－C ＋19 －17, within, borrow") << "＋－" << QStringList{"19", "17", "1", "1"} << false << true << any << yes << 3;
  QTest::newRow("A＋B－C ＋6 －8, within, neg.") << "＋－" << QStringList{"6", "8", "1", "1"} << true << true << any << any << 3;
  QTest::newRow("A－B＋C －12 ＋5, within")      << "－＋" << QStringList{"5", "12", "1", "1"} << false << true << any << any << 3;
  QTest::newRow("A－B＋C －8 ＋6, within, neg.") << "－＋" << QStringList{"6", "8", "1", "1"} << true << true << no << any << 3;
  QTest::newRow("A－B－C 11, within, no borrow") << "－－" << QStringList{"1", "11", "1", "1"} << false << true << any << no << 2;
  QTest::newRow("A－B－C 9, within, neg.")      << "－－" << QStringList{"1", "9", "1", "1"} << true << true << any << any << 3;
  // clang-format on
}

// Every sequence of draws of one pass of the rule under the options (three draws; any repeat,
// inner or outer, starts again from the first draw, so one pass that keeps the options has the
// odds of the whole draw), against the rule table read alone and kept to the options: each
// question's chance, exactly.
void TestOdds::severalStepExact() {
  QFETCH(QString, signs);
  QFETCH(int, draws);
  const ExerciseSettings s = optionRow("as", 2);
  const std::vector<OperatorSign> ops = signsOf(signs);
  EveryPath paths(static_cast<std::size_t>(draws));
  Chance passing;
  const Distribution got = paths.walk(
      [&](RandomSource& r) {
        const Question q = drawQuestionFor(s, r, ops[0], ops[1]);
        return std::optional<Outcome>({q.a, q.b, q.c});
      },
      passing);
  std::map<std::string, Chance> want;
  Chance kept;
  for (const Odds& o :
       everyQuestion(s, [&](const Question& q) { return optionProblem(q, s).isEmpty(); })) {
    long double value = 0;
    const std::vector<Step> steps = stepsOf(QString::fromStdString(o.text), value);
    if (QString(steps[0].op) + steps[1].op != signs) continue;
    want[o.text] = Chance{1, o.odds};
    kept = kept + Chance{1, o.odds};
  }
  QVERIFY(!want.empty());
  std::map<std::string, Chance> have;
  for (const auto& [o, chance] : got) {
    have[formatOperand(o[0]) + ops[0] + formatOperand(o[1]) + ops[1] + formatOperand(o[2]) + "＝"] =
        ratio(chance, passing);
  }
  QCOMPARE(have.size(), want.size());
  for (const auto& [t, chance] : want) {
    const Chance expected = ratio(chance, kept);
    const Chance drawn = have.contains(t) ? have[t] : Chance{};
    QVERIFY2(drawn == expected, qPrintable(QString::fromStdString(t) + ": " + text(drawn) +
                                           ", not " + text(expected)));
  }
}

// A group of two operands joined by × or ÷ beside a narrow answer range is drawn among the pairs
// whose value the range allows.
void TestOdds::cappedGroupsExact_data() {
  QTest::addColumn<QString>("signs");
  addOptionColumns();
  QTest::addColumn<int>("optionDraws");  // the draws of one pass under the options
  const ColumnRule any = ColumnRule::kAny, yes = ColumnRule::kYes;
  // clang-format off
  QTest::newRow("A×B＋C × 12, ＋ 15 within") << "×＋" << QStringList{"15", "1", "12", "1"} << false << true << any << any << 2;
  QTest::newRow("A×B＋C × 9, ＋ 12 within, carry") << "×＋" << QStringList{"12", "1", "9", "1"} << false << true << yes << any << 2;
  QTest::newRow("A＋B×C × 9, ＋ 10 within") << "＋×" << QStringList{"10", "1", "9", "1"} << false << true << any << any << 2;
  QTest::newRow("A＋B×C × 8, ＋ 9 within, neg.") << "＋×" << QStringList{"9", "1", "8", "1"} << true << true << any << any << 2;
  QTest::newRow("A÷B＋C ÷ 9, ＋ 6 within") << "÷＋" << QStringList{"6", "1", "1", "9"} << false << true << any << any << 3;
  QTest::newRow("A×B－C × 9, － 20 within") << "×－" << QStringList{"1", "20", "9", "1"} << false << true << any << any << 2;
  QTest::newRow("A－B÷C ÷ 8, － 9 within, neg.") << "－÷" << QStringList{"1", "9", "1", "8"} << true << true << any << any << 3;
  QTest::newRow("A＋B×C×D × 5, ＋ 6 within") << "＋××" << QStringList{"6", "1", "5", "1"} << false << true << any << any << 2;
  QTest::newRow("A×B÷C＋D × 6, ÷ 4, ＋ 7 within") << "×÷＋" << QStringList{"7", "1", "6", "4"} << false << true << any << any << 3;
  QTest::newRow("A－B÷C×D × 5, ÷ 5, － 9 within") << "－÷×" << QStringList{"1", "9", "5", "5"} << false << true << any << any << 3;
  // Under 要 with one ＋ (－) step, a run on either side of it is drawn among those worth 1 or more.
  QTest::newRow("A＋B×C×D × 5, ＋ 12 within, carry") << "＋××" << QStringList{"12", "1", "5", "1"} << false << true << yes << any << 2;
  QTest::newRow("A×B－C × 6, － 13 within, borrow") << "×－" << QStringList{"1", "13", "6", "1"} << false << true << any << yes << 2;
  QTest::newRow("A×B＋C＋D × 4, ＋ 12 within, carry") << "×＋＋" << QStringList{"12", "1", "4", "1"} << false << true << yes << any << 3;
  QTest::newRow("A×B÷C＋D × 4, ÷ 3, ＋ 11 within, carry") << "×÷＋" << QStringList{"11", "1", "4", "3"} << false << true << yes << any << 3;
  QTest::newRow("A＋B÷C÷D ÷ 4, ＋ 12 within, carry") << "＋÷÷" << QStringList{"12", "1", "1", "4"} << false << true << yes << any << 4;
  // A band the range leaves A － B wide open: the first pair among those that do not borrow.
  const ColumnRule no = ColumnRule::kNo;
  // A － B － C under 不要退位 without negatives: one draw among the chains that borrow nowhere.
  QTest::newRow("A－B－C, － 12 within, no borrow") << "－－" << QStringList{"1", "12", "1", "1"} << false << true << any << no << 2;
  QTest::newRow("A－B－C, － 21, no borrow") << "－－" << QStringList{"1", "21", "1", "1"} << false << false << any << no << 2;
  QTest::newRow("A－B＋C, － 9, ＋ 12 within, no borrow") << "－＋" << QStringList{"12", "9", "1", "1"} << false << true << any << no << 2;
  QTest::newRow("A－B－C, － 8 within, no borrow, neg.") << "－－" << QStringList{"1", "8", "1", "1"} << true << true << any << no << 2;
  // clang-format on
}

// Every pass of the rule under the options against every pass of the plain rule kept to the
// options: each question's chance, exactly.
void TestOdds::cappedGroupsExact() {
  QFETCH(QString, signs);
  QFETCH(int, optionDraws);
  const std::vector<OperatorSign> ops = signsOf(signs);
  const ExerciseSettings s = optionRow("asmd", static_cast<int>(ops.size()));
  ExerciseSettings plain = s;
  plain.answerWithin = false;
  plain.carry = plain.borrow = ColumnRule::kAny;
  const QString problem = exactAgainstPlain(s, plain, ops, optionDraws);
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// 乘除在口诀表内: a run of three or four operands joined by × and ÷ is drawn among the runs that
// stay in the table (beside the answer range's cap, and under 要 among those worth 1 or more).
void TestOdds::tableRunsExact_data() {
  QTest::addColumn<QString>("signs");
  addOptionColumns();
  QTest::addColumn<int>("optionDraws");
  const ColumnRule any = ColumnRule::kAny, yes = ColumnRule::kYes;
  // clang-format off
  QTest::newRow("A×B×C × 6")                 << "××" << QStringList{"1", "1", "6", "1"} << false << false << any << any << 1;
  QTest::newRow("A×B÷C × 7, ÷ 4")            << "×÷" << QStringList{"1", "1", "7", "4"} << false << false << any << any << 1;
  QTest::newRow("A÷B×C × 4, ÷ 5")            << "÷×" << QStringList{"1", "1", "4", "5"} << false << false << any << any << 1;
  QTest::newRow("A÷B÷C ÷ 6")                 << "÷÷" << QStringList{"1", "1", "1", "6"} << false << false << any << any << 1;
  QTest::newRow("A×B×C×D × 5")               << "×××" << QStringList{"1", "1", "5", "1"} << false << false << any << any << 1;
  QTest::newRow("A×B×C÷D × 5, ÷ 3")          << "××÷" << QStringList{"1", "1", "5", "3"} << false << false << any << any << 1;
  QTest::newRow("A×B÷C×D × 5, ÷ 3")          << "×÷×" << QStringList{"1", "1", "5", "3"} << false << false << any << any << 1;
  QTest::newRow("A×B÷C÷D × 6, ÷ 3")          << "×÷÷" << QStringList{"1", "1", "6", "3"} << false << false << any << any << 1;
  QTest::newRow("A÷B×C×D × 4, ÷ 3")          << "÷××" << QStringList{"1", "1", "4", "3"} << false << false << any << any << 1;
  QTest::newRow("A÷B×C÷D × 4, ÷ 3")          << "÷×÷" << QStringList{"1", "1", "4", "3"} << false << false << any << any << 1;
  QTest::newRow("A÷B÷C×D × 3, ÷ 4")          << "÷÷×" << QStringList{"1", "1", "3", "4"} << false << false << any << any << 1;
  QTest::newRow("A÷B÷C÷D ÷ 4")               << "÷÷÷" << QStringList{"1", "1", "1", "4"} << false << false << any << any << 1;
  QTest::newRow("A＋B×C÷D ＋ 5, × 5, ÷ 3")    << "＋×÷" << QStringList{"5", "1", "5", "3"} << false << false << any << any << 2;
  QTest::newRow("A－B×C×D － 4, × 4")         << "－××" << QStringList{"1", "4", "4", "1"} << false << false << any << any << 2;
  QTest::newRow("A×B÷C－D － 5, × 4, ÷ 3")    << "×÷－" << QStringList{"1", "5", "4", "3"} << false << false << any << any << 2;
  QTest::newRow("A÷B×C＋D ＋ 4, × 4, ÷ 3, neg.") << "÷×＋" << QStringList{"4", "1", "4", "3"} << true << false << any << any << 2;
  QTest::newRow("A＋B×C×D × 5, ＋ 6 within")  << "＋××" << QStringList{"6", "1", "5", "1"} << false << true << any << any << 2;
  QTest::newRow("A×B÷C＋D × 6, ÷ 4, ＋ 15 within, carry") << "×÷＋" << QStringList{"15", "1", "6", "4"} << false << true << yes << any << 2;
  // clang-format on
}

void TestOdds::tableRunsExact() {
  QFETCH(QString, signs);
  QFETCH(int, optionDraws);
  const std::vector<OperatorSign> ops = signsOf(signs);
  ExerciseSettings s = optionRow("asmd", static_cast<int>(ops.size()));
  s.withinTable = true;
  ExerciseSettings plain = s;
  plain.answerWithin = plain.withinTable = false;
  plain.carry = plain.borrow = ColumnRule::kAny;
  const QString problem = exactAgainstPlain(s, plain, ops, optionDraws);
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

int runOddsTests(int argc, char** argv) {
  TestOdds t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_odds.moc"
