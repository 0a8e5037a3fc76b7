// A printed paper's marks come back: in the progress book, offscreen, through 录入纸上的成绩…
// (found by its code, wrong questions clicked, 保存), then counted as a paper of type 纸上 in the
// table, the chart, the mistake book, the fact map, the 全家 figures and the CSVs; a second entry
// refused with its day, put right and withdrawn; 不算这张 on it; and --enter-marks without a
// window, with the same sentences.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

#include "answer_store.h"
#include "children_list.h"
#include "fact_map.h"
#include "family_figures.h"
#include "file_bytes.h"
#include "kept_paper.h"
#include "marks_dialog.h"
#include "modal_box.h"
#include "paper_texts.h"
#include "progress_chart.h"
#include "progress_fixture.h"

namespace {

const auto kNow = [] { return noon(0) + std::chrono::hours(1); };

// With SLB_PROGRESS_SCREENSHOTS set to a folder, the widget as the test left it, for a look.
void screenshot(QWidget& widget, const QString& name) {
  const QString folder = qEnvironmentVariable("SLB_PROGRESS_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QTest::qWait(300);
  widget.grab().save(QDir(folder).filePath(name));
}

// Waits for the dialog the click opens, then lets the test work it as a parent would.
void whenDialog(std::function<void(PaperMarksDialog&)> work) {
  QTimer::singleShot(10, [work] {
    auto* dialog = qobject_cast<PaperMarksDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return whenDialog(work);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    work(*dialog);
    // A check that failed leaves the dialog open: closed, so the test goes on to report it.
    if (dialog->isVisible()) dialog->reject();
  });
}

template <typename T>
T* in(PaperMarksDialog& d, const QString& name) {
  T* w = d.findChild<T*>(name);
  if (w == nullptr) qFatal("no control %s", qPrintable(name));
  return w;
}

}  // namespace

class PaperMarksTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ProgressFixture> f_;
  std::string code_, otherCode_;

  // One paper worked on screen two days ago, and two printed for paper yesterday.
  void prepare() {
    f_->handIn({keptPaper(noon(2), {{"2＋3＝", "5", "5", 2000}, {"4＋4＝", "8", "8", 3000}})});
    std::vector<PrintedPaper> printed(2);
    for (PrintedPaper& p : printed) {
      p.title = "第1张 · 2027-01-04";
      p.printedAtMs =
          std::chrono::duration_cast<std::chrono::milliseconds>(noon(1).time_since_epoch()).count();
      p.questions = {{"7×8＝", "56"}, {"9＋6＝", "15"}, {"12－5＝", "7"}};
    }
    printed[1].questions.push_back({"3×3＝", "9"});
    AnswerStore(f_->storePath().toStdString()).keepPrinted(printed);
    code_ = printed[0].code;
    otherCode_ = printed[1].code;
  }

  QTableView* table() const { return f_->control<QTableView>("paperTable"); }

  QStringList column(const QString& tableName, int c) const {
    QStringList out;
    const QAbstractItemModel* m = f_->control<QTableView>(tableName)->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
    return out;
  }

  // 录入纸上的成绩… pressed, the dialog worked, and the read that follows waited for.
  [[nodiscard]] bool enterThroughTheWindow(std::function<void(PaperMarksDialog&)> work) const {
    QSignalSpy shown(&f_->window(), &ProgressWindow::logShown);
    whenDialog(std::move(work));
    f_->press(QStringLiteral("enterMarksButton"));
    return shown.wait(10000);
  }

  static void findByCode(PaperMarksDialog& d, const std::string& code) {
    auto* edit = in<QLineEdit>(d, "codeEdit");
    edit->clear();
    // Typed as a parent copies it off the paper: without 纸-, in small letters.
    QTest::keyClicks(edit,
                     QString::fromStdString(code.substr(std::string("纸-").size())).toLower());
    QTest::mouseClick(in<QPushButton>(d, "findButton"), Qt::LeftButton);
  }

  // The program without a window: its exit code, what it printed and what it said.
  struct Run {
    int exitCode = -1;
    QString out, err;
  };
  static Run run(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(SLB_PROGRESS_BINARY), args);
    if (!p.waitForFinished(30000)) return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed(),
            QString::fromLocal8Bit(p.readAllStandardError()).trimmed()};
  }

  static QString dayOfNow() {
    return QDate::currentDate().toString(QStringLiteral("yyyy年M月d日"));
  }

 private slots:
  void init() {
    f_ = std::make_unique<ProgressFixture>();
    prepare();
  }

  void enteredCorrectedWithdrawn() {
    QVERIFY(f_->open({.now = kNow}));
    QCOMPARE(table()->model()->rowCount(), 1);

    // Found by its code; question 2 clicked wrong, what the child wrote typed beside it; 3 by
    // the keyboard: its number, then the space bar, and again to make it right.
    QVERIFY(enterThroughTheWindow([this](PaperMarksDialog& d) {
      auto* list = in<QListWidget>(d, "printedList");
      QCOMPARE(list->count(), 2);
      QVERIFY(list->item(0)->text().startsWith(QString::fromStdString(code_)));
      findByCode(d, code_);
      QVERIFY(in<QLabel>(d, "marksMessage")->text().startsWith(QString::fromStdString(code_)));
      auto* second = in<QPushButton>(d, "question2");
      QCOMPARE(second->text(), QStringLiteral("2. 9＋6＝"));
      QVERIFY(!in<QLineEdit>(d, "written2")->isEnabled());
      QTest::mouseClick(second, Qt::LeftButton);
      QCOMPARE(second->text(), QStringLiteral("2. 9＋6＝  ×"));
      QTest::keyClicks(in<QLineEdit>(d, "written2"), QStringLiteral("14"));
      auto* third = in<QPushButton>(d, "question3");
      QTest::keyClick(second, Qt::Key_3);
      QCOMPARE(d.focusWidget(), third);
      QTest::keyClick(third, Qt::Key_Space);
      QVERIFY(third->isChecked());
      QTest::keyClick(third, Qt::Key_Space);
      QVERIFY(!third->isChecked());
      in<QSpinBox>(d, "minutesBox")->setValue(6);
      screenshot(d, QStringLiteral("paper-marks.png"));
      QTest::mouseClick(in<QPushButton>(d, "saveButton"), Qt::LeftButton);
    }));
    screenshot(f_->window(), QStringLiteral("paper-marks-entered.png"));

    // A paper of type 纸上 in the table and the chart, its wrong question due in the mistake
    // book, its right ones on the fact map but not fast.
    QCOMPARE(table()->model()->rowCount(), 2);
    QCOMPARE(column("paperTable", kKindColumn), (QStringList{"纸上", "练习"}));
    QCOMPARE(column("paperTable", kScoreColumn), (QStringList{"66.67", "100"}));
    QCOMPARE(column("paperTable", kWrongColumn), (QStringList{"1", "0"}));
    QCOMPARE(column("paperTable", kTimeColumn), (QStringList{"6分0秒", "1分0秒"}));
    QCOMPARE(f_->control<ProgressChart>("chartView")->scoreRows().size(), std::size_t{2});
    QCOMPARE(column("mistakeTable", 0), (QStringList{"9＋6＝"}));
    const StoreContents store = readAnswerStore(f_->storePath().toStdString());
    const FactMap map = buildFactMap(store.papers, kNow());
    QCOMPARE(map.table(FactOperation::kMultiply).cell(7, 8).state, FactState::kRightSlow);
    QCOMPARE(map.table(FactOperation::kAdd).cell(9, 6).state, FactState::kWrongRecently);
    const FamilyFigures family =
        familyFigures(readChildRecords(Child{QStringLiteral("小明"), f_->folder()}), kNow());
    QCOMPARE(family.papersThisWeek, 2);
    QCOMPARE(family.mistakesDue, std::size_t{1});
    QCOMPARE(run({"--csv", f_->path("papers.csv"), f_->logPath()}).exitCode, 0);
    QVERIFY(QString::fromUtf8(fileBytes(f_->path("papers.csv"))).contains(QStringLiteral("纸上")));

    // Entered again: refused with the day, shown with its marks, put right: all right after all.
    QVERIFY(enterThroughTheWindow([this](PaperMarksDialog& d) {
      QCOMPARE(in<QListWidget>(d, "printedList")->count(), 1);  // the other one
      findByCode(d, code_);
      QCOMPARE(in<QLabel>(d, "marksMessage")->text(),
               QStringLiteral("%1 的成绩已经在 %2 录入过了。改好后按“保存”就改正它，按“撤回这张”"
                              "它就不再计入。")
                   .arg(QString::fromStdString(code_), dayOfNow()));
      auto* second = in<QPushButton>(d, "question2");
      QVERIFY(second->isChecked());
      QCOMPARE(in<QLineEdit>(d, "written2")->text(), QStringLiteral("14"));
      QCOMPARE(in<QSpinBox>(d, "minutesBox")->value(), 6);
      QTest::mouseClick(second, Qt::LeftButton);
      QTest::mouseClick(in<QPushButton>(d, "saveButton"), Qt::LeftButton);
    }));
    QCOMPARE(column("paperTable", kScoreColumn), (QStringList{"100", "100"}));
    QCOMPARE(column("mistakeTable", 0), QStringList());

    // Withdrawn: gone from the table and from everything it counted in.
    QVERIFY(enterThroughTheWindow([this](PaperMarksDialog& d) {
      findByCode(d, code_);
      auto* withdraw = in<QPushButton>(d, "withdrawButton");
      QVERIFY(withdraw->isVisible());
      QTest::mouseClick(withdraw, Qt::LeftButton);
    }));
    QCOMPARE(table()->model()->rowCount(), 1);
    QCOMPARE(column("paperTable", kKindColumn), (QStringList{"练习"}));
    QVERIFY(readAnswerStore(f_->storePath().toStdString()).papers.size() == 1);
  }

  // 不算这张 works on a paper entered from paper as on any other: out of the mistake book.
  void setAsideLikeAnyPaper() {
    QVERIFY(f_->open({.now = kNow}));
    QVERIFY(enterThroughTheWindow([this](PaperMarksDialog& d) {
      findByCode(d, code_);
      QTest::mouseClick(in<QPushButton>(d, "question1"), Qt::LeftButton);
      QTest::mouseClick(in<QPushButton>(d, "saveButton"), Qt::LeftButton);
    }));
    QCOMPARE(column("mistakeTable", 0), (QStringList{"7×8＝"}));
    const QRect cell = table()->visualRect(table()->model()->index(0, 1));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
    QSignalSpy shown(&f_->window(), &ProgressWindow::logShown);
    f_->press(QStringLiteral("setAsideButton"));
    QVERIFY(shown.wait(10000));
    QCOMPARE(table()->model()->rowCount(), 1);
    QCOMPARE(column("mistakeTable", 0), QStringList());
  }

  // The dialog's checks: no code, a code never printed here.
  void dialogRefusals_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    QTest::newRow("not a code") << "纸-0O1I"
                                << "“纸-0O1I”不是试卷上的编号：编号印在试卷的标题里，是“纸-”和四"
                                   "个字母或数字，如 纸-7K2Q。";
    QTest::newRow("never printed here") << "ZZZZ"
                                        << "这个孩子的答题记录里没有 纸-ZZZZ 这张试卷：请看看编号"
                                           "是否抄对，或者换一个孩子。";
  }

  void dialogRefusals() {
    QFETCH(QString, typed);
    QFETCH(QString, said);
    QVERIFY(f_->open({.now = kNow}));
    QStringList shown;
    whenDialog([&](PaperMarksDialog& d) {
      const ModalAnswerer boxes;
      in<QLineEdit>(d, "codeEdit")->setText(typed);  // 纸 comes from the input method
      QTest::mouseClick(in<QPushButton>(d, "findButton"), Qt::LeftButton);
      for (const SeenBox& box : boxes.boxes()) shown << box.text;
      QVERIFY(!in<QPushButton>(d, "saveButton")->isEnabled());
      d.reject();
    });
    f_->press(QStringLiteral("enterMarksButton"));
    QCOMPARE(shown, QStringList{said});
  }

  // --enter-marks, with the window's sentences.
  void commandLine() {
    const QString code = QString::fromStdString(code_);
    const Run entered = run({"--enter-marks", code, "--wrong", "2,3", f_->folder()});
    QCOMPARE(entered.exitCode, 0);
    QCOMPARE(entered.out, QStringLiteral("%1 已录入：3 道题错了 2 道，成绩 33.33。").arg(code));
    const StoreContents store = readAnswerStore(f_->storePath().toStdString());
    QCOMPARE(store.papers.back().mode, PaperMode::kOnPaper);
    QCOMPARE(store.papers.back().score, std::string("33.33"));

    const Run twice = run({"--enter-marks", code, "--wrong", "", f_->folder()});
    QCOMPARE(twice.exitCode, 1);
    QCOMPARE(twice.err, QStringLiteral("%1 的成绩已经在 %2 录入过了。").arg(code, dayOfNow()));

    // --wrong empty: all right; the child named by --child.
    ChildrenList().add(QStringLiteral("小明"), f_->folder());
    const Run allRight = run(
        {"--child", "小明", "--enter-marks", QString::fromStdString(otherCode_), "--wrong", ""});
    QCOMPARE(allRight.exitCode, 0);
    QVERIFY2(allRight.out.endsWith(QStringLiteral("4 道题错了 0 道，成绩 100。")),
             qPrintable(allRight.out));
  }

  void commandLineRefusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");
    QTest::newRow("no such question")
        << QStringList{"--wrong", "2,9"} << "这张试卷只有 3 道题，没有第 9 题。";
    QTest::newRow("not a number") << QStringList{"--wrong", "2,x"}
                                  << "“x”不是题号：错的题要写成用逗号隔开的题号，如 3,7,12。";
    QTest::newRow("no --wrong") << QStringList{}
                                << "--enter-marks 还要写 --wrong 和错的题号，如 --wrong "
                                   "3,7,12；全对就写 --wrong \"\"。";
  }

  void commandLineRefusals() {
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    const Run r = run(QStringList{"--enter-marks", QString::fromStdString(code_)} + args +
                      QStringList{f_->folder()});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, said);
    QCOMPARE(readAnswerStore(f_->storePath().toStdString()).papers.size(), std::size_t{1});
  }
};

QTEST_MAIN(PaperMarksTest)
#include "tst_paper_marks.moc"
