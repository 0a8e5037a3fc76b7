// 每周报告: a child's week worked out from a fixture store over two weeks and more (three papers
// this week, two the week before, three before that), checked against the figures the book shows
// for the same papers; the rule for what to practise next; the page through the recording device,
// saved as a PDF of ours and through the real print queue; and the command line's --report.
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <numeric>

#include "answer_store.h"
#include "children_list.h"
#include "cups_queue.h"
#include "day_states.h"
#include "file_bytes.h"
#include "fluency.h"
#include "hand_in.h"
#include "kept_match.h"
#include "kept_paper.h"
#include "local_time.h"
#include "mistake_book.h"
#include "modal_box.h"
#include "paper_texts.h"
#include "progress_fixture.h"
#include "report_page.h"
#include "summary.h"
#include "weekly_figures.h"

using std::chrono::system_clock;

namespace {

const QString kProgram = QStringLiteral(SLB_PROGRESS_BINARY);
constexpr int kWaitMs = 180000;  // busy queues take a minute or more

KeptPaper paperAt(system_clock::time_point when, const std::vector<KeptRow>& rows,
                  const std::string& score) {
  KeptPaper p = keptPaper(when, rows);
  p.minutes = 1;  // a minute each, so the week's digits per minute are the papers' mean
  p.score = score;
  return p;
}

// Two weeks and the days before them. 4＋4 is wrong on Saturday 24 February and right on each of
// its days until it is learned on Wednesday 6 March; 7×8, 9＋5 and 8×9 go wrong on the way.
// Times: 2 s a row unless said (6×7, 5＋6 and 3×4 are slow).
std::vector<KeptPaper> fortnight() {
  return {
      paperAt(localTime(2024, 2, 24, 10, 0, 0), {{"4＋4＝", "8", "9", 2000}}, "0"),
      paperAt(localTime(2024, 2, 24, 11, 0, 0), {{"4＋4＝", "8", "8", 2000}}, "100"),
      paperAt(localTime(2024, 2, 25, 10, 0, 0), {{"4＋4＝", "8", "8", 2000}}, "100"),
      // The week before: Wednesday and Thursday.
      paperAt(localTime(2024, 2, 28, 17, 0, 0),
              {{"7×8＝", "56", "54", 2000},
               {"3＋4＝", "7", "7", 4000},
               {"6×7＝", "42", "42", 10000},
               {"4＋4＝", "8", "8", 12000}},
              "75"),
      paperAt(localTime(2024, 2, 29, 17, 0, 0),
              {{"7×8＝", "56", "56", 2000}, {"9＋5＝", "14", "13", 4000}}, "50"),
      // This week: Monday, Wednesday and Friday (Thursday's paper is never handed in).
      paperAt(localTime(2024, 3, 4, 17, 0, 0),
              {{"8×9＝", "72", ""}, {"7×8＝", "56", "56", 2000}, {"9＋5＝", "14", "14", 4000}},
              "66.67"),
      paperAt(localTime(2024, 3, 6, 17, 0, 0),
              {{"9＋5＝", "14", "14", 2000},
               {"8×9＝", "72", "72", 4000},
               {"5＋6＝", "11", "11", 12000},
               {"4＋4＝", "8", "8", 14000}},
              "100"),
      paperAt(
          localTime(2024, 3, 8, 9, 0, 0),
          {{"7×8＝", "56", "56", 2000}, {"8×9＝", "72", "72", 4000}, {"3×4＝", "12", "12", 11000}},
          "100"),
  };
}

// The folder's records as the book reads them.
struct Records {
  LogContents log;
  KeptDetails kept;
};

Records readRecords(const QString& folder) {
  Records r;
  r.log = readExerciseLog(QFile::encodeName(QDir(folder).filePath("题目.txt")).toStdString());
  r.kept = keptDetails(
      r.log,
      readAnswerStore(QFile::encodeName(QDir(folder).filePath("答题记录.sqlite")).toStdString()));
  return r;
}

void writeFortnight(const QString& folder) {
  handIn(folder, fortnight());
  drawnOnly(folder, QDateTime(QDate(2024, 3, 7), QTime(17, 0)), {QStringLiteral("6＋7＝")});
}

LocalDay dayOf(int y, int m, int d) {
  return LocalDay{std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(m)} /
                  std::chrono::day{static_cast<unsigned>(d)}};
}

QString pdfText(const QByteArray& pdf) {
  QTemporaryFile file;
  if (!file.open()) return {};
  file.write(pdf);
  file.close();
  // The CJK font draws 月 and 日 with the glyphs of the radicals ⽉ and ⽇, which read back as
  // those.
  return cupsQueue::runTool(QStringLiteral("pdftotext"), {"-layout", file.fileName(), "-"})
      .normalized(QString::NormalizationForm_KC);
}

QString pdfInfo(const QString& path) {
  return cupsQueue::runTool(QStringLiteral("pdfinfo"), {path});
}

// The first page as a small grey picture, as pdftoppm draws it.
QImage pagePicture(const QString& pdf, const QString& stem) {
  cupsQueue::runTool(QStringLiteral("pdftoppm"),
                     {"-r", "24", "-gray", "-singlefile", "-png", pdf, stem});
  return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// The mean of the pixels' differences, 0 to 255.
double meanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
  return sum / (a.width() * a.height());
}

struct Run {
  int status = -1;
  QString errors;
};

Run runProgram(const QStringList& args, const QString& folder) {
  QProcess p;
  p.setWorkingDirectory(folder);
  // Qt says on stderr where it went without a runtime folder; a desktop session has one.
  static QTemporaryDir runtime;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  p.setProcessEnvironment(environment);
  p.start(kProgram, args);
  p.waitForFinished(30000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromLocal8Bit(p.readAllStandardError()).trimmed()};
}

// Presses a button of the report dialog once it is open, after choosing the week; a dialog still
// open after the press (a refused file) is closed, and says so.
std::shared_ptr<bool> inReportDialog(const QString& button, int week = 0,
                                     std::shared_ptr<bool> stayedOpen = std::make_shared<bool>()) {
  QTimer::singleShot(50, [button, week, stayedOpen] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      inReportDialog(button, week, stayedOpen);
      return;
    }
    dialog->findChild<QComboBox*>(QStringLiteral("reportWeekBox"))->setCurrentIndex(week);
    QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    *stayedOpen = dialog->isVisible();
    if (*stayedOpen) dialog->reject();
  });
  return stayedOpen;
}

const QString kRefused = QStringLiteral(
    "不能写入 %1：这个文件不是算灵宝导出的 "
    "CSV、图表或报告（可能是练习记录、答题记录、设置或孩子名单），"
    "请换一个文件名。");

}  // namespace

Q_DECLARE_METATYPE(LocalDay)
Q_DECLARE_METATYPE(system_clock::time_point)
Q_DECLARE_METATYPE(std::vector<KeptRow>)

class WeeklyReportTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    keepTestSettings();
    QVERIFY(dir_.isValid());
    writeFortnight(dir_.path());
  }

  // The week's days as the child's daily task judges them, as the picker and the family strip do;
  // without a task every day asks for practice and a paper handed in makes it done.
  void daysFollowTheTask() {
    const LocalDay monday = dayOf(2024, 3, 4);
    auto paper = [](int day, int hour) {
      KeptPaper p = keptPaper(localTime(2024, 3, day, hour, 0, 0), {{"1＋1＝", "2", "2"}});
      p.handedInAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           localTime(2024, 3, day, hour, 0, 0).time_since_epoch())
                           .count();
      p.drawnAtMs = p.handedInAtMs - 60'000;
      return p;
    };
    // Monday two papers, Tuesday one, Saturday one; measured on Sunday evening.
    const std::vector<KeptPaper> papers{paper(4, 9), paper(4, 18), paper(5, 9), paper(9, 10)};
    const auto now = localTime(2024, 3, 10, 20, 0, 0);
    DailyTask twoOnWeekdays;
    twoOnWeekdays.newPapers = 2;
    twoOnWeekdays.weekdays = {true, true, true, true, true, false, false};
    using S = DayState;
    QCOMPARE(
        weekDayStates(twoOnWeekdays, papers, monday, now),
        (WeekDayStates{S::kDone, S::kPartly, S::kNot, S::kNot, S::kNot, S::kNoTask, S::kNoTask}));
    QCOMPARE(weekDayStates(DailyTask{}, papers, monday, now),
             (WeekDayStates{S::kDone, S::kDone, S::kNot, S::kNot, S::kNot, S::kDone, S::kNot}));
  }

  void figures_data() {
    QTest::addColumn<LocalDay>("day");
    QTest::addColumn<system_clock::time_point>("now");
    QTest::addColumn<int>("papers");
    QTest::addColumn<int>("unfinished");
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("perMinute");  // this week's, the week before's; "-" for none
    QTest::addColumn<QString>("daysDone");   // Monday first
    QTest::addColumn<int>("daysCounted");    // the days of the week there have been so far
    QTest::addColumn<int>("learned");
    QTest::addColumn<int>("due");
    QTest::addColumn<int>("inBook");
    QTest::addColumn<QString>("next");
    const QString moreTimes = QStringLiteral("下周多练乘法，特别是 8×9＝72、3×4＝12 和 6×7＝42。");
    QTest::newRow("this week, on its Friday")
        << dayOf(2024, 3, 8) << localTime(2024, 3, 8, 18, 0, 0) << 3 << 1 << "88.89"
        << "5.7 4.0"
        << "1010100" << 5 << 1 << 0 << 3 << moreTimes;
    // Seen a week later, the week ends on its Sunday: 9＋5 is due by then, 7×8 only later.
    QTest::newRow("the same week from its Monday, a week later")
        << dayOf(2024, 3, 4) << localTime(2024, 3, 15, 12, 0, 0) << 3 << 1 << "88.89"
        << "5.7 4.0"
        << "1010100" << 7 << 1 << 1 << 3 << moreTimes;
    // 4＋4 is not learned yet, 7×8 and 9＋5 due, the answers after the Sunday not yet known.
    QTest::newRow("the week before")
        << dayOf(2024, 3, 3) << localTime(2024, 3, 8, 18, 0, 0) << 2 << 0 << "62.5"
        << "4.0 0.7"
        << "0011000" << 7 << 0 << 2 << 3
        << QStringLiteral("下周多练乘法，特别是 7×8＝56 和 6×7＝42。");
    QTest::newRow("a week without papers")
        << dayOf(2024, 3, 20) << localTime(2024, 3, 20, 12, 0, 0) << 0 << 0 << "-"
        << "- -"
        << "0000000" << 3 << 0 << 3 << 3 << moreTimes;
  }

  void figures() {
    QFETCH(LocalDay, day);
    QFETCH(system_clock::time_point, now);
    const Records r = readRecords(dir_.path());
    const std::vector<KeptPaper>& papers = r.kept.store.papers;
    const WeeklyFigures f = weeklyFigures(r.log, papers, day, now,
                                          weekDayStates(DailyTask{}, papers, mondayOf(day), now));

    auto figure = [](const std::optional<double>& v) {
      return v ? QString::number(*v, 'f', 1) : QStringLiteral("-");
    };
    QTEST(f.papers, "papers");
    QTEST(f.unfinished, "unfinished");
    QTEST(f.meanScore ? scoreText(*f.meanScore) : QStringLiteral("-"), "mean");
    QTEST(figure(f.digitsPerMinute) + ' ' + figure(f.digitsPerMinuteBefore), "perMinute");
    QString done;
    for (const DayState d : f.days) done += d == DayState::kDone ? u'1' : u'0';
    QTEST(done, "daysDone");
    QTEST(f.daysWithTask, "daysCounted");
    QCOMPARE(f.daysToCome, 7 - f.daysWithTask);
    QTEST(f.learned, "learned");
    QTEST(static_cast<int>(f.due), "due");
    QTEST(static_cast<int>(f.inBook), "inBook");
    QTEST(f.next, "next");

    // The book's own figures for the same papers: its summary line over the week's rows, each
    // paper's 每分钟写对 column, its mistake book and fact map at the week's end.
    const LocalDay monday = mondayOf(day);
    std::vector<int> rows;
    std::vector<double> perMinute;
    for (std::size_t i = 0; i < r.log.papers.size(); ++i) {
      const LogPaper& p = r.log.papers[i];
      const QDate date = QDateTime::fromSecsSinceEpoch(p.when.wallSeconds(), Qt::UTC).date();
      const LocalDay d = dayOf(date.year(), date.month(), date.day());
      if (d < monday || d > monday + std::chrono::days{6}) continue;
      rows.push_back(static_cast<int>(i));
      if (const KeptPaper* kept = r.kept.paperOf(static_cast<int>(i)))
        perMinute.push_back(*digitsCorrectPerMinute(*kept));
    }
    const ProgressSummary summary = summarize(r.log, rows);
    QCOMPARE(f.papers, summary.handedIn);
    QCOMPARE(f.papers + f.unfinished, summary.papers);
    QCOMPARE(f.meanScore.has_value(), summary.meanScore.has_value());
    if (f.meanScore) QCOMPARE(*f.meanScore, *summary.meanScore);
    if (!perMinute.empty())
      QCOMPARE(*f.digitsPerMinute,
               std::accumulate(perMinute.begin(), perMinute.end(), 0.0) / perMinute.size());
    const auto end =
        std::min(now, startOfDay(monday + std::chrono::days{7}) - std::chrono::milliseconds{1});
    std::vector<KeptPaper> known;
    for (const KeptPaper& p : papers)
      if (p.handedInAtMs <= msSinceEpoch(end)) known.push_back(p);
    const MistakeBook book = buildMistakeBook(known, end);
    QCOMPARE(f.due, book.dueCount);
    QCOMPARE(f.inBook, book.items.size());
    const FactMap map = buildFactMap(known, end);
    for (std::size_t op = 0; op < kFactOperations; ++op) {
      std::size_t wrong = 0, slow = 0;
      for (const FactCell& cell : map.tables[op].cells) {
        wrong += cell.state == FactState::kWrongRecently;
        slow += cell.state == FactState::kRightSlow;
      }
      QCOMPARE(f.wrong[op].size(), wrong);
      QCOMPARE(f.slow[op].size(), slow);
      for (const FactCellRef& ref : f.wrong[op])
        QCOMPARE(map.tables[op].cell(ref.row, ref.column).state, FactState::kWrongRecently);
      for (const FactCellRef& ref : f.slow[op])
        QCOMPARE(map.tables[op].cell(ref.row, ref.column).state, FactState::kRightSlow);
    }
  }

  // The rule for the sentence, on papers of a Wednesday, 6 March 2024.
  void next_data() {
    QTest::addColumn<std::vector<KeptRow>>("rows");
    QTest::addColumn<QString>("next");
    QTest::newRow("the operation with more wrong or slow facts")
        << std::vector<KeptRow>{{"9＋5＝", "14", "13", 2000},
                                {"3×4＝", "12", "12", 9000},
                                {"6×7＝", "42", "42", 16000}}
        << QStringLiteral("下周多练乘法，特别是 3×4＝12 和 6×7＝42。");
    QTest::newRow("as many: the one with more wrong ones, wrong facts named first")
        << std::vector<KeptRow>{{"3×4＝", "12", "12", 2000},
                                {"6×7＝", "42", "42", 9000},
                                {"5＋6＝", "11", "11", 16000},
                                {"9＋5＝", "14", "13", 18000}}
        << QStringLiteral("下周多练加法，特别是 9＋5＝14 和 5＋6＝11。");
    QTest::newRow("three named, the most missed first")
        << std::vector<KeptRow>{{"2×3＝", "6", "5", 2000},
                                {"4×5＝", "20", "2", 4000},
                                {"7×8＝", "56", "5", 6000},
                                {"8×9＝", "72", "7", 8000},
                                {"8×9＝", "72", "71", 10000}}
        << QStringLiteral("下周多练乘法，特别是 8×9＝72、2×3＝6 和 4×5＝20。");
    QTest::newRow("no fact to work on, a mistake due")
        << std::vector<KeptRow>{{"12÷4＋7×3＝", "24", "21", 2000}, {"3＋4＝", "7", "7", 4000}}
        << QStringLiteral("下周先把到期的 1 道错题复习完，再做新题。");
    QTest::newRow("right and quick")
        << std::vector<KeptRow>{{"3＋4＝", "7", "7", 2000}, {"6×7＝", "42", "42", 4000}}
        << QStringLiteral("做过的题又对又快：下周可以放大数的范围，或者加一种运算。");
    QTest::newRow("nothing handed in")
        << std::vector<KeptRow>{}
        << QStringLiteral("这周没有交卷：下周做 3 到 4 天，每天十分钟就好。");
  }

  void next() {
    QFETCH(std::vector<KeptRow>, rows);
    const auto wednesday = localTime(2024, 3, 6, 17, 0, 0);
    std::vector<KeptPaper> papers;
    LogContents log;
    if (!rows.empty()) {
      papers.push_back(paperAt(wednesday, rows, "50"));
      LogPaper paper;
      paper.when = LogTime::localAt(wednesday);
      paper.questionCount = static_cast<int>(rows.size());
      paper.handIns.push_back(LogHandIn{50, 1, 0});
      log.papers.push_back(paper);
    }
    const LocalDay day = dayOf(2024, 3, 6);
    QTEST(weeklyFigures(
              log, papers, day, wednesday + std::chrono::hours{1},
              weekDayStates(DailyTask{}, papers, mondayOf(day), wednesday + std::chrono::hours{1}))
              .next,
          "next");
  }

  // 每周报告… → 打印…: the page drawn on the printer the book prints with, one job of one page.
  void printedFromTheBook() {
    ProgressFixture f;
    writeFortnight(f.folder());
    QVERIFY(f.open({.now = [] { return localTime(2024, 3, 8, 18, 0, 0); }}));
    inReportDialog(QStringLiteral("printReportButton"));
    f.press(QStringLiteral("weeklyReportButton"));
    QCOMPARE(f.printed.size(), 1);
    QCOMPARE(f.printed[0].events, (QStringList{"open", "drawing", "close"}));
    QCOMPARE(f.printed[0].pdfs.size(), 1);
    const QString text = pdfText(f.printed[0].pdfs[0]);
    QVERIFY2(text.contains(QStringLiteral("2024年3月4日—3月10日")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("完成 3 / 5 天")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("平均成绩 88.89")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("下周多练乘法")), qPrintable(text));
    QVERIFY2(text.contains(QDir(f.folder()).dirName()), qPrintable(text));  // no child: the folder
  }

  // 存为 PDF…: a new file, then ours replaced by another week, then someone else's PDF refused.
  void savedFromTheBook() {
    ProgressFixture f;
    writeFortnight(f.folder());
    QVERIFY(f.open({.now = [] { return localTime(2024, 3, 8, 18, 0, 0); }}));
    f.saveAs = f.path(QStringLiteral("周报.pdf"));
    inReportDialog(QStringLiteral("saveReportButton"));
    f.press(QStringLiteral("weeklyReportButton"));
    QVERIFY(QFile::exists(f.saveAs));
    QCOMPARE(f.suggestedNames.value(0),
             f.path(QDir(f.folder()).dirName() + QStringLiteral("-每周报告-2024-03-04.pdf")));
    QVERIFY(pdfInfo(f.saveAs).contains(QStringLiteral("Creator:         suanlingbao-progress")));
    QVERIFY(pdfInfo(f.saveAs).contains(QStringLiteral("每周报告")));

    inReportDialog(QStringLiteral("saveReportButton"), 1);  // 上周
    f.press(QStringLiteral("weeklyReportButton"));
    QVERIFY(pdfText(fileBytes(f.saveAs)).contains(QStringLiteral("2024年2月26日—3月3日")));

    // A PDF of someone else's, made by Qt too but not by us.
    f.saveAs = f.path(QStringLiteral("别人的.pdf"));
    {
      QPdfWriter other(f.saveAs);
      other.setCreator(QStringLiteral("another program"));
      QPainter(&other).drawText(100, 100, QStringLiteral("成绩单"));
    }
    const QByteArray before = fileBytes(f.saveAs);
    ModalAnswerer answerer;
    const std::shared_ptr<bool> stayedOpen = inReportDialog(QStringLiteral("saveReportButton"));
    f.press(QStringLiteral("weeklyReportButton"));
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].text, kRefused.arg(QDir::toNativeSeparators(f.saveAs)));
    QCOMPARE(fileBytes(f.saveAs), before);
    QVERIFY(*stayedOpen);  // for another name
  }

  // Through the real queue: one page, its lines those of the page saved as a PDF.
  void printedThroughCups() {
    const QString noQueue = cupsQueue::whyNoQueue();
    if (!noQueue.isEmpty()) QSKIP(qPrintable(noQueue));
    const QString out = cupsQueue::outputDir();
    QVERIFY2(!out.isEmpty(), "scripts/printer outdir gave nothing");
    ProgressFixture f;
    writeFortnight(f.folder());
    const auto now = localTime(2024, 3, 8, 18, 0, 0);
    const QString job = cupsQueue::uniqueJobName(QStringLiteral("slb-weekly-report"));
    QVERIFY(f.open({.printers = cupsQueue::printerNamed(job), .now = [now] { return now; }}));
    inReportDialog(QStringLiteral("printReportButton"));
    f.press(QStringLiteral("weeklyReportButton"));

    const cupsQueue::JobPdf printed = cupsQueue::waitForPdfOf(job, out, kWaitMs);
    QVERIFY2(printed.missing.isEmpty(), qPrintable(printed.missing));
    QCOMPARE(cupsQueue::waitForPages(printed.path, kWaitMs), 1);
    // The text does not read back from the queue's PDF (its fonts are re-encoded), so the page
    // is compared as a picture with the same page saved as a PDF: the same grids in the same
    // colours in the same places.
    const Records r = readRecords(f.folder());
    const LocalDay friday = dayOf(2024, 3, 8);
    const WeeklyFigures figures =
        weeklyFigures(r.log, r.kept.store.papers, friday, now,
                      weekDayStates(DailyTask{}, r.kept.store.papers, mondayOf(friday), now));
    QTemporaryDir pictures;
    const QString saved = pictures.filePath(QStringLiteral("saved.pdf"));
    writeFile(saved, weeklyReportPdf(figures, QDir(f.folder()).dirName(), QDate(2024, 3, 8)));
    const QImage queue = pagePicture(printed.path, pictures.filePath(QStringLiteral("queue")));
    QFile::remove(printed.path);
    const QImage page = pagePicture(saved, pictures.filePath(QStringLiteral("saved")));
    QCOMPARE(queue.size(), page.size());
    QVERIFY2(meanDifference(queue, page) < 4,
             qPrintable(QString::number(meanDifference(queue, page))));
    // and not a blank page: the same against an empty one differs plainly
    QImage blank = page;
    blank.fill(Qt::white);
    QVERIFY(meanDifference(queue, blank) > 8);
  }

  void commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("existing");  // what OUT holds before: "", "ours", "other", "log"
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("title");  // the PDF's title, or the error's start
    const QString week = QStringLiteral("每周报告 · 小明 · 2024年3月4日—3月10日");
    QTest::newRow("--child and --week")
        << QStringList{"--report", "out.pdf", "--child", "小明", "--week", "2024-03-06"} << "" << 0
        << week;
    QTest::newRow("--week first, a Sunday")
        << QStringList{"--report", "out.pdf", "--week", "2024-03-10", "--child", "小明"} << "" << 0
        << week;
    QTest::newRow("the folder, named by its child's name")
        << QStringList{"--report", "out.pdf", "xm", "--week", "2024-03-04"} << "" << 0 << week;
    QTest::newRow("this week without --week")
        << QStringList{"--report", "out.pdf", "--child", "小明"} << "" << 0
        << QStringLiteral("每周报告 · 小明 · %1").arg([] {
             const QDate m = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
             const QDate s = m.addDays(6);
             return QStringLiteral("%1年%2月%3日—%4月%5日")
                 .arg(m.year())
                 .arg(m.month())
                 .arg(m.day())
                 .arg(s.month())
                 .arg(s.day());
           }());
    QTest::newRow("a report of ours replaced")
        << QStringList{"--report", "out.pdf", "--child", "小明", "--week", "2024-03-06"} << "ours"
        << 0 << week;
    QTest::newRow("someone else's PDF kept")
        << QStringList{"--report", "out.pdf", "--child", "小明", "--week", "2024-03-06"} << "other"
        << 1 << kRefused.arg("out.pdf");
    QTest::newRow("the log kept") << QStringList{"--report", "xm/题目.txt", "--child", "小明"}
                                  << "log" << 1 << kRefused.arg("xm/题目.txt");
    QTest::newRow("a week that is no day")
        << QStringList{"--report", "out.pdf", "--child", "小明", "--week", "2024-02-30"} << "" << 1
        << QStringLiteral("--week 后面要写那一周里的一天，例如 2024-03-08。");
    QTest::newRow("--week without a day")
        << QStringList{"--report", "out.pdf", "--child", "小明", "--week"} << "" << 1
        << QStringLiteral("--week 后面要写那一周里的一天，例如 2024-03-08。");
  }

  void commandLine() {
    QFETCH(QStringList, args);
    QFETCH(QString, existing);
    QTemporaryDir root;
    // A folder named otherwise than its child, as the first child's home folder is.
    const QString folder = QDir(root.path()).filePath(QStringLiteral("xm"));
    QVERIFY(QDir().mkpath(folder));
    writeFortnight(folder);
    QFile::remove(ChildrenList::defaultFile());
    ChildrenList().add(QStringLiteral("小明"), folder);
    const QString out = QDir(root.path()).filePath(args.at(1));
    if (existing == QStringLiteral("ours"))
      writeFile(out, weeklyReportPdf(WeeklyFigures{}, QStringLiteral("小红"), QDate(2024, 1, 1)));
    if (existing == QStringLiteral("other")) {
      QPdfWriter other(out);
      other.setCreator(QStringLiteral("another program"));
      QPainter(&other).drawText(100, 100, QStringLiteral("成绩单"));
    }
    const QByteArray before = fileBytes(out);

    const Run run = runProgram(args, root.path());
    QTEST(run.status, "status");
    QFETCH(QString, title);
    if (run.status != 0) {
      QVERIFY2(run.errors.startsWith(title), qPrintable(run.errors));
      QCOMPARE(fileBytes(out), before);
      return;
    }
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors));
    const QString info = pdfInfo(out);
    QVERIFY2(info.contains(QStringLiteral("Title:           ") + title), qPrintable(info));
    QVERIFY(info.contains(QStringLiteral("Pages:           1")));
  }
};

QTEST_MAIN(WeeklyReportTest)
#include "tst_weekly_report.moc"
