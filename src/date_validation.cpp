#include "date_validation.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include "calendar.h"

namespace {

// A digit is one of the ten ASCII digits, whatever the locale; a byte above
// 127 (a negative char here) is never one.
constexpr char digits[] = "0123456789";
constexpr bool isADigit(char c) { return c >= '0' && c <= '9'; }

// Whether every character from position `from` on is a digit. strspn scans a
// year of 128 KiB many bytes at a time; it stops at an embedded NUL, which then
// fails the length comparison as the non-digit it is.
bool isAllDigits(const std::string& text, std::size_t from = 0) {
  return std::strspn(text.c_str() + from, digits) == text.size() - from;
}

}  // namespace

std::int32_t fieldValue(const std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  // The magnitude stops growing at the first value beyond the range, so it
  // never wraps; leading zeros are skipped in one scan and never count.
  const std::int64_t limit =
      negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
               : std::int64_t{std::numeric_limits<std::int32_t>::max()};
  std::size_t i = negative ? 1 : 0;
  i += std::strspn(text.c_str() + i, "0");
  std::int64_t magnitude = 0;  // [0, 2^31], at most 10 digits are read
  for (; i < text.size() && isADigit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude >= limit) {
      magnitude = limit;
      break;
    }
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

bool isAYear(const std::string& yearText) {
  if (!isAllDigits(yearText, !yearText.empty() && yearText[0] == '-' ? 1 : 0)) {
    return false;
  }
  const std::int32_t year = fieldValue(yearText);
  return year != 0 && year >= minYear && year <= maxYear;
}

bool isAMonth(const std::string& monthText) {
  if (!isAllDigits(monthText)) return false;
  const std::int32_t month = fieldValue(monthText);
  return month >= 1 && month <= 12;
}

bool isADayNum(const std::string& dayText, std::int32_t year,
               std::int32_t month, bool yearIsNegative) {
  if (!isAllDigits(dayText)) return false;
  const std::int32_t day = fieldValue(dayText);
  if (day <= 0 || month < 1 || month > 12) return false;
  return day <= daysInMonth(month, isALeapYear(year, yearIsNegative));
}

bool isADate(const std::string& dateText) {
  // mm/dd/ and at least one character of year.
  if (dateText.size() < 7 || dateText[2] != '/' || dateText[5] != '/') {
    return false;
  }
  const std::string yearText = dateText.substr(6);
  const std::string monthText = dateText.substr(0, 2);
  if (!isAYear(yearText) || !isAMonth(monthText)) return false;
  const std::int32_t year = fieldValue(yearText);
  const std::int32_t month = fieldValue(monthText);
  const bool yearIsNegative = yearText[0] == '-';
  return isADayNum(dateText.substr(3, 2), year, month, yearIsNegative);
}
