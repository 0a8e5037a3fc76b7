// The number texts. std::to_chars is locale-free, so the decimal separator is the full stop of a
// system set up for Simplified Chinese whatever the locale the program runs under.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "generator.h"

namespace {

constexpr char kDecimalSeparator = '.';
constexpr double kExponentFrom = 1e15;                 // operands from here on: 1E15
constexpr double kAnswerExponentFrom = 1e18;           // answers from here on: the operand's form
constexpr double kWholeFastPath = 9007199254740992.0;  // 2^53: every double below is exact

std::string wholeText(double value) {
  char buffer[24];
  // -0 becomes 0: a whole number never carries the sign of a zero.
  const auto whole = static_cast<std::int64_t>(value);
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, whole).ptr;
  return std::string(buffer, end);
}

// The general form with 15 significant digits, written as "1E15" or "4.61168601413242E18":
// capital E, no plus sign, no leading zeros in the power.
std::string generalText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  char buffer[40];
  const char* end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
  std::string text;
  for (const char* p = buffer; p != end; ++p) {
    if (*p == 'e') {
      text += 'E';
      ++p;
      if (*p == '-') text += '-';
      if (*p == '-' || *p == '+') ++p;
      while (p + 1 != end && *p == '0') ++p;
      text.append(p, end);
      break;
    }
    text += *p == '.' ? kDecimalSeparator : *p;
  }
  return text;
}

// The pattern "0.#" with `decimals` places: the shortest decimal that reads back as the same
// double is rounded at the last place, a 5 rounding away from zero.
std::string patternText(double value, int decimals) {
  if (!std::isfinite(value) || std::fabs(value) >= kAnswerExponentFrom) return generalText(value);
  if (std::fabs(value) < kWholeFastPath && value == std::trunc(value)) return wholeText(value);

  char buffer[40];
  const char* end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  // buffer holds [-]d[.ddd]e±xx.
  const char* p = buffer;
  const bool negative = *p == '-';
  if (negative) ++p;
  std::string digits;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  int exponent = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);

  // Keep the digits down to the last place; the next one decides the rounding.
  const int keep = exponent + 1 + decimals;
  if (keep < 0) return "0";
  std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
  kept.resize(static_cast<std::size_t>(keep), '0');
  if (static_cast<std::size_t>(keep) < digits.size() && digits[keep] >= '5') {
    int i = keep - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i >= 0) {
      ++kept[i];
    } else {
      kept.insert(kept.begin(), '1');
    }
  }
  if (kept.find_first_not_of('0') == std::string::npos) return "0";
  if (kept.size() <= static_cast<std::size_t>(decimals)) {
    kept.insert(0, decimals + 1 - kept.size(), '0');
  }
  const std::size_t point = kept.size() - decimals;
  std::string text = negative ? "-" : "";
  text.append(kept, 0, point);
  const std::size_t last = kept.find_last_not_of('0');
  if (last >= point) {
    text += kDecimalSeparator;
    text.append(kept, point, last + 1 - point);
  }
  return text;
}

}  // namespace

std::string formatOperand(double value) {
  // Whole numbers below 10^15 are exact: their digits, without sign for -0.
  if (std::fabs(value) < kExponentFrom && value == std::trunc(value)) return wholeText(value);
  return generalText(value);
}

std::string formatAnswer(double value) { return patternText(value, 3); }

std::string formatScore(double value) { return patternText(value, 2); }
