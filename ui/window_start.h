// How 算灵宝 starts: for which child, in which folder, with which settings.
//   suanlingbao                  the window in the working folder
//   suanlingbao --child NAME     the window in that child's folder, titled 算灵宝 · NAME
//   suanlingbao --pick           谁来做题？ first when the family has children
//   --review with any of these   the review paper 错题复习
//   --daily with any of these    the daily paper 每日练习 (before --review when both are given)
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

#include "children_list.h"
#include "day_task_notice.h"

class TForm1;

struct StartRequest {
  bool review = false;
  bool daily = false;
  bool pick = false;
  std::optional<QString> child;  // --child NAME; empty when NAME is missing
};

// Every other argument is left alone, as before these options existed.
[[nodiscard]] StartRequest readStartRequest(const QStringList& arguments);

// The child --child NAME names, or what to say instead: an unknown name (with the names there
// are), a list that cannot be read, a folder that is not there.
[[nodiscard]] std::variant<Child, QString> childNamed(const ChildrenList& list,
                                                      const QString& name);

// Readies a window for the working folder, before it is shown: the folder's 出题设置.ini (any
// window started there starts with it), the review or daily mode, and for a child the title with
// the name, the settings kept at each 出题 (or, locked by the parent, shown and never changed), the
// question before typed answers are given up, and the day's task said done by `clock`'s day.
// Returns what to tell about a settings file left alone or a limit in it the window does not
// take, or nothing.
[[nodiscard]] QString startInWorkingFolder(TForm1& form, const QString& childName, bool review,
                                           bool daily = false, DayClock clock = {});

// Shows the window, then the friendly box about its settings file if there is one to tell.
void showStartedWindow(TForm1& form, const QString& settingsProblem);
