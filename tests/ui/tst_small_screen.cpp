// The real window on a small screen, run once per screen (see CMakeLists.txt): a 1366×768 laptop,
// and a 1920×1080 screen at QT_SCALE_FACTOR=2, which leaves 960×540 for the window's 792×544.
// The window keeps its size; it opens at the layout's place where it fits, else moved up so its
// top is at the top of the screen's free area and 出题 and 交卷 show as far as they can, and moved
// left as far as it must to show its right side.
#include <QPushButton>
#include <QScreen>
#include <QtTest>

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
};

QTEST_MAIN(TestSmallScreen)
#include "tst_small_screen.moc"
