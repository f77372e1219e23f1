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

// The most significant digits a year within the bounds has: 999999999 -> 9.
// The bounds are all nines on either side, so that counting a year text's
// significant digits is enough to bound it.
constexpr std::size_t decimalDigits(std::int32_t value) {
  std::size_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}
inline constexpr std::size_t longestYearDigits = decimalDigits(maxYear);
static_assert(minYear == -maxYear && decimalDigits(maxYear + 1) == longestYearDigits + 1,
              "the year bounds are read as a count of significant digits");

// Days before the first of each month in a common year; entry 12 is the year.
inline constexpr std::array<std::int32_t, 13> commonDaysBeforeMonth{
    0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// Leap years come every leapCycle years, without a break across the start
// of the count: 4, 8, ... above zero, and -1, -5, ... below it.
inline constexpr std::int32_t leapCycle = 4;
static_assert((leapCycle & (leapCycle - 1)) == 0, "the leap cycle is read off the low bits");

// The lowest bits of a leap year, the residue modulo the cycle, are all 0
// above zero and all 1 below it.
// (2000, false) -> true; (1900, false) -> true; (-1, true) -> true; (-4, true) -> false
constexpr bool isALeapYear(std::int32_t year, bool yearIsNegative) {
  const std::int32_t lowBits = yearIsNegative ? leapCycle - 1 : 0;
  return ((year ^ lowBits) & (leapCycle - 1)) == 0;
}

// Whether isALeapYear depends only on the sign and the year modulo the
// cycle, which is what lets a reading decide a year by its last digits:
// every year of a wide span and near the bounds against the one of its
// sign and residue closest to zero.
constexpr bool leapDependsOnlyOnTheResidue() {
  const auto check = [](std::int32_t year) {
    const std::int32_t residue = year % leapCycle;  // sign of the year
    const std::int32_t nearest = residue != 0 ? residue : year > 0 ? leapCycle : -leapCycle;
    return isALeapYear(year, year < 0) == isALeapYear(nearest, year < 0);
  };
  for (std::int32_t year = 1; year <= 4000; ++year) {
    if (!check(year) || !check(-year) || !check(maxYear + 1 - year) || !check(minYear - 1 + year)) {
      return false;
    }
  }
  return true;
}
static_assert(leapDependsOnlyOnTheResidue());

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

// A date of the calendar: its year as the calendar numbers it (-1 is the
// year before 1), its month and day of the month, and its day of the year.
// dayOfYear is 0 where there is no date.
struct CalendarDate {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t dayOfMonth = 0;
  std::int32_t dayOfYear = 0;
  bool operator==(const CalendarDate&) const = default;
};

// The days of a year: (2023) -> 365; (1900) -> 366; (-1) -> 366
constexpr std::int32_t daysInYear(std::int32_t year) {
  return commonDaysBeforeMonth[12] + (isALeapYear(year, year < 0) ? 1 : 0);
}
