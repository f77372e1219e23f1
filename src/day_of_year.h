// The ordinal day of a valid date within its year, 1 to 366.
#pragma once

#include <cstdint>

#include "calendar.h"

// For a valid date of a year above zero (day, month, year): (1, 3, 2000) -> 61
std::int32_t positiveDaysThisYear(std::int32_t day, std::int32_t month, std::int32_t year);

// For a valid date of a year below zero, where -1, -5, -9, ... are the leap
// years: (1, 3, -1) -> 61, (1, 3, -2) -> 60
std::int32_t negativeDaysThisYear(std::int32_t day, std::int32_t month, std::int32_t year);

// The month and the day of the month of day `day` (1 to the year's days) of
// a year within the bounds: (2023, 66) -> March 7; (1900, 60) -> February 29
CalendarDate dateOfDay(std::int32_t year, std::int32_t day);
