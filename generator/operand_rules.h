// The 84 operand rules, one per combination of one to three operators.
#pragma once

#include <cstdint>

#include "draws.h"
#include "generator.h"

// Operators by their index in kSigns: the order ＋, －, ×, ÷ is also the order in which the rule
// tables try them.
enum class Op : std::int8_t { kNone = -1, kPlus = 0, kMinus = 1, kTimes = 2, kDivide = 3 };

struct Operands {
  double a = 0, b = 0, c = 0, d = 0;
  double answer = 0;
};

// Draws the operands of the question whose operators are given (op2 and op3 kNone for fewer
// steps) and computes its answer, converting each limit at the draw that needs it. Plain draws of
// A..D stay below `caps`; with `firstPassOnly` a repeat throws RepeatCut instead of drawing again.
[[nodiscard]] Operands drawOperands(const ExerciseSettings& settings, RandomSource& random, Op op1,
                                    Op op2, Op op3, const OperandCaps& caps = kNoCaps,
                                    bool firstPassOnly = false);
