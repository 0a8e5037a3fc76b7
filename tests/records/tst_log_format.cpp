// The log's contract, tested once: every view of a log date made from the one time type, and what
// the writer writes read back by the reader as the same values.
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

#include "exercise_log.h"
#include "local_time.h"
#include "log_format.h"
#include "log_reader.h"

namespace {

// TZ set for one check and put back afterwards.
class ZoneScope {
 public:
  explicit ZoneScope(const QByteArray& zone) : old_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~ZoneScope() {
    old_.isNull() ? qunsetenv("TZ") : qputenv("TZ", old_);
    tzset();
  }

 private:
  QByteArray old_;
};

}  // namespace

class LogFormatTest : public QObject {
  Q_OBJECT

 private slots:
  // The civil date and time give the wall-clock seconds (written down, worked out by hand), the
  // date line's text, the CSV's text, and the date line reads back to the same moment.
  void dateViews_data() {
    QTest::addColumn<QList<int>>("civil");  // year, month, day, hour, minute, second
    QTest::addColumn<qint64>("wallSeconds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso");
    QTest::newRow("single-digit month and day, padded time")
        << QList<int>{2024, 3, 8, 9, 5, 7} << qint64{1709888707} << "2024年3月8日 09:05:07"
        << "2024-03-08 09:05:07";
    QTest::newRow("leap day") << QList<int>{2024, 2, 29, 13, 14, 15} << qint64{1709212455}
                              << "2024年2月29日 13:14:15"
                              << "2024-02-29 13:14:15";
    QTest::newRow("new year") << QList<int>{2027, 1, 1, 0, 0, 0} << qint64{1798761600}
                              << "2027年1月1日 00:00:00"
                              << "2027-01-01 00:00:00";
    QTest::newRow("last second before 1970")
        << QList<int>{1969, 12, 31, 23, 59, 59} << qint64{-1} << "1969年12月31日 23:59:59"
        << "1969-12-31 23:59:59";
    QTest::newRow("year of three digits")
        << QList<int>{999, 1, 1, 0, 0, 0} << qint64{-30641760000} << "999年1月1日 00:00:00"
        << "0999-01-01 00:00:00";
  }

  void dateViews() {
    QFETCH(QList<int>, civil);
    QFETCH(qint64, wallSeconds);
    QFETCH(QString, text);
    QFETCH(QString, iso);
    const LogTime t =
        LogTime::fromCivil(civil[0], civil[1], civil[2], civil[3], civil[4], civil[5]);
    QCOMPARE(t.wallSeconds(), wallSeconds);
    QCOMPARE(QString::fromStdString(t.text()), text);
    QCOMPARE(QString::fromStdString(t.isoText()), iso);
    QCOMPARE(parseLogDate(text.toStdString(), utf8LogWords()), std::optional<LogTime>(t));
  }

  // A date line written by hand for a day the month does not have is read the way the calendar
  // runs on, not refused.
  void dayPastTheMonthsEnd() {
    const auto t = parseLogDate("2024年2月31日 12:00:00", utf8LogWords());
    QVERIFY(t);
    QCOMPARE(t->wallSeconds(), qint64{1709380800});
    QCOMPARE(QString::fromStdString(t->text()), QStringLiteral("2024年3月2日 12:00:00"));
  }

  // The chart's time axis shows local time: a log date becomes the moment it names on this
  // machine, whatever zone the machine is in.
  void chartMilliseconds_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QList<int>>("civil");
    QTest::addColumn<qint64>("msecs");
    QTest::newRow("UTC") << QByteArray("UTC0") << QList<int>{2024, 3, 8, 14, 5, 9}
                         << qint64{1709906709000};
    QTest::newRow("China, eight hours ahead")
        << QByteArray("CST-8") << QList<int>{2024, 3, 8, 14, 5, 9} << qint64{1709877909000};
    QTest::newRow("New York on summer time")
        << QByteArray("EST5EDT,M3.2.0,M11.1.0") << QList<int>{2024, 7, 1, 12, 0, 0}
        << qint64{1719849600000};
  }

  void chartMilliseconds() {
    QFETCH(QByteArray, zone);
    QFETCH(QList<int>, civil);
    QFETCH(qint64, msecs);
    const LogTime t =
        LogTime::fromCivil(civil[0], civil[1], civil[2], civil[3], civil[4], civil[5]);
    ZoneScope scope(zone);
    QCOMPARE(t.localMsecs(), msecs);
    // And back: the moment, read on this machine's clock, is the log date again.
    const auto moment = std::chrono::system_clock::time_point(std::chrono::milliseconds(msecs));
    QCOMPARE(LogTime::localAt(moment), t);
  }

  // Write -> read -> the same values: date, questions with their signs and steps, score, time.
  void roundTrip_data() {
    QTest::addColumn<QList<int>>("civil");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("signs");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("score");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::newRow("worked example")
        << QList<int>{2024, 3, 8, 14, 5, 9}
        << QStringList{"37＋52＝", "80－15＝", "6×7＝", "56÷8＝",   "45＋9＝",
                       "71－38＝", "9×12＝",   "0÷5＝", "18＋66＝", "93－40＝"}
        << "＋－×÷" << 1 << "90" << 3 << 25;
    QTest::newRow("three steps and a fractional score")
        << QList<int>{2024, 2, 29, 9, 5, 7} << QStringList{"12÷4＋7×3＝", "8×6－15＝"} << "＋－×÷"
        << 3 << "93.33" << 75 << 3;
    QTest::newRow("operands of every form")
        << QList<int>{2025, 12, 31, 23, 59, 59}
        << QStringList{"1E15＋4.61168601413242E18＝", "-3×2.5＝", "1E-5÷1＝"} << "＋×÷" << 1
        << "66.67" << 0 << 59;
    // A form question's line is its text as shown; the paper's signs and steps are those of its
    // operators.
    QTest::newRow("填空, the blank at every place")
        << QList<int>{2026, 9, 1, 8, 0, 0}
        << QStringList{"□＋5＝12", "12－□＝7", "3×□＝24", "□÷4＝6", "8＋□－3＝9"} << "＋－×÷" << 2
        << "80" << 2 << 5;
    QTest::newRow("比大小 against a number and a question")
        << QList<int>{2026, 9, 2, 8, 0, 0} << QStringList{"3＋4○8", "9－2○3＋4", "6×7○40"}
        << "＋－×" << 1 << "100" << 1 << 0;
    QTest::newRow("有余数的除法, with and without a remainder")
        << QList<int>{2026, 9, 3, 8, 0, 0} << QStringList{"17÷5＝", "18÷6＝"} << "÷" << 1 << "50"
        << 0 << 40;
    QTest::newRow("括号 of two and three steps")
        << QList<int>{2026, 9, 4, 8, 0, 0}
        << QStringList{"（12－5）×3＝", "48÷（2＋6）＝", "30－（4＋6）×2＝"} << "＋－×÷" << 3
        << "66.67" << 1 << 30;
    QTest::newRow("every form mixed with plain questions")
        << QList<int>{2026, 9, 5, 8, 0, 0}
        << QStringList{"37＋52＝", "□＋5＝12", "3＋4○8", "17÷5＝", "（12－5）×3＝", "6×7＝"}
        << "＋－×÷" << 2 << "83.33" << 4 << 2;
    QTest::newRow("paper without questions at midnight")
        << QList<int>{2023, 12, 31, 0, 0, 0} << QStringList{} << "" << 0 << "0" << 0 << 0;
  }

  void roundTrip() {
    QFETCH(QList<int>, civil);
    QFETCH(QStringList, questions);
    QFETCH(QString, signs);
    QFETCH(int, steps);
    QFETCH(QString, score);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::filesystem::path file = dir.filePath(QStringLiteral("log.txt")).toStdString();
    const auto when = localTime(civil[0], civil[1], civil[2], civil[3], civil[4], civil[5]);
    {
      ExerciseLog log(file, [when] { return when; });
      log.beginPaper();
      for (const QString& q : questions) log.writeQuestion(q.toStdString());
      log.endPaper();
      log.beginHandIn();
      log.writeHandIn(score.toStdString(), std::to_string(minutes), std::to_string(seconds));
    }
    const LogContents read = readExerciseLog(file);
    QCOMPARE(read.skippedLines, std::uint64_t{0});
    QCOMPARE(read.papers.size(), std::size_t{1});
    const LogPaper& paper = read.papers[0];
    QCOMPARE(paper.when,
             LogTime::fromCivil(civil[0], civil[1], civil[2], civil[3], civil[4], civil[5]));
    QVERIFY(paper.complete);
    QStringList got;
    for (const std::string& q : read.questionsOf(paper)) got << QString::fromStdString(q);
    QCOMPARE(got, questions);
    QCOMPARE(paper.questionCount, std::uint32_t(questions.size()));
    QCOMPARE(QString::fromStdString(logSignsText(paper.signs)), signs);
    QCOMPARE(int{paper.steps}, steps);
    QCOMPARE(paper.handIns.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(formatScore(paper.handIns[0].score)), score);
    QCOMPARE(paper.handIns[0].minutes, minutes);
    QCOMPARE(paper.handIns[0].seconds, seconds);
  }

  // An answer key made from the log alone gives each question the answer its row takes.
  void answerOfLogQuestion_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::newRow("求得数") << "37＋52＝"
                            << "89";
    QTest::newRow("求得数 of three steps") << "12÷4＋7×3＝"
                                           << "24";
    QTest::newRow("填空") << "□＋5＝12"
                          << "7";
    QTest::newRow("填空 in the middle of three steps") << "8＋□－3＝9"
                                                       << "4";
    QTest::newRow("填空 of a divisor") << "12÷□＝3"
                                       << "4";
    QTest::newRow("比大小 less") << "3＋4○8"
                                 << "＜";
    QTest::newRow("比大小 equal, a question on the right") << "9－2○3＋4"
                                                           << "＝";
    QTest::newRow("比大小 greater") << "6×7○40"
                                    << "＞";
    QTest::newRow("有余数的除法") << "17÷5＝"
                                  << "3……2";
    QTest::newRow("a division without remainder") << "18÷6＝"
                                                  << "3";
    QTest::newRow("括号") << "（12－5）×3＝"
                          << "21";
    QTest::newRow("括号 inside three steps") << "30－（4＋6）×2＝"
                                             << "10";
  }

  void answerOfLogQuestion() {
    QFETCH(QString, question);
    QFETCH(QString, answer);
    const std::optional<std::string> got = ::answerOfLogQuestion(question.toStdString());
    QVERIFY2(got, qPrintable(question));
    QCOMPARE(QString::fromStdString(*got), answer);
  }

  void noAnswerForALineThatIsNoQuestion() {
    for (const char* line : {"", "成绩:90", "□＋□＝12", "3＋4○", "（12－5×3＝", "5÷0＝"})
      QVERIFY2(!::answerOfLogQuestion(line), line);
  }
};

QTEST_GUILESS_MAIN(LogFormatTest)
#include "tst_log_format.moc"
