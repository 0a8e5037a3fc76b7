// A moment given as the wall clock here reads it, the way the log's date line writes it.
#pragma once

#include <QString>
#include <chrono>
#include <ctime>

inline std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour,
                                                       int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;  // whatever daylight saving says on that day
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// The moment the tests' papers are drawn at, and its date line in the log.
inline std::chrono::system_clock::time_point march8() { return localTime(2024, 3, 8, 14, 5, 9); }
inline const QString kMarch8 = QStringLiteral("2024年3月8日 14:05:09");
