// What the 全家 page says about each child, from the child's own 题目.txt and 答题记录.sqlite:
// the last paper handed in, the last 7 days, the mistakes due today and what was learned lately.
// Reading the records and counting them are apart, so the count is one function of the papers
// read and can run on any thread.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "answer_store.h"
#include "children_list.h"
#include "daily_task.h"
#include "day_task.h"
#include "log_reader.h"

struct FamilyFigures {
  QString lastPaper;  // "2024年3月8日 14:05:09 · 成绩 90": the last handed in; empty: none
  bool anyPaper = false;                    // the log holds a paper, handed in or not
  int papersThisWeek = 0;                   // handed in, of those drawn in the last 7 days
  int unfinishedThisWeek = 0;               // drawn in the last 7 days and never handed in
  std::optional<double> meanScoreThisWeek;  // of those handed in
  std::size_t mistakesDue = 0;
  std::size_t learnedThisMonth = 0;  // mistakes learned in the last 30 days, today included
  bool hasTask = false;              // the child's 每日任务 asks something on some weekday
  std::vector<DayState> lastDays;    // the last 7 days against it, the oldest first
  int daysDoneThisMonth = 0;
  QString problem;  // the folder, the log or the answers could not be read
};

// A child's records as read from the folder, nothing counted yet.
struct ChildRecords {
  LogContents log;
  StoreContents store;
  DailyTask task;   // the child's 每日任务.ini; asking nothing without one
  QString problem;  // the folder is gone: nothing was read
};

// cancel: set to stop early (the log is read in pieces); what was read is then incomplete.
[[nodiscard]] ChildRecords readChildRecords(const Child& child,
                                            const std::atomic<bool>* cancel = nullptr);
[[nodiscard]] FamilyFigures familyFigures(const ChildRecords& records,
                                          std::chrono::system_clock::time_point now);
