#include "random_source.h"

#include <chrono>
#include <random>

namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

void XoshiroSource::seed64(std::uint64_t seed) {
  // splitmix64 never gives four zero words, which would stall xoshiro.
  for (auto& word : s_) word = splitmix64(seed);
}

void XoshiroSource::reseed() {
  const auto ns = std::chrono::steady_clock::now().time_since_epoch();
  const auto count = std::chrono::duration_cast<std::chrono::nanoseconds>(ns).count();
  seed64(static_cast<std::uint32_t>(count));
}

XoshiroSource::result_type XoshiroSource::operator()() {
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

std::int64_t XoshiroSource::rnd(std::int64_t bound) {
  // A bound of 0, 1 or below gives 0: a negative limit can only be pasted in, and this keeps
  // every rule's loop finite.
  if (bound <= 1) return 0;
  return std::uniform_int_distribution<std::int64_t>(0, bound - 1)(*this);
}

RandomSource& clockSeededSource() {
  static XoshiroSource source;
  return source;
}
