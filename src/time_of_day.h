// The time of day and the zone a format read: their faults, and the day in UTC.
#pragma once

#include <cstdint>

#include "date_format.h"

// Why a time of day, whose layout holds, is none.
enum class TimeFault : std::uint8_t {
  none,
  hour,          // above 23
  hour12,        // 0 or above 12 on a 12-hour clock
  minute,        // above 59
  second,        // above 60
  offsetHour,    // above 23
  offsetMinute,  // above 59
};

// The first rule of the time of day that `match` breaks: hour 24 -> hour
TimeFault timeFaultOf(const FormatMatch& match);

// Why a date, whose layout and time hold, has no day in UTC.
enum class UtcFault : std::uint8_t {
  none,
  beforeFirstYear,  // in UTC it lies before the first day of minYear
  afterLastYear,    // in UTC it lies after the last day of maxYear
};

// The day of the year of the date in UTC, or 0 where that leaves the
// calendar (`fault` says which way): day `day` of `year` (yearIsNegative
// where its text began with "-") moved by the time less its offset.
// (2023, false, 1, 00:30 at +01:00) -> 365 (of 2022)
std::int32_t dayInUtc(std::int32_t year, bool yearIsNegative, std::int32_t day,
                      const FormatMatch& match, UtcFault& fault);
