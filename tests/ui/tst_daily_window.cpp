// The daily paper through the real start and the real window: suanlingbao --child NAME --daily
// in the child's folder, titled 每日练习; "出题" draws the due mistake first, then the slow fact
// among six known ones, then fresh questions of the child's settings; the log's block holds the
// paper, the store keeps it as a daily paper, and the mistake book moves as for any paper.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <memory>

#include "answer_store.h"
#include "child_settings.h"
#include "children_list.h"
#include "file_bytes.h"
#include "form1.h"
#include "form_fixture.h"
#include "kept_paper.h"
#include "mistake_book.h"
#include "modal_box.h"
#include "question_eval.h"
#include "window_start.h"
#include "worksheet_fixture.h"

namespace {

using std::chrono::hours;
using Clock = std::chrono::system_clock;

std::string sum(int a, int b) { return std::to_string(a) + "＋" + std::to_string(b) + "＝"; }

// 12 known facts three days ago, 5＋4 right but slow yesterday, 2＋8 wrong yesterday (due).
std::vector<KeptPaper> childsPapers() {
  const Clock::time_point now = Clock::now();
  std::vector<KeptRow> known;
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 4; ++b)
      known.emplace_back(sum(a, b), std::to_string(a + b), std::to_string(a + b));
  return {keptPaper(now - hours(72), known),
          keptPaper(now - hours(26), {{"5＋4＝", "9", "9", 8000}}),
          keptPaper(now - hours(25), {{"2＋8＝", "10", "11", 1000}})};
}

}  // namespace

class TestDailyWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<FormFixture> form_;
  QString folder_;  // 小明's

  QString questionIn(int row) const {
    return form_->control<QLabel>(QStringLiteral("T%1").arg(row))->text();
  }

  QStringList lastPaperBlock() const {
    QStringDecoder gbkDecoder("GBK");
    const QStringList lines =
        QString(gbkDecoder(fileBytes(form_->logPath()))).split(QStringLiteral("\r\n"));
    const qsizetype date = lines.lastIndexOf(QRegularExpression(QStringLiteral("\\d{4}年.*")));
    QStringList questions;
    for (qsizetype i = date + 1; i < lines.size() && !lines[i].isEmpty(); ++i)
      questions << lines[i];
    return questions;
  }

  // As main() does for suanlingbao --child 小明 [--daily].
  void start(bool daily) {
    const StartRequest request = readStartRequest(daily ? QStringList{"--child", "小明", "--daily"}
                                                        : QStringList{"--child", "小明"});
    QCOMPARE(request.daily, daily);
    const std::variant<Child, QString> found = childNamed(ChildrenList(), *request.child);
    QVERIFY(std::holds_alternative<Child>(found));
    QVERIFY(QDir::setCurrent(std::get<Child>(found).folder));
    form_->start(std::get<Child>(found).name, request.review, request.daily);
  }

 private slots:
  void initTestCase() { prepareWindowTests(); }

  // 小明 with ten questions of ＋ within 10 saved, and his papers kept.
  void init() {
    form_ = std::make_unique<FormFixture>();
    QFile::remove(ChildrenList::defaultFile());
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    qputenv("HOME", QFile::encodeName(dir_->filePath(QStringLiteral("home"))));
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("home"))));
    ChildrenList().add(QStringLiteral("小明"));
    folder_ = ChildrenList().find(QStringLiteral("小明"))->folder;
    ExerciseSettings settings = ChildSettings::layoutDefaults();
    settings.questionCount = 10;
    settings.addEnabled = true;
    settings.subEnabled = false;
    settings.addLimit = "10";
    ChildSettings(folder_).save(settings);
    AnswerStore store((folder_ + QStringLiteral("/答题记录.sqlite")).toStdString());
    for (const KeptPaper& p : childsPapers()) store.keep(p);
  }

  void cleanup() { form_.reset(); }

  void dailyPaper() {
    start(true);
    QCOMPARE(form_->form().windowTitle(), QStringLiteral("算灵宝 · 小明 · 每日练习"));
    ModalAnswerer answerer;
    form_->press(QStringLiteral("Button1"));
    QCOMPARE(answerer.boxes().size(), 0);
    const QStringList expected{"2＋8＝", "1＋1＝", "1＋2＝", "1＋3＝",
                               "5＋4＝", "1＋4＝", "2＋1＝", "2＋2＝"};
    QStringList shown;
    for (int row = 1; row <= 10; ++row) shown << questionIn(row);
    QCOMPARE(shown.mid(0, 8), expected);
    // The fresh rows are the child's settings: ＋ within 10, one step.
    static const QRegularExpression withinTen(QStringLiteral("^\\d＋\\d＝$"));
    for (int row = 9; row <= 10; ++row)
      QVERIFY2(withinTen.match(questionIn(row)).hasMatch(), qPrintable(questionIn(row)));
    QVERIFY(questionIn(11).isEmpty());
    QCOMPARE(lastPaperBlock(), shown);

    // Every row answered right; the paper kept as a daily paper, the due mistake moved on.
    for (int row = 1; row <= 10; ++row) {
      const QString answer =
          QString::fromStdString(*answerOfQuestion(questionIn(row).toStdString()));
      typeInto(form_->control(QStringLiteral("s%1").arg(row)), answer);
    }
    form_->press(QStringLiteral("Button2"));
    QCOMPARE(form_->control<QLabel>(QStringLiteral("Lfen"))->text(), QStringLiteral("100"));
    const StoreContents kept = readAnswerStore(form_->storePath().toStdString());
    QCOMPARE(kept.papers.size(), std::size_t(4));
    QCOMPARE(kept.papers.back().mode, PaperMode::kDaily);
    QCOMPARE(kept.papers.back().settings.addLimit, std::string("10"));
    QCOMPARE(kept.papers.back().answers[0].typed, std::string("10"));
    QCOMPARE(buildMistakeBook(kept.papers, Clock::now()).dueCount, std::size_t(0));
  }

  // suanlingbao --daily without a child: the folder's own records, titled without a name.
  void withoutChild() {
    QVERIFY(QDir::setCurrent(folder_));
    form_->start({}, false, true);
    QCOMPARE(form_->form().windowTitle(), QStringLiteral("算灵宝 · 每日练习"));
    form_->press(QStringLiteral("Button1"));
    QCOMPARE(questionIn(1), QStringLiteral("2＋8＝"));
  }

  // Without --daily the child's window draws as it always has: an ordinary paper, kept as one.
  void withoutDaily() {
    start(false);
    QCOMPARE(form_->form().windowTitle(), QStringLiteral("算灵宝 · 小明"));
    form_->press(QStringLiteral("Button1"));
    for (int row = 1; row <= 10; ++row)
      typeInto(form_->control(QStringLiteral("s%1").arg(row)), QStringLiteral("1"));
    form_->press(QStringLiteral("Button2"));
    const StoreContents kept = readAnswerStore(form_->storePath().toStdString());
    QCOMPARE(kept.papers.size(), std::size_t(4));
    QCOMPARE(kept.papers.back().mode, PaperMode::kOrdinary);
  }
};

QTEST_MAIN(TestDailyWindow)
#include "tst_daily_window.moc"
