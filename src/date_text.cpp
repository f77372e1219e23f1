#include "date_text.h"

#include "date_validation.h"
#include "day_of_year.h"

std::int32_t dayOfDateText(std::string_view dateText) {
  const std::string_view dayText = dateText.substr(3, 2);
  const std::string_view monthText = dateText.substr(0, 2);
  const std::string_view yearText = dateText.substr(6);
  const std::int32_t day = fieldValue(dayText);
  const std::int32_t month = fieldValue(monthText);
  const std::int32_t year = fieldValue(yearText);
  return dateText[6] == '-' ? negativeDaysThisYear(day, month, year)
                            : positiveDaysThisYear(day, month, year);
}

std::int32_t dayOfText(std::string_view text) {
  if (text.size() <= 5 || !isADate(text)) return 0;
  return dayOfDateText(text);  // [1, 366]
}
