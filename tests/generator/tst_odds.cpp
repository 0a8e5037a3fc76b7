// The repeats that draw their passing values directly after 64 tries keep the odds of the table's
// own repeat. Under small limits every sequence of draws of one try is walked, so both accepted
// distributions are known exactly and must be equal; under large limits, where no walk reaches,
// real draws of both are compared by a chi-square test.
#include <QTest>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>

#include "random_source.h"
#include "repeats.h"
#include "rule_script.h"

namespace {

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

using Outcome = std::array<double, 3>;
using Distribution = std::map<Outcome, Chance>;

// Walks every sequence of draws that a try can make, depth first: each run of the try follows
// one path, and the next path raises the last draw that can still be raised.
class EveryPath final : public RandomSource {
 public:
  void reseed() override {}
  std::int64_t rnd(std::int64_t bound) override {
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
      const auto outcome = once(*this);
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

}  // namespace

class TestOdds : public QObject {
  Q_OBJECT

 private slots:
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

int runOddsTests(int argc, char** argv) {
  TestOdds t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_odds.moc"
