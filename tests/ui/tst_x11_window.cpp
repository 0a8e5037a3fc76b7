// The real window on an X display with a window manager (scripts/x11-desktop), seen the way the
// user sees it: the titles the window manager reads from the X server, the faces and marks as
// drawn, and Qt's own texts in Chinese.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "find_control.h"
#include "form1.h"
#include "modal_box.h"
#include "program_start.h"

namespace {

const QString kProgramName = QStringLiteral("算灵宝");
const QString kFriendlyTitle = QStringLiteral("友情提示");
const QString kOk = QStringLiteral("确定");
const QString kThreeSmiles = QStringLiteral("☺☺☺");
const QString kTwoSmiles = QStringLiteral("☺☺");
const QString kOneSmile = QStringLiteral("☺");
const QString kFrown = QStringLiteral("☹");
constexpr int kQuestions = 10;  // the count list's first item

// One X property of a window as xprop reads it from the server, or the error xprop gave.
QString xProperty(WId window, const char* name) {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-id"), QString::number(window), QString::fromLatin1(name)});
  if (!xprop.waitForFinished(5000)) return QStringLiteral("xprop did not finish");
  const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^\\S+\\([A-Z0-9_]+\\) = \"(.*)\"$")).match(out);
  return m.hasMatch() ? m.captured(1) : out + QString::fromUtf8(xprop.readAllStandardError());
}

bool windowManagerRunning() {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
  return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
}

bool isRedInk(QRgb p) { return qRed(p) >= 160 && qGreen(p) <= 110 && qBlue(p) <= 110; }

// The red ink of a grabbed control: its bounding box, the runs of columns that hold ink (one
// run per separate face), and how much ink there is.
struct Ink {
  QRect box;
  QList<QPair<int, int>> columnRuns;
  double amount = 0;
};

Ink inkOf(QWidget* w) {
  const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  Ink ink;
  int runStart = -1;
  for (int x = 0; x < image.width(); ++x) {
    bool any = false;
    for (int y = 0; y < image.height(); ++y) {
      const QRgb p = image.pixel(x, y);
      if (!isRedInk(p)) continue;
      any = true;
      ink.box |= QRect(x, y, 1, 1);
      ink.amount += (qRed(p) - (qGreen(p) + qBlue(p)) / 2.0) / 255.0;
    }
    if (any && runStart < 0) runStart = x;
    if (!any && runStart >= 0) {
      ink.columnRuns.append({runStart, x - 1});
      runStart = -1;
    }
  }
  if (runStart >= 0) ink.columnRuns.append({runStart, image.width() - 1});
  return ink;
}

}  // namespace

class TestX11Window : public QObject {
  Q_OBJECT

  QTemporaryDir work_;
  std::unique_ptr<TForm1> form_;

  template <typename T = QWidget>
  T* control(const QString& name) {
    auto* w = findControl<T>(form_.get(), name);
    if (w == nullptr) qFatal("no control %s", qPrintable(name));
    return w;
  }

  // "出题", then the first `right` rows answered right and the others wrong, typed key by key,
  // then "交卷" pressed with the mouse once the watcher has enabled it.
  bool workPaper(int right) {
    QTest::mouseClick(control<QPushButton>(QStringLiteral("Button1")), Qt::LeftButton);
    for (int i = 1; i <= kQuestions; ++i) {
      const QString n = QString::number(i);
      const QString answer = control<QLabel>("result" + n)->text();
      if (answer.isEmpty()) return false;
      QTest::keyClicks(control("s" + n), i <= right ? answer : answer + QStringLiteral("0"));
    }
    auto* handIn = control<QPushButton>(QStringLiteral("Button2"));
    if (!QTest::qWaitFor([handIn] { return handIn->isEnabled(); }, 3000)) return false;
    QTest::mouseClick(handIn, Qt::LeftButton);
    return !control<QLabel>(QStringLiteral("Label7"))->text().isEmpty();
  }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(windowManagerRunning(), "run under scripts/x11-desktop");
    QVERIFY(work_.isValid());
    QVERIFY(QDir::setCurrent(work_.path()));  // the real log 题目.txt goes here
    prepareApplication();
  }

  void init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  void cleanup() { form_.reset(); }

  void mainWindowTitle() {
    QCOMPARE(xProperty(form_->winId(), "_NET_WM_NAME"), kProgramName);
    QCOMPARE(xProperty(form_->winId(), "WM_NAME"), kProgramName);
  }

  // Each box's title exactly as given, with nothing of the program's name appended, and Qt's
  // own OK button in Chinese.
  void boxTitles_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("a letter in a limit field")
        << "key" << QStringLiteral("请输入一个整数，但不要太大了哟！") << kFriendlyTitle;
    QTest::newRow("no operation ticked")
        << "untick" << QStringLiteral("请至少选择一种运算哟！") << kFriendlyTitle;
    QTest::newRow("the log cannot be opened") << "log" << QString() << kProgramName;
  }
  void boxTitles() {
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, title);
    const QString blocker = work_.filePath(QStringLiteral("题目.txt"));
    QStringList shownTitles;  // _NET_WM_NAME and WM_NAME: what a window manager shows, old or new
    ModalAnswerer answerer([&shownTitles](QMessageBox& box) {
      shownTitles << xProperty(box.winId(), "_NET_WM_NAME") << xProperty(box.winId(), "WM_NAME");
    });
    if (how == "key") {
      QTest::keyClick(control(QStringLiteral("Edit1")), Qt::Key_A);
    } else if (how == "untick") {
      for (const char* name : {"CheckBox1", "CheckBox2"})
        QTest::mouseClick(control(QString::fromLatin1(name)), Qt::LeftButton);
      QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton);
    } else {
      QFile::remove(blocker);
      QVERIFY(QDir().mkdir(blocker));  // a folder where the log should be: it cannot be opened
      QTest::mouseClick(control(QStringLiteral("Button1")), Qt::LeftButton);
      QVERIFY(QDir().rmdir(blocker));
    }
    QTRY_COMPARE(answerer.boxes().size(), 1);
    const SeenBox& box = answerer.boxes().first();
    if (!text.isEmpty()) QCOMPARE(box.text, text);
    QCOMPARE(shownTitles, QStringList({title, title}));
    QCOMPARE(box.okText, kOk);
  }

  // The limit field's right-click menu, opened as a mouse would, speaks Chinese.
  void fieldMenuInChinese() {
    auto* field = control(QStringLiteral("Edit1"));
    QStringList seen;
    QTimer closer;  // reads the menu once it is up, then closes it
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, [&seen, &closer] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (QAction* a : menu->actions())
          if (!a->isSeparator()) seen << a->text();
        closer.stop();
        menu->close();
      }
    });
    closer.start();
    QTest::mouseClick(form_->windowHandle(), Qt::RightButton, {},
                      field->mapTo(form_.get(), field->rect().center()));
    QTRY_VERIFY(!seen.isEmpty());
    closer.stop();
    const QString all = seen.join(u'|');
    qInfo("%s", qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("粘贴")) && all.contains(QStringLiteral("全选")),
             qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("Paste")), qPrintable(all));
  }

  // Every face text shows whole, red, centred in the 73-pixel label, each face apart, as large
  // as fits.
  void facesFitTheirLabel_data() {
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("faces");
    QTest::newRow("full marks") << 10 << kThreeSmiles << 3;
    QTest::newRow("90") << 9 << kTwoSmiles << 2;
    QTest::newRow("60") << 6 << kOneSmile << 1;
    QTest::newRow("0") << 0 << kFrown << 1;
  }
  void facesFitTheirLabel() {
    QFETCH(int, right);
    QFETCH(QString, face);
    QFETCH(int, faces);
    QVERIFY(workPaper(right));
    auto* label = control<QLabel>(QStringLiteral("Label7"));
    QCOMPARE(label->text(), face);
    QCOMPARE(label->geometry(), QRect(84, 388, 73, 29));

    const Ink ink = inkOf(label);
    const QString where = QStringLiteral("ink %1,%2 %3x%4 in 73x29")
                              .arg(ink.box.x())
                              .arg(ink.box.y())
                              .arg(ink.box.width())
                              .arg(ink.box.height());
    qInfo("%s: %s, %lld separate faces", qPrintable(face), qPrintable(where),
          static_cast<long long>(ink.columnRuns.size()));
    QVERIFY2(ink.columnRuns.size() == faces, qPrintable(where));
    QVERIFY2(ink.box.left() > 0 && ink.box.right() < label->width() - 1, qPrintable(where));
    QVERIFY2(ink.box.top() > 0 && ink.box.bottom() < label->height() - 1, qPrintable(where));
    const int leftRoom = ink.box.left();
    const int rightRoom = label->width() - 1 - ink.box.right();
    QVERIFY2(qAbs(leftRoom - rightRoom) <= 2, qPrintable(where));
    // As large as fits: a face fills most of the label's height.
    QVERIFY2(ink.box.height() >= label->height() * 2 / 3, qPrintable(where));

    if (right == kQuestions) {
      const QByteArray shot = qgetenv("SLB_FULL_MARKS_SCREENSHOT");
      if (!shot.isEmpty()) {
        const QRect frame = form_->frameGeometry();
        QTest::qWait(300);  // let the window manager finish drawing the frame
        const QPixmap picture =
            form_->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        QVERIFY(picture.save(QFile::decodeName(shot)));
      }
    }
  }

  // A wrong mark "×" is drawn about as large and as heavy as a right mark "√".
  void marksAlike() {
    QVERIFY(workPaper(kQuestions - 1));
    auto* right = control<QLabel>(QStringLiteral("ju1"));
    auto* wrong = control<QLabel>("ju" + QString::number(kQuestions));
    QCOMPARE(right->text(), QStringLiteral("√"));
    QCOMPARE(wrong->text(), QStringLiteral("×"));
    const Ink tick = inkOf(right);
    const Ink cross = inkOf(wrong);
    const QString sizes = QStringLiteral("√ %1x%2 ink %3, × %4x%5 ink %6")
                              .arg(tick.box.width())
                              .arg(tick.box.height())
                              .arg(tick.amount)
                              .arg(cross.box.width())
                              .arg(cross.box.height())
                              .arg(cross.amount);
    qInfo("%s", qPrintable(sizes));
    QVERIFY2(tick.box.height() >= 9, qPrintable(sizes));
    QVERIFY2(cross.box.width() * 10 >= tick.box.width() * 7, qPrintable(sizes));
    QVERIFY2(cross.box.height() * 10 >= tick.box.height() * 7, qPrintable(sizes));
    QVERIFY2(cross.amount >= tick.amount * 0.6 && cross.amount <= tick.amount / 0.6,
             qPrintable(sizes));
  }
};

QTEST_MAIN(TestX11Window)
#include "tst_x11_window.moc"
