// The mistake book's columns, each with its one title: the 错题本 tab and the mistakes CSV show
// them in orders of their own.
#pragma once

#include <QString>

enum class MistakeColumn {
  kQuestion,
  kAnswer,
  kState,
  kLastTyped,
  kTimesWrong,
  kBox,
  kDue,
  kEarliestLearned,
  kLearnedOn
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
      return QStringLiteral("盒子");
    case MistakeColumn::kDue:
      return QStringLiteral("下次复习");
    case MistakeColumn::kEarliestLearned:
      return QStringLiteral("最早学会");
    case MistakeColumn::kLearnedOn:
      return QStringLiteral("学会的日子");
  }
  return {};
}
