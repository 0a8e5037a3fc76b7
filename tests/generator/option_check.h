// The paper options as the tests read them: an independent check of one question against its own
// text (the result of each ＋ and － step, the carry and borrow of each column), the settings of a
// table row of options, and every question of one or two ＋ － steps that the rules can give.
#pragma once

#include <QString>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "generator.h"
#include "many_draws.h"
#include "question_eval.h"
#include "rule_script.h"

namespace option_check {

struct Step {
  QChar op;          // ＋ or －
  long double x, y;  // left side and the term taken in
};

// The ＋ and － steps of a question text, × and ÷ worked first; the value in `value`.
inline std::vector<Step> stepsOf(const QString& text, long double& value) {
  std::vector<long double> operands;
  QString ops, number;
  for (const QChar ch : text) {
    if (ch.isDigit()) {
      number += ch;
    } else {
      operands.push_back(number.toDouble());
      number.clear();
      if (ch != u'＝') ops += ch;
    }
  }
  std::vector<long double> terms{operands[0]};
  QString joins;
  for (int i = 0; i < ops.size(); ++i) {
    if (ops[i] == u'×') {
      terms.back() *= operands[i + 1];
    } else if (ops[i] == u'÷') {
      terms.back() /= operands[i + 1];
    } else {
      joins += ops[i];
      terms.push_back(operands[i + 1]);
    }
  }
  std::vector<Step> steps;
  value = terms[0];
  for (int i = 0; i < joins.size(); ++i) {
    steps.push_back({joins[i], value, terms[i + 1]});
    value = joins[i] == u'＋' ? value + terms[i + 1] : value - terms[i + 1];
  }
  return steps;
}

inline QString digits(long double v) {
  return QString::number(static_cast<qulonglong>(std::floor(std::fabs(v))));
}

// Adds the columns of |x| and |y| as written.
inline bool carriesInColumns(long double x, long double y) {
  const QString a = digits(x), b = digits(y);
  int carry = 0;
  for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
    const int da = i < a.size() ? a[a.size() - 1 - i].digitValue() : 0;
    const int db = i < b.size() ? b[b.size() - 1 - i].digitValue() : 0;
    carry = da + db + carry >= 10;
    if (carry) return true;
  }
  return false;
}

// Takes the smaller of |x| and |y| from the larger, column by column.
inline bool borrowsInColumns(long double x, long double y) {
  if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
  const QString a = digits(x), b = digits(y);
  int borrow = 0;
  for (int i = 0; i < a.size(); ++i) {
    const int da = a[a.size() - 1 - i].digitValue();
    const int db = i < b.size() ? b[b.size() - 1 - i].digitValue() : 0;
    borrow = da - db - borrow < 0;
    if (borrow) return true;
  }
  return false;
}

inline bool meets(ColumnRule rule, bool did) {
  return rule == ColumnRule::kAny || did == (rule == ColumnRule::kYes);
}

// The operands and signs of a question text of whole numbers.
inline void partsOf(const QString& text, std::vector<long double>& operands, QString& ops) {
  QString number;
  for (const QChar ch : text) {
    if (ch.isDigit()) {
      number += ch;
    } else {
      operands.push_back(number.toDouble());
      number.clear();
      if (ch != u'＝') ops += ch;
    }
  }
}

// 乘除在口诀表内 read from the text: inside each run of × and ÷, left to right, a × takes two
// factors each of 0..mulLimit−1 (what rnd(mulLimit) gives), a ÷ a divisor of 1..divLimit and
// leaves a whole quotient of 0..divLimit (a limit of 0 or 1 counts as 1). What is wrong, or empty.
inline QString tableProblem(const QString& text, const ExerciseSettings& s) {
  std::vector<long double> operands;
  QString ops;
  partsOf(text, operands, ops);
  const long double factorTop = std::max(1, atoi(s.mulLimit.c_str())) - 1;
  const long double top = std::max(1, atoi(s.divLimit.c_str()));
  long double value = operands[0];
  for (int i = 0; i < ops.size(); ++i) {
    const long double x = operands[i + 1];
    const QString step = QString::number(double(value)) + ops[i] + QString::number(double(x));
    if (ops[i] == u'×') {
      if (value > factorTop || x > factorTop) return "× step " + step;
      value *= x;
    } else if (ops[i] == u'÷') {
      if (x < 1 || x > top) return "divisor of " + step;
      value /= x;
      if (value != std::floor(value) || value > top) return "quotient of " + step;
    } else {
      value = x;
    }
  }
  return {};
}

// What the plain rules ask of a question: its steps and enabled signs, every division even (as
// every rule but A×B－C÷D's repeat makes it, which 乘除在口诀表内 refuses), without negatives no ＋
// or － step below zero, and the answer's text.
inline QString ruleProblem(const Question& q, const ExerciseSettings& s) {
  std::vector<long double> operands;
  QString ops;
  partsOf(QString::fromStdString(q.questionText), operands, ops);
  if (ops.size() != s.stepCount) return "steps";
  const bool enabled[4] = {s.addEnabled, s.subEnabled, s.mulEnabled, s.divEnabled};
  for (const QChar op : ops) {
    if (!enabled[QStringLiteral("＋－×÷").indexOf(op)]) return "sign " + QString(op);
  }
  long double value = 0;
  const QString text = QString::fromStdString(q.questionText);
  for (const Step& st : stepsOf(text, value)) {
    const long double r = st.op == u'＋' ? st.x + st.y : st.x - st.y;
    if (!s.allowNegative && r < 0) return "below zero";
  }
  if (value != std::floor(value)) return "a division that is not even";
  if (q.answerText != formatAnswer(q.answer)) return "answer text";
  return {};
}

// What is wrong with q under the options, or empty. 进位 (退位) is the question's: some column of
// some ＋ (－) step carries (borrows), or none does; a question without such a step keeps both.
inline QString optionProblem(const Question& q, const ExerciseSettings& s) {
  long double value = 0;
  const std::vector<Step> steps = stepsOf(QString::fromStdString(q.questionText), value);
  if (std::fabs(value - q.answer) > 1e-9L * std::max(1.0L, std::fabs(value))) return "answer";
  const long double addTop = std::max(0, atoi(s.addLimit.c_str()));
  const long double subTop = std::max(0, atoi(s.subLimit.c_str()));
  int plusSteps = 0, minusSteps = 0, carrying = 0, borrowing = 0;
  for (const Step& st : steps) {
    if (st.op == u'＋') {
      ++plusSteps;
      carrying += carriesInColumns(st.x, st.y);
      const long double r = st.x + st.y;
      if (s.answerWithin && (r > addTop || r < (s.allowNegative ? -addTop : 0))) return "＋ range";
    } else {
      ++minusSteps;
      borrowing += borrowsInColumns(st.x, st.y);
      const long double r = st.x - st.y;
      if (s.answerWithin && (st.x > subTop || r < (s.allowNegative ? -subTop : 0))) {
        return "－ range";
      }
    }
  }
  if (plusSteps > 0 && !meets(s.carry, carrying > 0)) return "carry";
  if (minusSteps > 0 && !meets(s.borrow, borrowing > 0)) return "borrow";
  if (s.withinTable) return tableProblem(QString::fromStdString(q.questionText), s);
  return {};
}

// A question of the given text, its answer worked out from the text.
inline Question questionOfText(const std::string& text) {
  Question q;
  q.questionText = text;
  q.answer = static_cast<double>(*evaluateQuestion(text));
  return q;
}

// Settings of four limits with the operations of `ops` ("asmd") enabled.
inline ExerciseSettings optionSettings(const QString& ops, int steps, const QStringList& limits,
                                       bool negative) {
  ExerciseSettings s = settingsWith(limits, negative);
  s.stepCount = steps;
  s.addEnabled = ops.contains('a');
  s.subEnabled = ops.contains('s');
  s.mulEnabled = ops.contains('m');
  s.divEnabled = ops.contains('d');
  return s;
}

// The columns "limits", "negative", "within", "carry" and "borrow" of a table of options.
inline void addOptionColumns() {
  QTest::addColumn<QStringList>("limits");
  QTest::addColumn<bool>("negative");
  QTest::addColumn<bool>("within");
  QTest::addColumn<ColumnRule>("carry");
  QTest::addColumn<ColumnRule>("borrow");
}

// The current row's settings with its options, from the columns of addOptionColumns().
inline ExerciseSettings optionRow(const QString& ops, int steps) {
  QFETCH(QStringList, limits);
  QFETCH(bool, negative);
  QFETCH(bool, within);
  QFETCH(ColumnRule, carry);
  QFETCH(ColumnRule, borrow);
  ExerciseSettings s = optionSettings(ops, steps, limits, negative);
  s.answerWithin = within;
  s.carry = carry;
  s.borrow = borrow;
  return s;
}

inline long long countOf(const std::string& limit) { return std::max(1, atoi(limit.c_str())); }

// A question text and the chance 1 / `odds` that the rule of its signs gives it.
struct Odds {
  std::string text;
  std::uint64_t odds;
};

// Every question of one step, or of two steps of ＋ and －, that the rules can give, read from the
// rule tables alone, with its chance, kept to those `keep` accepts.
template <class Keep>
std::vector<Odds> everyQuestion(const ExerciseSettings& s, Keep keep) {
  std::vector<Odds> all;
  const auto put = [&](const std::string& text, long long odds) {
    if (keep(questionOfText(text))) all.push_back({text, static_cast<std::uint64_t>(odds)});
  };
  const auto str = [](long long v) { return std::to_string(v); };
  const long long na = countOf(s.addLimit), ns = countOf(s.subLimit);
  const long long nm = countOf(s.mulLimit), nd = countOf(s.divLimit);
  if (s.stepCount != 2 && s.stepCount != 3) {
    for (long long a = 0; s.addEnabled && a < na; ++a) {
      for (long long b = 0; b < na; ++b) put(str(a) + "＋" + str(b) + "＝", na * na);
    }
    const long long pairs = s.allowNegative ? ns * ns : ns * (ns + 1) / 2;
    for (long long a = 0; s.subEnabled && a < ns; ++a) {
      for (long long b = 0; b < ns; ++b) {
        if (a >= b || s.allowNegative) put(str(a) + "－" + str(b) + "＝", pairs);
      }
    }
    for (long long a = 0; s.mulEnabled && a < nm; ++a) {
      for (long long b = 0; b < nm; ++b) put(str(a) + "×" + str(b) + "＝", nm * nm);
    }
    const long long divisors = std::max(1LL, nd - 1), quotients = nd == 1 ? 1 : nd;
    for (long long b = 1; s.divEnabled && b <= divisors; ++b) {
      for (long long q = 0; q < quotients; ++q) {
        put(str(b * q) + "÷" + str(b) + "＝", divisors * quotients);
      }
    }
    return all;
  }
  // Two steps, ＋ and － only (QVERIFY'd by the callers): A＋B＋C, A－B＋C (A ≥ B), A＋B－C
  // (A + B ≥ C) and A－B－C (A ≥ B, C = rnd(A − B)); with negatives every operand is plain.
  const bool neg = s.allowNegative;
  for (long long a = 0; s.addEnabled && a < na; ++a) {
    for (long long b = 0; b < na; ++b) {
      for (long long c = 0; c < na; ++c) {
        put(str(a) + "＋" + str(b) + "＋" + str(c) + "＝", na * na * na);
      }
    }
  }
  if (s.addEnabled && s.subEnabled) {
    long long pass = 0;  // the triples A＋B－C that pass its repeat
    for (long long a = 0; a < na; ++a) {
      for (long long b = 0; b < na; ++b) pass += neg ? ns : std::min(ns, a + b + 1);
    }
    for (long long a = 0; a < na; ++a) {
      for (long long b = 0; b < na; ++b) {
        for (long long c = 0; c < ns; ++c) {
          if (neg || a + b >= c) put(str(a) + "＋" + str(b) + "－" + str(c) + "＝", pass);
        }
      }
    }
    const long long pairs = neg ? ns * ns : ns * (ns + 1) / 2;
    for (long long a = 0; a < ns; ++a) {
      for (long long b = 0; b < ns; ++b) {
        for (long long c = 0; (a >= b || neg) && c < na; ++c) {
          put(str(a) + "－" + str(b) + "＋" + str(c) + "＝", pairs * na);
        }
      }
    }
  }
  const long long pairs = neg ? ns * ns : ns * (ns + 1) / 2;
  for (long long a = 0; s.subEnabled && a < ns; ++a) {
    for (long long b = 0; b < ns; ++b) {
      if (a < b && !neg) continue;
      const long long cs = neg ? ns : std::max(1LL, a - b);
      for (long long c = 0; c < cs; ++c) {
        put(str(a) + "－" + str(b) + "－" + str(c) + "＝", pairs * cs);
      }
    }
  }
  return all;
}

}  // namespace option_check
