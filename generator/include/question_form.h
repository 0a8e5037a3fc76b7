// The forms a question can take beside 求得数 ("37＋52＝"): 填空, 比大小, 有余数的除法, 括号.
// Everything that reads or marks a form question goes through here: the texts of the forms are
// written and read in this one place, so the worksheet, the log, the store and the printout never
// parse them on their own. Plain C++20, no Qt; included by generator.h.
//
// The texts, as the row, the log (题目.txt) and the printout show them; every glyph is in GBK:
//   求得数        "37＋52＝"                  answer "89"
//   填空          "□＋5＝12", "8＋□－3＝9"     answer "7"         (□ U+25A1 is the blank)
//   比大小        "3＋4○8", "9－2○3＋4"       answer "＞"/"＜"/"＝" (○ U+25CB; no "＝" closes it)
//   有余数的除法  "17÷5＝"                     answer "3……2"      (…… is two U+2026)
//                 "18÷6＝"                     answer "3"         (no remainder: written as exact)
//   括号          "（12－5）×3＝", "30－（4＋6）×2＝"  answer "21", "10" (full-width （ ）)
// No blanks anywhere, like the plain texts. A remainder of 0 is written as an exact division, so
// the answer of "18÷6＝" is "3" whether it was asked as 有余数的除法 or as 求得数, and an answer
// key made from the log alone is right either way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Question;

enum class QuestionForm : std::int8_t { kResult = 0, kBlank, kCompare, kRemainder, kBrackets };
inline constexpr int kQuestionForms = 5;

// The glyphs of the form texts (UTF-8 inside the program).
inline constexpr std::string_view kBlankMark = "□";       // U+25A1, GBK A1F5
inline constexpr std::string_view kCompareMark = "○";     // U+25CB, GBK A1F0
inline constexpr std::string_view kGreaterSign = "＞";    // U+FF1E, GBK A3BE
inline constexpr std::string_view kLessSign = "＜";       // U+FF1C, GBK A3BC
inline constexpr std::string_view kEqualSign = "＝";      // U+FF1D, GBK A3BD
inline constexpr std::string_view kRemainderMark = "……";  // 2 × U+2026, GBK A1AD A1AD
inline constexpr std::string_view kOpenBracket = "（";    // U+FF08, GBK A3A8
inline constexpr std::string_view kCloseBracket = "）";   // U+FF09, GBK A3A9

// The form's name in settings files, the answer store's form column and tools: "result", "blank",
// "compare", "remainder", "brackets"; and back (nothing for another text).
[[nodiscard]] std::string_view formKey(QuestionForm form);
[[nodiscard]] std::optional<QuestionForm> formOfKey(std::string_view key);
// The form's Chinese name, as the settings dialog and the records show it: 求得数, 填空, 比大小,
// 有余数的除法, 括号.
[[nodiscard]] std::string_view formName(QuestionForm form);

// How many questions of each form a paper has, as weights: a paper of N questions gives each form
// N × weight / total rows (largest remainders break ties, in the order of QuestionForm), so
// {result 1, blank 1} on 20 rows is 10 填空 + 10 求得数 and equal weights are "mixed evenly". The
// rows of the forms are shuffled over the paper. Weights below 0 count as 0; all 0 is 求得数 alone.
// The default, 求得数 alone, draws exactly the plain paper.
struct FormShares {
  int result = 1;
  // 填空: a question of the paper's steps and options with one operand blank, the position drawn
  // first and evenly; only questions whose blank has exactly one answer (never 0×□＝0, □×0＝0,
  // 0÷□＝0) and a whole result.
  int blank = 0;
  // 比大小: ＞, ＜ and ＝ each drawn first with a third; the left side a question of the paper,
  // the right a number within a tenth of the left's value (at least 3 away at most), never below
  // 0 without negatives and under 得数也在范围内 never above the largest limit.
  int compare = 0;
  // 有余数的除法: always one step A÷B＝ whatever the paper's steps, the divisor 1..divLimit − 1 as
  // the one-step ÷ draws it, the quotient 0..divLimit − 1, the remainder evenly 0..divisor − 1.
  // Only with ÷ ticked and a ÷ limit of 2 or more; else its paper is refused with a message.
  int remainder = 0;
  // 括号: two or three steps as the paper's (a one-step paper: two), one pair around a ＋ or －
  // that a ×, ÷ or a － before it would otherwise take first (no "（3×4）＋5", no "5＋（3＋4）");
  // every step, the bracketed ones too, keeps the paper's options.
  int brackets = 0;
  // The right side of every 比大小 a second question of the same settings, not a number (an equal
  // one too rare to find is built as one step of an enabled operation).
  bool compareWithQuestion = false;

  [[nodiscard]] int weightOf(QuestionForm form) const;
  // Only 求得数: the paper draws as if forms did not exist.
  [[nodiscard]] bool plain() const;
  friend bool operator==(const FormShares&, const FormShares&) = default;
};

// What a typed answer means in the form, as the answer text would write it; nothing when it cannot
// be an answer of the form. Marking is then `canonicalAnswer(...) == answerText`.
//   求得数, 填空, 括号: the typed text unchanged (the character-by-character compare of the row).
//   比大小: ">" "＞" → "＞", "<" "＜" → "＜", "=" "＝" → "＝" (blanks around ignored).
//   有余数的除法: the quotient, then one or more of blank, "." "。" "…" (a full stop or an ellipsis
//     from an input method too), then the remainder: "3 2", "3.2", "3…2", "3……2", "3...2" → "3……2";
//     a remainder of 0 typed or left out: "3", "3 0", "3……0" → "3". Digits may be full-width.
[[nodiscard]] std::optional<std::string> canonicalAnswer(QuestionForm form, std::string_view typed);
// Whether `typed` is right for a question of `form` whose answer text is `answerText`.
[[nodiscard]] bool answerRight(QuestionForm form, std::string_view answerText,
                               std::string_view typed);
// Whether the answer field of a form takes this character at all (the worksheet asks rather than
// knows). 求得数, 填空, 括号: digits, "-", "." and "E" as today's row; 比大小: > < = and their
// full-width twins; 有余数的除法: digits, blank (also U+3000), ".", "。" and "…". Full-width digits
// count as digits.
[[nodiscard]] bool acceptsChar(QuestionForm form, char32_t c);

// The one-step plain question whose fact a question asks, for the fact map; nothing when it asks
// no single fact. 求得数: its own text. 填空 of one step: the fact the blank undoes or is —
// "□＋5＝12" and "7＋□＝12" ask "12－5＝" and "12－7＝", "□－3＝9" asks "9＋3＝", "12－□＝7" asks
// "12－7＝", "□×3＝24" asks "24÷3＝", "□÷4＝6" asks "6×4＝", "12÷□＝3" asks "12÷3＝". A blank in a
// question of several steps, 比大小 (two values, no single fact), 有余数的除法 (not a table fact)
// and 括号: nothing. So no question counts toward two facts.
[[nodiscard]] std::optional<std::string> factQuestionOf(const Question& q);

// Reads a shown text back to its question: form, operators, operands, answer, both texts and the
// form's fields, exactly as the generator wrote them; nothing for a text that is no question.
// Without a form, it is told by its marks: □ 填空, ○ 比大小, （ 括号, a one-step ÷ that leaves a
// remainder 有余数的除法, else 求得数 (so "18÷6＝" reads as 求得数, whose answer is the same).
// With a form (the store keeps it), the text is read as that form or not at all.
[[nodiscard]] std::optional<Question> questionFromText(std::string_view shown);
[[nodiscard]] std::optional<Question> questionFromText(std::string_view shown, QuestionForm form);
