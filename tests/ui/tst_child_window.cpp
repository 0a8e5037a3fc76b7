// A child's window through the real start and the real window: suanlingbao --child NAME in the
// child's folder, titled with the name, the settings of the child's last paper kept at each 出题
// and started with the next time, another child's folder untouched, a window started without a
// child as it always was, and a settings file the window cannot take told once and left alone.
// A child's window asks before it gives up a paper with answers typed on it.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "child_settings.h"
#include "children_list.h"
#include "daily_task_file.h"
#include "file_bytes.h"
#include "find_control.h"
#include "form1.h"
#include "form_fixture.h"
#include "modal_box.h"
#include "window_start.h"

class TestChildWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<FormFixture> form_;  // gives back the working folder the test entered

  QString home() const { return dir_->filePath(QStringLiteral("home")); }
  QString folderOf(const QString& name) const {
    return QDir(home()).filePath(QStringLiteral("算灵宝/") + name);
  }
  QString settingsIn(const QString& folder) const {
    return QDir(folder).filePath(ChildSettings::kFileName);
  }

  // As main() does for suanlingbao [--child NAME] [--review]: the child's folder, then the
  // window readied for it and shown. Returns what the start said instead, if it did not start.
  QString start(const QString& child, bool review = false) {
    form_->close();
    QString name;
    if (!child.isEmpty()) {
      const std::variant<Child, QString> found = childNamed(ChildrenList(), child);
      if (const QString* refusal = std::get_if<QString>(&found)) return *refusal;
      if (!QDir::setCurrent(std::get<Child>(found).folder)) return QStringLiteral("no folder");
      name = std::get<Child>(found).name;
    }
    form_->start(name, review);
    return {};
  }

  template <typename T = QWidget>
  T* control(const QString& name) const {
    return form_->control<T>(name);
  }
  void press(const QString& name) const { form_->press(name); }

  QString settingsShown() const {
    return QStringLiteral("%1 %2 +%3:%4 -%5:%6 负%7")
        .arg(control<QComboBox>(QStringLiteral("ComboBox2"))->currentText(),
             control<QComboBox>(QStringLiteral("ComboBox1"))->currentText())
        .arg(control<QCheckBox>(QStringLiteral("CheckBox1"))->isChecked())
        .arg(control<QLineEdit>(QStringLiteral("Edit1"))->text())
        .arg(control<QCheckBox>(QStringLiteral("CheckBox2"))->isChecked())
        .arg(control<QLineEdit>(QStringLiteral("Edit2"))->text())
        .arg(control<QCheckBox>(QStringLiteral("CheckBox7"))->isChecked());
  }

  int questionsShown() const {
    int n = 0;
    while (n < 40 && !control<QLabel>(QStringLiteral("T%1").arg(n + 1))->text().isEmpty()) ++n;
    return n;
  }

  // 20 道 and 加法 20 以内 only, chosen with the mouse and keys as a parent does.
  void chooseTwentyWithinTwenty() {
    auto* count = control<QComboBox>(QStringLiteral("ComboBox2"));
    count->setFocus();
    count->setCurrentIndex(count->findText(QStringLiteral("20 道")));
    press(QStringLiteral("CheckBox2"));  // 减法 off
    auto* limit = control<QLineEdit>(QStringLiteral("Edit1"));
    limit->selectAll();
    QTest::keyClicks(limit, QStringLiteral("20"));
  }

  // The controls a child could change the settings with.
  QList<QWidget*> settingsControls() const {
    QList<QWidget*> controls;
    for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "Edit1", "Edit2",
                             "Edit3", "Edit4", "CheckBox7", "ComboBox1", "ComboBox2"})
      controls << control(QString::fromLatin1(name));
    return controls;
  }

  static const QString kDefaults;
  static const QString kTwenty;

 private slots:
  void initTestCase() { prepareWindowTests(); }

  // A family of two, 小明 and 小红, in a home folder of its own.
  void init() {
    form_ = std::make_unique<FormFixture>();
    QFile::remove(ChildrenList::defaultFile());
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    qputenv("HOME", QFile::encodeName(home()));
    QVERIFY(QDir().mkpath(home()));
    ChildrenList().add(QStringLiteral("小明"));
    ChildrenList().add(QStringLiteral("小红"));
  }

  void cleanup() { form_.reset(); }

  void childStartsWithLastPaper() {
    QCOMPARE(start(QStringLiteral("小明")), QString());
    QCOMPARE(form_->form().windowTitle(), QStringLiteral("算灵宝 · 小明"));
    QCOMPARE(settingsShown(), kDefaults);  // no paper yet: the layout's first states
    chooseTwentyWithinTwenty();
    press(QStringLiteral("Button1"));
    QCOMPARE(questionsShown(), 20);
    QVERIFY(QFile::exists(folderOf(QStringLiteral("小明")) + QStringLiteral("/题目.txt")));
    press(QStringLiteral("Button7"));
    QVERIFY(!form_->form().isVisible());

    // 小红 starts with her own, and her folder gets nothing from 小明's paper.
    QCOMPARE(QDir(folderOf(QStringLiteral("小红"))).entryList(QDir::Files), QStringList());
    QCOMPARE(start(QStringLiteral("小红")), QString());
    QCOMPARE(form_->form().windowTitle(), QStringLiteral("算灵宝 · 小红"));
    QCOMPARE(settingsShown(), kDefaults);
    const QByteArray his = fileBytes(settingsIn(folderOf(QStringLiteral("小明"))));
    press(QStringLiteral("Button1"));
    QCOMPARE(questionsShown(), 10);
    QCOMPARE(fileBytes(settingsIn(folderOf(QStringLiteral("小明")))), his);

    QCOMPARE(start(QStringLiteral("小明")), QString());
    QCOMPARE(settingsShown(), kTwenty);
    press(QStringLiteral("Button1"));
    QCOMPARE(questionsShown(), 20);
    const QRegularExpression withinTwenty(QStringLiteral("^(1?[0-9]|20)＋(1?[0-9]|20)＝$"));
    for (int i = 1; i <= 20; ++i) {
      const QString q = control<QLabel>(QStringLiteral("T%1").arg(i))->text();
      QVERIFY2(withinTwenty.match(q).hasMatch(), qPrintable(q));
    }
  }

  // The review window draws its fresh questions with the child's settings too.
  void reviewUsesTheChildsSettings() {
    QCOMPARE(start(QStringLiteral("小明")), QString());
    chooseTwentyWithinTwenty();
    press(QStringLiteral("Button1"));
    QCOMPARE(start(QStringLiteral("小明"), true), QString());
    QCOMPARE(form_->form().windowTitle(), QStringLiteral("算灵宝 · 小明 · 错题复习"));
    QCOMPARE(settingsShown(), kTwenty);
    ModalAnswerer boxes;
    press(QStringLiteral("Button1"));  // nothing due: a box, then an ordinary paper
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(questionsShown(), 20);
  }

  // Without a child the window is the one it always was: no settings file is made, and one
  // that is there is read but never written.
  void withoutAChild() {
    QVERIFY(QDir::setCurrent(folderOf(QStringLiteral("小红"))));
    QCOMPARE(start(QString()), QString());
    QCOMPARE(form_->form().windowTitle(), QStringLiteral("算灵宝"));
    QCOMPARE(settingsShown(), kDefaults);
    chooseTwentyWithinTwenty();
    press(QStringLiteral("Button1"));
    QVERIFY(!QFile::exists(settingsIn(folderOf(QStringLiteral("小红")))));

    QCOMPARE(start(QStringLiteral("小明")), QString());
    chooseTwentyWithinTwenty();
    press(QStringLiteral("Button1"));
    const QByteArray his = fileBytes(settingsIn(folderOf(QStringLiteral("小明"))));
    QCOMPARE(start(QString()), QString());  // in 小明's folder, not as 小明
    QCOMPARE(form_->form().windowTitle(), QStringLiteral("算灵宝"));
    QCOMPARE(settingsShown(), kTwenty);
    press(QStringLiteral("CheckBox2"));
    press(QStringLiteral("Button1"));
    QCOMPARE(fileBytes(settingsIn(folderOf(QStringLiteral("小明")))), his);
  }

  // 锁定，孩子不能改: the child's window shows the parent's settings, every control disabled and
  // saying why on hover and to a screen reader, draws with them and never writes the file, a
  // toggled box and a Space in a list changing nothing. Unlocked, it is the window it was.
  void lockedSettings() {
    ExerciseSettings twenty = ChildSettings::layoutDefaults();
    twenty.questionCount = 20;
    twenty.addLimit = "20";
    twenty.subEnabled = false;
    const QString file = settingsIn(folderOf(QStringLiteral("小明")));
    ChildSettings(folderOf(QStringLiteral("小明"))).save(twenty, true);
    const QByteArray locked = fileBytes(file);

    QCOMPARE(start(QStringLiteral("小明")), QString());
    QCOMPARE(settingsShown(), kTwenty);
    for (QWidget* c : settingsControls()) {
      QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
      QCOMPARE(c->toolTip(), QStringLiteral("设置由家长锁定"));
      QCOMPARE(c->accessibleDescription(), QStringLiteral("设置由家长锁定"));
    }
    QCOMPARE(control(QStringLiteral("GroupBox2"))->toolTip(), QStringLiteral("设置由家长锁定"));
    press(QStringLiteral("CheckBox2"));
    QTest::keyClick(control(QStringLiteral("CheckBox7")), Qt::Key_Space);
    QCOMPARE(settingsShown(), kTwenty);
    press(QStringLiteral("Button1"));
    QCOMPARE(questionsShown(), 20);
    press(QStringLiteral("Button2"));
    press(QStringLiteral("Button1"));
    QCOMPARE(fileBytes(file), locked);

    // The plain window in the same folder keeps its controls, as it always did.
    QCOMPARE(start(QString()), QString());
    QVERIFY(control(QStringLiteral("CheckBox2"))->isEnabled());
    QCOMPARE(control(QStringLiteral("CheckBox2"))->toolTip(), QString());

    ChildSettings(folderOf(QStringLiteral("小明"))).save(twenty, false);
    QCOMPARE(start(QStringLiteral("小明")), QString());
    for (QWidget* c : settingsControls()) {
      // A limit field follows its operation: only 加法 is ticked.
      if (c->objectName().startsWith(QStringLiteral("Edit")) && c->objectName() != "Edit1")
        continue;
      QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
      QCOMPARE(c->toolTip(), QString());
    }
    press(QStringLiteral("CheckBox2"));  // 减法 back on, kept at 出题 as today
    press(QStringLiteral("Button1"));
    QVERIFY(ChildSettings(folderOf(QStringLiteral("小明"))).settings().subEnabled);
  }

  // The day's task said done once, after the hand-in that completes it: not at the first of
  // two papers, not again after a third, and not in a window opened once it was done.
  void taskDoneSaidOnce() {
    DailyTaskFile(folderOf(QStringLiteral("小明"))).save(DailyTask{.newPapers = 2});
    QCOMPARE(start(QStringLiteral("小明")), QString());
    ModalAnswerer boxes;
    const auto handInOne = [this] {
      press(QStringLiteral("Button1"));
      press(QStringLiteral("Button2"));
    };
    const QString done = QStringLiteral("今天的任务完成了！");
    const auto saidDone = [&boxes, &done] {
      return std::count_if(boxes.boxes().begin(), boxes.boxes().end(),
                           [&done](const SeenBox& b) { return b.text == done; });
    };
    handInOne();
    QTest::qWait(200);
    QCOMPARE(saidDone(), 0);
    handInOne();
    QTRY_COMPARE(saidDone(), 1);
    handInOne();
    QTest::qWait(200);
    QCOMPARE(saidDone(), 1);

    QCOMPARE(start(QStringLiteral("小明")), QString());
    handInOne();
    QTest::qWait(200);
    QCOMPARE(saidDone(), 1);
  }

  // A child's window asks once before 出题, 退出 or the close box gives up a paper with answers
  // typed and not handed in; 否 keeps the paper as it was. The plain window never asks.
  void droppingAPaper_data() {
    QTest::addColumn<QString>("command");  // a button, or "close box"
    QTest::addColumn<bool>("child");
    QTest::addColumn<QString>("before");  // what the child did on the paper: typed, handed in
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("dropped");
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("出题, yes") << "Button1" << true << "typed" << yes << true << true;
    QTest::newRow("出题, no") << "Button1" << true << "typed" << no << true << false;
    QTest::newRow("退出, yes") << "Button7" << true << "typed" << yes << true << true;
    QTest::newRow("退出, no") << "Button7" << true << "typed" << no << true << false;
    QTest::newRow("close box, yes") << "close box" << true << "typed" << yes << true << true;
    QTest::newRow("close box, no") << "close box" << true << "typed" << no << true << false;
    QTest::newRow("出题, nothing typed") << "Button1" << true << "" << no << false << true;
    QTest::newRow("退出, nothing typed") << "Button7" << true << "" << no << false << true;
    QTest::newRow("出题, handed in") << "Button1" << true << "handed in" << no << false << true;
    QTest::newRow("退出, handed in") << "Button7" << true << "handed in" << no << false << true;
    QTest::newRow("plain 出题") << "Button1" << false << "typed" << no << false << true;
    QTest::newRow("plain 退出") << "Button7" << false << "typed" << no << false << true;
    QTest::newRow("plain close box") << "close box" << false << "typed" << no << false << true;
  }

  void droppingAPaper() {
    QFETCH(QString, command);
    QFETCH(bool, child);
    QFETCH(QString, before);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, dropped);
    if (!child) QVERIFY(QDir::setCurrent(folderOf(QStringLiteral("小红"))));
    QCOMPARE(start(child ? QStringLiteral("小明") : QString()), QString());
    press(QStringLiteral("Button1"));
    auto* s1 = control<QLineEdit>(QStringLiteral("s1"));
    if (!before.isEmpty()) QTest::keyClicks(s1, QStringLiteral("7"));
    if (before == QStringLiteral("handed in")) press(QStringLiteral("Button2"));
    const QString log = QDir::current().filePath(QStringLiteral("题目.txt"));
    const QByteArray logBefore = fileBytes(log);

    ModalAnswerer boxes(static_cast<QMessageBox::StandardButton>(answer));
    if (command == QStringLiteral("close box")) {
      form_->form().windowHandle()->close();
    } else {
      press(command);
    }
    QStringList seen;
    for (const SeenBox& box : boxes.boxes()) seen << box.title + u'|' + box.text;
    QCOMPARE(seen, asked ? QStringList{QStringLiteral("算灵宝|这张试卷还没交卷，不要了吗？")}
                         : QStringList{});
    if (asked) QCOMPARE(boxes.boxes()[0].buttons, QMessageBox::Yes | QMessageBox::No);

    if (!dropped) {
      QVERIFY(form_->form().isVisible());
      QCOMPARE(s1->text(), QStringLiteral("7"));
      QVERIFY(control(QStringLiteral("Button2"))->isEnabled());  // still to be handed in
      QCOMPARE(fileBytes(log), logBefore);
    } else if (command == QStringLiteral("Button1")) {
      QVERIFY(form_->form().isVisible());
      QCOMPARE(s1->text(), QString());  // a new paper
      QVERIFY(fileBytes(log).size() > logBefore.size());
    } else {
      QVERIFY(!form_->form().isVisible());
    }
  }

  void startOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("request");  // review, pick, child ("-" for none)
    QTest::newRow("none") << QStringList() << "0 0 -";
    QTest::newRow("review") << QStringList{"--review"} << "1 0 -";
    QTest::newRow("menu entry") << QStringList{"--pick"} << "0 1 -";
    QTest::newRow("review entry") << QStringList{"--pick", "--review"} << "1 1 -";
    QTest::newRow("child") << QStringList{"--child", "小明"} << "0 0 小明";
    QTest::newRow("child's review") << QStringList{"--review", "--child", "小明"} << "1 0 小明";
    QTest::newRow("name missing") << QStringList{"--child"} << "0 0 ";
    QTest::newRow("a name like an option") << QStringList{"--child", "--review"} << "0 0 --review";
    QTest::newRow("others left alone") << QStringList{"-x", "小明", "--child", "a"} << "0 0 a";
  }

  void startOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, request);
    const StartRequest r = readStartRequest(arguments);
    QCOMPARE(QStringLiteral("%1 %2 %3").arg(r.review).arg(r.pick).arg(r.child.value_or("-")),
             request);
  }

  void unknownName() {
    QCOMPARE(start(QStringLiteral("小刚")),
             QStringLiteral("名单里没有叫“小刚”的孩子。名单里有：小明、小红"));
    QCOMPARE(start(QStringLiteral("小明 ")), QString());  // blanks around do not matter
    const std::variant<Child, QString> noName = childNamed(ChildrenList(), QString());
    QVERIFY(std::holds_alternative<QString>(noName));
    QCOMPARE(std::get<QString>(noName), QStringLiteral("--child 后面要写孩子的名字。"));
  }

  // A child whose folder is gone starts no window anywhere else: the folder is named as missing.
  void missingFolder() {
    QVERIFY(QDir(folderOf(QStringLiteral("小明"))).removeRecursively());
    const QString before = QDir::currentPath();
    QCOMPARE(start(QStringLiteral("小明")),
             QStringLiteral("小明的文件夹 %1 不见了：也许删掉了、改了名，或者它所在的盘没有接上。"
                            "程序不会用别的文件夹代替它。")
                 .arg(folderOf(QStringLiteral("小明"))));
    QCOMPARE(QDir::currentPath(), before);
    QVERIFY(!QFileInfo::exists(folderOf(QStringLiteral("小明"))));
  }

  void settingsFileLeftAlone() {
    const QString file = settingsIn(folderOf(QStringLiteral("小明")));
    const QByteArray garbage("[General]\nquestionCount=20\n");
    writeFile(file, garbage);
    ModalAnswerer boxes;
    QCOMPARE(start(QStringLiteral("小明")), QString());
    QTRY_COMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().at(0).title, QStringLiteral("友情提示"));
    QCOMPARE(
        boxes.boxes().at(0).text,
        file + QStringLiteral(" 不是算灵宝的出题设置，算灵宝不会改动它，这次的设置也不会保存。"));
    QCOMPARE(settingsShown(), kDefaults);
    chooseTwentyWithinTwenty();
    press(QStringLiteral("Button1"));
    QCOMPARE(questionsShown(), 20);
    QTest::qWait(50);
    QCOMPARE(boxes.boxes().size(), 1);  // told once
    QCOMPARE(fileBytes(file), garbage);
  }

  // A limit a paper cannot convert, typed into the file by hand: said once at start, the field
  // shows the layout's text, and every 出题 draws a whole paper without the conversion box.
  void settingsWithBadLimit() {
    const QString file = settingsIn(folderOf(QStringLiteral("小明")));
    writeFile(file, "[算灵宝出题设置]\nquestionCount=20\naddLimit=abc\nsubEnabled=0\n");
    ModalAnswerer boxes;
    QCOMPARE(start(QStringLiteral("小明")), QString());
    QTRY_COMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().at(0).title, QStringLiteral("友情提示"));
    QCOMPARE(
        boxes.boxes().at(0).text,
        file + QStringLiteral(" 的第 3 行看不懂：加法的范围“abc”不是一个整数，这一项先用 100。"));
    QCOMPARE(settingsShown(), QStringLiteral("20 道 单步 +1:100 -0:100 负0"));
    press(QStringLiteral("Button1"));
    QCOMPARE(questionsShown(), 20);
    press(QStringLiteral("Button1"));
    QCOMPARE(questionsShown(), 20);
    QTest::qWait(50);
    QCOMPARE(boxes.boxes().size(), 1);  // told once, and no box at 出题
    QCOMPARE(ChildSettings(folderOf(QStringLiteral("小明"))).problem(), QString());
  }
};

const QString TestChildWindow::kDefaults = QStringLiteral("10 道 单步 +1:100 -1:100 负0");
const QString TestChildWindow::kTwenty = QStringLiteral("20 道 单步 +1:20 -0:100 负0");

QTEST_MAIN(TestChildWindow)
#include "tst_child_window.moc"
