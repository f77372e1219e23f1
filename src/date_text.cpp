#include "date_text.h"

#include <string_view>

#include "date_validation.h"
#include "day_of_year.h"

std::int32_t dayOfDateText(const std::string& dateText) {
  // The fields are only read here, so they are cut as views, not copies.
  const std::string_view dayText(dateText.data() + 3, 2);
  const std::string_view monthText(dateText.data(), 2);
  const std::string_view yearText = std::string_view(dateText).substr(6);
  const std::int32_t day = fieldValue(dayText);
  const std::int32_t month = fieldValue(monthText);
  const std::int32_t year = fieldValue(yearText);
  return dateText[6] == '-' ? negativeDaysThisYear(day, month, year)
                            : positiveDaysThisYear(day, month, year);
}

std::int32_t dayOfText(const std::string& text) {
  if (text.size() <= 5 || !isADate(text)) return 0;
  return dayOfDateText(text);  // [1, 366]
}
