// "加入班级…" in the progress book and the one line that says where the class stands for the
// child shown: the class's sender runs for that child's folder while the window is open.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "class_sender.h"

class QLabel;
class QPushButton;
class QWidget;

class ClassLinkAction : public QObject {
  Q_OBJECT

 public:
  // Asks for the teacher's line; empty when the family cancels. Tests stand in for the dialog.
  using AskLine = std::function<QString(QWidget* parent)>;
  explicit ClassLinkAction(QWidget* parent, AskLine ask = {});
  ~ClassLinkAction() override;

  [[nodiscard]] QPushButton* button() const { return button_; }
  [[nodiscard]] QLabel* statusLabel() const { return status_; }

  void setFolder(const QString& folder);  // the child shown; empty for none
  void joinOrLeave();                     // the button's command

 signals:
  void statusShown(const QString& line);

 private:
  void restartSender();
  void show(const classroom::SendResult& result);
  void joined(const QString& message);

  QWidget* parent_;
  AskLine ask_;
  QPushButton* button_;
  QLabel* status_;
  QString folder_;
  bool joining_ = false;
  std::unique_ptr<classroom::ClassSender> sender_;
};
