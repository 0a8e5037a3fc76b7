// The progress book on a laptop: its smallest size fits the screen a family has (1366×768 with a
// panel, 1920×1080 at 2×), and at that size every tab's parts are still reached by scrolling.
#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

#include "children_list.h"
#include "progress_fixture.h"

namespace {

// What a desktop keeps for itself: a panel and the window's title bar, in logical pixels.
constexpr int kPanel = 32;
constexpr int kTitleBar = 32;

}  // namespace

class ProgressFitsTest : public QObject {
  Q_OBJECT

 private slots:
  void fitsALaptop_data() {
    QTest::addColumn<QSize>("screen");  // in device pixels
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("child");  // a child's name shown before 打开
    QTest::newRow("1366×768 with a panel") << QSize(1366, 768) << 1.0 << false;
    QTest::newRow("1920×1080 at 2×") << QSize(1920, 1080) << 2.0 << false;
    QTest::newRow("1366×768, a child") << QSize(1366, 768) << 1.0 << true;
    QTest::newRow("1920×1080 at 2×, a child") << QSize(1920, 1080) << 2.0 << true;
  }

  void fitsALaptop() {
    QFETCH(QSize, screen);
    QFETCH(qreal, scale);
    QFETCH(bool, child);
    ProgressFixture f;
    QFile::remove(ChildrenList::defaultFile());
    if (child) ChildrenList().add(QStringLiteral("欧阳小明明"), f.folder());
    f.writeLog(QStringLiteral("2024年3月8日 14:05:09\n37＋52＝\n\n成绩:0\n用时:0分5秒\n\n"));
    QVERIFY(f.open());
    ProgressWindow& w = f.window();
    QCOMPARE(f.control(QStringLiteral("childSwitcher"))->isVisible(), child);

    // The window's sizes are logical pixels, each `scale` device pixels on that screen.
    const QSize available(qFloor(screen.width() / scale), qFloor(screen.height() / scale) - kPanel);
    const QSize least = w.minimumSizeHint().expandedTo(w.minimumSize());
    qInfo("smallest %d×%d", least.width(), least.height());
    QVERIFY2(least.width() <= available.width() && least.height() + kTitleBar <= available.height(),
             qPrintable(QStringLiteral("smallest %1×%2, room for %3×%4")
                            .arg(least.width())
                            .arg(least.height())
                            .arg(available.width())
                            .arg(available.height() - kTitleBar)));

    // At that size each tab's parts are there to scroll to, none squeezed out of sight.
    w.resize(least);
    auto* tabs = f.control<QTabWidget>(QStringLiteral("progressTabs"));
    for (int t = 0; t < tabs->count(); ++t) {
      tabs->setCurrentIndex(t);
      QApplication::processEvents();
      for (QWidget* part : tabs->currentWidget()->findChildren<QWidget*>()) {
        if (!part->isVisibleTo(tabs->currentWidget()) || qobject_cast<QScrollBar*>(part)) continue;
        QVERIFY2(
            part->height() >= qMin(part->minimumSizeHint().height(), part->sizeHint().height()) ||
                part->minimumSizeHint().height() <= 0,
            qPrintable(part->objectName() + QStringLiteral(" is squeezed")));
      }
    }
  }

  // It opens within the screen it is on (each run gives the test a screen of its own), with room
  // for the title bar; the parts scroll below the size it would like.
  void opensWithinTheScreen() {
    ProgressFixture f;
    QFile::remove(ChildrenList::defaultFile());
    ChildrenList().add(QStringLiteral("欧阳小明明"), f.folder());
    f.writeLog(QStringLiteral("2024年3月8日 14:05:09\n37＋52＝\n\n成绩:0\n用时:0分5秒\n\n"));
    QVERIFY(f.open());
    const QSize room = f->screen()->availableGeometry().size() - QSize(0, kTitleBar);
    qInfo("opened %d×%d on %d×%d", f->width(), f->height(), room.width(), room.height());
    QVERIFY(f->width() <= room.width());
    QVERIFY(f->height() <= room.height());
  }
};

QTEST_MAIN(ProgressFitsTest)
#include "tst_progress_fits.moc"
