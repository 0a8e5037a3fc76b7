// What a screen reader hears from the real window, asked through QAccessible as a reader asks:
// each answer field named after its question, the marks 对 and 错, the score, the face, the clock.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMultiMap>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "form_fixture.h"
#include "program_start.h"
#include "settings_folder.h"

namespace {

// Every text a reader can ask a node of the window's tree for, by the node's control's name,
// walking down from the window as a reader does.
void readAll(QAccessibleInterface* node, QMultiMap<QString, QString>& texts) {
  if (node == nullptr) return;
  for (const QAccessible::Text t :
       {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
    const QString text = node->text(t);
    if (!text.isEmpty())
      texts.insert(node->object() ? node->object()->objectName() : QString(), text);
  }
  for (int i = 0; i < node->childCount(); ++i) readAll(node->child(i), texts);
}

// The answer labels' texts a reader finds in the window's tree, row by row.
QStringList answersRead(QWidget* window) {
  QMultiMap<QString, QString> texts;
  readAll(QAccessible::queryAccessibleInterface(window), texts);
  QStringList read;
  for (int i = 1; i <= 40; ++i) {
    const QStringList row = texts.values(QStringLiteral("result%1").arg(i));
    if (!row.isEmpty()) read << QStringLiteral("%1:%2").arg(i).arg(row.join(u'/'));
  }
  return read;
}

// Returns the name a reader would speak for the control. When Qt has no accessible interface for
// it, the result is a marker that differs from an empty name, so "says nothing" and "cannot be
// read at all" stay apart in a failed comparison.
QString spoken(QObject* control) {
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
  return reader != nullptr ? reader->text(QAccessible::Name) : QStringLiteral("(no reader)");
}

// Ten questions, as many as the paper the window draws at its first count. The answers are in the
// form a child types them: the sixth question prints a full-width minus, but its answer "-4"
// starts with the plain keyboard one.
std::vector<Question> spokenPaper() {
  return {question("2＋3＝", "5"),   question("9－4＝", "5"), question("7＋8＝", "15"),
          question("10÷2＝", "5"),   question("4＋1＝", "5"), question("7－11＝", "-4"),
          question("6×7＝", "42"),   question("0÷5＝", "0"),  question("37＋52＝", "89"),
          question("80－15＝", "65")};
}

}  // namespace

class TestScreenReader : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    keepTestSettings();
    prepareApplication();
  }

  void answerFieldsNameTheirQuestion() {
    FormFixture f(spokenPaper());
    f.press(QStringLiteral("Button1"));
    QCOMPARE(spoken(f.control(QStringLiteral("s1"))), QStringLiteral("第1题 2＋3＝"));
    QCOMPARE(spoken(f.control(QStringLiteral("s3"))), QStringLiteral("第3题 7＋8＝"));
    QCOMPARE(spoken(f.control(QStringLiteral("s10"))), QStringLiteral("第10题 80－15＝"));
    // Row 11 exists as a control but lies past the ten questions, so its name is the row number
    // alone, with no stale question and no trailing space.
    QCOMPARE(spoken(f.control(QStringLiteral("s11"))), QStringLiteral("第11题"));
  }

  // The marks, the score and the face after a hand-in with this many answers right.
  void resultsSayWhatTheyShow_data() {
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("face");
    // Ten questions make one right answer worth ten points: 10 right give 100, 9 give 90, 6 give
    // 60. The four rows pick one score for each face text.
    QTest::newRow("all right") << 10 << "成绩100分"
                               << "三个笑脸";
    QTest::newRow("nine right") << 9 << "成绩90分"
                                << "两个笑脸";
    QTest::newRow("six right") << 6 << "成绩60分"
                               << "一个笑脸";
    QTest::newRow("none right") << 0 << "成绩0分"
                                << "一个哭脸";
  }

  void resultsSayWhatTheyShow() {
    QFETCH(int, right);
    QFETCH(QString, score);
    QFETCH(QString, face);
    FormFixture f(spokenPaper());
    f.press(QStringLiteral("Button1"));
    auto* lfen = f.control<QLabel>(QStringLiteral("Lfen"));
    auto* label7 = f.control<QLabel>(QStringLiteral("Label7"));
    // Before the hand-in the score and face must be silent. An empty name also proves that an
    // interface exists, since spoken() would otherwise return its marker text.
    QCOMPARE(spoken(lfen), QString());
    QCOMPARE(spoken(label7), QString());
    const std::vector<Question> paper = spokenPaper();
    // Rows count from 1 and the vector from 0, hence paper[i - 1]. Fields past `right` stay empty,
    // and an empty answer must be marked wrong: with 6 right, s1 to s6 are typed and s7 to s10 are
    // left blank.
    for (int i = 1; i <= right; ++i) {
      QTest::keyClicks(f.control(QStringLiteral("s%1").arg(i)),
                       QString::fromStdString(paper[i - 1].answerText));
    }
    f.press(QStringLiteral("Button2"));

    // The mark labels show the signs √ and ×, which a reader may skip or misname, so the spoken
    // name has to be the word instead.
    for (int i = 1; i <= 10; ++i) {
      QCOMPARE(spoken(f.control(QStringLiteral("ju%1").arg(i))),
               i <= right ? QStringLiteral("对") : QStringLiteral("错"));
    }
    QCOMPARE(spoken(lfen), score);
    QCOMPARE(spoken(label7), face);
  }

  // Each settings control and the password field named by what it is, not by its value.
  void controlsNamedByWhatTheyAre_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("Edit1") << "Edit1"
                           << "加法范围";
    QTest::newRow("Edit2") << "Edit2"
                           << "减法范围";
    QTest::newRow("Edit3") << "Edit3"
                           << "乘法范围";
    QTest::newRow("Edit4") << "Edit4"
                           << "除法范围";
    QTest::newRow("Edit5") << "Edit5"
                           << "看答案的密码";
  }
  void controlsNamedByWhatTheyAre() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    // No button is pressed first, so the names must be in place as soon as the window opens, also
    // for the password field that starts out hidden.
    FormFixture f(spokenPaper());
    QCOMPARE(spoken(f.control(control)), name);
  }

  // An editable list's name is its text on Linux; the field a reader lands in is named, and the
  // list is labelled by the label beside it.
  void listsNamedByWhatTheyAre_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("ComboBox1") << "ComboBox1"
                               << "Label5"
                               << "运算步数";
    QTest::newRow("ComboBox2") << "ComboBox2"
                               << "Label126"
                               << "题量";
  }
  void listsNamedByWhatTheyAre() {
    QFETCH(QString, list);
    QFETCH(QString, label);
    QFETCH(QString, name);
    FormFixture f(spokenPaper());
    auto* box = f.control<QComboBox>(list);
    // Works only while the list is editable, because lineEdit() is null for a plain list; spoken()
    // would then give its marker and the row would fail.
    QCOMPARE(spoken(box->lineEdit()), name);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(box);
    QStringList labels;
    // Walks the relations in which another object is the label of this list and collects those
    // objects' names. The check below asks only that the expected label is among them, so further
    // labels do no harm.
    for (const auto& relation : reader->relations(QAccessible::Label))
      labels << relation.first->object()->objectName();
    QVERIFY2(labels.contains(label), qPrintable(labels.join(u' ')));
  }

  void windowIsAWindow() {
    FormFixture f(spokenPaper());
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(f.get());
    QVERIFY(reader != nullptr);
    QCOMPARE(reader->role(), QAccessible::Window);
    QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("算灵宝"));
  }

  // The hidden answers say nothing to a reader until the password shows them; then each reads
  // its answer, and once hidden again nothing. A hand-in shows none of them.
  void answersHiddenUntilThePassword() {
    FormFixture f(spokenPaper());
    f.press(QStringLiteral("Button1"));
    QCOMPARE(answersRead(f.get()), QStringList());
    QMultiMap<QString, QString> texts;
    readAll(QAccessible::queryAccessibleInterface(f.get()), texts);
    for (const char* answer : {"89", "65", "42", "-4"})
      QVERIFY2(!texts.values().contains(QString::fromLatin1(answer)), answer);

    f.press(QStringLiteral("Button4"));
    QTest::keyClicks(f.control(QStringLiteral("Edit5")), QStringLiteral("plumo"));
    QCOMPARE(answersRead(f.get()), (QStringList{"1:5", "2:5", "3:15", "4:5", "5:5", "6:-4", "7:42",
                                                "8:0", "9:89", "10:65"}));
    f.press(QStringLiteral("Button4"));  // 隐藏答案
    QCOMPARE(answersRead(f.get()), QStringList());
    QTest::keyClicks(f.control(QStringLiteral("s1")), QStringLiteral("5"));
    f.press(QStringLiteral("Button2"));
    QCOMPARE(answersRead(f.get()), QStringList());
  }

  // A reader walking the worksheet meets the paper's rows only, as many as the paper has.
  void onlyThePapersRowsAreFound_data() {
    QTest::addColumn<int>("count");  // the count list's item
    QTest::newRow("10 questions") << 0;
    QTest::newRow("25 questions") << 3;
  }
  void onlyThePapersRowsAreFound() {
    QFETCH(int, count);
    // The script holds 40 questions, more than either row draws, so it cannot run out: item 3
    // makes 10 + 5 × 3 = 25.
    FormFixture f(std::vector<Question>(40, question("2＋3＝", "5")));
    f.control<QComboBox>(QStringLiteral("ComboBox2"))->setCurrentIndex(count);
    f.press(QStringLiteral("Button1"));
    const int questions = 10 + 5 * count;
    QStringList found;
    // The panels are walked left to right and the names gathered in the order met, so the
    // comparison at the end checks reading order as well as the number of rows.
    for (const char* panel : {"Panel1", "Panel2"}) {
      QAccessibleInterface* reader =
          QAccessible::queryAccessibleInterface(f.control(QString::fromLatin1(panel)));
      for (int i = 0; i < reader->childCount(); ++i) {
        QAccessibleInterface* child = reader->child(i);
        // child() and indexOfChild() must agree. If unused rows were left out of one but not the
        // other, a reader would lose its place among the siblings.
        QCOMPARE(reader->indexOfChild(child), i);
        if (child->role() == QAccessible::EditableText) found << child->object()->objectName();
      }
    }
    QStringList expected;
    for (int i = 1; i <= questions; ++i) expected << QStringLiteral("s%1").arg(i);
    QCOMPARE(found, expected);
  }

  // After 交卷 each answer says whether it was right, and is read-only.
  void answersSayRightOrWrongAfterHandIn() {
    FormFixture f(spokenPaper());
    f.press(QStringLiteral("Button1"));
    // Three cases at once: 5 is right for 2＋3＝, 6 is wrong for 9－4＝, and the third field is left
    // empty, which counts as wrong too.
    QTest::keyClicks(f.control(QStringLiteral("s1")), QStringLiteral("5"));
    QTest::keyClicks(f.control(QStringLiteral("s2")), QStringLiteral("6"));
    auto* s1 = QAccessible::queryAccessibleInterface(f.control(QStringLiteral("s1")));
    // Until the hand-in the description must be empty, or the reader would give away whether the
    // typed answer is right.
    QCOMPARE(s1->text(QAccessible::Description), QString());
    QVERIFY(s1->state().editable);
    QVERIFY(!s1->state().readOnly);
    QVERIFY(s1->editableTextInterface() != nullptr);
    f.press(QStringLiteral("Button2"));
    const QStringList said = {"对", "错", "错"};
    const QStringList typed = {"5", "6", ""};
    for (int i = 1; i <= 3; ++i) {
      QAccessibleInterface* reader =
          QAccessible::queryAccessibleInterface(f.control(QStringLiteral("s%1").arg(i)));
      QCOMPARE(reader->text(QAccessible::Description), said[i - 1]);
      QVERIFY(reader->state().readOnly);
      QVERIFY(!reader->state().editable);
      // Saying read-only is not enough: the editing interface itself must be gone, while the plain
      // text interface below still lets the reader read what was typed.
      QVERIFY(reader->editableTextInterface() == nullptr);
      QCOMPARE(reader->textInterface()->text(0, reader->textInterface()->characterCount()),
               typed[i - 1]);
      QCOMPARE(reader->text(QAccessible::Value), typed[i - 1]);
    }
  }

  // A reader that types (voice control) types as the keyboard does: what the field takes, and
  // marked; nothing once the paper is handed in.
  void readerTypesAnswers() {
    FormFixture f(spokenPaper());
    f.press(QStringLiteral("Button1"));
    auto* s1 = f.control<QLineEdit>(QStringLiteral("s1"));
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(s1);
    // The letter is put in through the accessibility interface rather than by key events, yet the
    // field's own rule about what it takes must still refuse it.
    reader->editableTextInterface()->insertText(0, QStringLiteral("x"));
    QCOMPARE(s1->text(), QString());
    reader->editableTextInterface()->insertText(0, QStringLiteral("5"));
    QCOMPARE(s1->text(), QStringLiteral("5"));
    QCOMPARE(reader->textInterface()->characterCount(), 1);
    f.press(QStringLiteral("Button2"));
    QCOMPARE(f.control<QLabel>(QStringLiteral("ju1"))->text(), QStringLiteral("√"));
    // The interface was fetched before the hand-in and is used again after it, so a reader holding
    // on to an old one must not be able to change the answer either.
    reader->setText(QAccessible::Value, QStringLiteral("7"));
    QCOMPARE(s1->text(), QStringLiteral("5"));
  }

  void clockSaysMinutesAndSeconds() {
    FormFixture f(spokenPaper());
    auto* minutes = f.control<QLabel>(QStringLiteral("Label129"));
    auto* seconds = f.control<QLabel>(QStringLiteral("Label127"));
    QCOMPARE(spoken(minutes), QStringLiteral("用时0分"));
    QCOMPARE(spoken(seconds), QStringLiteral("0秒"));
    auto* clock = qobject_cast<QTimer*>(findObject(&f.form(), QStringLiteral("Timer1")));
    // The clock normally ticks once in 1000 ms; with 20 ms the wait below need not last three real
    // seconds.
    clock->setInterval(20);
    f.press(QStringLiteral("Button1"));
    // At least 3, not exactly 3, because the polling may miss a value that lasts only 20 ms.
    QTRY_VERIFY(seconds->text().toInt() >= 3);
    // Stopped before the comparisons, since a tick between reading the name and reading the text
    // would make the two differ.
    f.press(QStringLiteral("Button2"));  // the clock stops
    QCOMPARE(spoken(seconds), seconds->text() + QStringLiteral("秒"));
    QCOMPARE(spoken(minutes), QStringLiteral("用时") + minutes->text() + QStringLiteral("分"));
  }
};

QTEST_MAIN(TestScreenReader)
#include "tst_screen_reader.moc"
