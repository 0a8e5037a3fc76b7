// The number texts. std::to_chars is locale-free, so the decimal separator is the full stop of a
// system set up for Simplified Chinese whatever the locale the program runs under.
#include "number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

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

// "00" to "99", so that the usual operand of up to four digits is written without a loop.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

char* writePair(char* out, std::int64_t pair) {
  std::memcpy(out, &kDigitPairs[2 * static_cast<std::size_t>(pair)], 2);
  return out + 2;
}

char* writeWhole(char* out, std::int64_t whole) {
  if (whole >= 0 && whole < 10000) {
    if (whole < 10) {
      *out = static_cast<char>('0' + whole);
      return out + 1;
    }
    if (whole < 100) return writePair(out, whole);
    if (whole < 1000) {
      *out = static_cast<char>('0' + whole / 100);
      return writePair(out + 1, whole % 100);
    }
    return writePair(writePair(out, whole / 100), whole % 100);
  }
  return std::to_chars(out, out + 24, whole).ptr;
}

char* writeText(char* out, const std::string& text) {
  return std::copy(text.begin(), text.end(), out);
}

}  // namespace

char* writeOperand(char* out, double value) {
  if (std::fabs(value) < kExponentFrom) {
    // Exact below 10^15; -0 becomes 0.
    const auto whole = static_cast<std::int64_t>(value);
    if (static_cast<double>(whole) == value) return writeWhole(out, whole);
  }
  return writeText(out, generalText(value));
}

char* writeAnswer(char* out, double value) {
  if (std::fabs(value) < kWholeFastPath) {
    const auto whole = static_cast<std::int64_t>(value);
    if (static_cast<double>(whole) == value) return writeWhole(out, whole);
  }
  return writeText(out, formatAnswer(value));
}

std::string formatOperand(double value) {
  char buffer[kOperandTextMax];
  return std::string(buffer, writeOperand(buffer, value));
}

std::string formatAnswer(double value) { return patternText(value, 3); }

std::string formatScore(double value) { return patternText(value, 2); }
