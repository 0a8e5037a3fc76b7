#include "child_switcher.h"

#include "list_reader.h"

namespace {
const QString kOtherFolder = QStringLiteral("其他文件夹");
// What a screen reader calls the switcher: whose records the window shows.
const QString kSpokenName = QStringLiteral("正在看：%1的记录");
const QString kSpokenOther = QStringLiteral("正在看：%1").arg(kOtherFolder);
}  // namespace

ChildSwitcher::ChildSwitcher(QWidget* parent) : QComboBox(parent) {
  readListsByTheirNames();
  setObjectName(QStringLiteral("childSwitcher"));
  setAccessibleName(kSpokenOther);
  setPlaceholderText(kOtherFolder);
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setMinimumContentsLength(6);
  // Only what the user picks opens a folder; the window setting the shown child does not.
  connect(this, &QComboBox::activated, this, [this](int index) {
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

void ChildSwitcher::showChild(int index) {
  setCurrentIndex(index);
  const bool child = index >= 0 && static_cast<std::size_t>(index) < children_.size();
  setAccessibleName(child ? kSpokenName.arg(children_[static_cast<std::size_t>(index)].name)
                          : kSpokenOther);
}
