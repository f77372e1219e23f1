// Judging a date text mm/dd/year: the layout, the fields and the calendar.
// Texts are read through views: a field is a view of its place in the date
// text, so judging a text copies nothing and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A digit is one of the ten ASCII digits, whatever the locale; a byte above
// 127 (a negative char here) is never one: '7' -> true, '+' -> false
constexpr bool isADigit(char c) { return c >= '0' && c <= '9'; }

// fieldValue of any text that is not two digits.
std::int32_t longFieldValue(std::string_view text);

// Decimal value of an optional leading "-" and the digits after it, read up to
// the first other character. Leading zeros change nothing, a text without
// digits is 0, and a value beyond 32 bits saturates at the nearer bound
// instead of wrapping: "0008" -> 8, "-12" -> -12, "4294967297" -> 2147483647
// Two digits, as every month and day text is, are read right here, inlined
// wherever the compiler allows it.
[[gnu::always_inline]] inline std::int32_t fieldValue(std::string_view text) {
  if (text.size() == 2 && isADigit(text[0]) && isADigit(text[1])) {
    return (text[0] - '0') * 10 + (text[1] - '0');  // [0, 99]
  }
  return longFieldValue(text);
}

// The layout of a date text, mm/dd/year: where its fields and slashes lie.
// The month and the day take two characters each, the year the rest. Every
// reading of a date, the fast ones too, takes its places from these names.
inline constexpr std::size_t monthAt = 0;
inline constexpr std::size_t firstSlashAt = 2;
inline constexpr std::size_t dayAt = 3;
inline constexpr std::size_t secondSlashAt = 5;
inline constexpr std::size_t yearAt = 6;
inline constexpr std::size_t monthAndDaySize = 2;
static_assert(firstSlashAt == monthAt + monthAndDaySize && dayAt == firstSlashAt + 1 &&
              secondSlashAt == dayAt + monthAndDaySize && yearAt == secondSlashAt + 1);

// The shortest date text: a year of one character. "01/01/4" -> 7
inline constexpr std::size_t shortestDateText = yearAt + 1;

// The layout of a date text: month, "/", day, "/" and a year of at least one
// character. Cut the fields only out of a text that has it:
// "03/01/2000" -> true, "3/01/2000" -> false, "01/01/" -> false
constexpr bool hasDateLayout(std::string_view dateText) {
  return dateText.size() >= shortestDateText && dateText[firstSlashAt] == '/' &&
         dateText[secondSlashAt] == '/';
}

// The fields of a text of at least yearAt characters, cut where the layout
// puts them (cuts that cannot throw): "03/01/2000" -> "03", "01", "2000"
constexpr std::string_view monthTextOf(std::string_view dateText) {
  return {dateText.data() + monthAt, monthAndDaySize};
}
constexpr std::string_view dayTextOf(std::string_view dateText) {
  return {dateText.data() + dayAt, monthAndDaySize};
}
constexpr std::string_view yearTextOf(std::string_view dateText) {
  return {dateText.data() + yearAt, dateText.size() - yearAt};
}

// A numeral is one or more digits after an optional leading "-":
// "-0012" -> true, "-" -> false, "+1" -> false, "1-" -> false
bool isANumeral(std::string_view text);

// A year text is a numeral worth a nonzero year in [-999999999, 999999999]:
// "-1" -> true, "0000000001" -> true, "-0" -> false
bool isAYear(std::string_view yearText);

// A month text is digits worth 1 to 12: "08" -> true, "00" -> false, "13" -> false
bool isAMonth(std::string_view monthText);

// A day text is digits worth 1 to the length of the month in the year, whose
// leap rule follows the flag (the year text began with "-"), not the value's
// sign; a month outside 1 to 12 has no days: ("29", -5, 2, true) -> true
bool isADayNum(std::string_view dayText, std::int32_t year, std::int32_t month,
               bool yearIsNegative);

// A day-of-year text is digits worth 1 to the days of the year, whose leap
// rule follows the flag: ("366", 1900, false) -> true; ("366", 2023, false)
// -> false; ("060", -1, true) -> true; ("0", 2023, false) -> false
bool isADayOfYear(std::string_view dayText, std::int32_t year, bool yearIsNegative);

// A date text is mm/dd/year naming a day of the calendar: "02/29/1900" -> true,
// "02/29/-4" -> false, "1/01/2000" -> false
bool isADate(std::string_view dateText);
