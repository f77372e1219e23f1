// The readings of a date text mm/dd/year where it lies, on the masks that
// the byte classes give. A short text is judged in one pass over a window
// of 32 bytes, with no branch that depends on its bytes. It gives what
// dayOfText gives on every text it takes (7 to 22 bytes, which holds
// mm/dd/year and mm/dd/-year with years of up to 16 characters); tests check
// that on every month and day text crossed with years of every length,
// sign, residue and bound, and the fuzz targets on whatever they find.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "byte_classes.h"
#include "calendar.h"
#include "calendar_words.h"
#include "common_text.h"
#include "date_text.h"
#include "date_validation.h"

// The texts dayOfShortText takes: every text from the shortest date text to
// one whose year has up to longestFastYear characters, which a test proves
// equal to dayOfText.
inline constexpr std::size_t longestFastYear = 16;
inline constexpr std::size_t shortestFastText = shortestDateText;
inline constexpr std::size_t longestFastText = yearAt + longestFastYear;
static_assert(longestFastText + 2 <= windowSize, "a text, a CR and a LF fit in a window");

// The day of the year of the text of `length` bytes (shortestFastText to
// longestFastText) at the start of a window whose masks are `masks`, or 0
// when it is no date: the same as dayOfText, found in one pass.
// "03/01/2000" -> 61, "02/29/-4" -> 0
inline std::int32_t dayOfShortText(const char* text, std::size_t length, const WindowMasks& masks) {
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

  // The residue of the year's magnitude from its last two digits; the byte
  // before a year of one digit is not part of it. Its sign tells which
  // residues are leap years.
  const std::uint32_t last = static_cast<unsigned char>(text[length - 1]);
  const std::uint32_t tensInYear = (yearBits >> (length - 2)) & 1;
  const std::uint32_t tens = static_cast<unsigned char>(text[length - 2]) & (0 - tensInYear);
  const std::int32_t residue = residueOfLastDigits(tens, last);
  const bool leap = isLeapResidue(residue, negative);

  // The day only counts once its digits are known.
  const std::int32_t day = dayOfMonthAndDay(head, leap);  // [0, 366]
  return (layout & digits & year) ? day : 0;
}

// The day of the year of the text of `length` bytes at `text`, as dayOfText
// gives it, read where it lies: windowSize bytes from `text` on must be
// readable, whatever they hold past the text, and `masksOf()` gives their
// masks. The one place that chooses among the readings of a date text: the
// commonest text off its bytes (where `commonFirst`), a short text in one
// pass over the masks, any other through dayOfText. A caller whose texts
// are a mix of shapes, and that reads runs of the commonest ones apart,
// leaves out the first: on such a mix, the test for that shape is a branch
// that the processor mostly fails to foresee.
template <bool commonFirst, typename MasksOf>
[[gnu::always_inline]] inline std::int32_t dayOfWindowText(const char* text, std::size_t length,
                                                           MasksOf masksOf) {
  if (commonFirst && length == dateTextLayout.size && hasShape(text, dateTextLayout.textShape)) {
    return dayOfCommonText(text, dateTextLayout);
  }
  if (length - shortestFastText <= longestFastText - shortestFastText) {
    return dayOfShortText(text, length, masksOf());
  }
  return dayOfText({text, length});
}

// How the readings judge a text: as the one-date program judges its
// argument, or under a format. Each judge gives the day of a text where it
// lies, as dayOfWindowText does, and the layout of its commonest text.
struct DateTextJudge {
  const CommonLayout& common() const { return dateTextLayout; }
  template <bool commonFirst, typename MasksOf>
  [[gnu::always_inline]] std::int32_t dayOf(const char* text, std::size_t length,
                                            MasksOf masksOf) const {
    return dayOfWindowText<commonFirst>(text, length, masksOf);
  }
};
