// The limit conversion that every draw makes, inlined so that converting the text anew at each
// draw costs about as much as the draw itself.
#pragma once

#include <cstdint>
#include <string>

// Signs, long texts and every failure: the general path of parseLimit.
std::int32_t parseLimitSlowly(const std::string& text);

// Decimal, optional sign, any number of leading zeros, signed 32-bit range.
inline std::int32_t parseLimit(const std::string& text) {
  // The usual limit, one to nine plain digits, is always in range.
  constexpr std::size_t kAlwaysInRange = 9;
  const std::size_t size = text.size();
  if (size - 1 < kAlwaysInRange) {
    const char* p = text.data();
    const char* const end = p + size;
    std::uint32_t value = 0;
    for (; p != end; ++p) {
      const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
      if (digit > 9) return parseLimitSlowly(text);
      value = value * 10 + digit;
    }
    return static_cast<std::int32_t>(value);
  }
  return parseLimitSlowly(text);
}
