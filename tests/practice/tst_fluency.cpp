// Fluency figures of kept papers: digits in their places, per minute, and each answer's time.
#include <QtTest>

#include "fluency.h"

using Seconds = std::vector<std::optional<double>>;
// QTest carries each data cell in a QVariant, so this vector has to be a known metatype before it
// can be a column or be fetched.
Q_DECLARE_METATYPE(Seconds)

namespace {

// Builds one kept row. Without lastKeyMs neither key time is set, which is how a row nobody
// touched looks to the timing tests.
KeptAnswer answer(int position, std::string right, std::string typed,
                  std::optional<std::int64_t> lastKeyMs = std::nullopt) {
  KeptAnswer a;
  a.position = position;
  a.answer = std::move(right);
  a.typed = std::move(typed);
  // Compares the members, because both parameters have been moved from by now. The match is of
  // whole strings, so "05" for "5" is not right even though it earns a digit.
  a.right = a.typed == a.answer;
  // Any first key other than 0 will do here; rows that need an answer begun at 0 overwrite it
  // afterwards.
  if (lastKeyMs) a.firstKeyMs = *lastKeyMs - 100;
  a.lastKeyMs = lastKeyMs;
  return a;
}

}  // namespace

// QTest runs each test slot once per row of the _data slot named after it. Columns are fetched by
// name, so a QFETCH variable must be spelled like its column.
class FluencyTest : public QObject {
  Q_OBJECT

 private slots:
  void digitsCorrect_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("digits");
    QTest::newRow("13+18=31 answered 21: the tens only") << "31"
                                                         << "21" << 1;
    QTest::newRow("13+18=31 answered 31") << "31"
                                          << "31" << 2;
    QTest::newRow("digits swapped") << "31"
                                    << "13" << 0;
    QTest::newRow("empty") << "31"
                           << "" << 0;
    QTest::newRow("units only, tens missing") << "31"
                                              << "1" << 1;
    QTest::newRow("an extra leading digit") << "31"
                                            << "131" << 2;
    QTest::newRow("a leading zero") << "5"
                                    << "05" << 1;
    // The space takes the units place: 1 is then held against the space and 3 against 1, so
    // nothing matches. A leading space moves no digit.
    QTest::newRow("a trailing space shifts every place") << "31"
                                                         << "31 " << 0;
    QTest::newRow("a leading space") << "5"
                                     << " 5" << 1;
    // toStdString gives UTF-8, where this character is three bytes, none of them an ASCII 5.
    QTest::newRow("full-width digit") << "5"
                                      << "５" << 0;
    QTest::newRow("hundreds right, units wrong") << "120"
                                                 << "129" << 2;
    QTest::newRow("negative: the sign is no digit") << "-12"
                                                    << "-12" << 2;
    QTest::newRow("negative answered without sign") << "-12"
                                                    << "12" << 2;
    QTest::newRow("decimals line up at the point") << "2.5"
                                                   << "12.5" << 2;
    // Lined up from the right ends, 5 would meet 2 and 2 would meet 1, giving 0. From the point,
    // 0, 1 and 2 match.
    QTest::newRow("decimals: tenths with tenths") << "0.125"
                                                  << "0.12" << 3;
    QTest::newRow("decimal typed for a whole answer") << "5"
                                                      << "5.0" << 1;
    QTest::newRow("zero") << "0"
                          << "0" << 1;
  }

  void digitsCorrect() {
    QFETCH(QString, answer);
    QFETCH(QString, typed);
    QFETCH(int, digits);
    // The leading :: is needed: inside the class the plain name finds this slot, not the function
    // under test.
    QCOMPARE(::digitsCorrect(typed.toStdString(), answer.toStdString()), digits);
  }

  void perMinute_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("perMinute");  // -1: none
    // The paper below has 2 + 1 + 0 = 3 digits right.
    QTest::newRow("half a minute") << 0 << 30 << 6.0;
    // 3 digits in 1.5 minutes make 2; the half minute above makes 3 / 0.5 = 6.
    QTest::newRow("a minute and a half") << 1 << 30 << 2.0;
    QTest::newRow("handed in at 0 seconds") << 0 << 0 << -1.0;
  }

  void perMinute() {
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(double, perMinute);
    KeptPaper p;
    p.minutes = minutes;
    p.seconds = seconds;
    p.answers = {answer(1, "31", "31"), answer(2, "31", "21"), answer(3, "7", "")};
    const std::optional<double> figure = digitsCorrectPerMinute(p);
    if (perMinute < 0) {
      QVERIFY(!figure);
    } else {
      // A failed QVERIFY leaves the slot, so the empty optional is never dereferenced below.
      QVERIFY(figure);
      QCOMPARE(*figure, perMinute);
    }
  }

  void secondsPerAnswer_data() {
    QTest::addColumn<KeptPaper>("paper");
    QTest::addColumn<Seconds>("seconds");
    KeptPaper inOrder;
    inOrder.answers = {answer(1, "1", "1", 4000), answer(2, "2", "2", 6500),
                       answer(3, "3", "3", 7000)};
    QTest::newRow("in row order, the first from the start") << inOrder << Seconds{4.0, 2.5, 0.5};
    KeptPaper skipping;
    // Times run between finishes, not between rows: row 3 ends first at 3 s, then row 1 takes 9 -
    // 3 = 6 s. The results still stand in row order.
    skipping.answers = {answer(1, "1", "1", 9000), answer(2, "2", "", std::nullopt),
                        answer(3, "3", "3", 3000)};
    QTest::newRow("row 3 first, row 2 never touched")
        << skipping << Seconds{6.0, std::nullopt, 3.0};
    KeptPaper together;
    together.answers = {answer(1, "1", "1", 2000), answer(2, "2", "2", 2000)};
    QTest::newRow("two finished at the same moment") << together << Seconds{2.0, 0.0};
    // The first answer begun at its own first key (the row the cursor waited in): not timed.
    KeptPaper waited;
    // The untimed answer still ends at 500 ms, so the next one gets 3.5 - 0.5 = 3 s.
    waited.answers = {answer(1, "1", "1", 500), answer(2, "2", "2", 3500)};
    waited.answers[0].firstKeyMs = 0;
    QTest::newRow("first typed where the cursor waited") << waited << Seconds{std::nullopt, 3.0};
    KeptPaper laterRow = waited;  // only the first finished answer can have begun at its key
    laterRow.answers[1].firstKeyMs = 0;
    // Moves row 1 off 0 again, so it is timed from the start of the paper: 0.5 s.
    laterRow.answers[0].firstKeyMs = 100;
    QTest::newRow("a later answer from 0 is timed") << laterRow << Seconds{0.5, 3.0};
    QTest::newRow("no rows") << KeptPaper{} << Seconds{};
  }

  void secondsPerAnswer() {
    QFETCH(KeptPaper, paper);
    QFETCH(Seconds, seconds);
    // Optionals are compared element by element, so an untimed row must be empty; 0.0 would fail.
    QCOMPARE(::secondsPerAnswer(paper), seconds);
  }
};

QTEST_GUILESS_MAIN(FluencyTest)
#include "tst_fluency.moc"
