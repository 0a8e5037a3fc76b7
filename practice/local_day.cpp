#include "local_day.h"

#include <ctime>

LocalDay localDay(std::int64_t msSinceEpoch) {
  // Floor, not truncation: a moment before 1970 still falls on the day it belongs to.
  std::int64_t seconds = msSinceEpoch / 1000;
  if (msSinceEpoch % 1000 < 0) --seconds;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return LocalDay{std::chrono::year{tm.tm_year + 1900} /
                  std::chrono::month{static_cast<unsigned>(tm.tm_mon + 1)} /
                  std::chrono::day{static_cast<unsigned>(tm.tm_mday)}};
}

LocalDay localDay(std::chrono::system_clock::time_point moment) {
  return localDay(static_cast<std::int64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count()));
}
