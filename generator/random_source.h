// The real random source: xoshiro256** seeded through splitmix64, reseeded from the clock.
#pragma once

#include <cstdint>

#include "generator.h"

class XoshiroSource final : public RandomSource {
 public:
  explicit XoshiroSource(std::uint64_t seed = 0) { seed64(seed); }

  // Takes the low 32 bits of a nanosecond clock, so papers are not reproducible.
  void reseed() override;
  // Exactly uniform for every bound up to 2^63-1 (Lemire's multiply-and-reject, no modulo bias).
  [[nodiscard]] std::int64_t rnd(std::int64_t bound) override;

  void seed64(std::uint64_t seed);
  [[nodiscard]] std::uint64_t next();

 private:
  __extension__ typedef unsigned __int128 Wide;

  // Lemire's rejection: redraws while the low half is below 2^64 mod range.
  Wide redrawBelowThreshold(std::uint64_t range, Wide m);

  std::uint64_t s_[4] = {};
};
