#include "date_validation.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "calendar.h"

namespace {

// Four characters as one 32-bit word, the first in the lowest byte, so that a
// year of four digits is checked and converted in a few steps. (Compilers
// make this one load where the machine is little-endian.)
std::uint32_t loadFour(const char* first) {
  const auto byte = [first](int i) {
    return std::uint32_t{static_cast<unsigned char>(first[i])} << (8 * i);
  };
  return byte(0) | byte(1) | byte(2) | byte(3);
}

// Whether all four bytes of a word are digits: each byte's low seven bits
// are at least '0' and at most '9', and its top bit is clear.
bool isFourDigits(std::uint32_t word) {
  const std::uint32_t low7 = word & 0x7f7f'7f7f;
  const std::uint32_t atLeastZero = low7 + 0x5050'5050;  // top bit: >= '0' (0x30)
  const std::uint32_t aboveNine = low7 + 0x4646'4646;    // top bit: >= ':' (0x3a)
  return ((word | ~atLeastZero | aboveNine) & 0x8080'8080) == 0;
}

// The value of four digits, the first the most significant: "2000" -> 2000
std::uint32_t fourDigitsValue(std::uint32_t word) {
  word &= 0x0f0f'0f0f;
  word = (word * 10 + (word >> 8)) & 0x00ff'00ff;  // the pairs 20 and 00
  return (word & 0xffff) * 100 + (word >> 16);     // [0, 9999]
}

// Whether every character from position `from` on is a digit. Two, as a
// month or a day has, are checked right here.
bool isAllDigits(std::string_view text, std::size_t from = 0) {
  if (text.size() == 2 && from == 0) return isADigit(text[0]) && isADigit(text[1]);
  const char* next = text.data() + from;
  const char* const end = text.data() + text.size();
  for (; end - next >= 4; next += 4) {
    if (!isFourDigits(loadFour(next))) return false;
  }
  for (; next != end; ++next) {
    if (!isADigit(*next)) return false;
  }
  return true;
}

// The first character at or after `from` that is not "0": eight bytes a step
// through a long run of zeros, then one at a time.
const char* skipZeros(const char* from, const char* end) {
  constexpr std::uint64_t eightZeros = 0x3030'3030'3030'3030;
  for (std::uint64_t word; end - from >= 8; from += 8) {
    std::memcpy(&word, from, 8);
    if (word != eightZeros) break;
  }
  while (from != end && *from == '0') ++from;
  return from;
}

}  // namespace

namespace {

// The value of a text of more than eight characters after its sign: leading
// zeros never count, at most ten digits are summed, so the sum cannot wrap,
// and an eleventh digit, or a sum beyond the range, gives the bound instead.
std::int32_t manyDigitsValue(const char* next, const char* end, bool negative) {
  next = skipZeros(next, end);
  const char* const stop = end - next > 10 ? next + 10 : end;
  std::uint64_t magnitude = 0;  // [0, 10^10)
  for (; next != stop && isADigit(*next); ++next) {
    magnitude = magnitude * 10 + static_cast<unsigned>(*next - '0');
  }
  const std::uint64_t limit = (std::uint64_t{1} << 31) - 1 + (negative ? 1 : 0);
  if (magnitude > limit || (next != end && isADigit(*next))) magnitude = limit;
  const auto value = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);  // [-2^31, 2^31 - 1]
}

}  // namespace

std::int32_t longFieldValue(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  const char* next = text.data() + (negative ? 1 : 0);
  const char* const end = text.data() + text.size();
  if (end - next > 8) return manyDigitsValue(next, end, negative);

  // Eight characters at most: the value stays below 10^8, far inside the
  // range. Four digits are read at once, the rest one by one.
  std::int32_t magnitude = 0;  // [0, 10^8)
  while (end - next >= 4) {
    const std::uint32_t word = loadFour(next);
    if (!isFourDigits(word)) break;
    magnitude = magnitude * 10000 + static_cast<std::int32_t>(fourDigitsValue(word));
    next += 4;
  }
  for (; next != end && isADigit(*next); ++next) magnitude = magnitude * 10 + (*next - '0');
  return negative ? -magnitude : magnitude;
}

bool isANumeral(std::string_view text) {
  const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  return text.size() > first && isAllDigits(text, first);
}

bool isAYear(std::string_view yearText) {
  if (!isANumeral(yearText)) return false;
  // A nonzero value within the bounds has one to longestYearDigits
  // significant digits, so counting them judges the year without converting it.
  const std::size_t first = yearText[0] == '-' ? 1 : 0;
  const char* const end = yearText.data() + yearText.size();
  const auto significant = static_cast<std::size_t>(end - skipZeros(yearText.data() + first, end));
  return significant >= 1 && significant <= longestYearDigits;
}

bool isAMonth(std::string_view monthText) {
  if (!isAllDigits(monthText)) return false;
  const std::int32_t month = fieldValue(monthText);
  return month >= 1 && month <= 12;
}

bool isADayNum(std::string_view dayText, std::int32_t year, std::int32_t month,
               bool yearIsNegative) {
  if (!isAllDigits(dayText)) return false;
  const std::int32_t day = fieldValue(dayText);
  if (day <= 0 || month < 1 || month > 12) return false;
  return day <= daysInMonth(month, isALeapYear(year, yearIsNegative));
}

bool isADayOfYear(std::string_view dayText, std::int32_t year, bool yearIsNegative) {
  if (!isAllDigits(dayText)) return false;
  const std::int32_t day = fieldValue(dayText);
  const std::int32_t days = commonDaysBeforeMonth[12] + (isALeapYear(year, yearIsNegative) ? 1 : 0);
  return day >= 1 && day <= days;
}

bool isADate(std::string_view dateText) {
  if (!hasDateLayout(dateText)) return false;
  const std::string_view yearText = yearTextOf(dateText);
  const std::string_view monthText = monthTextOf(dateText);
  if (!isAYear(yearText) || !isAMonth(monthText)) return false;
  const std::int32_t year = fieldValue(yearText);
  const std::int32_t month = fieldValue(monthText);
  const bool yearIsNegative = yearText[0] == '-';
  return isADayNum(dayTextOf(dateText), year, month, yearIsNegative);
}
