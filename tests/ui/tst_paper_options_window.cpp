// The paper options of a child's settings file through the real start and the real window: each
// paper keeps them (checked from the shown texts alone), a setting that draws nothing gives its
// message in the error box, a paper the settings cannot fill with different questions says how
// many there are, and a review paper's fresh questions never repeat a due one.
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>
#include <chrono>
#include <memory>
#include <set>

#include "answer_store.h"
#include "child_settings.h"
#include "file_bytes.h"
#include "find_control.h"
#include "form1.h"
#include "form_fixture.h"
#include "kept_paper.h"
#include "modal_box.h"
#include "window_start.h"

namespace {

// One ＋ or － question as shown, "a＋b＝" or "a－b＝", and its answer label.
struct Shown {
  long long a = 0, b = 0;
  bool plus = true;
  QString text, answer;
};

std::optional<Shown> parsed(const QString& text, const QString& answer) {
  static const QRegularExpression one(QStringLiteral("^(\\d+)([＋－])(\\d+)＝$"));
  const auto m = one.match(text);
  if (!m.hasMatch()) return std::nullopt;
  return Shown{m.captured(1).toLongLong(), m.captured(3).toLongLong(),
               m.captured(2) == QStringLiteral("＋"), text, answer};
}

// Whether any column of a + b carries, or of a − b borrows, by the child's written sum.
bool carries(long long a, long long b) {
  for (int carry = 0; a > 0 || b > 0; a /= 10, b /= 10) {
    carry = (a % 10 + b % 10 + carry) >= 10;
    if (carry) return true;
  }
  return false;
}
bool borrows(long long a, long long b) {
  for (int borrow = 0; a > 0 || b > 0; a /= 10, b /= 10) {
    borrow = (a % 10 - borrow) < b % 10;
    if (borrow) return true;
  }
  return false;
}

std::chrono::system_clock::time_point daysAgo(int days) {
  return std::chrono::system_clock::now() - std::chrono::hours(24 * days);
}

}  // namespace

class TestPaperOptionsWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<FormFixture> form_;  // its folder is the working folder, as 小明's

  // The window as `suanlingbao --child 小明 [--review]` starts it in the child's folder.
  void start(const ExerciseSettings& file, bool review = false) {
    ChildSettings(form_->folder()).save(file);
    form_->start(QStringLiteral("小明"), review);
  }

  template <typename T = QWidget>
  T* control(const QString& name) const {
    return form_->control<T>(name);
  }
  void press(const QString& name) const { form_->press(name); }

  QList<Shown> paperShown() const {
    QList<Shown> rows;
    for (int i = 1; i <= 40; ++i) {
      const QString text = control<QLabel>(QStringLiteral("T%1").arg(i))->text();
      if (text.isEmpty()) break;
      const auto row = parsed(text, control<QLabel>(QStringLiteral("result%1").arg(i))->text());
      if (!row) qFatal("not a one-step question: %s", qPrintable(text));
      rows << *row;
    }
    return rows;
  }

  static ExerciseSettings plain(int count, const char* addLimit, bool sub = false) {
    ExerciseSettings s = ChildSettings::layoutDefaults();
    s.questionCount = count;
    s.addLimit = addLimit;
    s.subEnabled = sub;
    return s;
  }

 private slots:
  void initTestCase() { prepareWindowTests(); }
  void init() {
    form_ = std::make_unique<FormFixture>();
    QVERIFY(QDir::setCurrent(form_->folder()));
  }
  void cleanup() { form_.reset(); }

  // Every question of several papers keeps the file's options, by its own text.
  void papersKeepTheOptions_data() {
    QTest::addColumn<int>("carry");   // ColumnRule of ＋
    QTest::addColumn<int>("borrow");  // ColumnRule of －
    QTest::newRow("得数 20 以内, 不进位, 不退位") << int(ColumnRule::kNo) << int(ColumnRule::kNo);
    QTest::newRow("得数 20 以内, 要进位, 要退位") << int(ColumnRule::kYes) << int(ColumnRule::kYes);
  }
  void papersKeepTheOptions() {
    QFETCH(int, carry);
    QFETCH(int, borrow);
    ExerciseSettings file = plain(20, "20", true);
    file.subLimit = "20";
    file.answerWithin = true;
    file.carry = static_cast<ColumnRule>(carry);
    file.borrow = static_cast<ColumnRule>(borrow);
    file.noRepeats = true;
    start(file);
    for (int paper = 0; paper < 5; ++paper) {
      press(QStringLiteral("Button1"));
      const QList<Shown> rows = paperShown();
      QCOMPARE(rows.size(), 20);
      std::set<QString> texts;
      for (const Shown& q : rows) {
        const long long result = q.plus ? q.a + q.b : q.a - q.b;
        QVERIFY2(q.answer == QString::number(result), qPrintable(q.text + q.answer));
        QVERIFY2(result >= 0 && result <= 20 && q.a <= 20, qPrintable(q.text));
        const bool columnRule = q.plus ? carries(q.a, q.b) : borrows(q.a, q.b);
        const int rule = q.plus ? carry : borrow;
        QVERIFY2(columnRule == (rule == int(ColumnRule::kYes)), qPrintable(q.text));
        QVERIFY2(texts.insert(q.text).second, qPrintable(q.text + " twice"));
      }
    }
    // The window keeps its paper's settings and leaves the file's options as they were.
    QCOMPARE(ChildSettings(form_->folder()).settings().carry, file.carry);
    QVERIFY(ChildSettings(form_->folder()).settings().noRepeats);
  }

  // Two steps, 20 以内 with 要退位: a question whose － steps include one that borrows keeps it
  // (after 17－8 the next － step cannot borrow). Every paper is drawn, with no error box.
  void twoStepsWithBorrow() {
    ExerciseSettings file = plain(20, "20", true);
    file.subLimit = "20";
    file.stepCount = 2;
    file.answerWithin = true;
    file.borrow = ColumnRule::kYes;
    start(file);
    static const QRegularExpression two(QStringLiteral("^(\\d+)([＋－])(\\d+)([＋－])(\\d+)＝$"));
    ModalAnswerer boxes;
    for (int paper = 0; paper < 5; ++paper) {
      press(QStringLiteral("Button1"));
      QVERIFY(boxes.boxes().isEmpty());
      int rows = 0;
      for (int i = 1; i <= 20; ++i, ++rows) {
        const QString text = control<QLabel>(QStringLiteral("T%1").arg(i))->text();
        const auto m = two.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        long long value = m.captured(1).toLongLong();
        bool minus = false, borrowed = false;
        for (int step = 0; step < 2; ++step) {
          const long long x = value, y = m.captured(3 + 2 * step).toLongLong();
          if (m.captured(2 + 2 * step) == QStringLiteral("＋")) {
            value = x + y;
            QVERIFY2(value <= 20, qPrintable(text));
          } else {
            value = x - y;
            QVERIFY2(x <= 20 && value >= 0, qPrintable(text));
            minus = true;
            borrowed |= borrows(x, y);
          }
        }
        QVERIFY2(!minus || borrowed, qPrintable(text + " borrows in no step"));
        QCOMPARE(control<QLabel>(QStringLiteral("result%1").arg(i))->text(),
                 QString::number(value));
      }
      QCOMPARE(rows, 20);
    }
  }

  // 乘法 9, 除法 9, two steps, 乘除在口诀表内: every × of each shown question takes two factors of
  // 0..8 and every ÷ a divisor of 1..9 to a whole quotient of 1..9 or 0, step by step.
  void twoStepsWithinTable() {
    ExerciseSettings file = plain(20, "100");
    file.addEnabled = false;
    file.mulEnabled = file.divEnabled = true;
    file.mulLimit = file.divLimit = "9";
    file.stepCount = 2;
    file.withinTable = true;
    start(file);
    static const QRegularExpression two(QStringLiteral("^(\\d+)([×÷])(\\d+)([×÷])(\\d+)＝$"));
    ModalAnswerer boxes;
    for (int paper = 0; paper < 5; ++paper) {
      press(QStringLiteral("Button1"));
      QVERIFY(boxes.boxes().isEmpty());
      for (int i = 1; i <= 20; ++i) {
        const QString text = control<QLabel>(QStringLiteral("T%1").arg(i))->text();
        const auto m = two.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        long long value = m.captured(1).toLongLong();
        for (int step = 0; step < 2; ++step) {
          const long long y = m.captured(3 + 2 * step).toLongLong();
          if (m.captured(2 + 2 * step) == QStringLiteral("×")) {
            QVERIFY2(value <= 8 && y <= 8, qPrintable(text));
            value *= y;
          } else {
            QVERIFY2(y >= 1 && y <= 9 && value % y == 0 && value / y <= 9, qPrintable(text));
            value /= y;
          }
        }
        QCOMPARE(control<QLabel>(QStringLiteral("result%1").arg(i))->text(),
                 QString::number(value));
      }
    }
  }

  // ＋ within 4 never carries: the error box says so, as for a bad limit.
  void impossibleSettings() {
    ExerciseSettings file = plain(10, "4");
    file.carry = ColumnRule::kYes;
    start(file);
    ModalAnswerer boxes;
    press(QStringLiteral("Button1"));
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes()[0].title, QStringLiteral("算灵宝 · 小明"));  // the window's title
    QCOMPARE(boxes.boxes()[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.boxes()[0].text,
             QStringLiteral("加法 4 以内出不了要进位的题，请改一改出题设置哟！"));
    QVERIFY(paperShown().isEmpty());
  }

  // ＋ within 3 with the answer within it: 0..2 ＋ 0..2 up to 3, eight questions. A paper of
  // ten says so, has each of the eight, then two again.
  void fewerQuestionsThanTheCount() {
    ExerciseSettings file = plain(10, "3");
    file.answerWithin = true;
    file.noRepeats = true;
    start(file);
    ModalAnswerer boxes;
    press(QStringLiteral("Button1"));
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes()[0].title, QStringLiteral("友情提示"));
    QCOMPARE(boxes.boxes()[0].text, QStringLiteral("这样的设置只能出 8 道不同的题，这张试卷要出 "
                                                   "10 道，所以有些题会再出一次。"));
    const QList<Shown> rows = paperShown();
    QCOMPARE(rows.size(), 10);
    std::set<QString> firstEight;
    for (int i = 0; i < 8; ++i) firstEight.insert(rows[i].text);
    QCOMPARE(firstEight.size(), std::size_t(8));
    for (const Shown& q : rows)
      QVERIFY2(q.a <= 2 && q.b <= 2 && q.a + q.b <= 3, qPrintable(q.text));
  }

  // ＋ within 4, the answer within it: thirteen questions. Six of them due: the four fresh rows
  // of a ten-question review paper are four of the other seven.
  void reviewAvoidsDueQuestions() {
    const QStringList due = {"0＋0＝", "1＋1＝", "2＋2＝", "3＋1＝", "0＋3＝", "2＋0＝"};
    {
      std::vector<KeptRow> rows;
      for (const QString& q : due) {
        const auto s = parsed(q, {});
        rows.push_back({q.toStdString(), std::to_string(s->a + s->b), "9", 1000});
      }
      AnswerStore store(AnswerStore::defaultPath());
      store.keep(keptPaper(daysAgo(1), rows));
    }
    ExerciseSettings file = plain(10, "4");
    file.answerWithin = true;
    file.noRepeats = true;
    for (int paper = 0; paper < 3; ++paper) {
      start(file, true);
      press(QStringLiteral("Button1"));
      const QList<Shown> rows = paperShown();
      QCOMPARE(rows.size(), 10);
      std::set<QString> fresh;
      for (int i = 0; i < 10; ++i) {
        const bool isDue = due.contains(rows[i].text);
        QVERIFY2(isDue == (i < 6), qPrintable(rows[i].text));
        if (i >= 6) QVERIFY2(fresh.insert(rows[i].text).second, qPrintable(rows[i].text));
      }
    }
  }
};

QTEST_MAIN(TestPaperOptionsWindow)
#include "tst_paper_options_window.moc"
