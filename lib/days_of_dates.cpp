// The library's days of dates given as numbers: the calendar's bounds and
// rules checked on the numbers, with no text between.

#include <ordivex/ordivex.h>

#include <cstddef>
#include <cstdint>

#include "calendar.h"

namespace {

// The days before month `month` (1 to 12) of a common year, and its length,
// in arithmetic with no table and no branch, which the compiler can do for
// several dates at once; checked against the calendar's tables below.
// 3 -> 59; 12 -> 334
constexpr std::int32_t commonDaysBefore(std::int32_t month) {
  return ((489 * month - 481) >> 4) - 2 * (month > 2);
}
// 2 -> 28; 9 -> 30; 8 -> 31
constexpr std::int32_t commonLength(std::int32_t month) {
  return 30 + ((month ^ (month >> 3)) & 1) - 2 * (month == 2);
}
constexpr bool arithmeticIsTheCalendar() {
  for (std::int32_t month = 1; month <= 12; ++month) {
    if (commonDaysBefore(month) != daysBeforeMonth(month, false) ||
        commonDaysBefore(month) + (month > 2) != daysBeforeMonth(month, true) ||
        commonLength(month) != daysInMonth(month, false) ||
        commonLength(month) + (month == 2) != daysInMonth(month, true)) {
      return false;
    }
  }
  return true;
}
static_assert(arithmeticIsTheCalendar(), "the months' arithmetic is not the calendar's tables");

// isALeapYear of a year of either sign, in arithmetic the compiler does in
// every lane of a vector: the year's sign bits pick the low bits of a leap
// year. 2000 -> 1, -1 -> 1, -4 -> 0
constexpr std::int32_t isALeapYearInLanes(std::int32_t year) {
  const std::int32_t lowBits = (year >> 31) & (leapCycle - 1);  // of a leap year
  return ((year ^ lowBits) & (leapCycle - 1)) == 0;
}
constexpr bool lanesKeepTheLeapRule() {
  for (std::int32_t year = 1; year <= 4000; ++year) {
    for (const std::int32_t y : {year, -year, maxYear + 1 - year, minYear - 1 + year}) {
      if ((isALeapYearInLanes(y) != 0) != isALeapYear(y, y < 0)) return false;
    }
  }
  return true;
}
static_assert(lanesKeepTheLeapRule(), "the leap rule in lanes is not isALeapYear");

// The day of the year of the date of these numbers, 0 where there is none:
// the year within the bounds and not 0, the month 1 to 12, the day within
// that month of that year, as isALeapYear tells its leap years; every
// check made, and the answer chosen, in arithmetic with no branch, so that
// the compiler reads several dates at once.
// (2000, 3, 1) -> 61; (-1, 12, 31) -> 366; (0, 1, 1) -> 0; (1900, 2, 29) -> 60
[[gnu::always_inline]] inline std::int32_t dayOfDate(std::int32_t year, std::int32_t month,
                                                     std::int32_t day) {
  // Compared, never subtracted, so that no number overflows.
  const std::int32_t yearInBounds = (year >= minYear) & (year <= maxYear) & (year != 0);
  const std::int32_t monthInYear = (month >= 1) & (month <= 12);
  const std::int32_t inYear = monthInYear != 0 ? month : 1;  // [1, 12]
  const std::int32_t leap = isALeapYearInLanes(year);
  const std::int32_t length = commonLength(inYear) + (leap & (inYear == 2));
  const std::int32_t before = commonDaysBefore(inYear) + (leap & (inYear > 2));
  const std::int32_t dayInMonth = (day >= 1) & (day <= length);
  const std::int32_t date = yearInBounds & monthInYear & dayInMonth;
  return (before + day) & -date;  // [0, 366]
}

}  // namespace

extern "C" int ordivexDayOfDate(std::int32_t year, std::int32_t month, std::int32_t day) {
  return dayOfDate(year, month, day);
}

extern "C" std::size_t ordivexDaysOfDates(const std::int32_t* years, const std::int32_t* months,
                                          const std::int32_t* days, std::size_t count,
                                          std::uint16_t* out) {
  if (years == nullptr || months == nullptr || days == nullptr || out == nullptr) return 0;
  // Counted in blocks of a count that 32 bits hold, in whose loop the
  // compiler reads several dates at once.
  constexpr std::size_t block = std::size_t{1} << 20;
  std::size_t dates = 0;
  for (std::size_t from = 0; from < count; from += block) {
    const std::size_t to = count - from < block ? count : from + block;
    std::uint32_t found = 0;
    for (std::size_t i = from; i < to; ++i) {
      const std::int32_t day = dayOfDate(years[i], months[i], days[i]);  // [0, 366]
      out[i] = static_cast<std::uint16_t>(day);
      found += day != 0;
    }
    dates += found;
  }
  return dates;
}
