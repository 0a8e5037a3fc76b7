// Shorthands for scripting the draws of one question under the test limits below, so that a row
// of a test table reads like the row of the rule table it checks.
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <vector>

#include "generator.h"
#include "many_draws.h"
#include "scripted_random.h"

using Script = std::vector<ScriptedDraw>;
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(ColumnRule)

// Distinct limits, so that the bound of every draw shows which limit it read.
inline constexpr int kAdd = 20, kSub = 30, kMul = 40, kDiv = 50;
inline const QStringList kTestLimits = {"20", "30", "40", "50"};

inline ScriptedDraw add(std::int64_t v) { return {kAdd, v}; }
inline ScriptedDraw sub(std::int64_t v) { return {kSub, v}; }
inline ScriptedDraw mul(std::int64_t v) { return {kMul, v}; }
// A divisor or quotient v, drawn as rnd(divLimit)+1.
inline ScriptedDraw div(std::int64_t v) { return {kDiv, v - 1}; }
// A plain rnd(divLimit) (the one-step division, the repeated C of A×B－C÷D).
inline ScriptedDraw plainDiv(std::int64_t v) { return {kDiv, v}; }
// The margin rnd(10) of a built minuend.
inline ScriptedDraw ten(std::int64_t v) { return {10, v}; }
// rnd(trunc(x)) or any other draw with its bound given.
inline ScriptedDraw below(std::int64_t x, std::int64_t v) { return {x, v}; }

// "＋×" → the signs of op1, op2 (op3 empty).
inline std::vector<OperatorSign> signsOf(const QString& ops) {
  std::vector<OperatorSign> signs(3);
  for (int i = 0; i < ops.size() && i < 3; ++i) signs[i] = QString(ops[i]).toStdString();
  return signs;
}
