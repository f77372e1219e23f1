// The calendar shared by validation and day-of-year arithmetic: years from
// -999,999,999 to 999,999,999 without a year 0, and a leap year every fourth
// year with no century exception (..., -5, -1, 4, 8, ..., 1900, ...).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

// Years, months, days and day counts are 32-bit signed integers; the year
// bounds leave room above them for the saturated value of an overlong text.
static_assert(std::numeric_limits<std::int32_t>::digits == 31);

inline constexpr std::int32_t maxYear = 999'999'999;
inline constexpr std::int32_t minYear = -999'999'999;
static_assert(maxYear < std::numeric_limits<std::int32_t>::max() &&
              minYear > std::numeric_limits<std::int32_t>::min());

// Days before the first of each month in a common year; entry 12 is the year.
inline constexpr std::array<std::int32_t, 13> commonDaysBeforeMonth{
    0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// The two lowest bits of a leap year are 00 above zero and 11 below it.
// (2000, false) -> true; (1900, false) -> true; (-1, true) -> true; (-4, true) -> false
constexpr bool isALeapYear(std::int32_t year, bool yearIsNegative) {
  const std::int32_t lowBits = yearIsNegative ? 3 : 0;
  return ((year ^ lowBits) & 3) == 0;
}

// Length of a month in [1, 12]: (2, leap) -> 29; (4, common) -> 30
constexpr std::int32_t daysInMonth(std::int32_t month, bool leap) {
  const auto index = static_cast<std::size_t>(month);
  return commonDaysBeforeMonth[index] - commonDaysBeforeMonth[index - 1] +
         (leap && month == 2 ? 1 : 0);  // [28, 31]
}

// Days of the year before the first of a month in [1, 12]: (3, leap) -> 60
constexpr std::int32_t daysBeforeMonth(std::int32_t month, bool leap) {
  return commonDaysBeforeMonth[static_cast<std::size_t>(month) - 1] +
         (leap && month > 2 ? 1 : 0);  // [0, 335]
}
