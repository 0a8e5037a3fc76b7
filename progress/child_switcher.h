// The child switcher at the top of the progress book: the family's children by name. Choosing
// one opens that child's folder; a folder that is no child's (opened with 打开…) shows as
// 其他文件夹, and a child whose folder is missing is named as missing.
#pragma once

#include <QComboBox>
#include <vector>

#include "children_list.h"

class ChildSwitcher : public QComboBox {
  Q_OBJECT

 public:
  explicit ChildSwitcher(QWidget* parent = nullptr);

  // Hidden while the family has no children, so the window stays as it was without them.
  void setChildren(std::vector<Child> children);
  // Each child named as missing whose folder is not there now, the others by name alone.
  void markMissing();
  // The child whose folder this is, or none.
  void showChild(int index);

 signals:
  void childChosen(const Child& child);

 private:
  std::vector<Child> children_;
};
