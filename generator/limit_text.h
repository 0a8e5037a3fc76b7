// The limit conversion that every draw makes, inlined so that converting the text anew at each
// draw costs about as much as the draw itself.
#pragma once

#include <cstdint>
#include <string>

[[noreturn]] void throwConversionError(const std::string& text);

// Decimal, optional sign, any number of leading zeros, signed 32-bit range.
inline std::int32_t parseLimit(const std::string& text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  if (p == end) throwConversionError(text);
  // 18 digits cannot overflow 64 bits, so the usual short text is only checked for digits.
  constexpr std::ptrdiff_t kSafeDigits = 18;
  constexpr std::uint64_t kLargestMagnitude = std::uint64_t{1} << 31;
  std::uint64_t value = 0;
  if (end - p <= kSafeDigits) {
    for (; p != end; ++p) {
      const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
      if (digit > 9) throwConversionError(text);
      value = value * 10 + digit;
    }
  } else {
    for (; p != end; ++p) {
      const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
      if (digit > 9) throwConversionError(text);
      value = value * 10 + digit;
      // Leading zeros keep it at 0 however many there are.
      if (value > kLargestMagnitude) throwConversionError(text);
    }
  }
  if (value > kLargestMagnitude - (negative ? 0 : 1)) throwConversionError(text);
  const auto magnitude = static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}
