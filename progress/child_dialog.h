// The small dialog that names a child: for 添加孩子… (with the choice of an existing folder),
// 改名… and the first child's records. What OK does is given; a refusal (ChildrenError) is shown
// in the error box and the dialog stays open for another try.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

class ChildDialog : public QDialog {
 public:
  // Throws ChildrenError when the list refuses; folder is empty unless one was chosen.
  using Apply = std::function<void(const QString& name, const QString& folder)>;

  ChildDialog(const QString& title, const QString& message, const QString& okText,
              const QString& name, bool offersFolder, Apply apply, QWidget* parent);

 private:
  void tryApply();

  Apply apply_;
  QLineEdit* name_ = nullptr;
  QCheckBox* useFolder_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QPushButton* browse_ = nullptr;
};
