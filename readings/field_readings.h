// The readings of a date text under a format off the masks of its window.
//
// A text of up to 30 bytes is judged in one pass over the format's pieces;
// a format of three fields, as most have, in one pass with no branch that
// depends on the text's bytes, and its commonest texts, the year of four
// digits first or last, in fewer steps still. Each gives what dayOfTextAs
// gives on every text it takes; tests check that on every month and day
// text crossed with years of every length, sign, residue and bound, and the
// fuzz targets on whatever they find.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "byte_classes.h"
#include "calendar.h"
#include "calendar_words.h"
#include "common_text.h"
#include "date_format.h"

static_assert(shortestUnsignedYear == commonYearDigits,
              "a year of no sign under a format is at least as long as the commonest year");

// Whether the year of the `run` digits at `at` of a window (at least one,
// up to its 31st byte) whose masks are `masks` is within the bounds and not
// 0: it has 1 to longestYearDigits significant digits, from its first that
// is not '0' to its end. ("0000", none) -> false; ("-0012", 1, 4) -> true
inline bool isYearRunInBounds(const WindowMasks& masks, std::size_t at, std::size_t run) {
  const std::uint32_t yearBits = ((std::uint32_t{1} << run) - 1) << at;
  const int firstSignificant =
      std::countr_zero((masks.nonZero & yearBits) | std::uint32_t{1} << 31);
  const int significant = static_cast<int>(at + run) - firstSignificant;  // [-31, 31]
  return significant >= 1 && significant <= static_cast<int>(longestYearDigits);
}

// The residue modulo the leap cycle of the year of the `run` digits at `at`
// of `text`, from its last two; a run of none reads the byte after it,
// which changes nothing where the year is no year. ("1900", 0, 4) -> 0
inline std::int32_t residueOfYearRun(const char* text, std::size_t at, std::size_t run) {
  const std::size_t end = at + run;
  const std::uint32_t tens = run >= 2 ? static_cast<unsigned char>(text[end - 2]) : 0;
  return residueOfLastDigits(tens, static_cast<unsigned char>(text[end - (run != 0)]));
}

// The longest text that the reading under a format takes from a window:
// it, a CR and a LF fit.
inline constexpr std::size_t longestFastTextAs = windowSize - 2;

// The day of the year of the text of `length` bytes (at most
// longestFastTextAs) at the start of a window whose masks are `masks`, read
// under `format`, or 0 when it is no date: the same as dayOfTextAs, found in
// one pass over the format's pieces, each field's digits counted off the
// digit mask in one step and its value read off its last digits. A month's
// name is read the slow way.
// ("7/4/1776", "%m/%d/%Y") -> 186, ("2023-02-29", "%Y-%m-%d") -> 0
inline std::int32_t dayOfShortTextAs(const char* text, std::size_t length, const WindowMasks& masks,
                                     const DateFormat& format) {
  const std::uint32_t digits = masks.digit & ((std::uint32_t{1} << length) - 1);
  const auto value = [text](std::size_t at) { return static_cast<std::int32_t>(text[at] & 0x0f); };
  std::size_t at = 0;      // [0, length]
  std::int32_t month = 0;  // [0, 99]
  std::int32_t day = 0;    // [0, 99]
  bool negative = false;
  bool yearInBounds = false;
  std::int32_t residue = 0;
  for (std::size_t i = 0; i < format.pieceCount; ++i) {
    const FormatPiece& piece = format.pieces[i];
    // The digits from here on.
    auto run = static_cast<std::size_t>(std::countr_one(digits >> at));
    switch (piece.part) {
      case FormatPart::literal: {
        if (piece.blanks) return dayOfTextAs({text, length}, format);
        if (length - at < piece.literalSize) return 0;
        const char* const literal = format.literals.data() + piece.literalAt;
        for (std::size_t j = 0; j < piece.literalSize; ++j) {
          if (text[at + j] != literal[j]) return 0;
        }
        at += piece.literalSize;
        break;
      }
      case FormatPart::month:
      case FormatPart::day: {
        if (piece.fixedWidth ? run < monthAndDaySize : run - 1 >= monthAndDaySize) return 0;
        if (piece.fixedWidth) run = monthAndDaySize;
        const std::int32_t taken = run == 1 ? value(at) : value(at) * 10 + value(at + 1);
        (piece.part == FormatPart::month ? month : day) = taken;
        at += run;
        break;
      }
      case FormatPart::year: {
        negative = at < length && text[at] == '-';
        at += negative;
        run = static_cast<std::size_t>(std::countr_one(digits >> at));
        // Four digits, or under no fixed width four or more, or a "-" and any.
        if (run < (negative && !piece.fixedWidth ? 1 : commonYearDigits)) return 0;
        if (piece.fixedWidth) run = commonYearDigits;
        yearInBounds = isYearRunInBounds(masks, at, run);
        residue = residueOfYearRun(text, at, run);
        at += run;
        break;
      }
      default: return dayOfTextAs({text, length}, format);  // names, the time, %e
    }
  }
  if (at != length || !yearInBounds) return 0;
  // The residue is the magnitude's; the sign tells which are leap years.
  const MonthOfYear& inYear =
      monthOfYear(static_cast<std::uint64_t>(month), isLeapResidue(residue, negative));
  return dayWithinMonth(inYear, day);
}

// dayOfShortTextAs, for the readings of a format known in advance: a
// format of three fields, whose texts it reads only where they are too long
// for the readings of three fields, which is rare; kept out of the loops
// that read the rest.
[[gnu::noinline]] inline std::int32_t dayOfLongTextAs(const char* text, std::size_t length,
                                                      const WindowMasks& masks,
                                                      const DateFormat& format) {
  return dayOfShortTextAs(text, length, masks, format);
}

// Three fields, each a run of digits, between two literal bytes, as most
// formats have them ("%m/%d/%Y", "%Y-%m-%d", "%d.%m.%Y"): which field each
// run is, and the bytes between them.
struct ThreeFields {
  bool valid = false;  // the format is of this kind
  FormatPart order[3] = {};
  char separators[2] = {};
};

// The three fields of a format of directives %Y, %m and %d, none of fixed
// width, with one literal byte between each two and none before or after:
// "%d.%m.%Y" -> day, month, year at '.' and '.'; "%Y%m%d" -> none
constexpr ThreeFields threeFieldsOf(const DateFormat& format) {
  ThreeFields fields;
  if (format.pieceCount != 5) return fields;
  for (std::size_t i = 0; i < 5; ++i) {
    const FormatPiece& piece = format.pieces[i];
    if (i % 2 == 1) {
      if (piece.part != FormatPart::literal || piece.literalSize != 1 || piece.blanks) {
        return fields;
      }
      fields.separators[i / 2] = format.literalOf(piece)[0];
    } else {
      const bool digits = piece.part == FormatPart::year || piece.part == FormatPart::month ||
                          piece.part == FormatPart::day;
      if (!digits || piece.fixedWidth) return fields;
      fields.order[i / 2] = piece.part;
    }
  }
  fields.valid = true;
  return fields;
}

// The longest text of three fields read from a window: where its first
// fields are empty runs, the place of the last is two past its end, and two
// bytes are read from there.
inline constexpr std::size_t longestThreeFieldsText = windowSize - 4;

// The day of the year of the text of `length` bytes (at most
// longestThreeFieldsText) at the start of a window whose masks are `masks`,
// under a format of three fields, or 0: the same as dayOfTextAs, found in
// one pass with no branch that depends on the text's bytes. Each field is
// the run of digits from its place, counted off the digit mask in one step,
// and a literal byte must follow the first two. Kept out of the loops that
// read lines and records: most such texts are read around a year of four
// digits (dayOfFieldsAroundYear, lineAroundYear), and the rest are rare.
// ("7/4/1776", m/d/Y at '/') -> 186
[[gnu::noinline]] inline std::int32_t dayOfThreeFields(const char* text, std::size_t length,
                                                       const WindowMasks& masks,
                                                       const ThreeFields& fields) {
  const std::uint32_t digits = masks.digit & ((std::uint32_t{1} << length) - 1);
  const auto value = [text](std::size_t at) { return static_cast<std::int32_t>(text[at] & 0x0f); };
  std::size_t at = 0;  // [0, length + 2]: a text ended early passes its end, and
                       // its fields are then empty runs; two bytes are read there
  bool form = true;
  std::int32_t month = 0;  // [0, 99]
  std::int32_t day = 0;    // [0, 99]
  bool negative = false;
  bool yearInBounds = false;
  std::int32_t residue = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const FormatPart part = fields.order[i];
    if (part == FormatPart::year) {
      negative = at < length && text[at] == '-';
      at += negative;
    }
    const auto run = static_cast<std::size_t>(std::countr_one(digits >> at));  // [0, 30]
    const std::size_t end = at + run;
    if (part == FormatPart::year) {
      // A year of no sign has four digits or more.
      yearInBounds = isYearRunInBounds(masks, at, run) & (negative | (run >= commonYearDigits));
      residue = residueOfYearRun(text, at, run);
    } else {
      form &= run - 1 < monthAndDaySize;
      const std::int32_t taken = run == 1 ? value(at) : value(at) * 10 + value(at + 1);
      (part == FormatPart::month ? month : day) = taken;
    }
    at = end;
    if (i < 2) {
      form &= text[at] == fields.separators[i];
      ++at;
    }
  }
  form &= at == length;
  // The residue is the magnitude's; the sign tells which are leap years.
  const MonthOfYear& inYear =
      monthOfYear(static_cast<std::uint64_t>(month), isLeapResidue(residue, negative));
  return form && yearInBounds ? dayWithinMonth(inYear, day) : 0;  // [0, 366]
}

// The day of the year of a text of three fields (`fields`) whose year is
// the first or the last field and has four digits from 1000 to 9999, the
// month and the day one or two each, as most files write them: the same as
// dayOfThreeFields gives, found off the masks in fewer steps, since the
// year's place is known from the text's length. -1 where the text is not
// of that shape, and dayOfThreeFields must read it.
// ("3/7/2023", m/d/Y at '/') -> 66; ("3/7/-23", ...) -> -1
// Always inlined: the readings of records take it in their loops.
[[gnu::always_inline]] inline std::int32_t dayOfFieldsAroundYear(const char* text,
                                                                 std::size_t length,
                                                                 const WindowMasks& masks,
                                                                 const ThreeFields& fields) {
  const bool yearFirst = fields.order[0] == FormatPart::year;
  if ((!yearFirst && fields.order[2] != FormatPart::year) || length < 8 || length > 12) return -1;
  // Where the separators are: the two bytes that are no digit, and no other.
  const std::uint32_t gaps = ~masks.digit & ((std::uint32_t{1} << length) - 1);
  const std::uint32_t rest = gaps & (gaps - 1);  // all but the first
  if (rest == 0 || (rest & (rest - 1)) != 0) return -1;
  const auto first = static_cast<std::size_t>(std::countr_zero(gaps));
  const auto second = static_cast<std::size_t>(std::countr_zero(rest));
  const std::size_t yearAtHere = yearFirst ? 0 : length - commonYearDigits;
  // The fields around the year: one or two digits each.
  const std::size_t aAt = yearFirst ? first + 1 : 0;
  const std::size_t aSize = yearFirst ? second - first - 1 : first;
  const std::size_t bAt = yearFirst ? second + 1 : first + 1;
  const std::size_t bSize = yearFirst ? length - second - 1 : second - first - 1;
  const bool shape = (yearFirst ? first == commonYearDigits : second == yearAtHere - 1) &&
                     aSize - 1 < monthAndDaySize && bSize - 1 < monthAndDaySize &&
                     text[first] == fields.separators[0] && text[second] == fields.separators[1] &&
                     text[yearAtHere] != '0';
  if (!shape) return -1;
  const auto value = [text](std::size_t at, std::size_t size) {
    const auto tens = static_cast<std::int32_t>(text[at] & 0x0f);
    return size == 1 ? tens : tens * 10 + (text[at + 1] & 0x0f);
  };
  const std::int32_t a = value(aAt, aSize);  // [0, 99]
  const std::int32_t b = value(bAt, bSize);
  const bool monthFirst = fields.order[yearFirst ? 1 : 0] == FormatPart::month;
  const std::int32_t month = monthFirst ? a : b;
  const std::int32_t day = monthFirst ? b : a;
  const auto code = [text](std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(text[at])};
  };
  const std::int32_t residue = residueOfLastDigits(code(yearAtHere + 2), code(yearAtHere + 3));
  const MonthOfYear& inYear =
      monthOfYear(static_cast<std::uint64_t>(month), isLeapResidue(residue, false));
  return dayWithinMonth(inYear, day);
}
