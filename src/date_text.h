// From a date text to its day of the year: the one path that the program, the
// batch filter and the fuzz targets share, so that they judge alike.
#pragma once

#include <cstdint>
#include <string_view>

#include "calendar.h"

// For a date text that isADate accepted: its day, month and year texts cut
// out and converted, counted in the era that a "-" starting the year text
// names: "03/01/2000" -> 61, "03/01/-1" -> 61
std::int32_t dayOfDateText(std::string_view dateText);

// For a date text that isADate accepted: its year, month, day and day of
// the year. "03/01/-44" -> -44, 3, 1, 61
CalendarDate dateOfDateText(std::string_view dateText);

// The day of the year of any text, or 0 when the text is no date: too short
// (5 characters or fewer), or rejected by isADate.
// "03/01/2000" -> 61, "02/29/2001" -> 0, "12/31" -> 0
std::int32_t dayOfText(std::string_view text);
