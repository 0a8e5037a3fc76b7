// A child's window says once, after the hand-in that completes it, that the day's task (the
// child's 每日任务.ini) is done. The answers are read off the window's thread.
#pragma once

#include <QString>
#include <chrono>
#include <functional>

class TForm1;

using DayClock = std::function<std::chrono::system_clock::time_point()>;

// `folder` holds the child's answer store and task; an empty clock is the system clock.
void sayWhenDayTaskDone(TForm1& form, const QString& folder, DayClock clock = {});
