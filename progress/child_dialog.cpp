/*
 * Asks for a child's name and, when offered, an existing folder, then hands both to the caller's
 * function. OK runs tryApply instead of closing the dialog: it closes only once that function
 * returns, while a ChildrenError leaves it open with the typed text intact.
 */
#include "child_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "children_list.h"
#include "error_guard.h"

namespace {
const QString kName = QStringLiteral("名字：");
const QString kUseFolder = QStringLiteral("用已有的文件夹（里面的练习记录就是这个孩子的）");
const QString kBrowse = QStringLiteral("选择…");
const QString kChooseFolder = QStringLiteral("选择孩子的文件夹");
const QString kCancel = QStringLiteral("取消");
const QString kNoFolder = QStringLiteral("请写上要用的文件夹，或者不勾“用已有的文件夹”。");
}  // namespace

ChildDialog::ChildDialog(const QString& title, const QString& message, const QString& okText,
                         const QString& name, bool offersFolder, Apply apply, QWidget* parent)
    : QDialog(parent), apply_(std::move(apply)) {
  setObjectName(QStringLiteral("childDialog"));
  setWindowTitle(title);
  auto* text = new QLabel(message, this);
  text->setObjectName(QStringLiteral("childDialogText"));
  text->setWordWrap(true);
  name_ = new QLineEdit(name, this);
  name_->setObjectName(QStringLiteral("childNameEdit"));
  name_->setMaxLength(ChildrenList::kMaxNameLength + 10);  // the list says what is too long
  auto* nameRow = new QHBoxLayout;
  auto* nameLabel = new QLabel(kName, this);
  nameLabel->setBuddy(name_);
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(name_, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(okText);
  buttons->button(QDialogButtonBox::Cancel)->setText(kCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(nameRow);
  // Without the offer these three pointers stay null, which tryApply tests before it reads the
  // box.
  if (offersFolder) {
    useFolder_ = new QCheckBox(kUseFolder, this);
    useFolder_->setObjectName(QStringLiteral("useFolderBox"));
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("childFolderEdit"));
    browse_ = new QPushButton(kBrowse, this);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);
    layout->addWidget(useFolder_);
    layout->addLayout(folderRow);
    // Disabled by hand because toggled fires only on a change, and the box starts unchecked
    // without one.
    folder_->setEnabled(false);
    browse_->setEnabled(false);
    connect(useFolder_, &QCheckBox::toggled, folder_, &QWidget::setEnabled);
    connect(useFolder_, &QCheckBox::toggled, browse_, &QWidget::setEnabled);
    connect(browse_, &QPushButton::clicked, this, [this] {
      const QString chosen = QFileDialog::getExistingDirectory(
          this, kChooseFolder, folder_->text().isEmpty() ? QDir::homePath() : folder_->text());
      // An empty result means the picker was cancelled, so the path already typed stays. Native
      // separators are for display; tryApply turns them back.
      if (!chosen.isEmpty()) folder_->setText(QDir::toNativeSeparators(chosen));
    });
  }
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { tryApply(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The given name is selected, so typing replaces it at once.
  name_->selectAll();
  name_->setFocus();
  setMinimumWidth(420);
}

void ChildDialog::tryApply() {
  // A path typed and then unticked is dropped: the folder counts only while the box is checked.
  const QString folder = useFolder_ != nullptr && useFolder_->isChecked()
                             ? QDir::fromNativeSeparators(folder_->text())
                             : QString();
  try {
    // Thrown inside the try, so a ticked box with a blank path takes the same way out as a refusal
    // by apply_. Without this test the empty folder would look to apply_ as if none had been
    // chosen.
    if (useFolder_ != nullptr && useFolder_->isChecked() && folder.trimmed().isEmpty())
      throw ChildrenError(kNoFolder.toStdString());
    apply_(name_->text(), folder);
  } catch (const ChildrenError& error) {
    showErrorBox(this, QString::fromUtf8(error.what()));
    // Back to the name field for the next try; the return skips accept and so keeps the dialog
    // open.
    name_->setFocus();
    return;
  }
  accept();
}
