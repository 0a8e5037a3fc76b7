// The generator's own random algorithm for tests that draw many real questions, seeded from one
// master seed that is printed first: a failing run is replayed with SLB_SEED=<that seed>.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <chrono>
#include <cstdint>

#include "random_source.h"

class SeededSource final : public RandomSource {
 public:
  SeededSource() : SeededSource(chosenSeed()) {}
  explicit SeededSource(std::uint64_t seed) : master_(seed) {
    qInfo("random seed %llu (replay with SLB_SEED=%llu)", static_cast<unsigned long long>(seed),
          static_cast<unsigned long long>(seed));
  }

  // Each question starts from the next seed of the master sequence, where the program's source
  // takes the clock.
  void reseed() override { draws_.seed64(master_()); }
  [[nodiscard]] std::int64_t rnd(std::int64_t bound) override { return draws_.rnd(bound); }

 private:
  static std::uint64_t chosenSeed() {
    const QByteArray given = qgetenv("SLB_SEED");
    if (!given.isEmpty()) return given.toULongLong();
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }

  XoshiroSource master_;
  XoshiroSource draws_;
};
