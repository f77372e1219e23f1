// The calendar as the fast readings look it up, and the words they read a
// text's bytes in: the days before each month and its length in one table
// indexed by the value two digits' bytes give, the leap rule as a set of
// residues, a year's residue off its last two digits, and the first bytes of
// a text as one word. Derived from calendar.h and the layout of
// date_validation.h, so that the rules stay there; static_asserts fail the
// build where a change there would break a reading.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "calendar.h"
#include "date_validation.h"

// The first eight bytes of a text, read as one word, hold the month, the
// day, both slashes and the first bytes of the year.
static_assert(yearAt + 1 < 8, "the year's sign lies in the first eight bytes");

// For each value that two bytes of digits can take when read as
// (first & 15) * 10 + (second & 15), 0 to 165, in a common and in a leap year:
// the days before the month and its length, both 0 where it is no month.
// Derived from calendar.h's tables, so that the rules stay there.
struct MonthOfYear {
  std::int32_t daysBefore;  // [0, 335]
  std::int32_t length;      // 0, or [28, 31]
};
// The two years of a month lie side by side, so that one step finds either.
inline constexpr auto monthsOfYear = [] {
  std::array<MonthOfYear, 2 * 166> months{};
  for (const bool leap : {false, true}) {
    for (std::int32_t month = 1; month <= 12; ++month) {
      months[2 * static_cast<std::size_t>(month) + leap] = {daysBeforeMonth(month, leap),
                                                            daysInMonth(month, leap)};
    }
  }
  return months;
}();

// The month of value `month` (0 to 165) in a leap or a common year.
constexpr const MonthOfYear& monthOfYear(std::uint64_t month, bool leap) {
  return monthsOfYear[2 * month + leap];
}
static_assert(monthOfYear(3, true).daysBefore == 60 && monthOfYear(2, false).length == 28 &&
              monthOfYear(13, true).length == 0 && monthOfYear(0, false).length == 0);

// The day of the year of day `day` (0 to 165, as two digits give it) in
// `month` of its year, 0 where the month has no such day: the one home of the
// day within its month for every fast reading, with no branch.
// (March of a leap year, 1) -> 61; (February of a common year, 29) -> 0;
// (month 13, 1) -> 0
[[gnu::always_inline]] constexpr std::int32_t dayWithinMonth(const MonthOfYear& month,
                                                             std::int32_t day) {
  // Subtracted unsigned: any day at all, INT32_MIN too, is judged.
  const bool inMonth =
      static_cast<std::uint32_t>(day) - 1u < static_cast<std::uint32_t>(month.length);
  return inMonth ? month.daysBefore + day : 0;  // [0, 366]
}
static_assert(dayWithinMonth(monthOfYear(3, true), 1) == 61 &&
              dayWithinMonth(monthOfYear(12, false), 31) == 365 &&
              dayWithinMonth(monthOfYear(2, false), 29) == 0 &&
              dayWithinMonth(monthOfYear(2, true), 29) == 60 &&
              dayWithinMonth(monthOfYear(13, true), 1) == 0 &&
              dayWithinMonth(monthOfYear(1, false), 0) == 0 &&
              dayWithinMonth(monthOfYear(4, true), 31) == 0);

// Which residues of a year's magnitude modulo the leap cycle make it a
// leap year, above zero (the low bits) and below it (the next), as
// isALeapYear has it: the fast readings look the rule up in one shift.
inline constexpr unsigned leapResidues = [] {
  unsigned bits = 0;
  for (const bool negative : {false, true}) {
    for (std::int32_t residue = 0; residue < leapCycle; ++residue) {
      if (isALeapYear(negative ? -residue : residue, negative)) {
        bits |= 1u << (negative * leapCycle + residue);
      }
    }
  }
  return bits;
}();
static_assert(leapResidues == (1u << 0 | 1u << (leapCycle + 1)), "4, 8, ... and -1, -5, ...");

// Whether a year whose magnitude has `residue` modulo the cycle, below zero
// where `negative`, is a leap year: (0, false) -> true, (1, true) -> true
constexpr bool isLeapResidue(std::int32_t residue, bool negative) {
  const unsigned place =
      negative * static_cast<unsigned>(leapCycle) + static_cast<unsigned>(residue);
  return (leapResidues >> place & 1) != 0;
}

// The first eight bytes of `text` as one word, the first in the lowest byte.
inline std::uint64_t firstEightBytes(const char* text) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, text, sizeof word);
  } else {
    for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(text[i]);
  }
  return word;
}

// A word with `byte` in place `at`, the first in the lowest byte.
constexpr std::uint64_t byteAt(std::size_t at, std::uint64_t byte) { return byte << (8 * at); }

// The day of the year of the month and day whose digits lie where the
// layout puts them in `head` (the first bytes of "mm/dd/"), in a leap or a
// common year; 0 when there is no such day. What the bytes hold besides
// digits changes nothing. ("03/01/20", leap) -> 61, ("02/29/20", common) -> 0
inline std::int32_t dayOfMonthAndDay(std::uint64_t head, bool leap) {
  // Month and day, both at once: the low bits of a field's two digits,
  // times 10 plus the same word moved down a byte, put tens * 10 + units in
  // the field's first byte; no byte carries into another, and the byte
  // after each field (the slash, or the year) takes nothing from it.
  static_assert(dayAt > monthAt + monthAndDaySize && yearAt > dayAt + monthAndDaySize - 1);
  constexpr std::uint64_t digitBits = byteAt(monthAt, 0x0f) | byteAt(monthAt + 1, 0x0f) |
                                      byteAt(dayAt, 0x0f) | byteAt(dayAt + 1, 0x0f);
  const std::uint64_t fields = head & digitBits;
  const std::uint64_t values = fields * 10 + (fields >> 8);
  const MonthOfYear& month = monthOfYear(values >> (8 * monthAt) & 0xff, leap);  // [0, 165]
  const auto day = static_cast<std::int32_t>(values >> (8 * dayAt) & 0xff);      // [0, 165]
  return dayWithinMonth(month, day);
}

// The residue modulo the leap cycle of a year whose last two digits have
// the codes `tens` and `units` (tens 0 for a year of one digit): 100 is a
// multiple of the cycle, so the last two digits decide it, 10 is 2 modulo
// 4, and the digits' codes 0x30 to 0x39 are their values modulo 4. Where
// the cycle changes so that this no longer holds, the build fails here.
// ('9', '6') -> 0, ('0', '1') -> 1, ('1', '0') -> 2
constexpr std::int32_t residueOfLastDigits(std::uint32_t tens, std::uint32_t units) {
  static_assert(
      leapCycle == 4 && 100 % leapCycle == 0 && 10 % leapCycle == 2 && '0' % leapCycle == 0,
      "the fast readings read the leap cycle off a year's last two digits");
  return static_cast<std::int32_t>((units + 2 * tens) & (leapCycle - 1));  // [0, 3]
}
static_assert(residueOfLastDigits('9', '6') == 0 && residueOfLastDigits('0', '1') == 1 &&
              residueOfLastDigits('1', '0') == 2 && residueOfLastDigits(0, '7') == 3);

// Two bytes as a word, the first in the lower byte.
inline std::uint64_t twoBytes(const char* text) {
  return std::uint64_t{static_cast<unsigned char>(text[0])} |
         std::uint64_t{static_cast<unsigned char>(text[1])} << 8;
}
