/*
 * Turns day and month into a day of the year and back, both ways through daysBeforeMonth.
 */
#include "day_of_year.h"

#include "calendar.h"

std::int32_t positiveDaysThisYear(std::int32_t day, std::int32_t month, std::int32_t year) {
  return daysBeforeMonth(month, isALeapYear(year, false)) + day;  // [1, 366]
}

std::int32_t negativeDaysThisYear(std::int32_t day, std::int32_t month, std::int32_t year) {
  return daysBeforeMonth(month, isALeapYear(year, true)) + day;  // [1, 366]
}

CalendarDate dateOfDay(std::int32_t year, std::int32_t day) {
  const bool leap = isALeapYear(year, year < 0);
  // Counting down from December stops at the first month starting before the day: for day 66 of
  // 2023, March with 59 days before it.
  std::int32_t month = 12;
  while (daysBeforeMonth(month, leap) >= day) --month;  // [1, 12]
  return {year, month, day - daysBeforeMonth(month, leap), day};
}
