// The library's functions of numbers: which date a day of a year is.

#include <ordivex/ordivex.h>

#include "calendar.h"
#include "day_of_year.h"

extern "C" int ordivexDateOfDay(std::int32_t year, std::int32_t day, std::int32_t* month,
                                std::int32_t* dayOfMonth) {
  // Checks first: the year within the bounds and not 0, the day within it.
  const bool isADay =
      year != 0 && year >= minYear && year <= maxYear && day >= 1 && day <= daysInYear(year);
  const CalendarDate date = isADay ? dateOfDay(year, day) : CalendarDate{};
  if (month != nullptr) *month = date.month;
  if (dayOfMonth != nullptr) *dayOfMonth = date.dayOfMonth;
  return isADay ? 0 : -1;
}
