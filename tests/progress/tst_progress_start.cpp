// The progress book as it starts: its own icon in its title bar, and Qt's dialogs in Chinese
// like 算灵宝's.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QtTest>

#include "progress_start.h"
#include "progress_window.h"

namespace {

// Both pictures go through the same size and pixel format because QImage's == also compares those.
// An icon that can't be loaded gives a null image.
QImage iconPicture(const QIcon& icon) {
  return icon.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage assetPicture(const QString& path) {
  // With the variable unset, the paths are looked up from the current folder.
  const QDir source(qEnvironmentVariable("SLB_SOURCE_DIR"));
  return iconPicture(QIcon(source.filePath(path)));
}

}  // namespace

class ProgressStartTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once before the other slots, after QTEST_MAIN has made the application.
  void initTestCase() { prepareProgressApplication(); }

  void ownIconInTheTitleBar() {
    ProgressWindow window;
    const QImage shown = iconPicture(window.windowIcon());
    // Two null images compare equal, so without this check a missing icon could match a missing
    // asset.
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, assetPicture("assets/icons/hicolor/256x256/apps/suanlingbao-progress.png"));
    QVERIFY(shown != assetPicture("assets/suanlingbao.png"));
  }

  // Qt looks a text up by context and source text together, so each row needs both.
  void qtDialogsSpeakChinese_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("english");
    QTest::newRow("file dialog") << "QFileDialog"
                                 << "Look in:";
    QTest::newRow("print dialog") << "QPrintDialog"
                                  << "Print";
    QTest::newRow("message box") << "QPlatformTheme"
                                 << "Cancel";
  }
  void qtDialogsSpeakChinese() {
    QFETCH(QString, context);
    QFETCH(QString, english);
    const QString said =
        QCoreApplication::translate(context.toLatin1().constData(), english.toLatin1().constData());
    // translate() hands back the source text when no translation is found: "Cancel" returned as
    // "Cancel" fails here.
    QVERIFY2(said != english, qPrintable(said));
  }
};

QTEST_MAIN(ProgressStartTest)
#include "tst_progress_start.moc"
