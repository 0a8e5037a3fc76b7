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
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <set>

#include "answer_store.h"
#include "child_paper_actions.h"
#include "child_settings.h"
#include "children_list.h"
#include "cups_queue.h"
#include "file_bytes.h"
#include "modal_box.h"
#include "paper_settings_dialog.h"
#include "progress_fixture.h"
#include "question_eval.h"
#include "seeded_source.h"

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

  // Three papers of the file's settings: each on its page under 第n张 and today's date, all
  // different and keeping the options, then the three keys under the same headings.
  void stackPrinted() {
    ExerciseSettings file = ChildSettings::layoutDefaults();
    file.addLimit = "50";
    file.subLimit = "50";
    file.answerWithin = true;
    file.borrow = ColumnRule::kNo;
    file.noRepeats = true;
    ChildSettings(f_->folder()).save(file);
    open();
    answerNext<QInputDialog>([](QInputDialog& d) {
      d.setIntValue(3);
      pressOk(d);
    });
    press("paperStackButton");

    QCOMPARE(f_->printed.size(), 1);
    const Printout& p = f_->printed[0];
    QCOMPARE(p.events,
             (QStringList{"open", "font", "page", "page", "page", "page", "page", "close"}));
    const int sheet = 3 + 2 + 2 * 10;  // empty lines, heading, number and date, the questions
    QCOMPARE(p.lines.size(), 6 * sheet);
    QCOMPARE(p.pageStarts, (QList<qsizetype>{sheet, 2 * sheet, 3 * sheet, 4 * sheet, 5 * sheet}));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Each paper is kept for its marks, as printed, its code in its heading and its key's.
    const StoreContents store = readAnswerStore(f_->storePath().toStdString());
    QCOMPARE(store.printed.size(), std::size_t{3});
    std::set<std::set<QString>> papers;
    for (int s = 0; s < 6; ++s) {
      const int n = s % 3 + 1;
      const QStringList lines = p.lines.mid(s * sheet, sheet);
      QCOMPARE(lines[3], s < 3 ? QStringLiteral("题目") : QStringLiteral("答案"));
      const PrintedPaper& kept = store.printed[static_cast<std::size_t>(n - 1)];
      QCOMPARE(
          lines[4],
          QStringLiteral("第%1张 · %2 · %3").arg(n).arg(today, QString::fromStdString(kept.code)));
      QCOMPARE(QString::fromStdString(kept.title), QStringLiteral("第%1张 · %2").arg(n).arg(today));
      QCOMPARE(QString::fromStdString(kept.questions[0].question), p.lines[(n - 1) * sheet + 6]);
      std::set<QString> texts;
      for (int q = 0; q < 10; ++q) {
        const QString line = lines[6 + 2 * q];
        const QString paperLine = p.lines[(n - 1) * sheet + 6 + 2 * q];
        if (s < 3) {
          QVERIFY2(line.endsWith(QStringLiteral("＝")), qPrintable(line));
          texts.insert(line);
          const QString key = p.lines[(n + 2) * sheet + 6 + 2 * q];
          QCOMPARE(key, line + QString::fromStdString(*answerOfQuestion(line.toStdString())));
        }
        QVERIFY2(line.startsWith(paperLine), qPrintable(line));
      }
      if (s < 3) {
        QCOMPARE(texts.size(), std::size_t(10));
        QVERIFY(papers.insert(texts).second);
      }
    }
    QCOMPARE(fileBytes(logFile()), QByteArray());  // not logged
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
    answerNext<QInputDialog>([](QInputDialog& d) {
      d.setIntValue(2);
      pressOk(d);
    });
    press("paperStackButton");

    const cupsQueue::Printed printed = cupsQueue::waitForPrinted(job, out, kWaitMs);
    QVERIFY2(printed.missing.isEmpty(), qPrintable(printed.missing));
    QCOMPARE(printed.pages, 4);
    const QStringList& lines = printed.lines;
    QCOMPARE(lines.size(), 4 * 12);
    const QString today = QDate::currentDate().toString(Qt::ISODate).remove(' ');
    // The word above each heading comes back from cups-pdf as one glyph whatever it was (as in
    // the mistake paper's test): the numbered, dated headings are compared.
    // The code after each heading's date comes back in glyphs of a font of its own that
    // pdftotext reads as others' (the recording device's test reads it exactly): what is before
    // it is compared, and that something follows.
    QCOMPARE(readAnswerStore(f_->storePath().toStdString()).printed.size(), std::size_t{2});
    QStringList headings, expected;
    for (int s = 0; s < 4; ++s) {
      expected << QStringLiteral("第%1张·%2").arg(s % 2 + 1).arg(today);
      const QString heading = lines[s * 12 + 1];
      QVERIFY2(heading.size() > expected.back().size() + 3, qPrintable(heading));
      headings << heading.left(expected.back().size());
    }
    const QString wrong = cupsQueue::printedLinesDiffer(headings, expected);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Each key line is its paper's line with the answer after it.
    for (int s = 0; s < 2; ++s)
      for (int q = 2; q < 12; ++q)
        QVERIFY2(lines[(s + 2) * 12 + q].startsWith(lines[s * 12 + q]),
                 qPrintable(lines[(s + 2) * 12 + q]));
  }
};

QTEST_MAIN(TestChildPapers)
#include "tst_child_papers.moc"
