// Enter at the real window, delivered as the window system delivers a key (to the window, which
// hands it to the focused control): it presses the focused button, never ticks or unticks a check
// box, and the Enter that ends the password goes nowhere. The focused control wears a frame the
// child can see. Run plainly and again on an X display under the GTK desktop theme, whose
// button-press keys include Return and Enter.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "form_fixture.h"
#include "program_start.h"
#include "settings_folder.h"

namespace {

const QString kPassword = QStringLiteral("plumo");

// Counts the Return and Enter presses that reach a control of the window.
class EnterSpy : public QObject {
 public:
  explicit EnterSpy(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~EnterSpy() override { qApp->removeEventFilter(this); }
  int reached = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && w != nullptr && window_->isAncestorOf(w)) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) ++reached;
    }
    return false;
  }

 private:
  QWidget* window_;
};

// A key as the user presses it: to the window, which routes it to the focused control.
void press(const FormFixture& f, Qt::Key key) { QTest::keyClick(f->windowHandle(), key); }

bool gtkThemeWanted() { return qEnvironmentVariable("QT_QPA_PLATFORMTHEME") == u"gtk3"; }

}  // namespace

class TestEnterKeys : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (gtkThemeWanted()) {
      const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                             QStringLiteral("/platformthemes/libqgtk3.so");
      if (!QFile::exists(plugin)) QSKIP("the GTK theme plugin is not installed");
    }
    keepTestSettings();
    prepareApplication();
  }

  // 出题, 看答案, the password typed, Enter: the answers show, 加法 stays ticked with its limit
  // usable, and the Enter reaches no control at all.
  void enterAfterPasswordGoesNowhere_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("keypad Enter") << Qt::Key_Enter;
  }
  void enterAfterPasswordGoesNowhere() {
    QFETCH(Qt::Key, key);
    FormFixture f(tenQuestions());
    QVERIFY(f.activate());
    f.press(QStringLiteral("Button1"));
    f.press(QStringLiteral("Button4"));
    auto* edit5 = f.control<QLineEdit>(QStringLiteral("Edit5"));
    QTest::mouseClick(edit5, Qt::LeftButton);
    QVERIFY(edit5->hasFocus());
    for (const QChar c : kPassword) QTest::keyClick(f->windowHandle(), c.toLatin1());
    QVERIFY(f.control(QStringLiteral("result1"))->isVisible());
    QVERIFY(edit5->isHidden());

    EnterSpy spy(f.get());
    press(f, key);
    QCOMPARE(spy.reached, 0);
    QVERIFY(f.control<QCheckBox>(QStringLiteral("CheckBox1"))->isChecked());
    QVERIFY(f.control(QStringLiteral("Edit1"))->isEnabled());
    QCOMPARE(f.control<QPushButton>(QStringLiteral("Button4"))->text(), QStringLiteral("隐藏答案"));

    // Only that one Enter: the next one is the focused control's again.
    press(f, key);
    QCOMPARE(spy.reached, 1);
    QVERIFY(f.control<QCheckBox>(QStringLiteral("CheckBox1"))->isChecked());
  }

  // Enter on a check box neither ticks nor unticks it; Space still does.
  void checkBoxesTakeSpaceOnly_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("toggles");
    for (const char* box : {"CheckBox1", "CheckBox3", "CheckBox7"}) {
      QTest::addRow("%s: Return", box) << QString::fromLatin1(box) << Qt::Key_Return << false;
      QTest::addRow("%s: Enter", box) << QString::fromLatin1(box) << Qt::Key_Enter << false;
      QTest::addRow("%s: Space", box) << QString::fromLatin1(box) << Qt::Key_Space << true;
    }
  }
  void checkBoxesTakeSpaceOnly() {
    QFETCH(QString, box);
    QFETCH(Qt::Key, key);
    QFETCH(bool, toggles);
    FormFixture f(tenQuestions());
    QVERIFY(f.activate());
    auto* check = f.control<QCheckBox>(box);
    const bool before = check->isChecked();
    check->setFocus(Qt::TabFocusReason);
    // On a busy desktop the window manager may hand the activation round once more: the key goes
    // to the box only once it has the focus.
    QTRY_VERIFY(check->hasFocus());
    press(f, key);
    if (toggles) {
      QTRY_COMPARE(check->isChecked(), !before);
    } else {
      // Nothing is to happen: give a late key its chance to arrive first.
      QTest::qWait(100);
      QCOMPARE(check->isChecked(), before);
    }
  }

  // Enter on a focused button presses it: 出题 draws, Enter after the last answer goes to 交卷 and
  // a second Enter hands in, 看答案 asks for the password and leaves the focus where it was.
  void enterPressesFocusedButton_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("keypad Enter") << Qt::Key_Enter;
  }
  void enterPressesFocusedButton() {
    QFETCH(Qt::Key, key);
    FormFixture f(tenQuestions());
    QVERIFY(f.activate());
    auto* button1 = f.control<QPushButton>(QStringLiteral("Button1"));
    button1->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button1->hasFocus());
    press(f, key);
    QCOMPARE(f.control<QLabel>(QStringLiteral("T1"))->text(),
             QString::fromUtf8(kTenQuestions[0][0]));

    auto* s1 = f.control<QLineEdit>(QStringLiteral("s1"));
    QVERIFY(s1->hasFocus());
    for (int i = 0; i < 10; ++i) {
      QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(kTenQuestions[i][1]));
      press(f, key);
    }
    auto* button2 = f.control<QPushButton>(QStringLiteral("Button2"));
    QVERIFY(button2->hasFocus());
    press(f, key);
    QVERIFY(f.control(QStringLiteral("ju1"))->isVisible());
    QCOMPARE(f.control<QLabel>(QStringLiteral("Lfen"))->text(), QStringLiteral("100"));

    auto* button4 = f.control<QPushButton>(QStringLiteral("Button4"));
    button4->setFocus(Qt::TabFocusReason);
    press(f, key);
    QCOMPARE(button4->text(), QStringLiteral("请输入密码"));
    QVERIFY(f.control(QStringLiteral("Edit5"))->isVisible());
    QVERIFY(button4->hasFocus());
  }

  // The focused control wears a frame of the window's selection blue just outside it, on the
  // window's own light ground, whatever the desktop's palette.
  void focusIsPlainlyVisible_data() {
    QTest::addColumn<QString>("control");
    for (const char* name : {"Button1", "Button7", "CheckBox1", "CheckBox7", "Edit1", "ComboBox1",
                             "ComboBox2", "s1", "s20", "s21"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }
  void focusIsPlainlyVisible() {
    QFETCH(QString, control);
    FormFixture f(std::vector<Question>(40, question("2＋3＝", "5")));
    f.control<QComboBox>(QStringLiteral("ComboBox2"))->setCurrentIndex(6);  // 40 questions
    QVERIFY(f.activate());
    f.press(QStringLiteral("Button1"));
    QWidget* w = f.control(control);
    w->setFocus(Qt::TabFocusReason);
    QVERIFY(w->hasFocus());
    const QImage window = f->grab().toImage();
    const QColor blue = f->palette().color(QPalette::Active, QPalette::Highlight);
    const QRect inner(w->mapTo(f.get(), QPoint(0, 0)), w->size());
    const QRect outer = inner.adjusted(-2, -2, 2, 2);
    int ring = 0, blueInRing = 0;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
      for (int x = outer.left(); x <= outer.right(); ++x) {
        if (inner.contains(x, y)) continue;
        ++ring;
        const QColor c = window.pixelColor(x, y);
        if (qAbs(c.red() - blue.red()) + qAbs(c.green() - blue.green()) +
                qAbs(c.blue() - blue.blue()) <
            60)
          ++blueInRing;
      }
    }
    // Most of the ring: a panel's edge may cut the frame of a row at the panel's bottom.
    QVERIFY2(blueInRing * 10 >= ring * 8,
             qPrintable(QStringLiteral("%1 of %2 ring pixels blue").arg(blueInRing).arg(ring)));
  }
};

QTEST_MAIN(TestEnterKeys)
#include "tst_enter_keys.moc"
