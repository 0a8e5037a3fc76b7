// The progress book's 出题设置… and 打印一叠试卷… for the child whose log it shows: the dialog
// saves the settings and the paper options to the folder's 出题设置.ini (refusing a setting that
// draws nothing and never writing over a file it cannot read), and the stack prints N different
// papers with their numbered, dated headings and then their keys, one page each, through a
// recording device and through the real CUPS queue; neither writes the log.
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <functional>
#include <set>

#include "answer_store.h"
#include "child_paper_actions.h"
#include "child_settings.h"
#include "children_list.h"
#include "cups_queue.h"
#include "daily_task_dialog.h"
#include "daily_task_file.h"
#include "file_bytes.h"
#include "modal_box.h"
#include "paper_settings_dialog.h"
#include "progress_fixture.h"
#include "question_eval.h"
#include "seeded_source.h"
#include "stack_dialog.h"

namespace {

constexpr int kWaitMs = 180000;

// Runs `answer` on the next modal dialog of type T once it is on screen.
template <typename T>
void answerNext(std::function<void(T&)> answer) {
  QTimer::singleShot(10, [answer] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return answerNext<T>(answer);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    answer(*dialog);
  });
}

void pressOk(QDialog& dialog) {
  QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                    Qt::LeftButton);
}

}  // namespace

class TestChildPapers : public QObject {
  Q_OBJECT

  std::unique_ptr<ProgressFixture> f_;

  QString settingsFile() const { return f_->path(ChildSettings::kFileName); }
  QString logFile() const { return f_->logPath(); }

  void open(ProgressOptions options = {}) { QVERIFY(f_->open(std::move(options))); }
  void press(const char* name) const { f_->press(QString::fromLatin1(name)); }

 private slots:
  void init() {
    f_ = std::make_unique<ProgressFixture>();
    writeFile(logFile(), QByteArray());
  }
  void cleanup() { f_.reset(); }

  // The parent sets 20 道, 加法 20 以内 only, 得数也在范围内, 不进位 and 不出重复题; ＋ within 4
  // with 进位 要 is refused in the dialog, and Cancel then leaves the file as it was.
  void settingsSaved() {
    open();
    answerNext<PaperSettingsDialog>([](PaperSettingsDialog& d) {
      auto* count = d.findChild<QComboBox*>(QStringLiteral("countBox"));
      count->setCurrentIndex(count->findText(QStringLiteral("20 道")));
      d.findChild<QCheckBox*>(QStringLiteral("subBox"))->setChecked(false);
      auto* limit = d.findChild<QLineEdit*>(QStringLiteral("addLimit"));
      limit->selectAll();
      QTest::keyClicks(limit, QStringLiteral("20"));
      d.findChild<QCheckBox*>(QStringLiteral("answerWithinBox"))->setChecked(true);
      d.findChild<QComboBox*>(QStringLiteral("carryBox"))->setCurrentText(QStringLiteral("不要"));
      d.findChild<QCheckBox*>(QStringLiteral("noRepeatsBox"))->setChecked(true);
      pressOk(d);
    });
    press("paperSettingsButton");
    const ChildSettings saved(f_->folder());
    QCOMPARE(saved.state(), ChildSettings::State::kRead);
    const ExerciseSettings& s = saved.settings();
    QCOMPARE(s.questionCount, 20);
    QVERIFY(s.addEnabled && !s.subEnabled);
    QVERIFY(s.addLimit == "20");
    QVERIFY(s.answerWithin && s.noRepeats);
    QCOMPARE(s.carry, ColumnRule::kNo);
    QCOMPARE(s.borrow, ColumnRule::kAny);

    const QByteArray before = fileBytes(settingsFile());
    QString refused;
    answerNext<PaperSettingsDialog>([&refused](PaperSettingsDialog& d) {
      QVERIFY(d.findChild<QCheckBox*>(QStringLiteral("answerWithinBox"))->isChecked());
      auto* limit = d.findChild<QLineEdit*>(QStringLiteral("addLimit"));
      limit->selectAll();
      QTest::keyClicks(limit, QStringLiteral("4"));
      d.findChild<QComboBox*>(QStringLiteral("carryBox"))->setCurrentText(QStringLiteral("要"));
      pressOk(d);
      QVERIFY(d.isVisible());
      refused = d.findChild<QLabel*>(QStringLiteral("paperSettingsMessage"))->text();
      d.reject();
    });
    press("paperSettingsButton");
    QCOMPARE(refused, QStringLiteral("加法 4 以内出不了要进位的题，请改一改出题设置哟！"));
    QCOMPARE(fileBytes(settingsFile()), before);
    QCOMPARE(fileBytes(logFile()), QByteArray());
  }

  // 锁定，孩子不能改 is kept in 出题设置.ini with the settings and shown ticked the next time;
  // untied, the file reads as it always did.
  void lockSaved() {
    open();
    answerNext<PaperSettingsDialog>([](PaperSettingsDialog& d) {
      QVERIFY(!d.findChild<QCheckBox*>(QStringLiteral("lockBox"))->isChecked());
      d.findChild<QCheckBox*>(QStringLiteral("lockBox"))->setChecked(true);
      pressOk(d);
    });
    press("paperSettingsButton");
    QVERIFY(ChildSettings(f_->folder()).locked());
    QVERIFY(fileBytes(settingsFile()).endsWith("locked=1\n"));
    answerNext<PaperSettingsDialog>([](PaperSettingsDialog& d) {
      auto* lock = d.findChild<QCheckBox*>(QStringLiteral("lockBox"));
      QVERIFY(lock->isChecked());
      lock->setChecked(false);
      pressOk(d);
    });
    press("paperSettingsButton");
    QVERIFY(!ChildSettings(f_->folder()).locked());
    QVERIFY(!fileBytes(settingsFile()).contains("locked"));
  }

  // 每日任务… keeps what a day asks and on which days in the folder's 每日任务.ini, shows it
  // again, and leaves a file it cannot read as it is.
  void taskSaved() {
    open();
    answerNext<DailyTaskDialog>([](DailyTaskDialog& d) {
      d.findChild<QSpinBox*>(QStringLiteral("newPapersBox"))->setValue(2);
      d.findChild<QCheckBox*>(QStringLiteral("reviewBox"))->setChecked(true);
      d.findChild<QCheckBox*>(QStringLiteral("weekday6"))->setChecked(false);
      d.findChild<QCheckBox*>(QStringLiteral("weekday7"))->setChecked(false);
      pressOk(d);
    });
    press("dailyTaskButton");
    DailyTask expected{.newPapers = 2, .review = true};
    expected.weekdays = {true, true, true, true, true, false, false};
    QVERIFY(dailyTaskOf(f_->folder()) == expected);
    int shown = -1;
    answerNext<DailyTaskDialog>([&shown](DailyTaskDialog& d) {
      shown = d.findChild<QSpinBox*>(QStringLiteral("newPapersBox"))->value();
      d.reject();
    });
    press("dailyTaskButton");
    QCOMPARE(shown, 2);

    const QString file = f_->path(DailyTaskFile::kFileName);
    writeFile(file, "not ours");
    ModalAnswerer boxes;
    press("dailyTaskButton");
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(fileBytes(file), QByteArray("not ours"));
    QCOMPARE(fileBytes(logFile()), QByteArray());
  }

  // The forms: 20 道 with 10 填空 and 10 求得数, 比大小 against a question, saved and shown again
  // by the next dialog; 有余数的除法 without 除法 is refused with the generator's words, and a
  // paper of 求得数 alone leaves no form in the file.
  void formsSaved() {
    open();
    QString plan;
    answerNext<PaperSettingsDialog>([&plan](PaperSettingsDialog& d) {
      auto* count = d.findChild<QComboBox*>(QStringLiteral("countBox"));
      count->setCurrentIndex(count->findText(QStringLiteral("20 道")));
      QVERIFY(!d.findChild<QLabel*>(QStringLiteral("formsPlan"))->isVisible());
      auto* blank = d.findChild<QSpinBox*>(QStringLiteral("blankShare"));
      blank->selectAll();
      QTest::keyClicks(blank, QStringLiteral("10"));
      auto* result = d.findChild<QSpinBox*>(QStringLiteral("resultShare"));
      result->selectAll();
      QTest::keyClicks(result, QStringLiteral("10"));
      d.findChild<QComboBox*>(QStringLiteral("compareRightBox"))
          ->setCurrentText(QStringLiteral("一道算式"));
      plan = d.findChild<QLabel*>(QStringLiteral("formsPlan"))->text();
      pressOk(d);
    });
    press("paperSettingsButton");
    QCOMPARE(plan, QStringLiteral("20 道：求得数 10 道，填空 10 道"));
    const FormShares saved = ChildSettings(f_->folder()).settings().forms;
    QCOMPARE(saved.result, 10);
    QCOMPARE(saved.blank, 10);
    QCOMPARE(saved.compare, 0);
    QVERIFY(saved.compareWithQuestion);
    QVERIFY(fileBytes(settingsFile()).contains("forms.blank=10\n"));

    // Shown again; 一样多 makes both one share, then 有余数的除法 without ÷ is refused.
    const QByteArray before = fileBytes(settingsFile());
    QString refused;
    answerNext<PaperSettingsDialog>([&refused](PaperSettingsDialog& d) {
      QCOMPARE(d.findChild<QSpinBox*>(QStringLiteral("blankShare"))->value(), 10);
      QCOMPARE(d.findChild<QComboBox*>(QStringLiteral("compareRightBox"))->currentText(),
               QStringLiteral("一道算式"));
      QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("shareEvenlyButton")),
                        Qt::LeftButton);
      QCOMPARE(d.findChild<QSpinBox*>(QStringLiteral("resultShare"))->value(), 1);
      QCOMPARE(d.findChild<QSpinBox*>(QStringLiteral("blankShare"))->value(), 1);
      d.findChild<QSpinBox*>(QStringLiteral("remainderShare"))->setValue(1);
      pressOk(d);
      QVERIFY(d.isVisible());
      refused = d.findChild<QLabel*>(QStringLiteral("paperSettingsMessage"))->text();
      auto* plan = d.findChild<QLabel*>(QStringLiteral("formsPlan"));
      QCOMPARE(plan->text(), refused);
      // Ticking 除法 lets the plan count the remainders: three forms of 20 rows.
      d.findChild<QCheckBox*>(QStringLiteral("divBox"))->setChecked(true);
      QCOMPARE(plan->text(), QStringLiteral("20 道：求得数 7 道，填空 7 道，有余数的除法 6 道"));
      d.reject();
    });
    press("paperSettingsButton");
    QCOMPARE(refused, QStringLiteral("出有余数的除法，请勾选除法哟！"));
    QCOMPARE(fileBytes(settingsFile()), before);

    answerNext<PaperSettingsDialog>([](PaperSettingsDialog& d) {
      d.findChild<QSpinBox*>(QStringLiteral("blankShare"))->setValue(0);
      d.findChild<QComboBox*>(QStringLiteral("compareRightBox"))
          ->setCurrentText(QStringLiteral("一个数"));
      pressOk(d);
    });
    press("paperSettingsButton");
    QVERIFY(ChildSettings(f_->folder()).settings().forms.plain());
    QVERIFY(!fileBytes(settingsFile()).contains("forms."));
  }

  // 乘除在口诀表内 is ticked and saved with 乘法 9 and 除法 9 over two steps; under 乘法 1 no
  // □×□÷□ stays in the table, which the dialog tells, and untying the box lets the settings be
  // kept.
  void withinTableSaved() {
    open();
    const auto limitTo = [](PaperSettingsDialog& d, const char* name, const char* text) {
      auto* limit = d.findChild<QLineEdit*>(QString::fromLatin1(name));
      limit->selectAll();
      QTest::keyClicks(limit, QString::fromLatin1(text));
    };
    answerNext<PaperSettingsDialog>([&limitTo](PaperSettingsDialog& d) {
      d.findChild<QComboBox*>(QStringLiteral("stepsBox"))->setCurrentIndex(1);
      d.findChild<QCheckBox*>(QStringLiteral("addBox"))->setChecked(false);
      d.findChild<QCheckBox*>(QStringLiteral("subBox"))->setChecked(false);
      d.findChild<QCheckBox*>(QStringLiteral("mulBox"))->setChecked(true);
      d.findChild<QCheckBox*>(QStringLiteral("divBox"))->setChecked(true);
      limitTo(d, "mulLimit", "9");
      limitTo(d, "divLimit", "9");
      auto* box = d.findChild<QCheckBox*>(QStringLiteral("withinTableBox"));
      QCOMPARE(box->text(), QStringLiteral("乘除在口诀表内"));
      QVERIFY(!box->isChecked());
      QTest::mouseClick(box, Qt::LeftButton);
      pressOk(d);
    });
    press("paperSettingsButton");
    QVERIFY(ChildSettings(f_->folder()).settings().withinTable);
    QVERIFY(fileBytes(settingsFile()).contains("\nwithinTable=1\n"));

    QString refused;
    answerNext<PaperSettingsDialog>([&limitTo, &refused](PaperSettingsDialog& d) {
      auto* box = d.findChild<QCheckBox*>(QStringLiteral("withinTableBox"));
      QVERIFY(box->isChecked());
      limitTo(d, "mulLimit", "1");
      pressOk(d);
      QVERIFY(d.isVisible());
      refused = d.findChild<QLabel*>(QStringLiteral("paperSettingsMessage"))->text();
      QTest::mouseClick(box, Qt::LeftButton);
      pressOk(d);
      QVERIFY(!d.isVisible());
    });
    press("paperSettingsButton");
    QCOMPARE(
        refused,
        QStringLiteral("乘法 1 以内出不了乘除都在口诀表内的□×□÷□这样的题，请改一改出题设置哟！"));
    const ExerciseSettings kept = ChildSettings(f_->folder()).settings();
    QVERIFY(!kept.withinTable);
    QVERIFY(kept.mulLimit == "1");
    QCOMPARE(fileBytes(logFile()), QByteArray());
  }

  // The dialog's heading names the child whose log is shown; a folder the family's list does not
  // hold is named by its path.
  void headingNamesTheChild_data() {
    QTest::addColumn<bool>("listed");
    QTest::newRow("a child of the list") << true;
    QTest::newRow("a folder of its own") << false;
  }
  void headingNamesTheChild() {
    QFETCH(bool, listed);
    QFile::remove(ChildrenList::defaultFile());
    if (listed) ChildrenList().add(QStringLiteral("小明"), f_->folder());
    open();
    QString heading;
    answerNext<PaperSettingsDialog>([&heading](PaperSettingsDialog& d) {
      heading = d.findChild<QLabel*>(QStringLiteral("paperSettingsHeading"))->text();
      d.reject();
    });
    press("paperSettingsButton");
    QCOMPARE(heading, listed ? QStringLiteral("小明下一张试卷的设置")
                             : QStringLiteral("%1 里的孩子下一张试卷的设置")
                                   .arg(QDir::toNativeSeparators(f_->folder())));
    QFile::remove(ChildrenList::defaultFile());
  }

  // A screen reader names each list by its label, then reads its value.
  void dialogListsNamed_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");
    QTest::newRow("题量") << "countBox"
                          << "题量";
    QTest::newRow("运算步数") << "stepsBox"
                              << "运算步数";
    QTest::newRow("进位") << "carryBox"
                          << "进位";
    QTest::newRow("退位") << "borrowBox"
                          << "退位";
  }
  void dialogListsNamed() {
    QFETCH(QString, box);
    QFETCH(QString, name);
    open();
    QString heard, value, shown;
    answerNext<PaperSettingsDialog>([&](PaperSettingsDialog& d) {
      auto* list = d.findChild<QComboBox*>(box);
      shown = list->currentText();
      if (QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(list)) {
        heard = reader->text(QAccessible::Name);
        value = reader->text(QAccessible::Value);
      }
      d.reject();
    });
    press("paperSettingsButton");
    QCOMPARE(heard, name);
    QCOMPARE(value, shown);
  }

  // A settings file the program cannot read is told and kept byte for byte; no dialog opens.
  void unreadableFileLeftAlone() {
    const QByteArray garbage("[General]\nsize=20\n");
    writeFile(settingsFile(), garbage);
    open();
    ModalAnswerer boxes;
    press("paperSettingsButton");
    press("paperStackButton");
    QCOMPARE(boxes.boxes().size(), 2);
    for (const SeenBox& box : boxes.boxes())
      QVERIFY2(box.text.contains(QStringLiteral("不是算灵宝的出题设置")), qPrintable(box.text));
    QCOMPARE(fileBytes(settingsFile()), garbage);
    QVERIFY(f_->printed.isEmpty());
  }

  // Judged by the mode bits and the owner, for root too: a file no one may write, or another
  // user's, is told and kept as it is; no dialog opens.
  void fileNotToBeWritten_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("othersFile");
    QTest::addColumn<QString>("said");  // %1: the file
    QTest::newRow("read-only") << 0444 << false << "%1 是只读的，出题设置没有改动。";
    QTest::newRow("read-only for its owner") << 0400 << false << "%1 是只读的，出题设置没有改动。";
    QTest::newRow("another user's") << 0644 << true << "%1 是另一个用户的文件，出题设置没有改动。";
  }

  void fileNotToBeWritten() {
    QFETCH(int, mode);
    QFETCH(bool, othersFile);
    QFETCH(QString, said);
    if (othersFile && geteuid() != 0) QSKIP("giving a file to another user needs root");
    ExerciseSettings kept = ChildSettings::layoutDefaults();
    kept.questionCount = 20;
    ChildSettings(QFileInfo(settingsFile()).path()).save(kept);
    const QByteArray bytes = fileBytes(settingsFile());
    const QByteArray path = QFile::encodeName(settingsFile());
    if (othersFile) QVERIFY(chown(path.constData(), 65534, 65534) == 0);
    QVERIFY(chmod(path.constData(), static_cast<mode_t>(mode)) == 0);
    open();
    ModalAnswerer boxes;
    // Should the dialog open, it is cancelled and counted.
    int dialogs = 0;
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, [&dialogs] {
      if (auto* d = qobject_cast<PaperSettingsDialog*>(QApplication::activeModalWidget())) {
        ++dialogs;
        d->reject();
      }
    });
    cancel.start(10);
    press("paperSettingsButton");
    QCOMPARE(dialogs, 0);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().at(0).text, said.arg(settingsFile()));
    QCOMPARE(fileBytes(settingsFile()), bytes);
    struct stat st {};
    QVERIFY(stat(path.constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 07777), mode);
  }

  // Three papers of the file's settings: each a worksheet page under 第n张 and today's date,
  // all different and keeping the options, then the three keys under the same headings, each
  // answer on its question's line where the paper has room for it.
  void stackPrinted() {
    ExerciseSettings file = ChildSettings::layoutDefaults();
    file.addLimit = "50";
    file.subLimit = "50";
    file.answerWithin = true;
    file.borrow = ColumnRule::kNo;
    file.noRepeats = true;
    ChildSettings(f_->folder()).save(file);
    open();
    answerNext<StackDialog>([](StackDialog& d) {
      d.setCount(3);
      pressOk(d);
    });
    press("paperStackButton");

    QCOMPARE(f_->printed.size(), 1);
    const Printout& p = f_->printed[0];
    QCOMPARE(p.events, (QStringList{"open", "sheets", "close"}));
    QCOMPARE(p.pages.size(), 6);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Each paper is kept for its marks, as printed, its code in its heading and its key's.
    const StoreContents store = readAnswerStore(f_->storePath().toStdString());
    QCOMPARE(store.printed.size(), std::size_t{3});
    std::set<std::set<QString>> papers;
    for (int s = 0; s < 3; ++s) {
      const DrawnPage& paper = p.pages[s];
      const DrawnPage& key = p.pages[s + 3];
      const QString title = QStringLiteral("第%1张 · %2").arg(s + 1).arg(today);
      QCOMPARE(textsOf(paper).first(), title);
      QCOMPARE(textsOf(key).first(), title + QStringLiteral("　答案"));
      const PrintedPaper& kept = store.printed[static_cast<std::size_t>(s)];
      QCOMPARE(QString::fromStdString(kept.title), title);
      const QString code = QString::fromStdString(kept.code);
      // (Drawn in runs of its scripts, the code reads back as neighbouring texts.)
      QVERIFY2(textsOf(paper).join(QString()).contains(code), qPrintable(textsOf(paper).join('|')));
      QVERIFY2(textsOf(key).join(QString()).contains(code), qPrintable(textsOf(key).join('|')));
      QVERIFY(findText(paper, QString::fromStdString(kept.questions[0].question)) != nullptr);
      std::set<QString> texts;
      for (const DrawnText& t : paper.texts) {
        if (!t.text.endsWith(QStringLiteral("＝"))) continue;
        texts.insert(t.text);
        const DrawnText* onKey = findText(key, t.text);
        QVERIFY(onKey != nullptr);
        QCOMPARE(onKey->mm, t.mm);
        // The answer on the key, on its question's line and after it.
        const QString answer = QString::fromStdString(*answerOfQuestion(t.text.toStdString()));
        QVERIFY2(std::any_of(key.texts.begin(), key.texts.end(),
                             [&](const DrawnText& a) {
                               return a.text == answer &&
                                      std::abs(a.mm.bottom() - t.mm.bottom()) < 1 &&
                                      a.mm.left() > t.mm.right() && a.mm.left() < t.mm.right() + 30;
                             }),
                 qPrintable(t.text));
      }
      QCOMPARE(texts.size(), std::size_t(10));
      QVERIFY(papers.insert(texts).second);
    }
    QCOMPARE(fileBytes(logFile()), QByteArray());  // not logged
  }

  // 竖式 chosen in the dialog: the same stack, each question in digit columns under its line,
  // and the keys with their working in a lighter ink than the answers.
  void stackAsVertical() {
    ExerciseSettings file = ChildSettings::layoutDefaults();
    file.addLimit = "100";
    file.subLimit = "100";
    ChildSettings(f_->folder()).save(file);
    open();
    answerNext<StackDialog>([](StackDialog& d) {
      d.setCount(2);
      d.setForm(WorksheetForm::kVertical);
      pressOk(d);
    });
    press("paperStackButton");

    QCOMPARE(f_->printed.size(), 1);
    const Printout& p = f_->printed[0];
    QCOMPARE(p.pages.size(), 4);  // 10 questions of two digits fit one page
    auto digitsOf = [](const DrawnPage& page, bool lighter) {
      int n = 0;
      for (const DrawnText& t : page.texts)
        if (t.text.size() == 1 && t.text[0].isDigit() && (t.color != Qt::black) == lighter) ++n;
      return n;
    };
    for (int s = 0; s < 2; ++s) {
      QVERIFY(digitsOf(p.pages[s], false) >= 20);  // two operands of at least one digit each
      QCOMPARE(digitsOf(p.pages[s], true), 0);     // no working on the child's paper
      QVERIFY(digitsOf(p.pages[s + 2], false) > digitsOf(p.pages[s], false));  // the answers
    }
  }

  // drawPaperStack alone: every paper keeps the options and differs from the others; settings
  // that allow only a few different papers say so rather than print copies.
  void stackDraw() {
    SeededSource random;
    ExerciseSettings s = ChildSettings::layoutDefaults();
    s.subEnabled = false;
    s.addLimit = "3";
    s.answerWithin = true;
    s.noRepeats = true;
    s.questionCount = 10;  // eight questions: every paper has them all and two again
    const std::vector<StackedPaper> papers = drawPaperStack(s, 20, random);
    std::set<QStringList> seen;
    for (const StackedPaper& paper : papers) {
      QStringList sorted = paper.questions;
      sorted.sort();
      QVERIFY(seen.insert(sorted).second);
      QCOMPARE(QSet<QString>(sorted.begin(), sorted.end()).size(), 8);
    }
    // Only which two come again differs: 28 papers at most, so 60 cannot all differ.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, (void)drawPaperStack(s, 60, random));
  }

  // Through Qt's print path to the CUPS queue: 2N pages, headings in order.
  void stackThroughTheQueue() {
    const QString noQueue = cupsQueue::whyNoQueue();
    if (!noQueue.isEmpty()) QSKIP(qPrintable(noQueue));
    const QString out = cupsQueue::outputDir();
    QVERIFY2(!out.isEmpty(), "scripts/printer outdir gave nothing");
    const QString job = cupsQueue::uniqueJobName(QStringLiteral("slb-paper-stack"));
    open({.printers = cupsQueue::printerNamed(job)});
    answerNext<StackDialog>([](StackDialog& d) {
      d.setCount(2);
      pressOk(d);
    });
    press("paperStackButton");

    const cupsQueue::Printed printed = cupsQueue::waitForPrinted(job, out, kWaitMs);
    QVERIFY2(printed.missing.isEmpty(), qPrintable(printed.missing));
    QCOMPARE(printed.pages, 4);
    // Both papers kept for their marks (the recording device's test reads their codes).
    QCOMPARE(readAnswerStore(f_->storePath().toStdString()).printed.size(), std::size_t{2});
    // Each page: the title with the paper's code at its right, the line of name, day, time and
    // score, then five rows of two numbered questions. The queue's text renames glyphs (the bold
    // title's do not read back one to one) and may break a row or the title where it misjudges a
    // baseline, so each page is taken whole: from its name line, the same on every page, to the
    // next one. A paper's page holds its ten "＝" (the glyph its rows end with), and so does its
    // key's page, which differs from it; the recording device checks the characters.
    const QStringList& lines = printed.lines;
    QMap<QString, int> seen;
    for (const QString& line : lines) ++seen[line];
    QList<qsizetype> nameLines;
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (seen[lines[i]] == 4) nameLines << i;
    QVERIFY2(nameLines.size() == 4, qPrintable(lines.join(u'\n')));
    QStringList pages;
    for (qsizetype page = 0; page < 4; ++page) {
      const qsizetype next = page + 1 < 4 ? nameLines[page + 1] : lines.size();
      pages << lines.mid(nameLines[page] + 1, next - nameLines[page] - 1).join(QString());
    }
    QMap<QChar, int> lastChars;
    for (qsizetype i = nameLines[0] + 1; i < nameLines[1]; ++i) ++lastChars[lines[i].back()];
    const QChar equals =
        std::max_element(lastChars.keyValueBegin(), lastChars.keyValueEnd(), [](auto a, auto b) {
          return a.second < b.second;
        })->first;
    for (int s = 0; s < 2; ++s) {
      QCOMPARE(pages[s].count(equals), 10);
      QCOMPARE(pages[s + 2].count(equals), 10);
      QVERIFY2(pages[s + 2] != pages[s], qPrintable(pages.join(u'\n')));
    }
  }

  // A 竖式 stack through the queue: the paper on one page and its key on another, each question
  // in rows of digits under its line (four rows of three questions, each row of questions a
  // line and at least two rows of digits).
  void verticalStackThroughTheQueue() {
    const QString noQueue = cupsQueue::whyNoQueue();
    if (!noQueue.isEmpty()) QSKIP(qPrintable(noQueue));
    const QString out = cupsQueue::outputDir();
    QVERIFY2(!out.isEmpty(), "scripts/printer outdir gave nothing");
    ExerciseSettings file = ChildSettings::layoutDefaults();
    file.addLimit = "100";
    file.subLimit = "100";
    ChildSettings(f_->folder()).save(file);
    const QString job = cupsQueue::uniqueJobName(QStringLiteral("slb-vertical-stack"));
    open({.printers = cupsQueue::printerNamed(job)});
    answerNext<StackDialog>([](StackDialog& d) {
      d.setCount(1);
      d.setForm(WorksheetForm::kVertical);
      pressOk(d);
    });
    press("paperStackButton");

    const cupsQueue::Printed printed = cupsQueue::waitForPrinted(job, out, kWaitMs);
    QVERIFY2(printed.missing.isEmpty(), qPrintable(printed.missing));
    QCOMPARE(printed.pages, 2);
    QVERIFY2(printed.lines.size() >= 2 * (2 + 4 * 3), qPrintable(printed.lines.join('\n')));
  }
};

QTEST_MAIN(TestChildPapers)
#include "tst_child_papers.moc"
