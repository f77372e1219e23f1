// Whether the time of day a format read holds, and the day of a date in UTC.
#include "time_of_day.h"

#include "calendar.h"

namespace {

// The days of a year: 365, or 366 in a leap year.
std::int32_t daysInYear(std::int32_t year, bool yearIsNegative) {
  return commonDaysBeforeMonth[12] + (isALeapYear(year, yearIsNegative) ? 1 : 0);
}

// The minutes of a day.
constexpr std::int32_t minutesInDay = 24 * 60;

}  // namespace

TimeFault timeFaultOf(const FormatMatch& match) {
  if (match.twelveHour ? match.hour == 0 || match.hour > 12 : match.hour > 23) {
    return match.twelveHour ? TimeFault::hour12 : TimeFault::hour;
  }
  if (match.minute > 59) return TimeFault::minute;
  if (match.second > 60) return TimeFault::second;
  if (match.offsetHours > 23) return TimeFault::offsetHour;
  if (match.offsetMinutes > 59) return TimeFault::offsetMinute;
  return TimeFault::none;
}

std::int32_t dayInUtc(std::int32_t year, bool yearIsNegative, std::int32_t day,
                      const FormatMatch& match, UtcFault& fault) {
  fault = UtcFault::none;
  if (!match.hasOffset) return day;
  std::int32_t hour = match.hour < 0 ? 0 : match.hour;
  if (match.twelveHour) hour = hour % 12 + (match.afternoon ? 12 : 0);
  const std::int32_t offset = match.offsetHours * 60 + match.offsetMinutes;
  const std::int32_t minutes = hour * 60 + (match.minute < 0 ? 0 : match.minute) -
                               (match.offsetIsNegative ? -offset : offset);
  // Within a day of the date's own: an offset is less than a day.
  if (minutes < 0) {
    if (day > 1) return day - 1;
    if (year == minYear) {
      fault = UtcFault::beforeFirstYear;
      return 0;
    }
    const std::int32_t before = year == 1 ? -1 : year - 1;  // there is no year 0
    return daysInYear(before, before < 0);
  }
  if (minutes >= minutesInDay) {
    if (day < daysInYear(year, yearIsNegative)) return day + 1;
    if (year == maxYear) {
      fault = UtcFault::afterLastYear;
      return 0;
    }
    return 1;
  }
  return day;
}
