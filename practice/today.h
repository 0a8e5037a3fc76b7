// What a child's kept answers say about today: the mistakes due and the papers handed in, for
// the picker's line under each name and the family's overview.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "kept_answers.h"

struct Today {
  std::size_t mistakesDue = 0;  // the mistake book's items due today
  int papersHandedIn = 0;       // papers handed in on today's local calendar day
};

[[nodiscard]] Today today(const std::vector<KeptPaper>& papers,
                          std::chrono::system_clock::time_point now);
