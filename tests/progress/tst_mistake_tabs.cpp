// The progress book's 错题本 and 熟练度 tabs, offscreen, on a real log and a real answer store:
// what the tables, the grid and the hover texts show, and the three buttons of the mistake book
// (a review started in the log's folder, the mistake paper and its answer key printed).
#include <QAccessible>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "answer_store.h"
#include "fact_map_tab.h"
#include "file_bytes.h"
#include "kept_paper.h"
#include "modal_box.h"
#include "progress_fixture.h"
#include "progress_window.h"
#include "review_program.h"

namespace {

// A day as the tabs show it, in the log's style.
QString day(int daysAgo) {
  return QDate::currentDate().addDays(-daysAgo).toString(QStringLiteral("yyyy年M月d日"));
}
// A day as the CSV writes it, for a spreadsheet.
QString csvDay(int daysAgo) {
  return QDate::currentDate().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd"));
}

// With SLB_PROGRESS_SCREENSHOTS set to a folder, the window as the test left it, for a look
// (run under scripts/x11-desktop with QT_QPA_PLATFORM=xcb).
void screenshot(QWidget& window, const QString& name) {
  const QString folder = qEnvironmentVariable("SLB_PROGRESS_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QTest::qWait(300);
  window.grab().save(QDir(folder).filePath(name));
}

QStringList rowsOf(const QTableView* view) {
  QStringList rows;
  const QAbstractItemModel* m = view->model();
  for (int r = 0; r < m->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
    rows << cells.join(" | ");
  }
  return rows;
}

}  // namespace

class MistakeTabsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ProgressFixture> f_;

  // Three mistakes in the book (two due), one learned; facts answered fast, slow and wrong.
  void handInHistory() {
    f_->handIn(
        {keptPaper(noon(20), {{"2＋2＝", "4", "5"}}), keptPaper(noon(20), {{"2＋2＝", "4", "4"}}),
         keptPaper(noon(19), {{"2＋2＝", "4", "4"}}), keptPaper(noon(16), {{"2＋2＝", "4", "4"}}),
         keptPaper(noon(9), {{"2＋2＝", "4", "4", 1500}}),
         keptPaper(noon(3), {{"6×7＝", "42", "42", 5000},
                             {"9＋9＝", "18", "", std::nullopt},
                             {"7×8＝", "56", "54", 9000}}),
         keptPaper(noon(2), {{"9＋9＝", "18", "18", 2000}, {"13－5＝", "8", "8", 8000}}),
         keptPaper(noon(0), {{"3×3＝", "9", "6", 2000}}),
         keptPaper(noon(0), {{"3×3＝", "9", "9", 2000}})});
  }

  ProgressWindow* openWindow(ProgressOptions options = {}) {
    return f_->open(std::move(options)) ? &f_->window() : nullptr;
  }

 private slots:
  void init() { f_ = std::make_unique<ProgressFixture>(); }

  void mistakeBook() {
    handInHistory();
    // A clock of its own: an hour past today's papers, whenever the test runs.
    auto w = openWindow({.now = [] { return noon(0) + std::chrono::hours(1); }});
    QVERIFY(w);
    auto* tabs = f_->control<QTabWidget>("progressTabs");
    QVERIFY(tabs);
    tabs->setCurrentWidget(f_->control<QWidget>("mistakeBookTab"));

    // The box in words, and the first day each can be learned: right on every due day from now.
    QCOMPARE(rowsOf(f_->control<QTableView>("mistakeTable")),
             (QStringList{
                 "7×8＝ | 56 | 54 | 1 | 第 1 轮，共 4 轮 | " + day(3) + " 该复习了 | " + day(-11),
                 "9＋9＝ | 18 | 18、（空） | 1 | 第 2 轮，共 4 轮 | " + day(1) + " 该复习了 | " +
                     day(-10),
                 "3×3＝ | 9 | 9、6 | 1 | 第 2 轮，共 4 轮 | " + day(-1) + " | " + day(-11)}));
    QStringList titles;
    const QAbstractItemModel* items = f_->control<QTableView>("mistakeTable")->model();
    for (int c = 0; c < items->columnCount(); ++c)
      titles << items->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"题目", "正确答案", "最近写的", "错的次数", "轮次", "下次复习",
                                  "最早学会"}));
    QVERIFY(f_->control<QLabel>("mistakeRules")->isVisible());
    QCOMPARE(f_->control<QLabel>("mistakeRules")->text(),
             QStringLiteral("做对一次，隔 1 天再考；再对，隔 3 天；再对，隔 7 天；再对就学会了。"
                            "做错就从头来。"));
    // The selected paper's key and the mistakes' key are told apart by their names.
    QCOMPARE(f_->control<QPushButton>("printMistakeAnswersButton")->text(),
             QStringLiteral("打印错题答案"));
    QVERIFY(f_->control<QPushButton>("answerKeyButton")->text() !=
            f_->control<QPushButton>("printMistakeAnswersButton")->text());
    QCOMPARE(rowsOf(f_->control<QTableView>("learnedTable")),
             (QStringList{"2＋2＝ | 4 | 1 | " + day(9)}));
    QCOMPARE(f_->control<QLabel>("mistakeSummary")->text(),
             QStringLiteral("今天要复习 2 道错题；错题本里共 3 道，已经学会 1 道。"));
    screenshot(*w, QStringLiteral("mistakes.png"));

    // The mistake paper and its key, each a worksheet on one page: a heading with the day and
    // the child's folder on the name's line, the due items most overdue first, each key answer
    // on its question's line.
    QTest::mouseClick(f_->control<QPushButton>("printMistakesButton"), Qt::LeftButton);
    QTest::mouseClick(f_->control<QPushButton>("printMistakeAnswersButton"), Qt::LeftButton);
    QCOMPARE(f_->printed.size(), 2);
    const QString title = QStringLiteral("错题复习 · %1")
                              .arg(QDate::currentDate().toString(QStringLiteral("yyyy年M月d日")));
    QCOMPARE(f_->printed[0].pages.size(), 1);
    QCOMPARE(f_->printed[1].pages.size(), 1);
    const DrawnPage& sheet = f_->printed[0].pages[0];
    const DrawnPage& key = f_->printed[1].pages[0];
    const QStringList sheetTexts = textsOf(sheet);
    const QStringList keyTexts = textsOf(key);
    QCOMPARE(sheetTexts.first(), title);
    QCOMPARE(keyTexts.first(), title + QStringLiteral("　答案"));
    for (const QStringList& texts : {sheetTexts, keyTexts}) {
      for (const char* label : {"姓名", "日期", "用时", "得分"})
        QVERIFY2(texts.contains(QString::fromUtf8(label)), qPrintable(texts.join(' ')));
      // The folder's name on the name's line, cut to its width.
      const QString child = QDir(f_->folder()).dirName();
      QVERIFY2(std::any_of(texts.begin(), texts.end(),
                           [&](const QString& t) {
                             return t == child || (t.endsWith(QStringLiteral("…")) &&
                                                   child.startsWith(t.chopped(1)) && t.size() > 4);
                           }),
               qPrintable(texts.join('|')));
      QVERIFY(texts.indexOf("7×8＝") < texts.indexOf("9＋9＝"));
    }
    QVERIFY(!sheetTexts.contains("56") && !sheetTexts.contains("18"));
    for (const auto& [question, answer] : {std::pair{"7×8＝", "56"}, std::pair{"9＋9＝", "18"}}) {
      const DrawnText* q = findText(key, question);
      const DrawnText* a = findText(key, answer);
      QVERIFY(q && a);
      QCOMPARE(findText(sheet, question)->mm, q->mm);  // the key lies over its sheet
      QVERIFY(std::abs(q->mm.bottom() - a->mm.bottom()) < 1);
      QVERIFY(a->mm.left() > q->mm.right());
    }
  }

  // A hand-in that reaches the log and the store shows in the book without a click.
  void refreshesOnHandIn() {
    handInHistory();
    auto w = openWindow();
    QVERIFY(w);
    QSignalSpy shown(w, &ProgressWindow::logShown);
    f_->handIn({keptPaper(noon(0), {{"7×8＝", "56", "56", 3000}, {"8×8＝", "64", "46", 6000}})});
    QVERIFY(shown.wait(10000));
    const QStringList rows = rowsOf(f_->control<QTableView>("mistakeTable"));
    QCOMPARE(rows.size(), 4);
    QVERIFY2(rows[0].startsWith("9＋9＝"), qPrintable(rows[0]));
    QVERIFY2(rows.contains("8×8＝ | 64 | 46 | 1 | 第 1 轮，共 4 轮 | " + day(0) + " 该复习了 | " +
                           day(-11)),
             qPrintable(rows.join('\n')));
  }

  void factMap() {
    handInHistory();
    auto w = openWindow();
    QVERIFY(w);
    auto* tabs = f_->control<QTabWidget>("progressTabs");
    tabs->setCurrentWidget(f_->control<QWidget>("factMapTab"));

    auto* times = f_->control<QTableWidget>("factGrid2");
    QTableWidgetItem* wrong = times->item(7, 8);
    QCOMPARE(wrong->text(), QStringLiteral("56"));
    QCOMPARE(wrong->background().color(), FactMapTab::stateColour(FactState::kWrongRecently));
    const QString hover = wrong->toolTip();
    QVERIFY2(hover.startsWith(QStringLiteral("7×8＝56\n最近做错\n共做 1 次，对 0 次\n")),
             qPrintable(hover));
    QVERIFY2(hover.contains(day(3) + QStringLiteral(" 12:00:00  写了 54  ×  4.0 秒")),
             qPrintable(hover));
    QCOMPARE(times->item(6, 7)->background().color(),
             FactMapTab::stateColour(FactState::kRightSlow));
    QCOMPARE(times->item(3, 3)->background().color(),
             FactMapTab::stateColour(FactState::kWrongRecently));
    QCOMPARE(times->item(1, 1)->background().style(), Qt::NoBrush);
    auto* plus = f_->control<QTableWidget>("factGrid0");
    QCOMPARE(plus->item(2, 2)->background().color(),
             FactMapTab::stateColour(FactState::kRightFast));
    auto* minus = f_->control<QTableWidget>("factGrid1");
    QCOMPARE(minus->item(8, 5)->background().color(),
             FactMapTab::stateColour(FactState::kRightSlow));
    QVERIFY(minus->item(8, 5)->toolTip().startsWith(QStringLiteral("13－5＝8")));

    // The last 30 days, today included: 2＋2 five times, 9＋9 twice (once empty); 13－5 once;
    // 7×8, 6×7 and 3×3 twice; no division.
    QCOMPARE(f_->control<QLabel>("figures0")->text(),
             QStringLiteral("加法：最近 30 天 7 题，正确 71%，每题中位 1.8 秒"));
    QCOMPARE(f_->control<QLabel>("figures1")->text(),
             QStringLiteral("减法：最近 30 天 1 题，正确 100%，每题中位 6.0 秒"));
    QCOMPARE(f_->control<QLabel>("figures2")->text(),
             QStringLiteral("乘法：最近 30 天 4 题，正确 50%，每题中位 3.0 秒"));
    QCOMPARE(f_->control<QLabel>("figures3")->text(), QStringLiteral("除法：最近 30 天没有做过"));
  }

  // Only the operations the child practises, ＋ and － up to the child's limit within 20; the
  // switch shows all. The key says when a cell turns green; a screen reader hears each cell.
  void factMapFollowsTheChild() {
    KeptPaper within20 = keptPaper(noon(1), {{"19＋7＝", "26", "26", 2000},
                                             {"16＋17＝", "33", "35", 6000},
                                             {"15－8＝", "7", "7", 9000}});
    within20.settings.addEnabled = within20.settings.subEnabled = true;
    within20.settings.addLimit = within20.settings.subLimit = "20";
    f_->handIn({within20});
    auto w = openWindow();
    QVERIFY(w);
    f_->control<QTabWidget>("progressTabs")->setCurrentWidget(f_->control<QWidget>("factMapTab"));
    for (const char* shown : {"factBox0", "factBox1"})
      QVERIFY(f_->control<QWidget>(shown)->isVisible());
    for (const char* hidden : {"factBox2", "factBox3"})
      QVERIFY(!f_->control<QWidget>(hidden)->isVisible());
    screenshot(*w, QStringLiteral("fact-map.png"));
    f_->control<QCheckBox>("showAllOperations")->click();
    for (const char* shown : {"factBox2", "factBox3"})
      QVERIFY(f_->control<QWidget>(shown)->isVisible());

    auto* plus = f_->control<QTableWidget>("factGrid0");
    QCOMPARE(plus->rowCount(), 20);
    QCOMPARE(plus->item(19, 7)->background().color(),
             FactMapTab::stateColour(FactState::kRightFast));
    QCOMPARE(plus->item(16, 17)->background().color(),
             FactMapTab::stateColour(FactState::kWrongRecently));
    QCOMPARE(f_->control<QTableWidget>("factGrid2")->rowCount(), 10);
    QVERIFY(f_->control<QLabel>("factMapRule")->text().contains(QStringLiteral("最近三次都做对")));
    QVERIFY(f_->control<QLabel>("factMapRule")->text().contains(QStringLiteral("3 秒")));

    // What QAccessible hands a screen reader: the table's name, and the cell's fact, state and
    // last answers.
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(plus);
    QVERIFY(grid);
    QCOMPARE(grid->text(QAccessible::Name), QStringLiteral("加法熟练度表"));
    QAccessibleTableInterface* table = grid->tableInterface();
    QVERIFY(table);
    QAccessibleInterface* cell = table->cellAt(16, 17);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("16＋17＝33，最近做错，最近写了 35 ×"));
    for (const char* name : {"paperTable", "mistakeTable", "learnedTable"}) {
      QAccessibleInterface* view =
          QAccessible::queryAccessibleInterface(f_->control<QTableView>(name));
      QVERIFY2(!view->text(QAccessible::Name).isEmpty(), name);
    }
  }

  // A third-grader's two-step papers: × met in a step of every question is practised and
  // counted; a paper's first answer, which has no time, is not called slow.
  void factMapCountsEveryStep() {
    KeptPaper twoSteps = keptPaper(noon(1), {{"7×8＝", "56", "56", 0},
                                             {"2×21÷3＝", "14", "14", 9000},
                                             {"6×40÷8＝", "30", "31", 14000},
                                             {"378÷6÷7＝", "9", "9", 21000}});
    twoSteps.settings.stepCount = 2;
    twoSteps.settings.mulEnabled = twoSteps.settings.divEnabled = true;
    twoSteps.settings.mulLimit = twoSteps.settings.divLimit = "9";
    f_->handIn({twoSteps});
    auto w = openWindow();
    QVERIFY(w);
    f_->control<QTabWidget>("progressTabs")->setCurrentWidget(f_->control<QWidget>("factMapTab"));
    QCOMPARE(f_->control<QLabel>("figures2")->text(),
             QStringLiteral("乘法：最近 30 天 3 题，正确 67%，每题中位 7.0 秒"));
    QCOMPARE(f_->control<QLabel>("figures3")->text(),
             QStringLiteral("除法：最近 30 天 3 题，正确 67%，每题中位 7.0 秒"));
    for (const char* shown : {"factBox2", "factBox3"})
      QVERIFY(f_->control<QWidget>(shown)->isVisible());
    QTableWidgetItem* first = f_->control<QTableWidget>("factGrid2")->item(7, 8);
    QCOMPARE(first->background().color(), FactMapTab::stateColour(FactState::kRightFast));
    const QString attempt = first->toolTip().split('\n').last();  // the answer, with no time
    QVERIFY2(attempt.endsWith(QStringLiteral("写了 56  √")), qPrintable(first->toolTip()));
    QVERIFY(f_->control<QLabel>("factMapRule")->text().contains(QStringLiteral("没有计时")));
  }

  // The marks √ and × are the layout's, written once beside its other texts: the book's own
  // sources name them by their constants.
  void marksWrittenOnce() {
    const QDir progress(qEnvironmentVariable("SLB_SOURCE_DIR") + QStringLiteral("/progress"));
    const QStringList sources = progress.entryList({"*.cpp", "*.h"}, QDir::Files);
    QVERIFY(!sources.isEmpty());
    const QRegularExpression literal(QStringLiteral("\"(√|×)\""));
    for (const QString& name : sources) {
      QFile file(progress.filePath(name));
      QVERIFY(file.open(QIODevice::ReadOnly));
      int number = 0;
      for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        ++number;
        const QString code = line.left(line.indexOf(QStringLiteral("//")));
        QVERIFY2(!literal.match(code).hasMatch(),
                 qPrintable(QStringLiteral("%1:%2: %3").arg(name).arg(number).arg(line)));
      }
    }
  }

  // "练习错题" starts 算灵宝 in review mode, detached, in the log's folder.
  void practiceStartsReview() {
    handInHistory();
    const QString record = f_->path(QStringLiteral("started.txt"));
    const QString program = f_->path(QStringLiteral("fake-suanlingbao"));
    writeFile(program,
              QStringLiteral("#!/bin/sh\necho \"$(pwd) $*\" > '%1'\n").arg(record).toUtf8());
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    auto w = openWindow({.reviewProgram = program});
    QVERIFY(w);
    QTest::mouseClick(f_->control<QPushButton>("practiceMistakesButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    QTRY_COMPARE(QString::fromUtf8(fileBytes(record)).trimmed(), f_->folder() + " --review");
  }

  // 练习错题 finds 算灵宝 beside the progress book, in a build tree's sibling ui/, or on PATH.
  void findsReviewProgram_data() {
    QTest::addColumn<QStringList>("programs");  // executables laid out under the test's folder
    QTest::addColumn<QString>("expected");      // relative to it; empty: none found
    QTest::newRow("installed side by side")
        << QStringList{"bin/suanlingbao", "path/suanlingbao"} << "bin/suanlingbao";
    QTest::newRow("build tree") << QStringList{"ui/suanlingbao", "path/suanlingbao"}
                                << "ui/suanlingbao";
    QTest::newRow("on PATH only") << QStringList{"path/suanlingbao"} << "path/suanlingbao";
    QTest::newRow("nowhere") << QStringList{} << QString();
  }

  void findsReviewProgram() {
    QFETCH(QStringList, programs);
    QFETCH(QString, expected);
    const QDir root(f_->folder());
    for (const char* folder : {"bin", "progress", "ui", "path"}) QVERIFY(root.mkpath(folder));
    for (const QString& program : programs) {
      writeFile(root.filePath(program), QByteArrayLiteral("#!/bin/sh\n"));
      QVERIFY(QFile::setPermissions(root.filePath(program), QFile::ReadOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(root.filePath("path")));
    const QString bookDir = root.filePath(programs.value(0).startsWith("bin") ? "bin" : "progress");
    const QString found = findReviewProgram(bookDir);
    qputenv("PATH", path);
    QCOMPARE(found, expected.isEmpty() ? QString() : root.filePath(expected));
  }

  void practiceCannotStart() {
    handInHistory();
    auto w = openWindow({.reviewProgram = f_->path(QStringLiteral("no-such-program"))});
    QVERIFY(w);
    ModalAnswerer answerer;
    QTest::mouseClick(f_->control<QPushButton>("practiceMistakesButton"), Qt::LeftButton);
    QTRY_COMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Critical);
    QVERIFY2(answerer.boxes()[0].text.startsWith(QStringLiteral("无法启动错题复习")),
             qPrintable(answerer.boxes()[0].text));
    // the system's reason in Chinese, not Qt's "execve: No such file or directory"
    QVERIFY2(answerer.boxes()[0].text.endsWith(QStringLiteral("：没有这个文件或文件夹")),
             qPrintable(answerer.boxes()[0].text));
  }

  // suanlingbao-progress --mistakes-csv OUT [FOLDER|LOG]: the book as it stands, no window.
  void mistakesCsv_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("withStore");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errors");
    QTest::newRow("store in the current folder")
        << QStringList{"--mistakes-csv", "out.csv"} << true << 0 << "";
    QTest::newRow("folder named") << QStringList{"--mistakes-csv", "out.csv", "."} << true << 0
                                  << "";
    QTest::newRow("log named") << QStringList{"--mistakes-csv", "out.csv", "题目.txt"} << true << 0
                               << "";
    QTest::newRow("no store") << QStringList{"--mistakes-csv", "out.csv"} << false << 1
                              << "答题记录.sqlite";
    QTest::newRow("no output named") << QStringList{"--mistakes-csv"} << true << 1 << "用法";
  }

  void mistakesCsv() {
    QFETCH(QStringList, args);
    QFETCH(bool, withStore);
    QFETCH(int, status);
    QFETCH(QString, errors);
    if (withStore) handInHistory();
    QProcess p;
    p.setWorkingDirectory(f_->folder());
    p.start(QStringLiteral(SLB_PROGRESS_BINARY), args);
    QVERIFY(p.waitForFinished(30000));
    const QString stderrText = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    QCOMPARE(p.exitCode(), status);
    QVERIFY2(errors.isEmpty() ? stderrText.isEmpty() : stderrText.contains(errors),
             qPrintable(stderrText));
    const QByteArray csv = fileBytes(f_->path(QStringLiteral("out.csv")));
    if (status != 0) {
      QVERIFY(csv.isEmpty());
      return;
    }
    // The items, then the learned ones; a state, the days ISO.
    const QString rows =
        QStringLiteral(
            "题目,正确答案,状态,轮次,下次复习,最早学会,学会的日子,错的次数,最近写的,题型\r\n") +
        "7×8＝,56,该复习,1," + csvDay(3) + "," + csvDay(-11) + ",,1,54,求得数\r\n" +
        "9＋9＝,18,该复习,2," + csvDay(1) + "," + csvDay(-10) + ",,1,18、（空）,求得数\r\n" +
        "3×3＝,9,等待,2," + csvDay(-1) + "," + csvDay(-11) + ",,1,9、6,求得数\r\n" +
        "2＋2＝,4,已学会,,,," + csvDay(9) + ",1,4、4、4,求得数\r\n";
    QCOMPARE(csv, "\xEF\xBB\xBF" + rows.toUtf8());
  }

  // Without a store there is no book: the tab says why and its buttons stay off.
  void noStore() {
    QFile log(f_->logPath());
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(gbk(QStringLiteral("2024年3月8日 14:05:09\n1＋1＝\n\n")));
    log.close();
    auto w = openWindow();
    QVERIFY(w);
    QCOMPARE(rowsOf(f_->control<QTableView>("mistakeTable")), QStringList());
    QVERIFY(!f_->control<QPushButton>("practiceMistakesButton")->isEnabled());
    QVERIFY(!f_->control<QPushButton>("printMistakesButton")->isEnabled());
    QVERIFY(!f_->control<QLabel>("mistakeSummary")->text().isEmpty());
  }
};

QTEST_MAIN(MistakeTabsTest)
#include "tst_mistake_tabs.moc"
