/*
 * Keeps the switcher, the 全家 tab and the list of children in step with the folder the window
 * shows. A chosen child goes through open, which emits openFolder; the window answers by calling
 * showing, which marks that child in both places. The dialogs and the watcher end in reload, which
 * reads the list, restarts the counting and marks the child again. Counts come back from the
 * loader by row number, so rows_ and figures_ must have the same length and order.
 */
#include "family_actions.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <stdexcept>

#include "child_dialog.h"
#include "child_folder.h"
#include "child_switcher.h"
#include "children_watch.h"
#include "error_guard.h"
#include "family_figures.h"
#include "family_loader.h"
#include "family_view.h"
#include "log_file.h"
#include "log_path.h"
#include "progress_title.h"

namespace {

const QString kAddTitle = QStringLiteral("添加孩子");
const QString kAddText = QStringLiteral(
    "新孩子的练习记录放在自己的文件夹 %1 里；已经有记录的文件夹（比如 ~/小明）也可以直接用。");
const QString kAddOk = QStringLiteral("添加");
const QString kRenameTitle = QStringLiteral("改名");
const QString kRenameText =
    QStringLiteral("给“%1”改个名字。只改名单上的名字，文件夹 %2 和里面的文件都不动。");
const QString kRenameOk = QStringLiteral("改名");
const QString kRemoveText = QStringLiteral(
    "把“%1”从孩子名单里去掉？\n\n只是名单上不再有这个名字：文件夹 %2 和里面的练习记录、"
    "答题记录都留着，一个文件也不删。以后可以用“添加孩子…”再把这个文件夹加回来。");
const QString kRemoveOk = QStringLiteral("从列表里去掉");
const QString kCancel = QStringLiteral("取消");
const QString kFirstTitle = QStringLiteral("第一个孩子");
const QString kFirstText = QStringLiteral(
    "主文件夹里已经有练习记录 %1。\n\n要把这些记录算作第一个孩子的吗？写上孩子的名字，"
    "这个孩子就用主文件夹 %2，文件都留在原处，什么也不搬。选“不用”就什么都不改。");
const QString kFirstOk = QStringLiteral("算作这个孩子的");
const QString kFirstNo = QStringLiteral("不用");

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Order counts as well as content, because figures are matched to children by row: the same two
// children swapped are not the same. Lists of different length compare as unequal.
bool sameChildren(const std::vector<Child>& a, const std::vector<Child>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Child& x, const Child& y) {
    return x.name == y.name && x.folder == y.folder;
  });
}

// The same folder, whichever way its name is written.
QString sameFolderKey(const QString& folder) {
  // The canonical path resolves links but is empty for a folder that does not exist; then the
  // cleaned absolute path has to do, so /home/a/../b still equals /home/b.
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

}  // namespace

// The switcher and the tab belong to the window, the loader and the watcher to this object. An
// empty clock is replaced here, so clock_ can be called without a test.
FamilyActions::FamilyActions(QWidget* window, Clock clock)
    : QObject(window),
      window_(window),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      switcher_(new ChildSwitcher(window)),
      view_(new FamilyView(window)),
      loader_(new FamilyLoader(this)),
      watch_(new ChildrenWatch(ChildrenList::defaultFile(), this)) {
  connect(switcher_, &ChildSwitcher::childChosen, this, [this](const Child& child) {
    runGuarded(window_, [this, child] { open(child, false); });
  });
  connect(view_, &FamilyView::rowChosen, this, [this](int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < children_.size())
      runGuarded(window_, [this, row] { open(children_[static_cast<std::size_t>(row)], true); });
  });
  // Coming into view, the rows say they are being counted rather than show what they said before.
  connect(view_, &FamilyView::shown, this, [this] { countFigures(false); });
  connect(loader_, &FamilyLoader::counted, this,
          [this](std::size_t row, const FamilyFigures& figures) {
            // A result for a row beyond the present list is dropped; the list may have become
            // shorter since the count began.
            if (row >= figures_.size()) return;
            figures_[row] = figures;
            view_->showFigures(static_cast<int>(row), figures);
          });
  connect(view_, &FamilyView::addRequested, this,
          [this] { runGuarded(window_, [this] { addChild(); }); });
  connect(view_, &FamilyView::renameRequested, this,
          [this] { runGuarded(window_, [this] { renameChild(); }); });
  connect(view_, &FamilyView::removeRequested, this,
          [this] { runGuarded(window_, [this] { removeChild(); }); });
  // A child added with --add-child while the book is open joins the switcher and the tab.
  connect(watch_, &ChildrenWatch::changed, this,
          [this] { runGuarded(window_, [this] { reload(); }); });
  // Comes after the connections, so nothing the first reading sets off is missed.
  reload();
}

void FamilyActions::reload() {
  // Before the read, not after it: a change landing between a read and a later mark could pass for
  // one already shown.
  watch_->takeAsRead();
  try {
    children_ = ChildrenList().children();
  } catch (const ChildrenError& error) {
    // Said in the tab; the window goes on with whatever folder it shows.
    children_.clear();
    // Rows and figures are emptied together to stay the same length. folder_ is kept, so the next
    // reading that succeeds finds the child shown again.
    rows_.clear();
    figures_.clear();
    loader_->stop();
    switcher_->setChildren({});
    view_->showProblem(QString::fromUtf8(error.what()));
    return;
  }
  switcher_->setChildren(children_);
  refreshFigures();
  // showing takes a log path and cuts it back to its folder, so the folder goes in as the path of
  // its log and comes out unchanged.
  showing(folder_.isEmpty() ? QString() : logPathIn(folder_));
}

void FamilyActions::refreshFigures() { countFigures(true); }

void FamilyActions::countFigures(bool keepShown) {
  // Compared before rows_ is overwritten below. Old figures survive only when asked for and when
  // every row is still the same child; otherwise each row goes back to not counted.
  if (!keepShown || !sameChildren(rows_, children_))
    figures_.assign(children_.size(), std::nullopt);
  rows_ = children_;
  view_->showFamily(rows_, figures_);
  // Counted only while the tab is in view: each child's log and answers are read whole. A count
  // for other rows is stopped either way, so its figures never land on these.
  if (view_->isVisible())
    loader_->load(rows_, clock_());
  else
    loader_->stop();
}

void FamilyActions::open(const Child& child, bool fromFamilyTab) {
  // Checked before the signal, so the window is never asked to open a missing folder. The switcher
  // may already stand on the chosen child, hence the call that puts it back; the exception then
  // goes to the caller's runGuarded.
  if (folderMissing(child.folder)) {
    // The child shown stays shown, as what it is; the missing one is said by name.
    showing(folder_.isEmpty() ? QString() : logPathIn(folder_));
    throw std::runtime_error(missingFolderText(child).toStdString());
  }
  emit openFolder(child.folder, fromFamilyTab);
}

void FamilyActions::showing(const QString& logPath) {
  folder_ = logPath.isEmpty() ? QString() : QFileInfo(logPath).absolutePath();
  switcher_->markMissing();
  const int index = shownIndex();
  switcher_->showChild(index);
  view_->showChild(index);
  // Only a child on the list is remembered; a log from some other folder leaves the remembered one
  // as it was.
  if (index >= 0) rememberChildShown(children_[static_cast<std::size_t>(index)]);
}

// Gives -1 when no log is shown or its folder is no child's. Both sides go through sameFolderKey,
// so a folder opened through a link still finds its child.
int FamilyActions::shownIndex() const {
  if (folder_.isEmpty()) return -1;
  const QString key = sameFolderKey(folder_);
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (sameFolderKey(children_[i].folder) == key) return static_cast<int>(i);
  return -1;
}

// A copy, not a pointer into children_: while a dialog is open its event loop still runs, and the
// watcher can call reload and replace the vector.
std::optional<Child> FamilyActions::shownChild() const {
  const int index = shownIndex();
  if (index < 0) return std::nullopt;
  return children_[static_cast<std::size_t>(index)];
}

QStringList FamilyActions::reviewArguments() const {
  if (const std::optional<Child> child = shownChild())
    return {QStringLiteral("--child"), child->name, QStringLiteral("--review")};
  return {QStringLiteral("--review")};
}

void FamilyActions::addChild() {
  ChildrenList list;
  const QString newFolder =
      shown(QDir(list.home()).filePath(ChildrenList::kChildrenFolder + QStringLiteral("/名字")));
  std::optional<Child> added;
  ChildDialog dialog(
      kAddTitle, kAddText.arg(newFolder), kAddOk, {}, true,
      [&](const QString& name, const QString& folder) { added = list.add(name, folder); }, window_);
  dialog.exec();
  // Reloaded before the signal, so that when the window answers with showing the new child is
  // already in children_. After a cancel added stays empty and nothing is opened.
  reload();
  if (added) emit openFolder(added->folder, false);
}

void FamilyActions::renameChild() {
  const std::optional<Child> child = shownChild();
  if (!child) return;
  ChildrenList list;
  // The entry is looked up by the old name from the copy taken above; the folder the dialog passes
  // is ignored.
  ChildDialog dialog(
      kRenameTitle, kRenameText.arg(child->name, shown(child->folder)), kRenameOk, child->name,
      false, [&](const QString& name, const QString&) { list.rename(child->name, name); }, window_);
  dialog.exec();
  reload();
}

void FamilyActions::removeChild() {
  const std::optional<Child> child = shownChild();
  if (!child) return;
  QMessageBox box(QMessageBox::Question, kProgressTitle,
                  kRemoveText.arg(child->name, shown(child->folder)), QMessageBox::NoButton,
                  window_);
  QPushButton* remove = box.addButton(kRemoveOk, QMessageBox::AcceptRole);
  box.addButton(kCancel, QMessageBox::RejectRole);
  // The button added last is the cancel one, so Enter alone removes nobody.
  box.setDefaultButton(qobject_cast<QPushButton*>(box.buttons().last()));
  box.exec();
  // Esc and closing the box count as cancel too, since only the remove button gets past here.
  if (box.clickedButton() != remove) return;
  try {
    ChildrenList().remove(child->name);
  } catch (...) {
    // The list is read again after a failure as well, so the tab shows what it really holds; the
    // error then goes on to runGuarded.
    reload();
    throw;
  }
  reload();
}

void FamilyActions::offerFirstChild() {
  ChildrenList list;
  // A list that cannot be read offers nothing: the tab already says why.
  bool offer = false;
  try {
    offer = list.offersHomeFolder();
  } catch (const ChildrenError&) {
  }
  if (!offer) return;
  std::optional<Child> added;
  ChildDialog dialog(
      kFirstTitle, kFirstText.arg(shown(logPathIn(list.home())), shown(list.home())), kFirstOk, {},
      false, [&](const QString& name, const QString&) { added = list.add(name, list.home()); },
      window_);
  // The cancel button says what declining means.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
    buttons->button(QDialogButtonBox::Cancel)->setText(kFirstNo);
  dialog.exec();
  // Declining wrote nothing, so there is nothing to read again.
  if (!added) return;
  reload();
  emit openFolder(added->folder, false);
}
