// The main window offscreen: its controls as laid out, the settings rules, the key filter of
// the limit fields, the error guard and the focus order.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFocusFrame>
#include <QFontInfo>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "error_guard.h"
#include "exercise_log.h"
#include "find_control.h"
#include "form1.h"
#include "form_fixture.h"
#include "light_palette.h"
#include "modal_box.h"
#include "printer_line_device.h"
#include "program_start.h"
#include "worksheet.h"

namespace {

const QString kFriendlyTitle = QStringLiteral("友情提示");
const QString kWholeNumberPlease = QStringLiteral("请输入一个整数，但不要太大了哟！");
const QString kAnyText = QStringLiteral("*");  // a text of ours: only required to be there

const QColor kRed(255, 0, 0);
const QColor kPurple(128, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kTeal(0, 128, 128);
const QColor kNavy(0, 0, 128);
const QColor kBlack(0, 0, 0);
const QColor kGrey(128, 128, 128);
const QColor kMoneyGreen(192, 220, 192);

QString kindOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) {
    // Pictures are labels too; holding a pixmap is what sets them apart from text labels.
    return label->pixmap().isNull() ? QStringLiteral("label") : QStringLiteral("picture");
  }
  if (qobject_cast<QPushButton*>(w)) return QStringLiteral("push button");
  if (qobject_cast<QCheckBox*>(w)) return QStringLiteral("check box");
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    return edit->echoMode() == QLineEdit::Password ? QStringLiteral("password field")
                                                   : QStringLiteral("text field");
  }
  if (auto* list = qobject_cast<QComboBox*>(w)) {
    return list->isEditable() ? QStringLiteral("editable list") : QStringLiteral("list");
  }
  if (qobject_cast<QGroupBox*>(w)) return QStringLiteral("group box");
  // The exact class name is compared because a cast to QFrame would also accept classes derived
  // from it. A widget that fits none of the kinds returns its class name, so a failed row shows
  // what was really found.
  if (QByteArray(w->metaObject()->className()) == "QFrame") return QStringLiteral("panel");
  return QString::fromLatin1(w->metaObject()->className());
}

// The button cast covers push buttons and check boxes alike. A password field returns what it
// holds, not the dots it draws, and a panel returns a null string, which compares equal to the
// empty text in the tables.
QString textOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  if (auto* list = qobject_cast<QComboBox*>(w)) return list->currentText();
  if (auto* box = qobject_cast<QGroupBox*>(w)) return box->title();
  return QString();
}

// Entry fields and lists draw their text with the Text role, other controls with WindowText. The
// Active group is named outright so that a disabled control still yields its layout colour: Edit3
// starts disabled and its row expects green.
QColor textColourOf(QWidget* w) {
  const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
  return w->palette().color(QPalette::Active, field ? QPalette::Text : QPalette::WindowText);
}

// Builds the expected font for a table row. Sizes are in pixels, not points, so they do not vary
// with the screen's resolution.
QFont font(const QString& family, int pixels, bool bold = false, bool italic = false) {
  QFont f(family);
  f.setPixelSize(pixels);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

QFont windowFont(int pixels = 11) { return font(QStringLiteral("MS Sans Serif"), pixels); }

// The focus widget as the layout names it: an editable list's inner field counts as the list.
QString focusName() {
  // An editable list gives the focus to an inner field without a name of its own, so the name is
  // taken from its parent, one step up only. With no focus widget the result is empty and shows up
  // as a gap in the visited order.
  QWidget* w = QApplication::focusWidget();
  if (w == nullptr) return QString();
  if (w->objectName().isEmpty() && w->parentWidget() != nullptr) w = w->parentWidget();
  return w->objectName();
}

}  // namespace

// The tests open their own windows through makeForm() but share one folder, so the log may already
// hold papers from earlier tests. A test that looks at the log has to compare it with a size it
// took itself.
class TestWindow : public QObject {
  Q_OBJECT

 private:
  // The folder and what the windows wrote into it are deleted when the test object goes away, so
  // the windows must be closed by then.
  QTemporaryDir dir_;
  QString logPath() const { return dir_.filePath(QStringLiteral("题目.txt")); }

  // Opens a window on the shared folder. A caller that needs only a question source passes {} for
  // the printers. Without a source the questions are drawn from the settings, which
  // failedPaperLeavesWindowWorking relies on to make a bad limit fail.
  FormFixture makeForm(PaperSession::PrinterFactory printers = {},
                       PaperSession::QuestionSource questions = {}) {
    return FormFixture({.questions = std::move(questions),
                        .printers = std::move(printers),
                        .folder = dir_.path()});
  }

 private slots:
  void initTestCase() {
    keepTestSettings();
    // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
    // without a folder to write to.
    QVERIFY(dir_.isValid());
    prepareApplication();
  }

  void window() {
    auto form = makeForm();
    QCOMPARE(form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form->windowTitle(), QStringLiteral("算灵宝"));
    QCOMPARE(form->size(), QSize(792, 544));
    // The layout's place holds only where the screen has room for it: 190 + 792 = 982 pixels
    // across and 101 + 544 = 645 down, plus the window's frame. On a smaller screen this line
    // would fail although the window behaves as meant.
    QCOMPARE(form->pos(), QPoint(190, 101));
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!form->windowIcon().isNull());
    QVERIFY(!QApplication::windowIcon().isNull());
    QCOMPARE(form->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(form->font().pixelSize(), 11);
    // The two roles are compared with each other rather than with a fixed colour, so labels filled
    // with the button face blend into the window.
    QCOMPARE(form->palette().color(QPalette::Window), form->palette().color(QPalette::Button));
  }

  // One row for a control, tagged with its object name, which controls() reads back to find it.
  // Rectangles are relative to the parent named in the first column. The row helper streams the
  // values in the order the columns are added here, so a new column needs a change in both places
  // and a fetch in controls().
  void controls_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("sizedToText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QColor>("colour");  // invalid: the system's window text, not checked
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("checked");  // -1: not a check box

    // Neither value is ever compared: a default font is sized in points, so its pixelSize() is -1
    // and controls() skips the font checks, and a default colour is invalid and skips the colour
    // check.
    const QFont none;
    const QColor sys;
    const QString form = QStringLiteral("Form1");
    // The last argument may be left out; -1 then tells controls() not to look for a check mark.
    // The kind is read as Latin-1, so it must stay plain ASCII, unlike the text.
    auto row = [](const char* name, const QString& parent, const char* kind, QRect rect, bool sized,
                  const QString& text, const QFont& f, const QColor& colour, bool visible,
                  bool enabled, int checked = -1) {
      QTest::newRow(name) << parent << QString::fromLatin1(kind) << rect << sized << text << f
                          << colour << visible << enabled << checked;
    };
    row("Image3", form, "picture", {0, 0, 792, 542}, false, "", none, sys, true, true);
    row("Image2", form, "picture", {2, 368, 153, 120}, false, "", none, sys, true, true);
    row("Label127", form, "label", {742, 20, 12, 13}, false, "0", windowFont(), kRed, true, true);
    // In a row sized to its text only the top left corner of the rectangle counts; the width and
    // height are not compared, because they depend on the font that draws the text.
    row("Label128", form, "label", {758, 20, 12, 13}, true, "秒", windowFont(), sys, true, true);
    row("Label129", form, "label", {714, 20, 6, 13}, true, "0", windowFont(), kRed, true, true);
    row("Label130", form, "label", {728, 20, 12, 13}, true, "分", windowFont(), sys, true, true);
    row("Label6", form, "label", {2, 394, 87, 23}, false, "你的成绩是", windowFont(13), kPurple,
        false, true);
    row("Lfen", form, "label", {22, 426, 99, 35}, false, "", font("Comic Sans MS", 29, true, true),
        kRed, false, true);
    row("Label7", form, "label", {84, 388, 73, 29}, false, "", font("Wingdings", 29), kRed, true,
        true);
    row("Label8", form, "label", {6, 504, 63, 17}, false, kAnyText, windowFont(), kGreen, true,
        true);
    row("Label9", form, "label", {8, 522, 79, 13}, true, kAnyText, windowFont(), kTeal, true, true);
    // The width of 0 is never compared, since this label is sized to its text: only the place
    // (286, 4) is checked, and the size must equal the label's own size hint.
    row("Label10", form, "label", {286, 4, 0, 29}, true, "算灵宝", font("隶书", 29, true), kTeal,
        true, true);
    row("Label11", form, "label", {542, 18, 73, 13}, true, "V1.20  2007.07", windowFont(), kTeal,
        true, true);
    row("GroupBox1", form, "group box", {156, 34, 633, 471}, false, "好好学习天天向上",
        windowFont(16), kNavy, true, true);
    // Before the first paper only 出题 and 退出 can be pressed. The hand-in, print and answer buttons
    // are expected to be disabled until there is something for them to work on.
    row("Button1", form, "push button", {156, 512, 75, 25}, false, "出题", windowFont(), sys, true,
        true);
    row("Button2", form, "push button", {244, 512, 75, 25}, false, "交卷", windowFont(), sys, true,
        false);
    row("Button3", form, "push button", {332, 512, 75, 25}, false, "打印试卷", windowFont(), sys,
        true, false);
    row("Button4", form, "push button", {420, 512, 75, 25}, false, "看答案", windowFont(), sys,
        true, false);
    row("Edit5", form, "password field", {496, 512, 121, 25}, false, "", windowFont(13), sys, false,
        true);
    row("Button7", form, "push button", {714, 512, 75, 25}, false, "退出", windowFont(), sys, true,
        true);
    row("GroupBox2", form, "group box", {2, 60, 152, 141}, false, "运算符号和范围", windowFont(),
        kGreen, true, true);
    row("GroupBox3", form, "group box", {2, 208, 152, 143}, false, "题型设定", windowFont(), kGreen,
        true, true);
    row("Panel3", form, "panel", {0, 6, 152, 45}, false, "", windowFont(), sys, true, true);

    const QString g1 = QStringLiteral("GroupBox1");
    row("Image1", g1, "picture", {8, 26, 617, 425}, false, "", none, sys, true, true);
    row("Panel1", g1, "panel", {4, 26, 313, 427}, false, "", none, sys, false, true);
    // The two panels overlap by one pixel: Panel1 runs from 4 for 313 pixels, through 316, where
    // Panel2 starts. Both are hidden until a paper is drawn.
    row("Panel2", g1, "panel", {316, 26, 313, 427}, false, "", none, sys, false, true);

    const QString g2 = QStringLiteral("GroupBox2");
    row("CheckBox1", g2, "check box", {8, 24, 53, 20}, false, "加法", windowFont(), kTeal, true,
        true, 1);
    row("CheckBox2", g2, "check box", {8, 51, 53, 20}, false, "减法", windowFont(), kTeal, true,
        true, 1);
    row("CheckBox3", g2, "check box", {8, 78, 53, 20}, false, "乘法", windowFont(), kTeal, true,
        true, 0);
    row("CheckBox4", g2, "check box", {8, 106, 53, 20}, false, "除法", windowFont(), kTeal, true,
        true, 0);
    row("Edit1", g2, "text field", {59, 27, 40, 18}, false, "100", windowFont(), kGreen, true,
        true);
    row("Edit2", g2, "text field", {59, 52, 40, 18}, false, "100", windowFont(), kGreen, true,
        true);
    // Disabled because the multiplication box above starts unchecked; the same holds for Edit4 and
    // division. The fields still carry their limit of 100, ready for when the box is ticked.
    row("Edit3", g2, "text field", {59, 79, 40, 18}, false, "100", windowFont(), kGreen, true,
        false);
    row("Edit4", g2, "text field", {59, 105, 40, 18}, false, "100", windowFont(), kGreen, true,
        false);
    // The spaces around the words belong to the text: they are compared as they stand and add to
    // the width of a label sized to its text.
    row("Label1", g2, "label", {101, 28, 30, 13}, true, " 以内 ", windowFont(), kBlack, true, true);
    row("Label2", g2, "label", {101, 54, 30, 13}, true, " 以内 ", windowFont(), kBlack, true, true);
    row("Label3", g2, "label", {101, 82, 30, 13}, true, " 以内 ", windowFont(), kBlack, true, true);
    row("Label4", g2, "label", {101, 110, 30, 13}, true, " 以内 ", windowFont(), kBlack, true,
        true);

    const QString g3 = QStringLiteral("GroupBox3");
    row("CheckBox5", g3, "check box", {7, 24, 80, 20}, false, "允许括号", windowFont(), kTeal, true,
        false, 0);
    row("CheckBox7", g3, "check box", {8, 52, 81, 20}, false, "允许负数", windowFont(), kTeal, true,
        true, 0);
    row("CheckBox8", g3, "check box", {8, 80, 77, 20}, false, "允许小数", windowFont(), kTeal, true,
        false, 0);
    row("Label5", g3, "label", {7, 110, 54, 13}, true, "运算步数  ", windowFont(), kTeal, true,
        true);
    row("ComboBox1", g3, "editable list", {68, 107, 60, 21}, false, "单步", windowFont(), kGreen,
        true, true);

    const QString p3 = QStringLiteral("Panel3");
    row("Label126", p3, "label", {2, 14, 39, 16}, true, "  题量   ", windowFont(13), kGreen, true,
        true);
    row("ComboBox2", p3, "editable list", {56, 12, 73, 21}, false, "10 道", windowFont(), kGreen,
        true, true);
  }

  void controls() {
    QFETCH(QString, parent);
    QFETCH(QString, kind);
    QFETCH(QRect, rect);
    QFETCH(bool, sizedToText);
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(QColor, colour);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QFETCH(int, checked);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    // A new window for each row, so no row sees a control that an earlier one changed. Visibility
    // and enabling depend on the ancestors too, so the fixture's window must already be shown
    // here.
    auto form = makeForm();
    // Looked up in lower case: names are matched without regard to case.
    QWidget* w = findControl(form.get(), name.toLower());
    QVERIFY(w != nullptr);
    QCOMPARE(w->objectName(), name);
    // The direct parent is checked, because the rectangle means nothing without it: the same
    // numbers in another container would put the control elsewhere.
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(kindOf(w), kind);
    // Comparing with the size hint instead of fixed numbers keeps these rows true whichever font
    // stands in for the layout's one.
    if (sizedToText) {
      QCOMPARE(w->pos(), rect.topLeft());
      QCOMPARE(w->size(), w->sizeHint());
    } else {
      QCOMPARE(w->geometry(), rect);
    }
    if (kind == QLatin1String("picture")) {
      // Each picture is made for its place and drawn at its own size.
      QCOMPARE(qobject_cast<QLabel*>(w)->pixmap().size(), rect.size());
    }
    if (text == kAnyText) {
      QVERIFY(!textOf(w).trimmed().isEmpty());
    } else {
      QCOMPARE(textOf(w), text);
    }
    // Only the four properties the tables set are compared. family() returns the name that was
    // asked for, not the font found for it; fontsAreInstalled checks that half.
    if (font.pixelSize() > 0) {
      QCOMPARE(w->font().family(), font.family());
      QCOMPARE(w->font().pixelSize(), font.pixelSize());
      QCOMPARE(w->font().bold(), font.bold());
      QCOMPARE(w->font().italic(), font.italic());
    }
    if (colour.isValid()) QCOMPARE(textColourOf(w), colour);
    QCOMPARE(w->isVisible(), visible);
    QCOMPARE(w->isEnabled(), enabled);
    // The cast cannot give null here: rows with a check state have the kind "check box", and a
    // wrong kind has already ended the test above.
    if (checked >= 0) QCOMPARE(qobject_cast<QCheckBox*>(w)->isChecked(), checked == 1);
  }

  void backgrounds_data() {
    QTest::addColumn<QPalette::ColorRole>("role");
    QTest::addColumn<QColor>("colour");  // invalid: transparent, the picture shows through
    // The window's own button face, whatever the desktop's is.
    const QColor buttonFace = lightPalette().color(QPalette::Button);
    QTest::newRow("GroupBox1") << QPalette::Window << kMoneyGreen;
    QTest::newRow("GroupBox2") << QPalette::Window << buttonFace;
    QTest::newRow("Panel1") << QPalette::Window << kGrey;
    QTest::newRow("Panel2") << QPalette::Window << kGrey;
    QTest::newRow("Label127") << QPalette::Window << buttonFace;
    QTest::newRow("Label1") << QPalette::Window << buttonFace;
    QTest::newRow("Label126") << QPalette::Window << buttonFace;
    QTest::newRow("Edit1") << QPalette::Base << QColor(Qt::white);
    QTest::newRow("ComboBox2") << QPalette::Base << QColor(Qt::white);
    for (const char* transparent :
         {"Label6", "Lfen", "Label7", "Label8", "Label9", "Label10", "Label11"}) {
      QTest::newRow(transparent) << QPalette::Window << QColor();
    }
  }

  void backgrounds() {
    QFETCH(QPalette::ColorRole, role);
    QFETCH(QColor, colour);
    auto form = makeForm();
    QWidget* w = findControl(form.get(), QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(w != nullptr);
    // A transparent control is recognised by not filling its background, so Qt leaves what lies
    // beneath it in view. Its palette colour then has no effect and is not looked at.
    if (!colour.isValid()) {
      QVERIFY(!w->autoFillBackground());
      return;
    }
    // A Window colour in the palette is painted only if the control fills its background, so both
    // must hold. Fields paint their Base colour themselves and need no such flag.
    if (role == QPalette::Window) QVERIFY(w->autoFillBackground());
    QCOMPARE(w->palette().color(role), colour);
  }

  // Pictures and labels lie below the other controls of their container, in the layout's order.
  // The focus frame is no control of the layout: it goes wherever the focus goes.
  void stacking() {
    auto form = makeForm();
    QStringList onWindow;
    // Qt keeps child widgets in stacking order, the lowest first, so the order of children() is
    // the order they are painted in. Timers and other plain objects are children too and are
    // skipped.
    for (QObject* child : form->children()) {
      if (child->isWidgetType() && !qobject_cast<QFocusFrame*>(child))
        onWindow << child->objectName();
    }
    const QStringList expected = {"Image3",    "Image2",    "Label127", "Label128",  "Label129",
                                  "Label130",  "Label6",    "Lfen",     "Label7",    "Label8",
                                  "Label9",    "Label10",   "Label11",  "GroupBox1", "Button1",
                                  "Button2",   "Button3",   "Button4",  "Edit5",     "Button7",
                                  "GroupBox2", "GroupBox3", "Panel3"};
    // The whole list is compared, so a widget added directly to the window fails this test until
    // it is entered at its place.
    QCOMPARE(onWindow, expected);
    QStringList inGroupBox1;
    for (QObject* child : findControl(form.get(), u"GroupBox1")->children()) {
      if (child->isWidgetType() && !qobject_cast<QFocusFrame*>(child))
        inGroupBox1 << child->objectName();
    }
    QCOMPARE(inGroupBox1, QStringList({"Image1", "Panel1", "Panel2"}));
    QWidget* groupBox2 = findControl(form.get(), u"GroupBox2");
    // A lower index means lying below. Where a label and a check box overlap, the check box has to
    // be on top, or the label would take the clicks.
    QVERIFY(groupBox2->children().indexOf(findControl(groupBox2, u"Label4")) <
            groupBox2->children().indexOf(findControl(groupBox2, u"CheckBox1")));
  }

  void lists_data() {
    QTest::addColumn<QStringList>("items");
    QTest::newRow("ComboBox1") << QStringList{"单步", "两步", "三步"};
    // The order matters, not just the wording: the count follows from the item's index, 10 + 5 ×
    // index, so item 6 is 40 questions.
    QTest::newRow("ComboBox2") << QStringList{"10 道", "15 道", "20 道", "25 道",
                                              "30 道", "35 道", "40 道"};
  }

  void lists() {
    QFETCH(QStringList, items);
    auto form = makeForm();
    auto* list = findControl<QComboBox>(form.get(), QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(list != nullptr);
    QVERIFY(list->isEditable());
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
    QCOMPARE(shown, items);
    QCOMPARE(list->currentIndex(), 0);
  }

  void timers() {
    auto form = makeForm();
    // Timers are objects but not widgets, so they are looked up with findObject() rather than
    // findControl(). The odd spellings check that this lookup ignores case as well.
    auto* clock = qobject_cast<QTimer*>(findObject(form.get(), u"timer1"));
    auto* watcher = qobject_cast<QTimer*>(findObject(form.get(), u"TIMER2"));
    QVERIFY(clock != nullptr && watcher != nullptr);
    QCOMPARE(clock->interval(), 1000);
    // The clock stands still until a paper is drawn, while the other timer runs from the moment
    // the window opens.
    QVERIFY(!clock->isActive());
    QCOMPARE(watcher->interval(), 100);
    QVERIFY(watcher->isActive());
  }

  void lookupIgnoresCase_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found");  // empty: nothing
    QTest::newRow("row label t1") << "t1"
                                  << "T1";
    QTest::newRow("row entry S40") << "S40"
                                   << "s40";
    QTest::newRow("answer label RESULT7") << "RESULT7"
                                          << "result7";
    QTest::newRow("mark Ju20") << "Ju20"
                               << "ju20";
    QTest::newRow("limit field edit3") << "edit3"
                                       << "Edit3";
    QTest::newRow("check box checkbox4") << "checkbox4"
                                         << "CheckBox4";
    QTest::newRow("score lfen") << "lfen"
                                << "Lfen";
    // The worksheet ends at row 40, so this name must find nothing rather than the nearest row.
    // The next row checks the same for "edit", which begins several names but is none.
    QTest::newRow("no row t41") << "t41"
                                << "";
    QTest::newRow("a prefix is no name") << "edit"
                                         << "";
  }

  void lookupIgnoresCase() {
    QFETCH(QString, asked);
    QFETCH(QString, found);
    auto form = makeForm();
    QWidget* w = findControl(form.get(), asked);
    // A control that is not found becomes a null string, which equals the empty text the table
    // uses for "nothing".
    QCOMPARE(w != nullptr ? w->objectName() : QString(), found);
  }

  // The layout's family names are asked for, and other fonts answer for them. The rows pin down
  // which one, so this test needs those fonts on the machine and fails if a substitution changes.
  void fontsAreInstalled_data() {
    QTest::addColumn<QString>("layoutFamily");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("sample");  // what the font must draw itself
    QTest::newRow("window font") << "MS Sans Serif"
                                 << "WenQuanYi Micro Hei"
                                 << "题量10";
    QTest::newRow("marks") << "Tahoma"
                           << "DejaVu Serif"
                           << "√×";
    QTest::newRow("questions") << "宋体"
                               << "Noto Serif CJK SC"
                               << "37＋52－×÷＝";
    QTest::newRow("heading") << "隶书"
                             << "AR PL UKai CN"
                             << "算灵宝";
    QTest::newRow("score") << "Comic Sans MS"
                           << "Comic Neue"
                           << "93.33";
  }

  void fontsAreInstalled() {
    QFETCH(QString, layoutFamily);
    QFETCH(QString, installed);
    QFETCH(QString, sample);
    QFont f(layoutFamily);
    f.setPixelSize(13);
    // QFontInfo reports the font that was really matched, whereas the QFont would merely repeat
    // the name it was given.
    QCOMPARE(QFontInfo(f).family(), installed);
    // A raw font is one font file without the fallback Qt uses when drawing text, so a missing
    // glyph shows up here instead of being borrowed from another font. The samples have one QChar
    // to a character, which the loop below counts on.
    const QRawFont raw = QRawFont::fromFont(f);
    for (QChar c : sample) QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
  }

  void facesHaveGlyphs() {
    auto form = makeForm();
    // Label7 asks for Wingdings, a symbol font, but its faces are Unicode characters. This makes
    // sure that whatever font answers to that name can draw both of them.
    const QRawFont face = QRawFont::fromFont(findControl(form.get(), u"Label7")->font());
    QVERIFY(face.supportsCharacter(U'☺'));
    QVERIFY(face.supportsCharacter(U'☹'));
  }

  // A label sized to its text follows a new text: the minutes grow past two digits.
  void sizedLabelFollowsText() {
    auto form = makeForm();
    auto* minutes = findControl<QLabel>(form.get(), u"Label129");
    const int oneDigit = minutes->width();
    minutes->setText(QStringLiteral("123"));
    // Waits instead of comparing at once, because the label may be resized only when the event
    // loop next runs.
    QTRY_COMPARE(minutes->size(), minutes->sizeHint());
    QVERIFY(minutes->width() > oneDigit);
    // The label must grow to the right only; its corner stays at the layout's place.
    QCOMPARE(minutes->pos(), QPoint(714, 20));
  }

  void shrinkingMovesNothing() {
    auto form = makeForm();
    // Far smaller than the layout: Button7 starts at x = 714, well outside 300. The controls must
    // keep their places and be cut off, not squeezed or moved to fit.
    form->resize(300, 200);
    QCOMPARE(findControl(form.get(), u"Button7")->geometry(), QRect(714, 512, 75, 25));
    QCOMPARE(findControl(form.get(), u"GroupBox1")->geometry(), QRect(156, 34, 633, 471));
    QCOMPARE(findControl(form.get(), u"Image3")->geometry(), QRect(0, 0, 792, 542));
  }

  void checkBoxKeepsField_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("byKeyboard");
    for (int n = 1; n <= 4; ++n) {
      QTest::addRow("CheckBox%d by mouse", n) << n << false;
      QTest::addRow("CheckBox%d by space key", n) << n << true;
    }
  }

  void checkBoxKeepsField() {
    QFETCH(int, n);
    QFETCH(bool, byKeyboard);
    auto form = makeForm();
    auto* box = findControl<QCheckBox>(form.get(), QStringLiteral("CheckBox%1").arg(n));
    auto* field = findControl<QLineEdit>(form.get(), QStringLiteral("Edit%1").arg(n));
    field->setText(QStringLiteral("77"));
    // Pressed twice so that both directions are tried whatever the start: boxes 1 and 2 begin
    // ticked and are cleared first, 3 and 4 begin clear and are ticked first. The text must
    // survive the field being disabled as well as enabled again.
    for (int press = 0; press < 2; ++press) {
      const bool before = box->isChecked();
      if (byKeyboard) {
        QTest::keyClick(box, Qt::Key_Space);
      } else {
        // Clicks 6 pixels from the left edge, on the indicator. A check box reacts to its
        // indicator and text only, so a click elsewhere in its rectangle could do nothing.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
      }
      QCOMPARE(box->isChecked(), !before);
      QCOMPARE(field->isEnabled(), box->isChecked());
      QCOMPARE(field->text(), QStringLiteral("77"));
    }
  }

  void negativesBoxDoesNothingAtOnce() {
    auto form = makeForm();
    QTest::mouseClick(findControl(form.get(), u"CheckBox7"), Qt::LeftButton, {}, QPoint(6, 10));
    // The state right after the click is held against the start state in controls_data(): these
    // four stay enabled, the multiplication field stays disabled and no paper appears.
    for (const char16_t* name : {u"Edit1", u"Edit2", u"Button1", u"ComboBox1"}) {
      QVERIFY(findControl(form.get(), name)->isEnabled());
    }
    QVERIFY(!findControl(form.get(), u"Edit3")->isEnabled());
    QVERIFY(!findControl(form.get(), u"Panel1")->isVisible());
  }

  // What the settings controls say reaches every draw of "出题".
  void settingsFromControls_data() {
    QTest::addColumn<int>("stepsIndex");  // -1: text typed over the third item
    QTest::addColumn<int>("expectedSteps");
    QTest::addColumn<QString>("addLimit");
    QTest::addColumn<bool>("negative");
    QTest::newRow("single step") << 0 << 1 << "100" << false;
    // Limits travel as text and are not turned into numbers on the way: "007" must arrive with its
    // zeros, the next row's empty text as empty, and 2147483648, one more than a 32-bit int can
    // hold, unchanged.
    QTest::newRow("two steps") << 1 << 2 << "007" << true;
    QTest::newRow("three steps") << 2 << 3 << "" << false;
    QTest::newRow("typed steps give one") << -1 << 1 << "2147483648" << false;
  }

  void settingsFromControls() {
    QFETCH(int, stepsIndex);
    QFETCH(int, expectedSteps);
    QFETCH(QString, addLimit);
    QFETCH(bool, negative);
    // Declared before the window because the question source keeps a reference to it; locals are
    // destroyed in reverse order, so the window goes first.
    std::vector<ExerciseSettings> seen;
    auto form = makeForm({}, [&seen](const ExerciseSettings& s) {
      seen.push_back(s);
      Question q;
      q.questionText = "1＋1＝";
      q.answerText = "2";
      return q;
    });
    auto* steps = findControl<QComboBox>(form.get(), u"ComboBox1");
    if (stepsIndex < 0) {
      // The third item is chosen first, so the expected single step shows that typed text falls
      // back to 1 and does not keep the 3 steps chosen before.
      steps->setCurrentIndex(2);
      steps->setEditText(QStringLiteral("四步"));
    } else {
      steps->setCurrentIndex(stepsIndex);
    }
    findControl<QLineEdit>(form.get(), u"Edit1")->setText(addLimit);
    // Set from code, which the key filter does not see. Multiplication stays off, and the text
    // must still be handed over exactly as it stands.
    findControl<QLineEdit>(form.get(), u"Edit3")->setText(QStringLiteral("abc"));
    findControl<QCheckBox>(form.get(), u"CheckBox4")->setChecked(true);
    findControl<QCheckBox>(form.get(), u"CheckBox7")->setChecked(negative);
    findControl<QComboBox>(form.get(), u"ComboBox2")->setCurrentIndex(1);
    QTest::mouseClick(findControl(form.get(), u"Button1"), Qt::LeftButton);

    // One call of the source for each question: item 1 of the count list is 15 questions, so 15
    // settings must have been seen.
    QCOMPARE(seen.size(), std::size_t{15});
    const ExerciseSettings& s = seen.front();
    QCOMPARE(s.questionCount, 15);
    QCOMPARE(s.stepCount, expectedSteps);
    QVERIFY(s.addEnabled && s.subEnabled && !s.mulEnabled && s.divEnabled);
    QCOMPARE(QString::fromStdString(s.addLimit), addLimit);
    QCOMPARE(QString::fromStdString(s.mulLimit), QStringLiteral("abc"));
    QCOMPARE(s.allowNegative, negative);
  }

  // The count list: each item is its count; typed text chooses none, so the first paper has no
  // questions and a later one keeps the count before.
  void countList_data() {
    QTest::addColumn<QStringList>("papers");  // an item to choose, or other text to type
    QTest::addColumn<QList<int>>("draws");    // questions drawn by each press of "出题"
    QTest::newRow("every item") << QStringList{"10 道", "15 道", "20 道", "25 道",
                                               "30 道", "35 道", "40 道"}
                                << QList<int>{10, 15, 20, 25, 30, 35, 40};
    QTest::newRow("typed text first gives none") << QStringList{"12 道"} << QList<int>{0};
    // Traced: the item for 25 draws 25, then "道" names no item and 25 are drawn again, then the
    // item for 10 takes over.
    QTest::newRow("typed text keeps the count before")
        << QStringList{"25 道", "道", "10 道"} << QList<int>{25, 25, 10};
  }

  void countList() {
    QFETCH(QStringList, papers);
    QFETCH(QList<int>, draws);
    int drawn = 0;
    auto form = makeForm({}, [&drawn](const ExerciseSettings&) {
      ++drawn;
      Question q;
      q.questionText = "2＋2＝";
      q.answerText = "4";
      return q;
    });
    auto* counts = findControl<QComboBox>(form.get(), u"ComboBox2");
    QList<int> seen;
    // The same window takes all the texts of a row, because the count kept from the press before
    // is part of what is tested.
    for (const QString& text : papers) {
      // findText() looks for the whole text, so "道" matches nothing although it occurs in all the
      // items. Such text is typed into the list below without choosing an item.
      const int item = counts->findText(text);
      if (item >= 0) {
        counts->setCurrentIndex(item);
      } else {
        counts->setEditText(text);
      }
      // Cleared before each press, so the number noted afterwards belongs to that paper alone and
      // not to the sum so far.
      drawn = 0;
      QTest::mouseClick(findControl(form.get(), u"Button1"), Qt::LeftButton);
      seen << drawn;
    }
    QCOMPARE(seen, draws);
  }

  void keyFilter_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("after");  // the field starts as "42" with the cursor after the 4

    const QString e1 = QStringLiteral("Edit1");
    const Qt::KeyboardModifiers none;
    // A refused key does not simply leave the field alone: its "42" is replaced by the starting
    // limit of 100.
    const QString refusedText = QStringLiteral("100");
    auto row = [](const char* name, const QString& field, int key, const QString& text,
                  Qt::KeyboardModifiers mods, bool refused, const QString& after) {
      QTest::newRow(name) << field << key << text << mods << refused << after;
    };
    row("digit 7", e1, Qt::Key_7, "7", none, false, "472");
    row("keypad digit 0", e1, Qt::Key_0, "0", Qt::KeypadModifier, false, "402");
    // The cursor stands between the 4 and the 2, so backspace removes the 4 and leaves "2", while
    // the delete key removes the 2 and leaves "4".
    row("backspace", e1, Qt::Key_Backspace, "\b", none, false, "2");
    row("enter", e1, Qt::Key_Return, "\r", none, false, "42");
    row("keypad enter", e1, Qt::Key_Enter, "\r", Qt::KeypadModifier, false, "42");
    // Delete may arrive with a control character as its text. That is no digit, so the filter
    // cannot go by the text alone and has to know the key.
    row("delete, reported as \\x7f", e1, Qt::Key_Delete, "\x7f", none, false, "4");
    row("left arrow", e1, Qt::Key_Left, "", none, false, "42");
    row("home", e1, Qt::Key_Home, "", none, false, "42");
    row("tab", e1, Qt::Key_Tab, "\t", none, false, "42");
    row("shift tab", e1, Qt::Key_Backtab, "", Qt::ShiftModifier, false, "42");
    row("letter a", e1, Qt::Key_A, "a", none, true, refusedText);
    row("capital Z", e1, Qt::Key_Z, "Z", Qt::ShiftModifier, true, refusedText);
    row("minus", e1, Qt::Key_Minus, "-", none, true, refusedText);
    row("dot", e1, Qt::Key_Period, ".", none, true, refusedText);
    row("plus", e1, Qt::Key_Plus, "+", Qt::ShiftModifier, true, refusedText);
    row("space", e1, Qt::Key_Space, " ", none, true, refusedText);
    row("percent", e1, Qt::Key_Percent, "%", Qt::ShiftModifier, true, refusedText);
    // Ctrl+V can be reported with a control character or with no text at all, and both must be
    // refused. Missing text is therefore no reason to let a key through, although the arrow keys
    // also come without any and are accepted.
    row("ctrl v, reported as \\x16", e1, Qt::Key_V, "\x16", Qt::ControlModifier, true, refusedText);
    row("ctrl v, reported without text", e1, Qt::Key_V, "", Qt::ControlModifier, true, refusedText);
    row("ctrl a", e1, Qt::Key_A, "", Qt::ControlModifier, true, refusedText);
    row("escape", e1, Qt::Key_Escape, "\x1b", none, true, refusedText);
    // A full-width digit is a digit to Unicode, but the field takes only the plain 0 to 9, so a
    // general test for digits would be too wide here.
    row("full-width digit", e1, Qt::Key_unknown, "１", none, true, refusedText);
    row("chinese character", e1, Qt::Key_unknown, "五", none, true, refusedText);
    row("Edit2 letter", "Edit2", Qt::Key_X, "x", none, true, refusedText);
    row("Edit3 letter", "Edit3", Qt::Key_X, "x", none, true, refusedText);
    row("Edit4 letter", "Edit4", Qt::Key_X, "x", none, true, refusedText);
    row("Edit4 digit", "Edit4", Qt::Key_9, "9", none, false, "492");
  }

  void keyFilter() {
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, refused);
    QFETCH(QString, after);

    auto form = makeForm();
    auto* edit = findControl<QLineEdit>(form.get(), field);
    // The number links a field to its check box: Edit3 belongs to CheckBox3. The name is copied
    // first because replace() changes the string it is called on.
    auto* box = findControl<QCheckBox>(form.get(), QString(field).replace("Edit", "CheckBox"));
    box->setChecked(true);  // a disabled field takes no keys
    edit->setText(QStringLiteral("42"));
    edit->setCursorPosition(1);
    // Pasting "5" would show through if Ctrl+V reached the field.
    QApplication::clipboard()->setText(QStringLiteral("5"));

    // Has to exist before the key is sent: the box is modal and would hold up the call below until
    // something answers it.
    ModalAnswerer answerer;
    // Sent with the text spelled out, since keyClick() would work it out from the key, and the
    // table needs the same key with different texts.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), text, modifiers);
    QCOMPARE(edit->text(), after);
    // A click is a press and a release, and the pair must bring up one box, not two.
    QCOMPARE(answerer.boxes().size(), refused ? 1 : 0);
    if (refused) {
      const SeenBox& seen = answerer.boxes().first();
      QCOMPARE(seen.title, kFriendlyTitle);
      QCOMPARE(seen.text, kWholeNumberPlease);
      QCOMPARE(seen.icon, QMessageBox::NoIcon);
      QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    // Only the field that got the key may change; the other three must still hold their starting
    // limit.
    for (const QString other : {"Edit1", "Edit2", "Edit3", "Edit4"}) {
      if (other != field) QCOMPARE(findControl<QLineEdit>(form.get(), other)->text(), "100");
    }
  }

  // Text an input method commits is typed text too.
  void inputMethodFilter_data() {
    QTest::addColumn<QString>("preedit");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("after");
    // The committed text goes in at the cursor, between the 4 and the 2 of "42", which gives
    // "4122".
    QTest::newRow("digits") << ""
                            << "12" << false << "4122";
    // Text still being composed is not part of the field yet, so letters in it must neither be
    // refused nor change the text; only what is committed is judged.
    QTest::newRow("composition only") << "wu"
                                      << "" << false << "42";
    QTest::newRow("chinese word") << ""
                                  << "五十" << true << "100";
    QTest::newRow("full-width digit") << ""
                                      << "３" << true << "100";
    // The commit is judged as a whole: one letter refuses it all, and the leading 1 does not get
    // in on its own.
    QTest::newRow("digits and a letter") << ""
                                         << "1a" << true << "100";
  }

  void inputMethodFilter() {
    QFETCH(QString, preedit);
    QFETCH(QString, commit);
    QFETCH(bool, refused);
    QFETCH(QString, after);
    auto form = makeForm();
    auto* edit = findControl<QLineEdit>(form.get(), u"Edit1");
    edit->setText(QStringLiteral("42"));
    edit->setCursorPosition(1);

    ModalAnswerer answerer;
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QCoreApplication::sendEvent(edit, &event);
    QCOMPARE(edit->text(), after);
    QCOMPARE(answerer.boxes().size(), refused ? 1 : 0);
    if (refused) QCOMPARE(answerer.boxes().first().title, kFriendlyTitle);
  }

  void errorGuard_data() {
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("runtime error") << 0 << "File access denied";
    QTest::newRow("chinese message") << 1 << "磁盘已满";
    // A thrown value that is no std::exception carries no message, so a fixed text stands in for
    // it. The number in the first column picks the throw in errorGuard().
    QTest::newRow("not a std::exception") << 2 << "未知错误";
  }

  void errorGuard() {
    QFETCH(int, what);
    QFETCH(QString, message);
    auto form = makeForm();
    ModalAnswerer answerer;
    // The guard must catch all three throws and return; an exception that got past it would end
    // this test before the box is checked. The second message is not ASCII and so also checks that
    // it is decoded as UTF-8.
    runGuarded(form.get(), [&] {
      if (what == 0) throw std::runtime_error("File access denied");
      if (what == 1) throw std::invalid_argument("磁盘已满");
      throw 42;
    });
    QCOMPARE(answerer.boxes().size(), 1);
    const SeenBox& seen = answerer.boxes().first();
    QCOMPARE(seen.title, QStringLiteral("算灵宝"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }

  void guardWithoutErrorShowsNothing() {
    auto form = makeForm();
    ModalAnswerer answerer;
    int ran = 0;
    runGuarded(form.get(), [&] { ++ran; });
    // Lets the event loop run for a moment, so that a box put up a little later would be seen as
    // well.
    QTest::qWait(30);
    QCOMPARE(ran, 1);
    QVERIFY(answerer.boxes().isEmpty());
  }

  // A limit that is no number ends "出题" in the error box; the window goes on and the next
  // paper with a good limit comes out.
  void failedPaperLeavesWindowWorking() {
    auto form = makeForm();
    auto* edit1 = findControl<QLineEdit>(form.get(), u"edit1");
    // With subtraction off, addition is the one operation left, so the paper depends on the limit
    // in Edit1 alone: "abc" must fail it and 20 must be enough.
    findControl<QCheckBox>(form.get(), u"checkbox2")->setChecked(false);  // additions only
    edit1->setText(QStringLiteral("abc"));  // pasted: the key filter never saw it
    {
      ModalAnswerer answerer;
      QTest::mouseClick(findControl(form.get(), u"Button1"), Qt::LeftButton);
      QCOMPARE(answerer.boxes().size(), 1);
      QCOMPARE(answerer.boxes().first().title, QStringLiteral("算灵宝"));
      QCOMPARE(answerer.boxes().first().icon, QMessageBox::Critical);
      QCOMPARE(answerer.boxes().first().text, QStringLiteral("'abc' is not a valid integer value"));
    }
    // The failure must leave no half-written paper behind: even the first row is still empty.
    QCOMPARE(findControl<QLabel>(form.get(), u"T1")->text(), QString());
    edit1->setText(QStringLiteral("20"));
    {
      ModalAnswerer answerer;
      QTest::mouseClick(findControl(form.get(), u"Button1"), Qt::LeftButton);
      QVERIFY(answerer.boxes().isEmpty());
    }
    // T10 is the last row of a ten-question paper, so text there shows that the second paper was
    // written to its end.
    QVERIFY(!findControl<QLabel>(form.get(), u"T10")->text().isEmpty());
    QVERIFY(findControl(form.get(), u"Panel1")->isVisible());
  }

  void failedPrintShowsError() {
    // Throws when a printer is asked for. The window must open and draw a paper all the same, so
    // it may not need the printer before 打印试卷 is pressed. The return type is spelled out because a
    // body that only throws would be taken to return nothing.
    auto form = makeForm([]() -> std::unique_ptr<LineDevice> {
      throw std::runtime_error(PrinterLineDevice::kNoDefaultPrinter);
    });
    // A paper has to be drawn first, because the print button starts disabled and a click on it
    // would do nothing.
    QTest::mouseClick(findControl(form.get(), u"Button1"), Qt::LeftButton);
    auto* print = findControl<QPushButton>(form.get(), u"Button3");
    QVERIFY(print->isEnabled());
    ModalAnswerer answerer;
    QTest::mouseClick(print, Qt::LeftButton);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().text,
             QString::fromUtf8(PrinterLineDevice::kNoDefaultPrinter));
    QVERIFY(print->isEnabled());  // a failed print can be tried again at once
  }

  // "退出" closes like the close box, with the clock running and nothing more in the log.
  void quitClosesWithoutWriting() {
    auto form = makeForm();
    QTest::mouseClick(findControl(form.get(), u"Button1"), Qt::LeftButton);
    QVERIFY(qobject_cast<QTimer*>(findObject(form.get(), u"Timer1"))->isActive());
    // The log may hold papers from earlier tests, so only the growth after this point counts. The
    // check that it is above 0 matters: a missing file also has size 0, and two missing files
    // would compare equal below.
    const qint64 logged = QFileInfo(logPath()).size();
    QVERIFY(logged > 0);
    QTest::mouseClick(findControl(form.get(), u"Button7"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    // A new QFileInfo is made for this reading, because an existing one may return the size it has
    // cached.
    QCOMPARE(QFileInfo(logPath()).size(), logged);
  }

  void tabOrder_data() {
    QTest::addColumn<bool>("allOpen");
    QTest::addColumn<QStringList>("order");
    // Hidden and disabled controls are passed over, so Edit3, Edit4 and the buttons that wait for
    // a paper are absent. CheckBox1 stands at the end again to show that the order is a ring.
    QTest::newRow("at start") << false
                              << QStringList{"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4",
                                             "Edit1",     "Edit2",     "Button1",   "Button7",
                                             "CheckBox7", "ComboBox1", "ComboBox2", "CheckBox1"};
    QStringList all = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4",
                       "Edit1",     "Edit2",     "Edit3",     "Edit4"};
    for (int i = 1; i <= Worksheet::kRows; ++i) all << QStringLiteral("s%1").arg(i);
    // The order is the layout's own and does not follow the numbers: CheckBox8 comes before
    // CheckBox5, and Button3 long after Button4. Sorting it would change how the Tab key moves.
    all << QStringList{"Button1",   "Button2",   "Button4",   "Button7", "CheckBox7", "CheckBox8",
                       "CheckBox5", "ComboBox1", "ComboBox2", "Button3", "Edit5",     "CheckBox1"};
    QTest::newRow("everything shown and enabled") << true << all;
  }

  void tabOrder() {
    QFETCH(bool, allOpen);
    QFETCH(QStringList, order);
    auto form = makeForm();
    if (allOpen) {
      // The answer fields sit in the two panels and can take the focus only once these are shown.
      // Edit3 and Edit4 are opened by ticking their boxes below, the rest by enabling them
      // directly.
      for (const char16_t* name : {u"Panel1", u"Panel2", u"Edit5"}) {
        findControl(form.get(), name)->show();
      }
      for (const char16_t* name : {u"CheckBox3", u"CheckBox4"}) {
        findControl<QCheckBox>(form.get(), name)->setChecked(true);
      }
      for (const char16_t* name :
           {u"Button2", u"Button3", u"Button4", u"CheckBox5", u"CheckBox8"}) {
        findControl(form.get(), name)->setEnabled(true);
      }
    }
    form->activateWindow();
    // There is no focus widget while no window is active, so the focus is set and read only after
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    findControl(form.get(), u"CheckBox1")->setFocus();
    QStringList visited = {focusName()};
    // The first name is already noted, so there is one Tab press fewer than names: 12 names take
    // 11 presses. Each key goes to whichever widget holds the focus at that moment, as it would
    // from a real keyboard.
    for (qsizetype i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << focusName();
    }
    QCOMPARE(visited, order);
  }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
