// The real random source: xoshiro256** seeded through splitmix64, reseeded from the clock.
#pragma once

#include <cstdint>

#include "generator.h"

class XoshiroSource final : public RandomSource {
 public:
  explicit XoshiroSource(std::uint64_t seed = 0) { seed64(seed); }

  // Takes the low 32 bits of a nanosecond clock, so papers are not reproducible.
  void reseed() override;
  // Exactly uniform for every bound up to 2^63-1: std::uniform_int_distribution rejects the
  // few raw values that would favour some results.
  [[nodiscard]] std::int64_t rnd(std::int64_t bound) override;

  void seed64(std::uint64_t seed);

  // The raw 64-bit generator, as std::uniform_int_distribution takes it.
  using result_type = std::uint64_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return UINT64_MAX; }
  result_type operator()();

 private:
  std::uint64_t s_[4] = {};
};
