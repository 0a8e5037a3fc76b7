// The reasons of failed file operations as the sentences around them show them: Qt's own texts
// for real failures, and the system's, in Chinese for the common ones; others as they come.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>

#include "as_nobody.h"
#include "file_bytes.h"
#include "system_errors.h"

// Each data row provokes or names one failure and compares the complete sentence that comes out.
// The file rows run real opens inside asNobody, which hands the text back to the parent process,
// so the comparison itself happens outside the child. The errno rows need no file and check that
// errnoReason and reasonInChinese agree on the same error.
class TestSystemErrors : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  QString path(const QString& name) const { return dir_->filePath(name); }

  // Works for QFile and QSaveFile alike. Call it while the object whose open failed still exists,
  // since the text is held there.
  static std::string chinese(const QFileDevice& file) {
    return reasonInChinese(file.errorString().toStdString());
  }

 private slots:
  // Qt Test runs this before every data row, so a file left with mode 0 by one row cannot disturb
  // the next.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // QTemporaryDir makes its folder for the owner alone. Without this, nobody could not enter it
    // and the rows would report a missing permission instead of their own failure.
    QVERIFY(chmod(QFile::encodeName(dir_->path()).constData(), 0777) == 0);
  }

  // What Qt says on real failures, put in Chinese.
  void qtFailures_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");  // %1: the file
    QTest::newRow("no such file") << "missing"
                                  << "没有这个文件或文件夹";
    QTest::newRow("no permission") << "unreadable"
                                   << "没有权限";
    QTest::newRow("a folder") << "folder"
                              << "这是一个文件夹";
    QTest::newRow("through a file") << "through a file"
                                    << "路径里有一项不是文件夹";
    QTest::newRow("saving over a read-only file") << "read-only"
                                                  << "文件 %1 已经存在，不能写入";
  }

  void qtFailures() {
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    writeFile(path(QStringLiteral("file")), "x");
    QVERIFY(QDir().mkdir(path(QStringLiteral("folder"))));
    // A failure name without a branch here falls through to a path that was never created.
    // "file/inside" treats a regular file as a folder on the way.
    const QString file = failure == "unreadable"       ? path(QStringLiteral("file"))
                         : failure == "folder"         ? path(QStringLiteral("folder"))
                         : failure == "through a file" ? path(QStringLiteral("file/inside"))
                         : failure == "read-only"      ? path(QStringLiteral("file"))
                                                       : path(QStringLiteral("missing"));
    // Must follow writeFile: without root, a file of mode 0444 could no longer be written.
    QVERIFY(chmod(QFile::encodeName(path(QStringLiteral("file"))).constData(),
                  failure == "unreadable" ? 0 : 0444) == 0);
    // Root passes every permission: the work meets them as nobody.
    const QString said = asNobody([&]() -> std::string {
      // "opened" turns an unexpected success into a visible mismatch in the comparison below.
      if (failure == "read-only") {
        QSaveFile out(file);
        return out.open(QIODevice::WriteOnly) ? "opened" : chinese(out);
      }
      QFile in(file);
      // The system lets a folder be opened for reading, but refuses it for writing.
      const auto mode = failure == "folder" ? QIODevice::WriteOnly : QIODevice::ReadOnly;
      return in.open(mode) ? "opened" : chinese(in);
    });
    // Only a reason with %1 goes through arg, which warns when there is no placeholder to fill.
    QCOMPARE(said, reason.contains("%1") ? reason.arg(file) : reason);
  }

  void errnoReasons_data() {
    QTest::addColumn<int>("err");
    QTest::addColumn<QString>("reason");
    QTest::newRow("ENOENT") << ENOENT << "没有这个文件或文件夹";
    QTest::newRow("EACCES") << EACCES << "没有权限";
    QTest::newRow("EPERM") << EPERM << "不允许这样做";
    QTest::newRow("EROFS") << EROFS << "磁盘是只读的";
    QTest::newRow("ENOSPC") << ENOSPC << "磁盘满了";
    QTest::newRow("EDQUOT") << EDQUOT << "磁盘配额用完了";
    QTest::newRow("EIO") << EIO << "读写磁盘出错";
    QTest::newRow("EEXIST") << EEXIST << "文件已经存在";
    // Any other: the system's own words, as before.
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG
                                  << QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
  }

  void errnoReasons() {
    QFETCH(int, err);
    QFETCH(QString, reason);
    QCOMPARE(QString::fromStdString(errnoReason(err)), reason);
    // The same words when the English comes through a library.
    QCOMPARE(QString::fromStdString(reasonInChinese(std::strerror(err))), reason);
  }

  // "Existing file " is just the start of the Qt message met in the read-only row, so a matching
  // beginning alone must not trigger a translation.
  void otherTextsKept() {
    QCOMPARE(reasonInChinese("database is locked"), std::string("database is locked"));
    QCOMPARE(reasonInChinese("Existing file "), std::string("Existing file "));
    QCOMPARE(reasonInChinese(""), std::string());
  }
};

QTEST_GUILESS_MAIN(TestSystemErrors)
#include "tst_system_errors.moc"
