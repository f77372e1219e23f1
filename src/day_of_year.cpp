#include "day_of_year.h"

#include "calendar.h"
#include "date_validation.h"

std::int32_t positiveDaysThisYear(std::int32_t day, std::int32_t month,
                                  std::int32_t year) {
  return daysBeforeMonth(month, isALeapYear(year, false)) + day;  // [1, 366]
}

std::int32_t negativeDaysThisYear(std::int32_t day, std::int32_t month,
                                  std::int32_t year) {
  return daysBeforeMonth(month, isALeapYear(year, true)) + day;  // [1, 366]
}

std::int32_t dayOfDateText(const std::string& dateText) {
  const std::string dayText = dateText.substr(3, 2);
  const std::string monthText = dateText.substr(0, 2);
  const std::string yearText = dateText.substr(6);
  const std::int32_t day = fieldValue(dayText);
  const std::int32_t month = fieldValue(monthText);
  const std::int32_t year = fieldValue(yearText);
  return dateText[6] == '-' ? negativeDaysThisYear(day, month, year)
                            : positiveDaysThisYear(day, month, year);
}
