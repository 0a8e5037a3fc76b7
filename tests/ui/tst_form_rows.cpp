// The forms of question in the real window's rows: each typed key by key (or committed by an
// input method, as a Chinese one sends ＞) into its answer field, the field showing what the row
// takes, marked √ or × by the form's reading of the answer, scored, the answer key behind the
// password, the rows read aloud, and long form texts kept inside their labels.
#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "answer_store.h"
#include "child_settings.h"
#include "form_fixture.h"
#include "spoken_label.h"

Q_DECLARE_METATYPE(QuestionForm)

namespace {

// Nine plain questions after the row under test, answered right.
std::vector<Question> paperAfter(Question first) {
  std::vector<Question> paper{std::move(first)};
  for (int i = 1; i < 10; ++i) paper.push_back(question(kTenQuestions[i][0], kTenQuestions[i][1]));
  return paper;
}

// As an input method hands over what the child chose: no key, a committed text.
void commit(QWidget* field, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(field, &event);
}

QString spoken(QObject* control) {
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
  return reader != nullptr ? reader->text(QAccessible::Name) : QString();
}

}  // namespace

class TestFormRows : public QObject {
  Q_OBJECT

  std::unique_ptr<FormFixture> form_;

  template <typename T = QWidget>
  T* control(const QString& name) const {
    return form_->control<T>(name);
  }

 private slots:
  void initTestCase() { prepareWindowTests(); }
  void cleanup() { form_.reset(); }

  // Row 1 holds the form question, typed into by keys (or an input method's commits, each piece
  // one commit); the other nine are answered right.
  void eachFormTyped_data() {
    QTest::addColumn<QuestionForm>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("keys");  // typed with keyClicks, or committed when IME:…
    QTest::addColumn<QString>("shown");     // the field afterwards
    QTest::addColumn<bool>("right");
    const auto blank = QuestionForm::kBlank;
    const auto compare = QuestionForm::kCompare;
    const auto remainder = QuestionForm::kRemainder;
    const auto brackets = QuestionForm::kBrackets;
    QTest::newRow("填空 right") << blank << "3＋□＝12"
                                << "9" << QStringList{"9"} << "9" << true;
    QTest::newRow("填空 wrong") << blank << "□－3＝9"
                                << "12" << QStringList{"6"} << "6" << false;
    QTest::newRow("填空 takes no ＞") << blank << "□÷4＝6"
                                      << "24" << QStringList{"2>4"} << "24" << true;
    QTest::newRow("比大小 <") << compare << "3＋4○8"
                              << "＜" << QStringList{"<"} << "＜" << true;
    QTest::newRow("比大小 full-width ＞ from an input method")
        << compare << "6×7○40"
        << "＞" << QStringList{"IME:＞"} << "＞" << true;
    QTest::newRow("比大小 《 of Chinese punctuation")
        << compare << "3＋4○8"
        << "＜" << QStringList{"IME:《"} << "＜" << true;
    QTest::newRow("比大小 = for ＝") << compare << "9－2○3＋4"
                                     << "＝" << QStringList{"="} << "＝" << true;
    QTest::newRow("比大小 a new sign replaces the old")
        << compare << "9－2○3＋4"
        << "＝" << QStringList{">="} << "＝" << true;
    QTest::newRow("比大小 wrong") << compare << "6×7○40"
                                  << "＞" << QStringList{"<"} << "＜" << false;
    QTest::newRow("比大小 takes no digits") << compare << "6×7○40"
                                            << "＞" << QStringList{"42"} << "" << false;
    QTest::newRow("有余数的除法 3 2") << remainder << "17÷5＝"
                                      << "3……2" << QStringList{"3 2"} << "3…2" << true;
    QTest::newRow("有余数的除法 3.2") << remainder << "17÷5＝"
                                      << "3……2" << QStringList{"3.2"} << "3…2" << true;
    QTest::newRow("有余数的除法 …… of an input method")
        << remainder << "17÷5＝"
        << "3……2" << QStringList{"3", "IME:……", "2"} << "3…2" << true;
    QTest::newRow("有余数的除法 two blanks move on once")
        << remainder << "17÷5＝"
        << "3……2" << QStringList{"3  2"} << "3…2" << true;
    QTest::newRow("有余数的除法 wrong remainder") << remainder << "17÷5＝"
                                                  << "3……2" << QStringList{"3 1"} << "3…1" << false;
    QTest::newRow("有余数的除法 quotient alone for a remainder 2")
        << remainder << "17÷5＝"
        << "3……2" << QStringList{"3"} << "3" << false;
    QTest::newRow("有余数的除法 remainder 0 left out") << remainder << "18÷6＝"
                                                       << "3" << QStringList{"3"} << "3" << true;
    QTest::newRow("有余数的除法 remainder 0 typed") << remainder << "18÷6＝"
                                                    << "3" << QStringList{"3 0"} << "3…0" << true;
    QTest::newRow("有余数的除法 no blank first, no letters")
        << remainder << "17÷5＝"
        << "3……2" << QStringList{" 3a 2"} << "3…2" << true;
    QTest::newRow("括号 right") << brackets << "（12－5）×3＝"
                                << "21" << QStringList{"21"} << "21" << true;
    QTest::newRow("括号 wrong") << brackets << "30－（4＋6）×2＝"
                                << "10" << QStringList{"50"} << "50" << false;
  }
  void eachFormTyped() {
    QFETCH(QuestionForm, form);
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QFETCH(QStringList, keys);
    QFETCH(QString, shown);
    QFETCH(bool, right);
    form_ = std::make_unique<FormFixture>(
        paperAfter(formQuestion(form, qPrintable(text), qPrintable(answer))));
    form_->press(QStringLiteral("Button1"));
    QCOMPARE(control<QLabel>(QStringLiteral("T1"))->text(), text);

    auto* field = control<QLineEdit>(QStringLiteral("s1"));
    QTest::mouseClick(field, Qt::LeftButton);
    for (const QString& piece : keys) {
      if (piece.startsWith(QStringLiteral("IME:")))
        commit(field, piece.mid(4));
      else
        QTest::keyClicks(field, piece);
    }
    QCOMPARE(field->text(), shown);
    for (int i = 2; i <= 10; ++i)
      QTest::keyClicks(control(QStringLiteral("s%1").arg(i)),
                       QString::fromUtf8(kTenQuestions[i - 1][1]));

    form_->press(QStringLiteral("Button2"));
    QCOMPARE(control<QLabel>(QStringLiteral("ju1"))->text(),
             right ? QStringLiteral("√") : QStringLiteral("×"));
    QCOMPARE(control<QLabel>(QStringLiteral("ju2"))->text(), QStringLiteral("√"));
    QCOMPARE(control<QLabel>(QStringLiteral("Lfen"))->text(),
             right ? QStringLiteral("100") : QStringLiteral("90"));
  }

  // A mixed paper: every form beside 求得数, all right, and the key behind the password shows
  // each form's answer as the row writes it.
  void mixedPaperAndItsKey() {
    const std::vector<Question> paper = {
        question("2＋3＝", "5"),
        formQuestion(QuestionForm::kBlank, "3＋□＝12", "9"),
        formQuestion(QuestionForm::kCompare, "3＋4○8", "＜"),
        formQuestion(QuestionForm::kRemainder, "17÷5＝", "3……2"),
        formQuestion(QuestionForm::kBrackets, "（12－5）×3＝", "21"),
        formQuestion(QuestionForm::kBlank, "8＋□－3＝9", "4"),
        formQuestion(QuestionForm::kCompare, "9－2○3＋4", "＝"),
        formQuestion(QuestionForm::kRemainder, "18÷6＝", "3"),
        formQuestion(QuestionForm::kBrackets, "48÷（2＋6）＝", "6"),
        question("6×7＝", "42"),
    };
    const QStringList typed = {"5", "9", "<", "3 2", "21", "4", "=", "3", "6", "42"};
    form_ = std::make_unique<FormFixture>(paper);
    QVERIFY(form_->activate());
    form_->press(QStringLiteral("Button1"));
    for (int i = 1; i <= 10; ++i) {
      QWidget* entry = control(QStringLiteral("s%1").arg(i));
      QCOMPARE(QApplication::focusWidget(), entry);
      QTest::keyClicks(entry, typed[i - 1]);
      QTest::keyClick(entry, Qt::Key_Return);  // Enter moves on, as in every row
    }
    form_->press(QStringLiteral("Button2"));
    QCOMPARE(control<QLabel>(QStringLiteral("Lfen"))->text(), QStringLiteral("100"));
    QCOMPARE(control<QLabel>(QStringLiteral("Label7"))->text(), QStringLiteral("☺☺☺"));
    // The store keeps each answer's form and the field's text as the child left it.
    const StoreContents store = readAnswerStore(form_->storePath().toStdString());
    QCOMPARE(store.papers.size(), std::size_t{1});
    const std::vector<KeptAnswer>& kept = store.papers[0].answers;
    QCOMPARE(kept.size(), paper.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      QCOMPARE(kept[i].form, paper[i].form);
      QVERIFY(kept[i].right);
    }
    QCOMPARE(QString::fromStdString(kept[3].typed), QStringLiteral("3…2"));
    QCOMPARE(QString::fromStdString(kept[2].typed), QStringLiteral("＜"));

    form_->press(QStringLiteral("Button4"));
    auto* password = control<QLineEdit>(QStringLiteral("Edit5"));
    QTest::keyClicks(password, QStringLiteral("plumo"));
    QCOMPARE(control<QPushButton>(QStringLiteral("Button4"))->text(), QStringLiteral("隐藏答案"));
    for (int i = 1; i <= 10; ++i) {
      auto* result = control<QLabel>(QStringLiteral("result%1").arg(i));
      QVERIFY(result->isVisible());
      QCOMPARE(result->text(), QString::fromStdString(paper[i - 1].answerText));
    }
    // A screen reader hears the shown key in words where its signs would be read as marks.
    const QStringList heard = {"5", "9", "小于", "商三余二", "21", "4", "等于", "商三", "6", "42"};
    for (int i = 1; i <= 10; ++i)
      QCOMPARE(spoken(control(QStringLiteral("result%1").arg(i))), heard[i - 1]);
  }

  // A child's settings file with every form mixed evenly: the started window draws 8 of each
  // into 40 rows, and the child typing each answer as a child would (">" for ＞, "3 2" for 3……2)
  // scores 100. Without the file the window draws 求得数 alone. With SLB_FORMS_SCREENSHOT set, the
  // paper is handed in with two answers wrong, its key shown, and the window saved there.
  void childsFormsDrawn() {
    const QString picture = qEnvironmentVariable("SLB_FORMS_SCREENSHOT");
    form_ = std::make_unique<FormFixture>();
    QVERIFY(QDir::setCurrent(form_->folder()));
    ExerciseSettings file = ChildSettings::layoutDefaults();
    file.questionCount = 40;
    file.stepCount = 2;
    file.mulEnabled = file.divEnabled = true;
    file.mulLimit = file.divLimit = "10";
    file.forms = {.result = 1, .blank = 1, .compare = 1, .remainder = 1, .brackets = 1};
    ChildSettings(form_->folder()).save(file);
    form_->start(QStringLiteral("小明"));
    form_->press(QStringLiteral("Button1"));
    QMap<QString, int> marks;
    for (int i = 1; i <= 40; ++i) {
      const QString text = control<QLabel>(QStringLiteral("T%1").arg(i))->text();
      QString answer = control<QLabel>(QStringLiteral("result%1").arg(i))->text();
      for (const QString& mark : {QStringLiteral("□"), QStringLiteral("○"), QStringLiteral("（")})
        if (text.contains(mark)) ++marks[mark];
      answer.replace(QStringLiteral("……"), QStringLiteral(" "));
      answer.replace(QStringLiteral("＞"), QStringLiteral(">"));
      answer.replace(QStringLiteral("＜"), QStringLiteral("<"));
      answer.replace(QStringLiteral("＝"), QStringLiteral("="));
      if (!picture.isEmpty() && (i == 3 || i == 26)) answer = QStringLiteral("999");
      QTest::keyClicks(control(QStringLiteral("s%1").arg(i)), answer);
    }
    QCOMPARE(marks.value(QStringLiteral("□")), 8);
    QCOMPARE(marks.value(QStringLiteral("○")), 8);
    QCOMPARE(marks.value(QStringLiteral("（")), 8);
    form_->press(QStringLiteral("Button2"));
    if (!picture.isEmpty()) {
      form_->press(QStringLiteral("Button4"));
      QTest::keyClicks(control(QStringLiteral("Edit5")), QStringLiteral("plumo"));
      QVERIFY(form_->form().grab().save(picture));
      return;
    }
    QCOMPARE(control<QLabel>(QStringLiteral("Lfen"))->text(), QStringLiteral("100"));
    // The window kept its paper and the file still holds the forms.
    QCOMPARE(ChildSettings(form_->folder()).settings().forms, file.forms);

    QFile::remove(form_->path(ChildSettings::kFileName));
    form_->start();
    form_->press(QStringLiteral("Button1"));
    for (int i = 1; i <= 10; ++i) {
      const QString text = control<QLabel>(QStringLiteral("T%1").arg(i))->text();
      QVERIFY2(!text.contains(u'□') && !text.contains(u'○') && !text.contains(u'（'),
               qPrintable(text));
    }
  }

  // A row of a form takes the plain row's rules and size again on the next paper, when it holds
  // a 求得数 question.
  void nextPaperPlainAgain() {
    std::vector<Question> script = {
        formQuestion(QuestionForm::kCompare, "128＋345－567○789＋901－123", "＜")};
    for (int p = 0; p < 2; ++p)
      for (int i = p == 0 ? 1 : 0; i < 10; ++i)
        script.push_back(question(kTenQuestions[i][0], kTenQuestions[i][1]));
    form_ = std::make_unique<FormFixture>(script);
    form_->press(QStringLiteral("Button1"));
    auto* question = control<QLabel>(QStringLiteral("T1"));
    QVERIFY(question->font().pixelSize() < 13);
    form_->press(QStringLiteral("Button1"));
    auto* field = control<QLineEdit>(QStringLiteral("s1"));
    QTest::keyClicks(field, QStringLiteral("<5"));
    QCOMPARE(field->text(), QStringLiteral("5"));
    QCOMPARE(question->font().pixelSize(), 13);
  }

  // What a screen reader says for each row: 求得数 as shown, the forms in words.
  void rowsReadAloud_data() {
    QTest::addColumn<QuestionForm>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("heard");
    QTest::newRow("求得数 as today") << QuestionForm::kResult << "37＋52＝"
                                     << "第1题 37＋52＝";
    QTest::newRow("填空") << QuestionForm::kBlank << "3＋□＝12"
                          << "第1题 三加几等于十二";
    QTest::newRow("填空 of two steps") << QuestionForm::kBlank << "8＋□－3＝9"
                                       << "第1题 八加几减三等于九";
    QTest::newRow("填空 ÷") << QuestionForm::kBlank << "□÷4＝6"
                            << "第1题 几除以四等于六";
    QTest::newRow("比大小 with a number") << QuestionForm::kCompare << "3＋4○8"
                                          << "第1题 三加四 和 八 比大小";
    QTest::newRow("比大小 with a question") << QuestionForm::kCompare << "9－2○3＋4"
                                            << "第1题 九减二 和 三加四 比大小";
    QTest::newRow("有余数的除法") << QuestionForm::kRemainder << "17÷5＝"
                                  << "第1题 十七除以五，商和余数";
    QTest::newRow("括号") << QuestionForm::kBrackets << "（12－5）×3＝"
                          << "第1题 左括号十二减五右括号乘三等于几";
    QTest::newRow("括号 inside") << QuestionForm::kBrackets << "30－（4＋6）×2＝"
                                 << "第1题 三十减左括号四加六右括号乘二等于几";
    QTest::newRow("big numbers") << QuestionForm::kBlank << "□－100＝1005"
                                 << "第1题 几减一百等于一千零五";
  }
  void rowsReadAloud() {
    QFETCH(QuestionForm, form);
    QFETCH(QString, text);
    QFETCH(QString, heard);
    form_ = std::make_unique<FormFixture>(paperAfter(formQuestion(form, qPrintable(text), "1")));
    form_->press(QStringLiteral("Button1"));
    QCOMPARE(spoken(control(QStringLiteral("s1"))), heard);
    QCOMPARE(spoken(control(QStringLiteral("s2"))), QStringLiteral("第2题 9－4＝"));
  }

  void numbersInWords_data() {
    QTest::addColumn<qulonglong>("number");
    QTest::addColumn<QString>("words");
    QTest::newRow("0") << 0ULL << "零";
    QTest::newRow("7") << 7ULL << "七";
    QTest::newRow("10") << 10ULL << "十";
    QTest::newRow("12") << 12ULL << "十二";
    QTest::newRow("20") << 20ULL << "二十";
    QTest::newRow("105") << 105ULL << "一百零五";
    QTest::newRow("110") << 110ULL << "一百一十";
    QTest::newRow("1050") << 1050ULL << "一千零五十";
    QTest::newRow("10010") << 10010ULL << "一万零一十";
    QTest::newRow("100000") << 100000ULL << "十万";
    QTest::newRow("101000") << 101000ULL << "十万一千";
    QTest::newRow("20000001") << 20000001ULL << "二千万零一";
    QTest::newRow("100000000") << 100000000ULL << "一亿";
  }
  void numbersInWords() {
    QFETCH(qulonglong, number);
    QFETCH(QString, words);
    QCOMPARE(chineseNumber(number), words);
  }

  // Long form texts stay inside the 180-pixel question label and the 52-pixel answer label,
  // drawn smaller where they must; the 求得数 row after them keeps the layout's size.
  void longTextsFit() {
    const std::vector<Question> paper = {
        formQuestion(QuestionForm::kCompare, "128＋345－567○789＋901－123", "＜"),
        formQuestion(QuestionForm::kBrackets, "（1000－250）×10÷5＝", "1500"),
        formQuestion(QuestionForm::kRemainder, "9999÷100＝", "99……99"),
        formQuestion(QuestionForm::kCompare, "9－2○3＋4", "＝"),
        question("2＋3＝", "5"),
        question("9－4＝", "5"),
        question("1×5＝", "5"),
        question("10÷2＝", "5"),
        question("4＋1＝", "5"),
        question("7－11＝", "-4"),
    };
    form_ = std::make_unique<FormFixture>(paper);
    form_->press(QStringLiteral("Button1"));
    for (int i = 1; i <= 4; ++i) {
      for (const QString& name : {QStringLiteral("T%1"), QStringLiteral("result%1")}) {
        auto* label = control<QLabel>(name.arg(i));
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->text()));
      }
    }
    // A short form text keeps its size; so does every 求得数 row.
    QCOMPARE(control<QLabel>(QStringLiteral("T4"))->font().pixelSize(), 13);
    QCOMPARE(control<QLabel>(QStringLiteral("T5"))->font().pixelSize(), 13);
    QVERIFY(control<QLabel>(QStringLiteral("T1"))->font().pixelSize() < 13);
  }
};

QTEST_MAIN(TestFormRows)
#include "tst_form_rows.moc"
