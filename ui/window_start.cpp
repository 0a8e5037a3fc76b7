#include "window_start.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "child_folder.h"
#include "child_settings.h"
#include "class_hand_in.h"
#include "form1.h"
#include "friendly_box.h"

namespace {

const QString kReviewOption = QStringLiteral("--review");
const QString kDailyOption = QStringLiteral("--daily");
const QString kPickOption = QStringLiteral("--pick");
const QString kChildOption = QStringLiteral("--child");

const QString kChildTitle = QStringLiteral("算灵宝 · %1");
const QString kChildReviewTitle = QStringLiteral("算灵宝 · %1 · 错题复习");
const QString kChildDailyTitle = QStringLiteral("算灵宝 · %1 · 每日练习");
const QString kNoName = QStringLiteral("--child 后面要写孩子的名字。");
const QString kNoChildren =
    QStringLiteral("名单里还没有孩子。用 suanlingbao-progress --add-child 名字 添加。");
const QString kUnknownChild = QStringLiteral("名单里没有叫“%1”的孩子。名单里有：%2");
const QString kNamesJoin = QStringLiteral("、");
// %1: why the settings were not kept.
const QString kSettingsNotSaved = QStringLiteral("%1。这次打开的窗口不再保存出题设置。");
// On hover and to a screen reader, over each settings control of a locked child's window.
const QString kLockedByParent = QStringLiteral("设置由家长锁定");

}  // namespace

StartRequest readStartRequest(const QStringList& arguments) {
  StartRequest request;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    if (argument == kReviewOption) request.review = true;
    if (argument == kDailyOption) request.daily = true;
    if (argument == kPickOption) request.pick = true;
    if (argument == kChildOption) request.child = arguments.value(++i);
  }
  return request;
}

std::variant<Child, QString> childNamed(const ChildrenList& list, const QString& name) {
  if (name.isEmpty()) return kNoName;
  std::vector<Child> children;
  try {
    children = list.children();
  } catch (const ChildrenError& error) {
    return QString::fromUtf8(error.what());
  }
  const std::optional<Child> child = list.find(name);
  if (!child) {
    if (children.empty()) return kNoChildren;
    QStringList names;
    for (const Child& c : children) names << c.name;
    return kUnknownChild.arg(ChildrenList::normalized(name), names.join(kNamesJoin));
  }
  // No paper is drawn into another folder, nor into a drive's empty mount point.
  if (folderMissing(child->folder)) return missingFolderText(*child);
  return *child;
}

QString startInWorkingFolder(TForm1& form, const QString& childName, bool review, bool daily,
                             DayClock clock) {
  // The folder's settings file, and whether this window still keeps the settings in it.
  struct Keeper {
    ChildSettings file{QDir::currentPath()};
    bool saving = true;
  };
  auto keeper = std::make_shared<Keeper>();
  // Whoever starts the window in a folder with saved settings starts with them; a folder
  // without them starts with the layout's first states, as the window always has.
  if (keeper->file.state() == ChildSettings::State::kRead)
    form.useSettings(keeper->file.settings());
  if (daily)
    form.enterDailyMode();
  else if (review)
    form.enterReviewMode();
  // A folder joined to a class sends each paper kept, in the background; any other sends nothing.
  sendPapersToClass(form, QDir::currentPath());
  if (childName.isEmpty()) return keeper->file.problem();

  const QString& title = daily ? kChildDailyTitle : review ? kChildReviewTitle : kChildTitle;
  form.setWindowTitle(title.arg(childName));
  form.askBeforeDroppingAnswers();
  sayWhenDayTaskDone(form, QDir::currentPath(), std::move(clock));
  // The parent's locked settings: drawn as they are, never changed from here.
  if (keeper->file.state() == ChildSettings::State::kRead && keeper->file.locked()) {
    form.lockSettings(kLockedByParent);
    return keeper->file.problem();
  }
  // Only a child's window keeps its settings: a plain start writes nothing but the log.
  form.setPaperDrawn([keeper, window = QPointer<TForm1>(&form)](const ExerciseSettings& drawn) {
    if (!keeper->saving) return;
    try {
      keeper->file.saveKeepingOptions(drawn);
    } catch (const std::exception& error) {
      // Told once: the settings are extra, the paper is drawn and logged all the same.
      keeper->saving = false;
      const QString why = QString::fromUtf8(error.what());
      const bool leftAlone = keeper->file.state() == ChildSettings::State::kLeftAlone;
      if (window) showFriendlyBox(window, leftAlone ? why : kSettingsNotSaved.arg(why));
    }
  });
  return keeper->file.problem();
}

void showStartedWindow(TForm1& form, const QString& settingsProblem) {
  form.show();
  if (settingsProblem.isEmpty()) return;
  QTimer::singleShot(
      0, &form, [window = &form, settingsProblem] { showFriendlyBox(window, settingsProblem); });
}
