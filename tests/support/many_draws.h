// For the tests that draw many real questions: settings from four limit texts, the table rows of
// named limit sets with negatives off and on, and every sign sequence of one to three steps.
#pragma once

#include <QList>
#include <QPair>
#include <QStringList>
#include <QTest>
#include <vector>

#include "generator.h"

// Limits in the order ＋ － × ÷, as the four fields show them.
inline ExerciseSettings settingsWith(const QStringList& limits, bool negative) {
  ExerciseSettings s;
  s.addLimit = limits.at(0).toStdString();
  s.subLimit = limits.at(1).toStdString();
  s.mulLimit = limits.at(2).toStdString();
  s.divLimit = limits.at(3).toStdString();
  s.allowNegative = negative;
  return s;
}

// Columns "limits" and "negative", and two rows for each named set of limits: negatives off, on.
inline void addLimitRows(const QList<QPair<const char*, QStringList>>& limitSets) {
  QTest::addColumn<QStringList>("limits");
  QTest::addColumn<bool>("negative");
  for (const auto& [name, limits] : limitSets) {
    QTest::addRow("%s, negatives off", name) << limits << false;
    QTest::addRow("%s, negatives on", name) << limits << true;
  }
}

struct SignSequence {
  int steps = 1;
  OperatorSign op1, op2, op3;  // empty past the last step
};

// All 4 + 16 + 64 sign sequences of one, two and three steps.
inline std::vector<SignSequence> everySignSequence() {
  std::vector<SignSequence> all;
  for (int steps = 1; steps <= 3; ++steps) {
    const int count = steps == 1 ? 4 : steps == 2 ? 16 : 64;
    for (int k = 0; k < count; ++k) {
      all.push_back({steps, kSigns[k % 4], steps > 1 ? kSigns[k / 4 % 4] : OperatorSign(),
                     steps > 2 ? kSigns[k / 16] : OperatorSign()});
    }
  }
  return all;
}
