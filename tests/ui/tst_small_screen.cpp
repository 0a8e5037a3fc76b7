// The real window on a small screen, run once per screen (see CMakeLists.txt): a 1366×768 laptop,
// and a 1920×1080 screen at QT_SCALE_FACTOR=2, which leaves 960×540 for the window's 792×544.
// The window keeps its size; it opens at the layout's place where it fits, else moved up so its
// top is at the top of the screen's free area and 出题 and 交卷 show as far as they can, and moved
// left as far as it must to show its right side. The children's picker fits the same screens with
// thirty children, each of them reached by the keyboard and shown when reached.
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <chrono>

#include "child_picker.h"
#include "form_fixture.h"
#include "program_start.h"
#include "settings_folder.h"

class TestSmallScreen : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    keepTestSettings();
    prepareApplication();
  }

  void opensWithinTheScreen() {
    FormFixture f(tenQuestions());
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    const QRect free = f->screen()->availableGeometry();
    qInfo() << "free area" << free << "frame" << f->frameGeometry();
    QCOMPARE(f->size(), QSize(792, 544));
    QVERIFY(f->frameGeometry().top() >= free.top());
    // Side to side the window fits both screens (960 free at 2×): 退出 and the clock show.
    QVERIFY(f->frameGeometry().left() >= free.left());
    QVERIFY(f->frameGeometry().right() <= free.right());
    const bool fits = f->frameGeometry().height() + 101 <= free.height() &&
                      f->frameGeometry().width() + 190 <= free.width();
    if (fits) {
      QCOMPARE(f->pos(), QPoint(190, 101));
    } else {
      QCOMPARE(f->frameGeometry().top(), free.top());
    }
    // The command buttons show whole wherever the window's height leaves room for them.
    for (const char* name : {"Button1", "Button2"}) {
      auto* button = f.control<QPushButton>(QString::fromLatin1(name));
      const int bottom = button->mapToGlobal(QPoint(0, button->height())).y();
      if (f->frameGeometry().height() <= free.height()) QVERIFY(bottom <= free.bottom() + 1);
      QVERIFY(button->mapToGlobal(QPoint(0, 0)).y() < free.bottom());
    }
  }

  void pickerOfThirtyFits() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    constexpr int kChildren = 30;
    std::vector<Child> family;
    for (int i = 1; i <= kChildren; ++i) {
      const QString folder = dir.filePath(QString::number(i));
      QVERIFY(QDir().mkpath(folder));
      family.push_back({QStringLiteral("孩子%1").arg(i), folder});
    }
    ChildPicker picker(family, std::chrono::system_clock::now());
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    const QRect free = picker.screen()->availableGeometry();
    qInfo() << "free area" << free << "picker" << picker.frameGeometry();
    QVERIFY(free.contains(picker.frameGeometry()));
    // Room left for a window manager's title bar, as the main window leaves it.
    QVERIFY(picker.height() + 34 <= free.height());
    QVERIFY(picker.frameGeometry().left() >= free.left());
    QVERIFY(picker.frameGeometry().right() <= free.right());

    // Down from the first child to the last: each one has the focus and shows whole in turn.
    auto* list = picker.findChild<QScrollArea*>(QStringLiteral("children"));
    QVERIFY(list);
    QPushButton* button = nullptr;
    for (int i = 1; i <= kChildren; ++i) {
      if (button) QTest::keyClick(button, Qt::Key_Down);
      button = picker.findChild<QPushButton*>(QStringLiteral("child%1").arg(i));
      QVERIFY(button);
      QCOMPARE(QApplication::focusWidget(), button);
      const QRect shown(button->mapTo(list->viewport(), QPoint(0, 0)), button->size());
      QVERIFY2(list->viewport()->rect().contains(shown), qPrintable(QString::number(i)));
    }
    // Past the last, round to the first and back: each shows again.
    QTest::keyClick(button, Qt::Key_Down);
    auto* first = picker.findChild<QPushButton*>(QStringLiteral("child1"));
    QCOMPARE(QApplication::focusWidget(), first);
    QVERIFY(list->viewport()->rect().contains(
        QRect(first->mapTo(list->viewport(), QPoint(0, 0)), first->size())));
    QTest::keyClick(first, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), button);
    QVERIFY(list->viewport()->rect().contains(
        QRect(button->mapTo(list->viewport(), QPoint(0, 0)), button->size())));
    // The last one, scrolled into view, is pressed with the mouse where it shows.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("childName"))->text(),
             QStringLiteral("孩子30"));
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30'000));
  }
};

QTEST_MAIN(TestSmallScreen)
#include "tst_small_screen.moc"
