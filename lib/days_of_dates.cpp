// The library's days of dates given as numbers: the calendar's bounds and
// rules checked on the numbers, with no text between.

#include <ordivex/ordivex.h>

#include <cstddef>
#include <cstdint>

#include "calendar.h"
#include "calendar_words.h"

namespace {

// The day of the year of the date of these numbers, 0 where there is none:
// the year within the bounds and not 0, the month 1 to 12, the day within
// that month of that year, with no branch (a month that fails stands as
// month 0, which has no days). (2000, 3, 1) -> 61; (-1, 12, 31) -> 366;
// (0, 1, 1) -> 0; (1900, 2, 29) -> 60
[[gnu::always_inline]] inline std::int32_t dayOfDate(std::int32_t year, std::int32_t month,
                                                     std::int32_t day) {
  // Subtracted unsigned, so that no year overflows.
  const bool yearInBounds =
      static_cast<std::uint32_t>(year) - static_cast<std::uint32_t>(minYear) <=
          static_cast<std::uint32_t>(maxYear - minYear) &&
      year != 0;
  const bool monthInYear = static_cast<std::uint32_t>(month) - 1u < 12;
  const auto monthValue =
      static_cast<std::uint64_t>(yearInBounds && monthInYear ? month : 0);  // [0, 12]
  const MonthOfYear& inYear = monthOfYear(monthValue, isALeapYear(year, year < 0));
  return dayWithinMonth(inYear, day);
}

}  // namespace

extern "C" int ordivexDayOfDate(std::int32_t year, std::int32_t month, std::int32_t day) {
  return dayOfDate(year, month, day);
}

extern "C" std::size_t ordivexDaysOfDates(const std::int32_t* years, const std::int32_t* months,
                                          const std::int32_t* days, std::size_t count,
                                          std::uint16_t* out) {
  if (years == nullptr || months == nullptr || days == nullptr || out == nullptr) return 0;
  std::size_t dates = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t day = dayOfDate(years[i], months[i], days[i]);  // [0, 366]
    out[i] = static_cast<std::uint16_t>(day);
    dates += day != 0;
  }
  return dates;
}
