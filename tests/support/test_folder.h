// A throw-away folder for one test function (and row), and the places the programs keep their
// files in it. A test whose code writes into the working folder enters it; the working folder
// it came from is given back when the folder goes.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

class TestFolder {
 public:
  enum class Enter { kNo, kYes };

  explicit TestFolder(Enter enter = Enter::kNo) {
    QVERIFY(dir_.isValid());
    if (enter == Enter::kNo) return;
    cameFrom_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
  }
  ~TestFolder() {
    if (!cameFrom_.isEmpty()) QDir::setCurrent(cameFrom_);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  [[nodiscard]] QString path() const { return dir_.path(); }
  [[nodiscard]] QString filePath(const QString& name) const { return dir_.filePath(name); }
  [[nodiscard]] QString logPath() const { return filePath(QStringLiteral("题目.txt")); }
  [[nodiscard]] std::filesystem::path logFile() const { return logPath().toStdString(); }

 private:
  QTemporaryDir dir_;
  QString cameFrom_;
};
