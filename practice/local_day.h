// Calendar days as the child's wall calendar reads them: local time, daylight saving included.
// The mistake book's "due after 3 days" and the fact map's "last 30 days" count these days.
#pragma once

#include <chrono>
#include <cstdint>

using LocalDay = std::chrono::local_days;

// The local calendar day of a moment given in milliseconds since 1970-01-01 UTC (the store's
// hand-in time), under the process's time zone (TZ).
[[nodiscard]] LocalDay localDay(std::int64_t msSinceEpoch);
[[nodiscard]] LocalDay localDay(std::chrono::system_clock::time_point moment);
