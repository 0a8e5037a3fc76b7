// The progress book and the family, offscreen through the real window: the child switcher, the
// 全家 tab's rows from fixed records and a fixed clock, 添加孩子… / 改名… / 从列表里去掉…
// answered as a parent would, the first child's records, and 练习错题 for the child shown.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <deque>

#include "children_list.h"
#include "daily_task_file.h"
#include "family_loader.h"
#include "family_view.h"
#include "file_bytes.h"
#include "kept_paper.h"
#include "log_file.h"
#include "modal_box.h"
#include "progress_fixture.h"

namespace {

using TimePoint = std::chrono::system_clock::time_point;

// The window's "now" (the 全家 tab's and the mistake book's): noon of a fixed day, local time.
const QDateTime kNow(QDate(2024, 3, 8), QTime(12, 0));

TimePoint at(const QDateTime& t) {
  return TimePoint(std::chrono::milliseconds(t.toMSecsSinceEpoch()));
}
TimePoint daysAgo(int days) { return at(kNow.addDays(-days)); }

KeptPaper scored(KeptPaper p, const char* score) {
  p.score = score;
  return p;
}

// Answers the modal windows in turn: each step waits until the window it acts on is the active
// modal one (returning false for any other), then acts on it.
class ModalSteps {
 public:
  using Step = std::function<bool(QWidget*)>;
  explicit ModalSteps(std::deque<Step> steps) : steps_(std::move(steps)) { arm(); }
  ~ModalSteps() { *alive_ = false; }
  [[nodiscard]] bool done() const { return steps_.empty(); }

 private:
  void arm() {
    QTimer::singleShot(20, [alive = alive_, this] {
      if (!*alive) return;
      QWidget* modal = QApplication::activeModalWidget();
      if (modal != nullptr && !steps_.empty() && QTest::qWaitForWindowExposed(modal) && *alive &&
          steps_.front()(modal))
        steps_.pop_front();
      if (*alive && !steps_.empty()) arm();
    });
  }
  std::deque<Step> steps_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Text as an input method hands it over, the way Chinese is typed.
void typeText(QWidget* edit, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(edit, &event);
}

// Types a name (and a folder, when given) into the child dialog and presses its OK button.
ModalSteps::Step fillChildDialog(const QString& name, const QString& folder = {}) {
  return [name, folder](QWidget* modal) {
    if (modal->objectName() != QStringLiteral("childDialog")) return false;
    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("childNameEdit"));
    edit->clear();
    typeText(edit, name);
    if (!folder.isEmpty()) {
      modal->findChild<QCheckBox*>(QStringLiteral("useFolderBox"))->setChecked(true);
      typeText(modal->findChild<QLineEdit*>(QStringLiteral("childFolderEdit")), folder);
    }
    QTest::mouseClick(modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    return true;
  };
}

ModalSteps::Step pressButton(QString* seenText, const QString& button) {
  return [seenText, button](QWidget* modal) {
    QString text;
    if (auto* box = qobject_cast<QMessageBox*>(modal))
      text = box->text();
    else if (auto* label = modal->findChild<QLabel*>(QStringLiteral("childDialogText")))
      text = label->text();
    else
      return false;
    for (auto* b : modal->findChildren<QAbstractButton*>()) {
      if (b->text() != button) continue;
      if (seenText) *seenText = text;
      QTest::mouseClick(b, Qt::LeftButton);
      return true;
    }
    return false;
  };
}

QStringList rowsOf(QTableWidget* table) {
  QStringList rows;
  for (int r = 0; r < table->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
    rows << cells.join(" | ");
  }
  return rows;
}

// Clicks the 全家 tab as a parent does.
void clickFamilyTab(QTabWidget* tabs) {
  QTabBar* bar = tabs->tabBar();
  const int index = tabs->indexOf(tabs->findChild<QWidget*>(QStringLiteral("familyTab")));
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

QStringList names(const std::vector<Child>& children) {
  QStringList out;
  for (const Child& c : children) out << c.name + '=' + c.folder;
  return out;
}

}  // namespace

class FamilyTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<ProgressFixture> f_;

  QString home(const QString& name = {}) const {
    return name.isEmpty() ? home_->path() : home_->filePath(name);
  }

  QString makeFolder(const QString& name) const {
    QDir().mkpath(home(name));
    return home(name);
  }

  // The window on the folder's log, at the fixed "now".
  ProgressWindow* openWindow(const QString& folder, ProgressOptions options = {}) {
    options.log = logFileFor(folder);
    options.now = [] { return at(kNow); };
    return f_->open(std::move(options)) ? &f_->window() : nullptr;
  }

  template <typename T>
  T* child(const char* name) const {
    return f_->control<T>(QString::fromLatin1(name));
  }

 private slots:
  void initTestCase() { keepTestSettings(); }

  void init() {
    f_ = std::make_unique<ProgressFixture>();
    QFile::remove(ChildrenList::defaultFile());
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    qputenv("HOME", QFile::encodeName(home_->path()));
  }
  void cleanup() { f_.reset(); }

  // The switcher lists the children; choosing one shows that child's papers, and 练习错题 then
  // starts that child's review by name.
  void switchingChild() {
    const QString ming = makeFolder("小明"), hong = makeFolder("小红");
    handIn(ming, {keptPaper(daysAgo(2), {{"1＋1＝", "2", "2"}}),
                  keptPaper(daysAgo(1), {{"2＋2＝", "4", "5"}})});
    handIn(hong, {keptPaper(daysAgo(1), {{"3×3＝", "9", "6"}})});
    ChildrenList().add("小明", ming);
    ChildrenList().add("小红", hong);

    const QString record = home("started.txt");
    const QString program = home("fake-suanlingbao");
    writeFile(program,
              QStringLiteral("#!/bin/sh\necho \"$(pwd) $*\" > '%1'\n").arg(record).toUtf8());
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    auto w = openWindow(ming, {.reviewProgram = program});
    QVERIFY(w);
    auto* switcher = child<QComboBox>("childSwitcher");
    QVERIFY(switcher->isVisible());
    QCOMPARE(switcher->count(), 2);
    QCOMPARE(switcher->currentText(), QStringLiteral("小明"));
    QCOMPARE(child<QAbstractItemView>("paperTable")->model()->rowCount(), 2);
    // A screen reader hears whose records these are, then the name chosen.
    const auto heard = [switcher] {
      QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(switcher);
      return reader ? reader->text(QAccessible::Name) + " / " + reader->text(QAccessible::Value)
                    : QString();
    };
    QCOMPARE(heard(), QStringLiteral("正在看：小明的记录 / 小明"));

    QSignalSpy shown(w, &ProgressWindow::logShown);
    switcher->setFocus();
    QTest::keyClick(switcher, Qt::Key_Down);
    QVERIFY(shown.wait(10000));
    QCOMPARE(w->logPath(), QDir(hong).filePath("题目.txt"));
    QCOMPARE(switcher->currentText(), QStringLiteral("小红"));
    QCOMPARE(heard(), QStringLiteral("正在看：小红的记录 / 小红"));
    QCOMPARE(child<QAbstractItemView>("paperTable")->model()->rowCount(), 1);
    QCOMPARE(child<QAbstractItemView>("mistakeTable")->model()->rowCount(), 1);

    QTest::mouseClick(child<QPushButton>("practiceMistakesButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    QTRY_COMPARE(QString::fromUtf8(fileBytes(record)).trimmed(),
                 hong + QStringLiteral(" --child 小红 --review"));

    // A folder that is no child's: the switcher says so and the review is the folder's, as before.
    QFile::remove(record);
    const QString other = makeFolder("别的");
    handIn(other, {keptPaper(daysAgo(1), {{"3×3＝", "9", "6"}})});
    w->openLog(logFileFor(other));
    QVERIFY(shown.wait(10000));
    QCOMPARE(switcher->currentIndex(), -1);
    QCOMPARE(heard(), QStringLiteral("正在看：其他文件夹 / "));
    QTest::mouseClick(child<QPushButton>("practiceMistakesButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    QTRY_COMPARE(QString::fromUtf8(fileBytes(record)).trimmed(), other + " --review");
  }

  // A child added from the command line while the book is open joins its switcher and its 全家
  // tab, without a restart; the child shown stays shown.
  void childAddedFromTheCommandLine_data() {
    QTest::addColumn<bool>("listed");  // 小明 on the list before; else no list nor its folder
    QTest::newRow("a second child") << true;
    QTest::newRow("the first child, the settings folder not made yet") << false;
  }
  void childAddedFromTheCommandLine() {
    QFETCH(bool, listed);
    const QString ming = makeFolder("小明"), hong = makeFolder("小红");
    if (listed)
      ChildrenList().add("小明", ming);
    else
      QVERIFY(QFileInfo(ChildrenList::defaultFile()).dir().removeRecursively());
    auto w = openWindow(ming);
    QVERIFY(w);
    auto* switcher = child<QComboBox>("childSwitcher");
    QCOMPARE(switcher->count(), listed ? 1 : 0);
    QProcess add;
    add.start(QStringLiteral(SLB_PROGRESS_BINARY), {"--add-child", "小红", hong});
    QVERIFY(add.waitForFinished(30000));
    QCOMPARE(add.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(switcher->count(), listed ? 2 : 1, 10000);
    QCOMPARE(switcher->itemText(switcher->count() - 1), QStringLiteral("小红"));
    QVERIFY(switcher->isVisible());
    QCOMPARE(switcher->currentText(), listed ? QStringLiteral("小明") : QString());
    QCOMPARE(child<QTableWidget>("familyTable")->rowCount(), switcher->count());
  }

  // The child shown is the one the book starts with next time from the menu.
  void startsWithTheChildShownLast() {
    const QString ming = makeFolder("小明"), hong = makeFolder("小红");
    ChildrenList().add("小明", ming);
    ChildrenList().add("小红", hong);
    auto w = openWindow(hong);
    QVERIFY(w);
    QCOMPARE(startFile({}, ChildrenList().children()), QDir(hong).filePath("题目.txt"));
    QSignalSpy shown(w, &ProgressWindow::logShown);
    auto* switcher = child<QComboBox>("childSwitcher");
    switcher->setFocus();
    QTest::keyClick(switcher, Qt::Key_Up);
    QVERIFY(shown.wait(10000));
    QCOMPARE(startFile({}, ChildrenList().children()), QDir(ming).filePath("题目.txt"));
    // A folder that is no child's is not remembered as one.
    w->openLog(logFileFor(makeFolder("别的")));
    QVERIFY(shown.wait(10000));
    QCOMPARE(startFile({}, ChildrenList().children()), QDir(ming).filePath("题目.txt"));
  }

  // After a switch the chart on screen is the new child's alone: what the window shows is what
  // the chart draws afresh, with nothing of the child before.
  void switchRepaintsTheChart() {
    const QString ming = makeFolder("小明"), hong = makeFolder("小红");
    handIn(ming, {scored(keptPaper(daysAgo(3), {{"1＋1＝", "2", "2"}}), "100"),
                  scored(keptPaper(daysAgo(2), {{"1＋1＝", "2", "2"}}), "40"),
                  scored(keptPaper(daysAgo(1), {{"2＋2＝", "4", "5"}}), "100")});
    handIn(hong, {scored(keptPaper(daysAgo(5), {{"1＋1＝", "2", "2"}}), "60"),
                  scored(keptPaper(daysAgo(4), {{"1＋1＝", "2", "2"}}), "70")});
    ChildrenList().add("小明", ming);
    ChildrenList().add("小红", hong);
    auto w = openWindow(ming);
    QVERIFY(w);
    auto* chart = child<QWidget>("chartView");
    const auto onScreen = [w, chart] {
      QCoreApplication::processEvents();
      const QImage window = w->screen()->grabWindow(w->winId()).toImage();
      return window.copy(QRect(chart->mapTo(w, QPoint(0, 0)), chart->size()))
          .convertToFormat(QImage::Format_RGB32);
    };
    const auto drawn = [chart] {
      return chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QTRY_COMPARE(onScreen(), drawn());  // painted once
    QSignalSpy shown(w, &ProgressWindow::logShown);
    auto* switcher = child<QComboBox>("childSwitcher");
    switcher->setFocus();
    QTest::keyClick(switcher, Qt::Key_Down);
    QVERIFY(shown.wait(10000));
    QCOMPARE(switcher->currentText(), QStringLiteral("小红"));
    QTest::qWait(100);
    QCOMPARE(onScreen(), drawn());
  }

  // 导出 CSV and 保存图表 suggest names that say whose records they are; a folder of no child
  // keeps the plain names.
  void exportsNameTheChild() {
    const QString ming = makeFolder("小明"), other = makeFolder("别的");
    for (const QString& folder : {ming, other})
      handIn(folder, {keptPaper(daysAgo(1), {{"1＋1＝", "2", "2"}})});
    ChildrenList().add("小明", ming);
    auto w = openWindow(ming);
    QVERIFY(w);
    QTest::mouseClick(child<QPushButton>("exportCsvButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("saveChartButton"), Qt::LeftButton);
    QSignalSpy shown(w, &ProgressWindow::logShown);
    w->openLog(logFileFor(other));
    QVERIFY(shown.wait(10000));
    QTest::mouseClick(child<QPushButton>("exportCsvButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("saveChartButton"), Qt::LeftButton);
    QCOMPARE(f_->suggestedNames,
             (QStringList{
                 QDir(ming).filePath("小明-成绩册.csv"), QDir(ming).filePath("小明-成绩图表.png"),
                 QDir(other).filePath("成绩册.csv"), QDir(other).filePath("成绩图表.png")}));
  }

  // One row per child from their own records at a fixed "now", counted while the tab says so; only
  // papers handed in count, one left unfinished is said apart; a click opens that child.
  void familyRows() {
    const QString ming = makeFolder("小明"), hong = makeFolder("小红");
    handIn(ming, {
                     // 7×8: wrong, then right on each due day until learned 8 days ago.
                     keptPaper(daysAgo(20), {{"7×8＝", "56", "54"}}),
                     keptPaper(daysAgo(19), {{"7×8＝", "56", "56"}}),
                     keptPaper(daysAgo(18), {{"7×8＝", "56", "56"}}),
                     keptPaper(daysAgo(15), {{"7×8＝", "56", "56"}}),
                     keptPaper(daysAgo(8), {{"7×8＝", "56", "56"}}),
                     scored(keptPaper(daysAgo(3), {{"6×7＝", "42", "40"}}), "80"),
                     scored(keptPaper(at(kNow.addSecs(-3600)), {{"9＋9＝", "18", "17"}}), "95"),
                 });
    drawnOnly(ming, kNow.addSecs(-1800), {"3＋4＝", "5＋6＝"});  // after the 95, never handed in
    ChildrenList().add("小明", ming);
    ChildrenList().add("小红", hong);  // nothing done yet
    ChildrenList().add("小刚");        // his folder made, then gone
    QVERIFY(QDir(home("算灵宝/小刚")).removeRecursively());

    auto w = openWindow(hong);
    QVERIFY(w);
    auto* tabs = child<QTabWidget>("progressTabs");
    clickFamilyTab(tabs);
    auto* table = child<QTableWidget>("familyTable");
    // The click returns before any child is counted: the counting is not on the window's thread.
    QCOMPARE(rowsOf(table),
             (QStringList{"小明 | 正在统计… |  |  |  | ", "小红 | 正在统计… |  |  |  | ",
                          "小刚 | 正在统计… |  |  |  | "}));
    const QStringList counted{
        "小明 | 2024年3月8日 11:00:00 · 成绩 95 | 2 张，平均 87.5，另有 1 张未交卷 | 2 道错题 | 1 "
        "道 | 没有每日任务",
        "小红 | 还没有试卷 | 没有做题 | 没有 | 0 道 | 没有每日任务",
        "小刚 | 找不到文件夹 " + home("算灵宝/小刚") + " | 没有做题 | 没有 | 0 道 | 没有每日任务"};
    QTRY_COMPARE_WITH_TIMEOUT(rowsOf(table), counted, 10000);
    QCOMPARE(table->selectionModel()->selectedRows().value(0).row(), 1);  // the child shown

    QSignalSpy shown(w, &ProgressWindow::logShown);
    const QRect row0 = table->visualRect(table->model()->index(0, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row0.center());
    QVERIFY(shown.wait(10000));
    QCOMPARE(w->logPath(), QDir(ming).filePath("题目.txt"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(child<QComboBox>("childSwitcher")->currentText(), QStringLiteral("小明"));
    QCOMPARE(child<QAbstractItemView>("paperTable")->model()->rowCount(), 8);
  }

  // The day's task on the 全家 tab: the last 7 days as a strip (● done, ◐ partly, ○ not, · no
  // task) with the days done this month, in words for a screen reader. 小明 has one new paper
  // asked on school days; today is Friday the 8th.
  void taskStrip() {
    const QString ming = makeFolder("小明"), hong = makeFolder("小红");
    KeptPaper review = keptPaper(daysAgo(3), {{"5＋5＝", "10", "10"}});  // Tue: review only
    review.mode = PaperMode::kReview;
    handIn(ming, {keptPaper(daysAgo(7), {{"1＋1＝", "2", "2"}}),                // Fri 1st: done
                  keptPaper(daysAgo(6), {{"1＋2＝", "3", "3"}}),                // Sat: no task
                  keptPaper(daysAgo(4), {{"1＋3＝", "4", "4"}}),                // Mon: done
                  review,                                                       // Tue: partly
                  keptPaper(daysAgo(1), {{"1＋4＝", "5", "5"}}),                // Thu: done
                  keptPaper(at(kNow.addSecs(-600)), {{"1＋5＝", "6", "6"}})});  // today: done
    DailyTask schoolDays;
    schoolDays.newPapers = 1;
    schoolDays.weekdays = {true, true, true, true, true, false, false};
    DailyTaskFile(ming).save(schoolDays);
    ChildrenList().add("小明", ming);
    ChildrenList().add("小红", hong);

    QVERIFY(openWindow(hong));
    clickFamilyTab(child<QTabWidget>("progressTabs"));
    auto* table = child<QTableWidget>("familyTable");
    QTRY_COMPARE_WITH_TIMEOUT(table->item(0, kTaskColumn)->text(),
                              QStringLiteral("··●◐○●● 本月 4 天"), 10000);
    QCOMPARE(table->item(0, kTaskColumn)->data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("最近 7 天：无任务，无任务，完成，做了一部分，没做，完成，完成；"
                            "本月完成 4 天"));
    QCOMPARE(table->item(0, kTaskColumn)->toolTip(),
             table->item(0, kTaskColumn)->data(Qt::AccessibleTextRole).toString());
    QTRY_COMPARE(table->item(1, kTaskColumn)->text(), QStringLiteral("没有每日任务"));
  }

  // The window closed while the children are still being counted: the count stops and nothing of
  // it arrives afterwards.
  void closeWhileCounting() {
    QStringList questions;
    for (int q = 0; q < 40; ++q) questions << QStringLiteral("%1＋%2＝").arg(q).arg(q + 1);
    for (const char* name : {"小明", "小红", "小刚"}) {
      const QString folder = makeFolder(name);
      // Large enough logs that the count is still reading when the window goes.
      QByteArray log;
      for (int p = 0; p < 20000; ++p) {
        QString block = kNow.addSecs(-600 * p).toString(QStringLiteral("yyyy年M月d日 HH:mm:ss"));
        block += '\n' + questions.join('\n') + QStringLiteral("\n\n成绩:90\n用时:1分0秒\n\n");
        log += gbk(block);
      }
      writeFile(QDir(folder).filePath("题目.txt"), log);
      ChildrenList().add(QString::fromUtf8(name), folder);
    }
    auto w = openWindow(home("小明"));
    QVERIFY(w);
    clickFamilyTab(child<QTabWidget>("progressTabs"));
    QCOMPARE(child<QTableWidget>("familyTable")->item(2, kLastPaperColumn)->text(),
             QStringLiteral("正在统计…"));
    w->close();
    f_.reset();
    QTest::qWait(200);  // whatever the count had posted finds no window
  }

  // A count asked for other children (the list changed) before the one before has been shown:
  // only the last one's rows arrive, each once.
  void staleCountDropped() {
    const QString ming = makeFolder("小明"), hong = makeFolder("小红");
    handIn(ming, {scored(keptPaper(daysAgo(1), {{"1＋1＝", "2", "2"}}), "100")});
    handIn(hong, {scored(keptPaper(daysAgo(2), {{"1＋1＝", "2", "3"}}), "60")});
    FamilyLoader loader;
    QStringList rows;
    connect(&loader, &FamilyLoader::counted, this,
            [&rows](std::size_t row, const FamilyFigures& f) {
              rows << QStringLiteral("%1: %2").arg(row).arg(f.lastPaper);
            });
    QSignalSpy finished(&loader, &FamilyLoader::finished);
    loader.load({{"小明", ming}}, at(kNow));
    QThread::msleep(300);  // its row has been posted by now, and must not be shown
    loader.load({{"小红", hong}, {"小刚", home("没有")}}, at(kNow));
    QVERIFY(finished.wait(10000));
    QCOMPARE(rows, (QStringList{"0: " +
                                    QDateTime::fromMSecsSinceEpoch(msSinceEpoch(daysAgo(2)))
                                        .toString("yyyy年M月d日 HH:mm:ss") +
                                    " · 成绩 60",
                                "1: "}));
    QCOMPARE(finished.size(), 1);
  }

  // 添加孩子… (a refused name said in the error box, the dialog stays), 改名…, 从列表里去掉…
  // (which says the files stay, and leaves them byte for byte).
  void addRenameRemove() {
    const QString ming = makeFolder("小明");
    handIn(ming, {keptPaper(daysAgo(1), {{"2＋2＝", "4", "5"}})});
    const QByteArray log = fileBytes(QDir(ming).filePath("题目.txt"));
    const QByteArray store = fileBytes(QDir(ming).filePath("答题记录.sqlite"));
    auto w = openWindow(home());
    QVERIFY(w);
    auto* switcher = child<QComboBox>("childSwitcher");
    QVERIFY(!switcher->isVisible());
    child<QTabWidget>("progressTabs")->setCurrentWidget(child<QWidget>("familyTab"));
    QVERIFY(!child<QPushButton>("renameChildButton")->isEnabled());

    {  // a new child with a folder of her own, after one refused name
      ModalAnswerer errors;
      ModalSteps steps({fillChildDialog("a/b"), fillChildDialog("小红")});
      QSignalSpy shown(w, &ProgressWindow::logShown);
      QTest::mouseClick(child<QPushButton>("addChildButton"), Qt::LeftButton);
      QVERIFY(steps.done());
      QCOMPARE(errors.boxes().size(), 1);
      QCOMPARE(errors.boxes()[0].text, QStringLiteral("名字里不能有“/”。"));
      QCOMPARE(errors.boxes()[0].icon, QMessageBox::Critical);
      QVERIFY(shown.wait(10000));
    }
    QCOMPARE(names(ChildrenList().children()),
             QStringList{QStringLiteral("小红=") + home("算灵宝/小红")});
    QVERIFY(QFileInfo(home("算灵宝/小红")).isDir());
    QCOMPARE(w->logPath(), home("算灵宝/小红/题目.txt"));
    QCOMPARE(switcher->currentText(), QStringLiteral("小红"));

    {  // an existing folder adopted as it is
      ModalSteps steps({fillChildDialog("小明", ming)});
      QSignalSpy shown(w, &ProgressWindow::logShown);
      QTest::mouseClick(child<QPushButton>("addChildButton"), Qt::LeftButton);
      QVERIFY(steps.done());
      QVERIFY(shown.wait(10000));
    }
    QCOMPARE(w->logPath(), QDir(ming).filePath("题目.txt"));
    QCOMPARE(child<QAbstractItemView>("paperTable")->model()->rowCount(), 1);

    {  // 改名… renames the child shown
      ModalSteps steps({fillChildDialog("明明")});
      QTest::mouseClick(child<QPushButton>("renameChildButton"), Qt::LeftButton);
      QVERIFY(steps.done());
    }
    QCOMPARE(names(ChildrenList().children()),
             (QStringList{QStringLiteral("小红=") + home("算灵宝/小红"),
                          QStringLiteral("明明=") + ming}));
    QCOMPARE(switcher->currentText(), QStringLiteral("明明"));

    {  // cancelled, then done
      QString said;
      ModalSteps cancel({pressButton(&said, QStringLiteral("取消"))});
      QTest::mouseClick(child<QPushButton>("removeChildButton"), Qt::LeftButton);
      QVERIFY(cancel.done());
      QCOMPARE(ChildrenList().children().size(), 2u);
      ModalSteps remove({pressButton(&said, QStringLiteral("从列表里去掉"))});
      QTest::mouseClick(child<QPushButton>("removeChildButton"), Qt::LeftButton);
      QVERIFY(remove.done());
      QVERIFY2(said.contains(QStringLiteral("“明明”")) &&
                   said.contains(QStringLiteral("一个文件也不删")),
               qPrintable(said));
    }
    QCOMPARE(names(ChildrenList().children()),
             QStringList{QStringLiteral("小红=") + home("算灵宝/小红")});
    QCOMPARE(fileBytes(QDir(ming).filePath("题目.txt")), log);
    QCOMPARE(fileBytes(QDir(ming).filePath("答题记录.sqlite")), store);
    QCOMPARE(w->logPath(), QDir(ming).filePath("题目.txt"));  // still shown, as any folder
    QCOMPARE(switcher->currentIndex(), -1);
    QCOMPARE(switcher->count(), 1);
  }

  // 小明's folder inside 大宝's (the home folder), then gone: what 大宝's folder holds is never
  // shown or written as 小明's.
  void addMissingChild() {
    handIn(home(), {keptPaper(daysAgo(1), {{"2＋2＝", "4", "5"}})});
    const QString ming = makeFolder("小明");
    handIn(ming, {keptPaper(daysAgo(2), {{"3×3＝", "9", "6"}}),
                  keptPaper(daysAgo(1), {{"4×4＝", "16", "16"}})});
    ChildrenList().add("大宝", home());
    ChildrenList().add("小明", ming);
  }

  QString missingText() const {
    return QStringLiteral(
               "小明的文件夹 %1 不见了：也许删掉了、改了名，或者它所在的盘没有接上。"
               "程序不会用别的文件夹代替它。")
        .arg(home("小明"));
  }

  // In the book: named as missing in the switcher; choosing it, or its 全家 row, says so and
  // leaves the child shown; 出题设置… for the child shown when the folder went says so too.
  void missingChild() {
    addMissingChild();
    auto w = openWindow(home());
    QVERIFY(w);
    auto* switcher = child<QComboBox>("childSwitcher");
    QCOMPARE(switcher->currentText(), QStringLiteral("大宝"));
    QVERIFY(QDir(home("小明")).removeRecursively());
    QSignalSpy shown(w, &ProgressWindow::logShown);
    w->openLog(logFileFor(home()));
    QVERIFY(shown.wait(10000));
    QCOMPARE(switcher->itemText(1), QStringLiteral("小明（文件夹不见了）"));
    const QByteArray homeFiles = fileBytes(home("题目.txt")) + fileBytes(home("答题记录.sqlite"));

    {
      ModalAnswerer boxes;
      switcher->setFocus();
      QTest::keyClick(switcher, Qt::Key_Down);
      QTRY_COMPARE(boxes.boxes().size(), 1);
      QCOMPARE(boxes.boxes()[0].text, missingText());
    }
    QVERIFY(!shown.wait(300));
    QCOMPARE(w->logPath(), home("题目.txt"));
    QCOMPARE(switcher->currentText(), QStringLiteral("大宝"));
    QCOMPARE(child<QAbstractItemView>("paperTable")->model()->rowCount(), 1);

    child<QTabWidget>("progressTabs")->setCurrentWidget(child<QWidget>("familyTab"));
    auto* table = child<QTableWidget>("familyTable");
    QTRY_COMPARE(table->item(1, 1)->text(), QStringLiteral("找不到文件夹 ") + home("小明"));
    {
      ModalAnswerer boxes;
      const QRect row1 = table->visualRect(table->model()->index(1, 0));
      QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row1.center());
      QTRY_COMPARE(boxes.boxes().size(), 1);
      QCOMPARE(boxes.boxes()[0].text, missingText());
    }
    QCOMPARE(w->logPath(), home("题目.txt"));
    QCOMPARE(switcher->currentText(), QStringLiteral("大宝"));

    // Shown while its folder goes: the settings of the folder above are not 小明's.
    QVERIFY(QDir().mkpath(home("小明")));
    w->openLog(logFileFor(home("小明")));
    QVERIFY(shown.wait(10000));
    QCOMPARE(switcher->currentText(), QStringLiteral("小明"));
    QVERIFY(QDir(home("小明")).removeRecursively());
    w->openLog(home("小明/题目.txt"));  // read again, as when the book starts on the last log
    QVERIFY(shown.wait(10000));
    QCOMPARE(switcher->currentText(), QStringLiteral("小明（文件夹不见了）"));
    QCOMPARE(child<QLabel>("messageLabel")->text(), missingText());
    for (const char* button : {"paperSettingsButton", "paperStackButton"}) {
      ModalAnswerer boxes;
      QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
      QTRY_COMPARE(boxes.boxes().size(), 1);
      QCOMPARE(boxes.boxes()[0].text, missingText());
    }
    QVERIFY(!QFileInfo::exists(home("小明")));
    QVERIFY(!QFileInfo::exists(home("出题设置.ini")));
    QCOMPARE(fileBytes(home("题目.txt")) + fileBytes(home("答题记录.sqlite")), homeFiles);
  }

  // On the command line, --child 小明 or 小明's folder stops with the reason: no export of another
  // child's records, no window on another folder.
  void missingChildOnCommandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("answers") << QStringList{"--answers-csv", "out.csv", "--child", "小明"};
    QTest::newRow("mistakes") << QStringList{"--mistakes-csv", "out.csv", "--child", "小明"};
    QTest::newRow("papers") << QStringList{"--csv", "out.csv", "--child", "小明"};
    QTest::newRow("the window") << QStringList{"--child", "小明"};
    // The folder named by its path is still the child's.
    QTest::newRow("answers, the folder named") << QStringList{"--answers-csv", "out.csv", "小明"};
    QTest::newRow("papers, the folder named") << QStringList{"--csv", "out.csv", "./小明/"};
    QTest::newRow("the window, the folder named") << QStringList{"小明"};
  }

  void missingChildOnCommandLine() {
    QFETCH(QStringList, args);
    addMissingChild();
    QVERIFY(QDir(home("小明")).removeRecursively());
    QProcess p;
    p.setWorkingDirectory(home());
    p.start(QStringLiteral(SLB_PROGRESS_BINARY), args);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()).trimmed(), missingText());
    QVERIFY(!QFileInfo::exists(home("out.csv")));
    QVERIFY(!QFileInfo::exists(home("小明")));
  }

  // With no children and ~/题目.txt: the offer, taken or declined; otherwise no offer at all.
  void firstChild_data() {
    QTest::addColumn<bool>("homeLog");
    QTest::addColumn<bool>("hasChild");
    QTest::addColumn<QString>("answer");  // the button pressed; empty: no dialog is expected
    QTest::addColumn<QStringList>("children");
    QTest::newRow("taken") << true << false << "算作这个孩子的" << QStringList{"小明=HOME"};
    QTest::newRow("declined") << true << false << "不用" << QStringList{};
    QTest::newRow("no records at home") << false << false << QString() << QStringList{};
    QTest::newRow("a child already")
        << true << true << QString() << QStringList{"小红=HOME/算灵宝/小红"};
  }

  void firstChild() {
    QFETCH(bool, homeLog);
    QFETCH(bool, hasChild);
    QFETCH(QString, answer);
    QFETCH(QStringList, children);
    if (homeLog) handIn(home(), {keptPaper(daysAgo(1), {{"2＋2＝", "4", "5"}})});
    if (hasChild) ChildrenList().add("小红");
    const QByteArray before = fileBytes(home("题目.txt"));
    auto w = openWindow(home());
    QVERIFY(w);

    bool asked = false;
    ModalSteps steps({[&](QWidget* modal) {
      asked = true;
      if (answer == QStringLiteral("算作这个孩子的")) return fillChildDialog("小明")(modal);
      return pressButton(nullptr, answer.isEmpty() ? QStringLiteral("取消") : answer)(modal);
    }});
    w->offerFirstChild();
    QCOMPARE(asked, !answer.isEmpty());
    children.replaceInStrings("HOME", home());
    QCOMPARE(names(ChildrenList().children()), children);
    QCOMPARE(fileBytes(home("题目.txt")), before);  // nothing moves
    if (!children.isEmpty() && !hasChild)
      QCOMPARE(child<QComboBox>("childSwitcher")->currentText(), QStringLiteral("小明"));
  }
};

QTEST_MAIN(FamilyTest)
#include "tst_family.moc"
