// The review paper through the real window: a question handed in wrong comes back first on the
// paper "出题" draws in review mode (suanlingbao --review), is written in that paper's log block,
// and the answer store marks the paper as a review; with nothing due, a friendly box and an
// ordinary paper.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <memory>

#include "answer_store.h"
#include "exercise_log.h"
#include "file_bytes.h"
#include "find_control.h"
#include "form1.h"
#include "form_fixture.h"
#include "local_time.h"
#include "modal_box.h"
#include "worksheet_fixture.h"

namespace {

std::vector<Question> firstAndNineMore(const char* first, const char* answer) {
  std::vector<Question> paper{question(first, answer)};
  for (int i = 1; i < 10; ++i) paper.push_back(question("1＋1＝", "2"));
  return paper;
}

}  // namespace

class TestReviewWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<FormFixture> form_;  // a folder per test function, its windows opened in it

  // The window as `suanlingbao` (or with review, `suanlingbao --review`) in the test's folder.
  TForm1& makeForm(std::vector<Question> script, bool review) {
    return form_->open(FormOptions{
        .questions = scriptedQuestions(std::move(script)), .logClock = march8, .review = review});
  }

  template <typename T = QWidget>
  T* control(const QString& name) const {
    return form_->control<T>(name);
  }
  void press(const QString& button) const { form_->press(button); }
  QString questionIn(int row) const {
    return control<QLabel>(QStringLiteral("T%1").arg(row))->text();
  }

  // Every question, right but the first (typed "54"), handed in.
  void handInFirstWrong() {
    press(QStringLiteral("Button1"));
    typeInto(control(QStringLiteral("s1")), QStringLiteral("54"));
    for (int i = 2; i <= 10; ++i)
      typeInto(control(QStringLiteral("s%1").arg(i)), QStringLiteral("2"));
    press(QStringLiteral("Button2"));
    QCOMPARE(control<QLabel>(QStringLiteral("ju1"))->text(), QStringLiteral("×"));
  }

  // The question lines of the log's last paper block.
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

 private slots:
  void initTestCase() { prepareWindowTests(); }
  void init() { form_ = std::make_unique<FormFixture>(); }
  void cleanup() { form_.reset(); }

  void wrongAnswerComesBack() {
    makeForm(firstAndNineMore("7×8＝", "56"), false);
    QCOMPARE(form_->form().windowTitle(), QStringLiteral("算灵宝"));
    handInFirstWrong();
    form_->close();

    makeForm(firstAndNineMore("3＋4＝", "7"), true);
    QCOMPARE(form_->form().windowTitle(), QStringLiteral("算灵宝 · 错题复习"));
    ModalAnswerer answerer;
    press(QStringLiteral("Button1"));
    QCOMPARE(answerer.boxes().size(), 0);
    QCOMPARE(questionIn(1), QStringLiteral("7×8＝"));
    QCOMPARE(questionIn(2), QStringLiteral("3＋4＝"));
    QCOMPARE(questionIn(10), QStringLiteral("1＋1＝"));
    QCOMPARE(lastPaperBlock().mid(0, 2), (QStringList{"7×8＝", "3＋4＝"}));
    QCOMPARE(lastPaperBlock().size(), 10);

    // Handed in right, the review paper is kept as one; the question waits a day in box 2.
    typeInto(control(QStringLiteral("s1")), QStringLiteral("56"));
    press(QStringLiteral("Button2"));
    const StoreContents kept = readAnswerStore(form_->storePath().toStdString());
    QCOMPARE(kept.papers.size(), std::size_t(2));
    QCOMPARE(kept.papers[0].mode, PaperMode::kOrdinary);
    QCOMPARE(kept.papers[1].mode, PaperMode::kReview);
    QCOMPARE(kept.papers[1].answers[0].typed, "56");
  }

  void nothingDue() {
    makeForm(firstAndNineMore("3＋4＝", "7"), true);
    ModalAnswerer answerer;
    press(QStringLiteral("Button1"));
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("友情提示"));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("今天没有要复习的错题"));
    QCOMPARE(questionIn(1), QStringLiteral("3＋4＝"));
    QCOMPARE(lastPaperBlock().size(), 10);
    typeInto(control(QStringLiteral("s1")), QStringLiteral("7"));
    press(QStringLiteral("Button2"));
    const StoreContents kept = readAnswerStore(form_->storePath().toStdString());
    QCOMPARE(kept.papers.size(), std::size_t(1));
    QCOMPARE(kept.papers[0].mode, PaperMode::kOrdinary);
  }
};

QTEST_MAIN(TestReviewWindow)
#include "tst_review_window.moc"
