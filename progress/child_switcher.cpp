/*
 * A combo box of children that reports the user's pick as a Child. Rows and children_ share the
 * same order, so a row number serves as the index into the list.
 */
#include "child_switcher.h"

namespace {
const QString kOtherFolder = QStringLiteral("其他文件夹");
const QString kSpokenName = QStringLiteral("孩子");
}  // namespace

ChildSwitcher::ChildSwitcher(QWidget* parent) : QComboBox(parent) {
  setObjectName(QStringLiteral("childSwitcher"));
  setAccessibleName(kSpokenName);
  setPlaceholderText(kOtherFolder);
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setMinimumContentsLength(6);
  // Only what the user picks opens a folder; the window setting the shown child does not.
  connect(this, &QComboBox::activated, this, [this](int index) {
    // The index is tested for being negative before the cast, which would turn -1 into a huge
    // number.
    if (index >= 0 && static_cast<std::size_t>(index) < children_.size())
      emit childChosen(children_[static_cast<std::size_t>(index)]);
  });
  hide();
}

void ChildSwitcher::setChildren(std::vector<Child> children) {
  children_ = std::move(children);
  clear();
  for (const Child& child : children_) addItem(child.name);
  setVisible(!children_.empty());
}

// An index of -1 selects nothing, and the placeholder 其他文件夹 shows instead.
void ChildSwitcher::showChild(int index) { setCurrentIndex(index); }
