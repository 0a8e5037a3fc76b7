// What a screen reader says for a label whose text alone does not tell what it shows: the mark
// "√" is 对, the clock's "3" is 3分. The spoken name follows the label's text as it changes.
#pragma once

#include <QString>
#include <functional>

#include "question_form.h"

class QLabel;

using SpokenText = std::function<QString(const QString& shown)>;

void speakAs(QLabel* label, SpokenText spoken);

// A question as a screen reader says it in its row: a 求得数 as it is shown ("37＋52＝"), a form in
// words, the way a child would read it aloud: "三加几等于十二", "三加四 和 八 比大小",
// "十七除以五，商和余数", "左括号十二减五右括号乘三等于几".
[[nodiscard]] QString spokenQuestion(QuestionForm form, const QString& shown);
// A whole number in Chinese words: 0 零, 12 十二, 105 一百零五, 10010 一万零一十.
[[nodiscard]] QString chineseNumber(unsigned long long n);
// A form's answer as a screen reader says it once the answers are shown: "3……2" 商三余二,
// "＞" 大于; 求得数, 填空 and 括号 as shown.
[[nodiscard]] QString spokenAnswer(QuestionForm form, const QString& shown);
