// Kept papers as the tests build and compare them: a paper of known rows, a paper of the rows a
// test gives, and the whole of a paper as text, so a comparison shows which field differs.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kept_answers.h"

// A paper of n rows, "k＋k＝" asked in row k, all different for different salts: every third row
// wrong, every fifth left untouched, key times rising through the paper.
inline KeptPaper samplePaper(int n, const std::string& dateLine, int salt = 0) {
  KeptPaper p;
  p.dateLine = dateLine;
  p.drawnAtMs = 1'700'000'000'000 + salt * 1000;
  p.handedInAtMs = p.drawnAtMs + 61'000;
  p.settings.stepCount = 1 + salt % 3;
  p.settings.addEnabled = true;
  p.settings.divEnabled = salt % 2 == 1;
  p.settings.addLimit = std::to_string(100 + salt);
  p.settings.subLimit = "100";
  p.settings.mulLimit = "10";
  p.settings.divLimit = "10";
  p.settings.allowNegative = salt % 2 == 0;
  p.settings.questionCount = n;
  p.mode = salt % 4 == 3 ? PaperMode::kReview : PaperMode::kOrdinary;
  p.score = "93.33";
  p.minutes = 1;
  p.seconds = 1;
  for (int k = 1; k <= n; ++k) {
    KeptAnswer a;
    a.position = k;
    a.question = std::to_string(k + salt) + "＋" + std::to_string(k) + "＝";
    a.answer = std::to_string(2 * k + salt);
    if (k % 5 != 0) {
      a.typed = k % 3 == 0 ? std::to_string(2 * k + salt + 1) : a.answer;
      a.firstKeyMs = 1000 * k;
      a.lastKeyMs = 1000 * k + 400;
    }
    a.right = a.typed == a.answer;
    p.answers.push_back(a);
  }
  return p;
}

inline QString describe(const KeptPaper& p) {
  auto opt = [](const std::optional<std::int64_t>& v) {
    return v ? QString::number(*v) : QStringLiteral("-");
  };
  QStringList out;
  out << QStringLiteral("%1|%2|%3|%4|%5%6%7%8|%9")
             .arg(QString::fromStdString(p.dateLine))
             .arg(p.drawnAtMs)
             .arg(p.handedInAtMs)
             .arg(p.settings.stepCount)
             .arg(p.settings.addEnabled)
             .arg(p.settings.subEnabled)
             .arg(p.settings.mulEnabled)
             .arg(p.settings.divEnabled)
             .arg(QString::fromStdString(p.settings.addLimit + "," + p.settings.subLimit + "," +
                                         p.settings.mulLimit + "," + p.settings.divLimit));
  out << QStringLiteral("neg %1 n %2 mode %3 score %4 time %5:%6")
             .arg(p.settings.allowNegative)
             .arg(p.settings.questionCount)
             .arg(static_cast<int>(p.mode))
             .arg(QString::fromStdString(p.score))
             .arg(p.minutes)
             .arg(p.seconds);
  for (const KeptAnswer& a : p.answers) {
    out << QStringLiteral("%1 %2 %3 [%4] %5 %6-%7")
               .arg(a.position)
               .arg(QString::fromStdString(a.question), QString::fromStdString(a.answer),
                    QString::fromStdString(a.typed))
               .arg(a.right ? QStringLiteral("√") : QStringLiteral("×"))
               .arg(opt(a.firstKeyMs), opt(a.lastKeyMs));
    if (a.form != QuestionForm::kResult) out.back() += u' ' + QString::fromUtf8(formKey(a.form));
  }
  return out.join(u'\n');
}

// A row as a test gives it; right when the typed text is the answer in the row's form, as the
// marks decide (for 求得数, equal character for character).
struct KeptRow {
  KeptRow(std::string q, std::string a, std::string t, std::optional<std::int64_t> lastKey = {},
          QuestionForm f = QuestionForm::kResult)
      : question(std::move(q)),
        answer(std::move(a)),
        typed(std::move(t)),
        lastKeyMs(lastKey),
        form(f) {}
  std::string question;
  std::string answer;
  std::string typed;
  std::optional<std::int64_t> lastKeyMs;  // from the paper's start; empty for an untouched row
  QuestionForm form;
};

inline std::int64_t msSinceEpoch(std::chrono::system_clock::time_point moment) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
}

inline KeptPaper keptPaper(std::chrono::system_clock::time_point handedIn,
                           const std::vector<KeptRow>& rows,
                           PaperMode mode = PaperMode::kOrdinary) {
  KeptPaper paper;
  paper.handedInAtMs = msSinceEpoch(handedIn);
  paper.drawnAtMs = paper.handedInAtMs - 60'000;
  paper.settings.questionCount = static_cast<int>(rows.size());
  paper.mode = mode;
  int position = 0;
  for (const KeptRow& r : rows) {
    KeptAnswer a;
    a.position = ++position;
    a.question = r.question;
    a.answer = r.answer;
    a.typed = r.typed;
    a.form = r.form;
    a.right = answerRight(r.form, r.answer, r.typed);
    a.firstKeyMs = r.lastKeyMs;
    a.lastKeyMs = r.lastKeyMs;
    paper.answers.push_back(std::move(a));
  }
  return paper;
}
