#include "day_of_year.h"

#include "calendar.h"

std::int32_t positiveDaysThisYear(std::int32_t day, std::int32_t month, std::int32_t year) {
  return daysBeforeMonth(month, isALeapYear(year, false)) + day;  // [1, 366]
}

std::int32_t negativeDaysThisYear(std::int32_t day, std::int32_t month, std::int32_t year) {
  return daysBeforeMonth(month, isALeapYear(year, true)) + day;  // [1, 366]
}
