// The real main window on a scripted paper, its log in a temporary folder, its controls found by
// their layout names.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <vector>

#include "exercise_log.h"
#include "find_control.h"
#include "form1.h"
#include "worksheet_fixture.h"

class FormFixture {
 public:
  explicit FormFixture(std::vector<Question> script) {
    QVERIFY(work_.isValid());
    const std::filesystem::path path = logPath().toStdString();
    form_ = std::make_unique<TForm1>(scriptedQuestions(std::move(script)),
                                     [path] { return std::make_unique<ExerciseLog>(path); });
    form_->show();
  }

  [[nodiscard]] TForm1& form() const { return *form_; }
  [[nodiscard]] QString logPath() const { return work_.filePath(QStringLiteral("题目.txt")); }

  template <typename T = QWidget>
  [[nodiscard]] T* control(const QString& name) const {
    T* w = findControl<T>(form_.get(), name);
    if (w == nullptr) qFatal("no control %s", qPrintable(name));
    return w;
  }
  void press(const QString& button) const { QTest::mouseClick(control(button), Qt::LeftButton); }

  // The window in front with the keyboard, as a child sits at it.
  [[nodiscard]] bool activate() const {
    form_->activateWindow();
    return QTest::qWaitForWindowActive(form_.get());
  }

 private:
  QTemporaryDir work_;
  std::unique_ptr<TForm1> form_;
};
