// The batch filter's fast readings of date texts, on the masks that the
// byte classes give: a short text is judged in one pass over a window of 32
// bytes, with no branch that depends on its bytes. It gives what dayOfText
// gives on every text it takes (7 to 22 bytes, which holds mm/dd/year and
// mm/dd/-year with years of up to 16 characters);
// a test checks that on every month and day text crossed with years of every
// length, sign, residue and bound, and the fuzz targets on whatever they
// find. Runs of the commonest lines, "mm/dd/yyyy" with years 1000 to 9999,
// are read faster still, off their bytes alone; a test checks those on every
// month and day text crossed with every residue of the year. The calendar's
// rules come from calendar.h and the layout from date_validation.h, as they
// do for the validators; static_asserts fail the build where a change there
// would break a reading here.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "byte_classes.h"
#include "calendar.h"
#include "date_text.h"
#include "date_validation.h"

// The bytes read at once from the start of a line, in two blocks. A line
// found inside the window (its LF at 0 to 31) is judged from it.
inline constexpr std::size_t windowSize = 2 * blockSize;

// The texts dayOfShortText takes: every text from the shortest date text to
// one whose year has up to longestFastYear characters, which a test proves
// equal to dayOfText.
inline constexpr std::size_t longestFastYear = 16;
inline constexpr std::size_t shortestFastText = shortestDateText;
inline constexpr std::size_t longestFastText = yearAt + longestFastYear;
static_assert(longestFastText + 2 <= windowSize, "a text, a CR and a LF fit in a window");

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
inline constexpr auto monthsOfYear = [] {
  std::array<std::array<MonthOfYear, 166>, 2> months{};
  for (const bool leap : {false, true}) {
    for (std::int32_t month = 1; month <= 12; ++month) {
      months[leap][static_cast<std::size_t>(month)] = {daysBeforeMonth(month, leap),
                                                       daysInMonth(month, leap)};
    }
  }
  return months;
}();
static_assert(monthsOfYear[1][3].daysBefore == 60 && monthsOfYear[0][2].length == 28 &&
              monthsOfYear[1][13].length == 0 && monthsOfYear[0][0].length == 0);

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
  const MonthOfYear& month = monthsOfYear[leap][values >> (8 * monthAt) & 0xff];  // [0, 165]
  const auto day = static_cast<std::int32_t>(values >> (8 * dayAt) & 0xff);     // [0, 165]
  const bool dayInMonth =
      static_cast<std::uint32_t>(day - 1) < static_cast<std::uint32_t>(month.length);
  return dayInMonth ? month.daysBefore + day : 0;  // [0, 366]
}

// The residue modulo the leap cycle of a year whose last two digits have
// the codes `tens` and `units` (tens 0 for a year of one digit): 100 is a
// multiple of the cycle, so the last two digits decide it, 10 is 2 modulo
// 4, and the digits' codes 0x30 to 0x39 are their values modulo 4. Where
// the cycle changes so that this no longer holds, the build fails here.
// ('9', '6') -> 0, ('0', '1') -> 1, ('1', '0') -> 2
constexpr std::int32_t residueOfLastDigits(std::uint32_t tens, std::uint32_t units) {
  static_assert(leapCycle == 4 && 100 % leapCycle == 0 && 10 % leapCycle == 2 &&
                    '0' % leapCycle == 0,
                "the fast readings read the leap cycle off a year's last two digits");
  return static_cast<std::int32_t>((units + 2 * tens) & (leapCycle - 1));  // [0, 3]
}
static_assert(residueOfLastDigits('9', '6') == 0 && residueOfLastDigits('0', '1') == 1 &&
              residueOfLastDigits('1', '0') == 2 && residueOfLastDigits(0, '7') == 3);

// The commonest line, "mm/dd/yyyy" with a year of four digits from 1000 to
// 9999, read off its bytes alone: the lowest and the highest byte allowed in
// each place of the text, and then of its end: LF, CR LF, or, as a field
// holds it, anything. Every text of this shape is in the calendar's bounds,
// so only the month, the day and the leap year decide it.
inline constexpr std::size_t commonYearDigits = 4;
inline constexpr std::size_t commonTextSize = yearAt + commonYearDigits;
static_assert(commonYearDigits <= longestYearDigits, "every four-digit year is in the bounds");
static_assert(commonTextSize + 2 <= blockSize, "a text and its CR LF fit in a block");

// The shape of the commonest text followed by the bytes of `end`, and
// anything after those.
constexpr LineShape commonShapeEndingIn(std::string_view end) {
  LineShape shape{};
  for (std::size_t i = 0; i < blockSize; ++i) {
    shape.lowest[i] = 0;
    shape.highest[i] = 255;
  }
  const auto allow = [&shape](std::size_t at, char lowest, char highest) {
    shape.lowest[at] = static_cast<unsigned char>(lowest);
    shape.highest[at] = static_cast<unsigned char>(highest);
  };
  for (std::size_t i = 0; i < monthAndDaySize; ++i) {
    allow(monthAt + i, '0', '9');
    allow(dayAt + i, '0', '9');
  }
  allow(firstSlashAt, '/', '/');
  allow(secondSlashAt, '/', '/');
  allow(yearAt, '1', '9');  // no leading zero: a year from 1000 on
  for (std::size_t i = 1; i < commonYearDigits; ++i) allow(yearAt + i, '0', '9');
  for (std::size_t i = 0; i < end.size(); ++i) allow(commonTextSize + i, end[i], end[i]);
  return shape;
}
inline constexpr LineShape commonLineShapes[2] = {commonShapeEndingIn("\n"),
                                                  commonShapeEndingIn("\r\n")};
inline constexpr LineShape commonTextShape = commonShapeEndingIn("");
static_assert(commonLineShapes[1].lowest[commonTextSize] == '\r' &&
              commonTextShape.lowest[yearAt] == '1' && commonTextShape.highest[dayAt] == '9');

// The shape of a record that starts with a field of the commonest text and
// the delimiter: "03/01/2000," with ','.
constexpr LineShape commonFieldShape(char delimiter) {
  return commonShapeEndingIn({&delimiter, 1});
}

// Lines of the commonest shape are judged commonRun at a time, when that
// many of them follow each other with the same ending. A look for such a
// run reads commonRunBytes bytes from the start of its first line.
inline constexpr std::size_t commonRun = 4;
inline constexpr std::size_t commonRunBytes = (commonRun - 1) * (commonTextSize + 2) + blockSize;

// The size of the line at the start of `block`, its LF included, when it is
// of the commonest shape: 11, or 12 with a CR before the LF; else 0.
// "03/01/2000\n..." -> 11, "03/01/2000\r\n.." -> 12, "03/01/0200\n..." -> 0
inline std::size_t commonLineSize(const char* block) {
  if (hasShape(block, commonLineShapes[0])) return commonTextSize + 1;
  if (hasShape(block, commonLineShapes[1])) return commonTextSize + 2;
  return 0;
}

// The size of each line, its LF included, when commonRun lines of the
// commonest shape with the same ending start at `bytes` (commonRunBytes
// long): 11, or 12 with CR LF; else 0.
// "03/01/2000\n" four times -> 11; three times, then "3/1/2000\n" -> 0
inline std::size_t commonRunLineSize(const char* bytes) {
  const bool crlf = bytes[commonTextSize] == '\r';
  const std::size_t lineSize = commonTextSize + 1 + crlf;
  return allHaveShape(bytes, commonRun, lineSize, commonLineShapes[crlf]) ? lineSize : 0;
}

// The day of the year of a text of the commonest shape, as dayOfText gives
// it: "03/01/2000" -> 61, "02/29/2001" -> 0
inline std::int32_t dayOfCommonText(const char* text) {
  const auto code = [text](std::size_t at) { return std::uint32_t{static_cast<unsigned char>(text[at])}; };
  const std::int32_t residue = residueOfLastDigits(code(commonTextSize - 2), code(commonTextSize - 1));
  return dayOfMonthAndDay(firstEightBytes(text), isALeapYear(residue, false));
}

// The day of the year of the text of `length` bytes (shortestFastText to
// longestFastText) at the start of a window whose masks are `masks`, or 0
// when it is no date: the same as dayOfText, found in one pass.
// "03/01/2000" -> 61, "02/29/-4" -> 0
inline std::int32_t dayOfShortText(const char* text, std::size_t length,
                                   const WindowMasks& masks) {
  const std::uint64_t head = firstEightBytes(text);  // "mm/dd/" and a byte or two

  // Where the fields lie: the year runs from its place, or the byte after a
  // "-" there, to the end of the text.
  const bool negative = (head >> (8 * yearAt) & 0xff) == '-';
  const std::uint32_t textBits = (std::uint32_t{1} << length) - 1;
  const std::uint32_t yearBits = textBits & ~((std::uint32_t{1} << (yearAt + negative)) - 1);
  constexpr std::uint32_t monthAndDayBits =
      ((1u << monthAndDaySize) - 1) << monthAt | ((1u << monthAndDaySize) - 1) << dayAt;
  constexpr std::uint64_t slashBytes = byteAt(firstSlashAt, 0xff) | byteAt(secondSlashAt, 0xff);
  constexpr std::uint64_t slashes = byteAt(firstSlashAt, '/') | byteAt(secondSlashAt, '/');
  const bool layout = (head & slashBytes) == slashes;
  const bool digits = (masks.digit & (monthAndDayBits | yearBits)) == (monthAndDayBits | yearBits);

  // A year within the bounds and not 0 has 1 to longestYearDigits
  // significant digits, from its first digit that is not '0' to its end
  // (none at all: 31 -> below 1).
  const std::uint32_t significantBits = yearBits & masks.nonZero;
  const int firstSignificant = std::countr_zero(significantBits | std::uint32_t{1} << 31);
  const int significant = static_cast<int>(length) - firstSignificant;  // [-24, 16]
  const bool year = significant >= 1 && significant <= static_cast<int>(longestYearDigits);

  // The year's residue from its last two digits; the byte before a year of
  // one digit is not part of it. A year below zero has the residue of its
  // magnitude, negated.
  const std::uint32_t last = static_cast<unsigned char>(text[length - 1]);
  const std::uint32_t tensInYear = (yearBits >> (length - 2)) & 1;
  const std::uint32_t tens = static_cast<unsigned char>(text[length - 2]) & (0 - tensInYear);
  const std::int32_t residue = residueOfLastDigits(tens, last);
  const bool leap = isALeapYear(negative ? -residue : residue, negative);

  // The day only counts once its digits are known.
  const std::int32_t day = dayOfMonthAndDay(head, leap);  // [0, 366]
  return (layout & digits & year) ? day : 0;
}

// The day of the year of the text of `length` bytes at `text`, as dayOfText
// gives it, read where it lies: windowSize bytes from `text` on must be
// readable, whatever they hold past the text, and `masksOf()` gives their
// masks. The one place that chooses among the readings: the commonest text
// off its bytes (where `commonFirst`), a short text in one pass over the
// masks, any other through dayOfText. A caller whose texts are a mix of
// shapes, and that reads runs of the commonest ones apart, leaves out the
// first: on such a mix, the test for that shape is a branch that the
// processor mostly fails to foresee.
template <bool commonFirst, typename MasksOf>
[[gnu::always_inline]] inline std::int32_t dayOfWindowText(const char* text, std::size_t length,
                                                           MasksOf masksOf) {
  if (commonFirst && length == commonTextSize && hasShape(text, commonTextShape)) {
    return dayOfCommonText(text);
  }
  if (length - shortestFastText <= longestFastText - shortestFastText) {
    return dayOfShortText(text, length, masksOf());
  }
  return dayOfText({text, length});
}

// The same where the masks are yet to be found.
// "03/01/2000" -> 61, "12/31/-1" -> 366, "12/31" -> 0
inline std::int32_t dayOfTextInPlace(const char* text, std::size_t length) {
  return dayOfWindowText<true>(text, length, [text] { return classifyWindow(text); });
}

// The same for a text that nothing readable follows: a short one is read
// from a copy. "12/31/-1" -> 366, "12/31" -> 0
inline std::int32_t dayOfLineText(std::string_view text) {
  if (text.size() > longestFastText) return dayOfText(text);
  char window[windowSize] = {};
  std::memcpy(window, text.data(), text.size());
  return dayOfTextInPlace(window, text.size());
}
