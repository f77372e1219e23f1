// The library's days of dates given as numbers: the calendar's bounds and
// rules checked on the numbers, with no text between.

#include <ordivex/ordivex.h>

#include <cstddef>
#include <cstdint>

#include "calendar.h"

namespace {

// The days before month `month` of a common year, and its length, with
// February taken as 30 days long, in arithmetic with no table and no
// branch, which the compiler can do for several dates at once; for any
// month, in arithmetic that wraps where it is none (its answer is then
// cleared). Checked against the calendar's tables below, February mended.
// 3 -> 61 (59 once mended); 12 -> 336 (334)
constexpr std::uint32_t commonDaysBeforeOf(std::uint32_t month) { return (489 * month - 481) >> 4; }
// 2 -> 30 (28 once mended); 9 -> 30; 8 -> 31
constexpr std::uint32_t commonLengthOf(std::uint32_t month) {
  return 30 + ((month ^ (month >> 3)) & 1);
}
constexpr bool arithmeticIsTheCalendar() {
  for (std::int32_t month = 1; month <= 12; ++month) {
    const auto m = static_cast<std::uint32_t>(month);
    const auto before = static_cast<std::int32_t>(commonDaysBeforeOf(m)) - 2 * (month > 2);
    const auto length = static_cast<std::int32_t>(commonLengthOf(m)) - 2 * (month == 2);
    if (before != daysBeforeMonth(month, false) ||
        before + (month > 2) != daysBeforeMonth(month, true) ||
        length != daysInMonth(month, false) || length + (month == 2) != daysInMonth(month, true)) {
      return false;
    }
  }
  return true;
}
static_assert(arithmeticIsTheCalendar(), "the months' arithmetic is not the calendar's tables");

// isALeapYear of a year of either sign, in arithmetic the compiler does in
// every lane of a vector: a year before the start of the count is moved
// one later (its sign bit added), since there is no year 0, so that -1
// falls where 0 would. 2000 -> 1, -1 -> 1, -4 -> 0
constexpr std::int32_t isALeapYearInLanes(std::int32_t year) {
  const auto bits = static_cast<std::uint32_t>(year);
  return ((bits + (bits >> 31)) & (leapCycle - 1)) == 0;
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
// the compiler reads several dates at once. Each check is a mask, all ones
// where it holds, made by comparisons of the greater-than kind that the
// vector instructions have; a month's length and the days before it are
// reckoned for any month, wrapping where it is none, whose answer the
// checks then clear.
// (2000, 3, 1) -> 61; (-1, 12, 31) -> 366; (0, 1, 1) -> 0; (1900, 2, 29) -> 60
[[gnu::always_inline]] inline std::int32_t dayOfDate(std::int32_t year, std::int32_t month,
                                                     std::int32_t day) {
  const auto maskOf = [](bool holds) { return 0 - static_cast<std::uint32_t>(holds); };
  const std::uint32_t yearInBounds =
      maskOf((year > minYear - 1) & (year < maxYear + 1)) & ~maskOf(year == 0);
  const std::uint32_t monthInYear = maskOf((month > 0) & (month < 13));
  const std::uint32_t leap = maskOf(isALeapYearInLanes(year) != 0);
  // What mends February's 30 days: -2, and -1 in a leap year.
  const std::uint32_t februaryShort = leap | ~std::uint32_t{1};
  const auto m = static_cast<std::uint32_t>(month);
  const auto pastLength =
      static_cast<std::int32_t>(commonLengthOf(m) + 1 + (maskOf(month == 2) & februaryShort));
  const std::uint32_t before = commonDaysBeforeOf(m) + (maskOf(month > 2) & februaryShort);
  const std::uint32_t dayInMonth = maskOf((day > 0) & (day < pastLength));
  const std::uint32_t date = yearInBounds & monthInYear & dayInMonth;
  return static_cast<std::int32_t>((before + static_cast<std::uint32_t>(day)) & date);  // [0, 366]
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
