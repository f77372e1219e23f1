#include "date_text.h"

#include "date_validation.h"
#include "day_of_year.h"

std::int32_t dayOfDateText(std::string_view dateText) {
  const std::int32_t day = fieldValue(dayTextOf(dateText));
  const std::int32_t month = fieldValue(monthTextOf(dateText));
  const std::int32_t year = fieldValue(yearTextOf(dateText));
  return dateText[yearAt] == '-' ? negativeDaysThisYear(day, month, year)
                                 : positiveDaysThisYear(day, month, year);
}

CalendarDate dateOfDateText(std::string_view dateText) {
  return {fieldValue(yearTextOf(dateText)), fieldValue(monthTextOf(dateText)),
          fieldValue(dayTextOf(dateText)), dayOfDateText(dateText)};
}

std::int32_t dayOfText(std::string_view text) {
  // The length check comes first, as the one-date program makes it: a text
  // that ends before the year's place is no date.
  if (text.size() < yearAt || !isADate(text)) return 0;
  return dayOfDateText(text);  // [1, 366]
}
