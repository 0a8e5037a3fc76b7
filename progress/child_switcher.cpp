#include "child_switcher.h"

#include "child_folder.h"
#include "list_reader.h"

namespace {
const QString kOtherFolder = QStringLiteral("其他文件夹");
// What a screen reader calls the switcher: whose records the window shows.
const QString kSpokenName = QStringLiteral("正在看：%1的记录");
const QString kSpokenOther = QStringLiteral("正在看：%1").arg(kOtherFolder);
// A child whose folder is not there: named, and nothing else shown in its place.
const QString kMissingChild = QStringLiteral("%1（文件夹不见了）");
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
  markMissing();
  setVisible(!children_.empty());
}

void ChildSwitcher::markMissing() {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    const Child& child = children_[i];
    setItemText(static_cast<int>(i),
                folderMissing(child.folder) ? kMissingChild.arg(child.name) : child.name);
  }
}

void ChildSwitcher::showChild(int index) {
  setCurrentIndex(index);
  const bool child = index >= 0 && static_cast<std::size_t>(index) < children_.size();
  setAccessibleName(child ? kSpokenName.arg(children_[static_cast<std::size_t>(index)].name)
                          : kSpokenOther);
}
