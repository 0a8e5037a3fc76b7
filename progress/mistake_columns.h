// The mistake book's columns, each with its one title, and what their cells say: the 错题本 tab
// and the mistakes CSV show them in orders of their own.
#pragma once

#include <QString>

#include "local_day.h"
#include "mistake_book.h"

enum class MistakeColumn {
  kQuestion,
  kAnswer,
  kState,
  kLastTyped,
  kTimesWrong,
  kBox,
  kDue,
  kEarliestLearned,
  kLearnedOn,
  kForm  // 题型: one text in two forms is two items
};

[[nodiscard]] inline QString mistakeColumnTitle(MistakeColumn column) {
  switch (column) {
    case MistakeColumn::kQuestion:
      return QStringLiteral("题目");
    case MistakeColumn::kAnswer:
      return QStringLiteral("正确答案");
    case MistakeColumn::kState:
      return QStringLiteral("状态");
    case MistakeColumn::kLastTyped:
      return QStringLiteral("最近写的");
    case MistakeColumn::kTimesWrong:
      return QStringLiteral("错的次数");
    case MistakeColumn::kBox:
      return QStringLiteral("轮次");
    case MistakeColumn::kDue:
      return QStringLiteral("下次复习");
    case MistakeColumn::kEarliestLearned:
      return QStringLiteral("最早学会");
    case MistakeColumn::kLearnedOn:
      return QStringLiteral("学会的日子");
    case MistakeColumn::kForm:
      return QStringLiteral("题型");
  }
  return {};
}

// "2026-12-15", the day as the CSV writes it, for a spreadsheet.
[[nodiscard]] QString dayText(LocalDay day);
// "2026年12月15日", the day as the tab shows it: the log's style, as every tab of the book.
[[nodiscard]] QString shownDayText(LocalDay day);
// "第 2 轮，共 4 轮": the box as the tab and the CSV say it.
[[nodiscard]] QString boxText(int box);
// "56、54、（空）": the last typed texts, newest first.
[[nodiscard]] QString lastTypedText(const MistakeItem& item);
