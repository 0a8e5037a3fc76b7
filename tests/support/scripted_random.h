// A random source for tests: hands out a fixed sequence of draws and checks the bound of each
// against the one the script expects, so a rule that draws more, fewer, in another order or from
// another limit fails loudly. Throws ScriptError; catch it and QFAIL(e.what()), or let it escape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "generator.h"

struct ScriptedDraw {
  std::int64_t bound = 0;  // the bound rnd must be called with
  std::int64_t value = 0;  // what rnd returns
};

class ScriptError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ScriptedRandom final : public RandomSource {
 public:
  ScriptedRandom() = default;
  explicit ScriptedRandom(std::vector<ScriptedDraw> script) : script_(std::move(script)) {
    for (std::size_t i = 0; i < script_.size(); ++i) {
      const ScriptedDraw& d = script_[i];
      const std::int64_t top = d.bound <= 1 ? 0 : d.bound - 1;
      if (d.value < 0 || d.value > top) {
        throw ScriptError("script entry " + std::to_string(i + 1) + ": rnd(" +
                          std::to_string(d.bound) + ") cannot give " + std::to_string(d.value));
      }
    }
  }

  void reseed() override { ++reseeds_; }

  [[nodiscard]] std::int64_t rnd(std::int64_t bound) override {
    if (next_ == script_.size()) {
      throw ScriptError("draw " + std::to_string(next_ + 1) + " rnd(" + std::to_string(bound) +
                        ") is one more than the " + std::to_string(script_.size()) +
                        " draws of the script");
    }
    const ScriptedDraw& d = script_[next_];
    if (d.bound != bound) {
      throw ScriptError("draw " + std::to_string(next_ + 1) + " is rnd(" + std::to_string(bound) +
                        ") where the script expects rnd(" + std::to_string(d.bound) + ")");
    }
    ++next_;
    return d.value;
  }

  // Empty when every draw of the script was made, else what is left.
  [[nodiscard]] std::string unusedDraws() const {
    if (next_ == script_.size()) return {};
    return std::to_string(script_.size() - next_) + " of " + std::to_string(script_.size()) +
           " scripted draws not made, the first rnd(" + std::to_string(script_[next_].bound) + ")";
  }

  [[nodiscard]] std::size_t drawsMade() const { return next_; }
  [[nodiscard]] int reseeds() const { return reseeds_; }

 private:
  std::vector<ScriptedDraw> script_;
  std::size_t next_ = 0;
  int reseeds_ = 0;
};
