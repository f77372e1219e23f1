// The readings of a date text under a format where it lies, on the masks
// that the byte classes give, and the judge that chooses among them
// (FormatJudge). A text of up to 30 bytes is judged in one pass over the
// format's pieces; a format of three fields, as most have, in one pass with
// no branch that depends on the text's bytes, and its commonest texts, the
// year of four digits first or last, in fewer steps still. Each gives what
// dayOfTextAs gives on every text it takes; tests check that on every month
// and day text crossed with years of every length, sign, residue and bound,
// and the fuzz targets on whatever they find.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "byte_classes.h"
#include "calendar.h"
#include "calendar_words.h"
#include "common_text.h"
#include "date_format.h"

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
        if (piece.fixedWidth ? run < commonYearDigits : run == 0) return 0;
        if (piece.fixedWidth) run = commonYearDigits;
        yearInBounds = isYearRunInBounds(masks, at, run);
        residue = residueOfYearRun(text, at, run);
        at += run;
        break;
      }
      case FormatPart::monthAbbreviation:
      case FormatPart::monthName:
      case FormatPart::dayOfYear: return dayOfTextAs({text, length}, format);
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
      if (piece.part != FormatPart::literal || piece.literalSize != 1) return fields;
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
      yearInBounds = isYearRunInBounds(masks, at, run);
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

// What the readings know of a format, made once: the format, its commonest
// text (size 0 where it has none), and its three fields, where it has them.
struct FormatReading {
  const DateFormat* format = nullptr;
  CommonLayout common;
  ThreeFields fields;
};

// What a format is made into. ("%Y-%m-%d") -> "yyyy-mm-dd", year, month and
// day at '-' and '-'
constexpr FormatReading formatReadingOf(const DateFormat* format) {
  return {format, commonLayoutOf(*format), threeFieldsOf(*format)};
}

// Whether two formats are the same: the same pieces and literal bytes.
constexpr bool sameFormat(const DateFormat& a, const DateFormat& b) {
  if (a.pieceCount != b.pieceCount) return false;
  for (std::size_t i = 0; i < a.pieceCount; ++i) {
    const FormatPiece& x = a.pieces[i];
    const FormatPiece& y = b.pieces[i];
    if (x.part != y.part || x.fixedWidth != y.fixedWidth ||
        (x.part == FormatPart::literal && a.literalOf(x) != b.literalOf(y))) {
      return false;
    }
  }
  return true;
}

// The formats that the readings know in advance, whose places are then
// constants: m/d/yyyy, yyyy-mm-dd and dd.mm.yyyy.
inline constexpr DateFormat usFormat = formatOf("%m/%d/%Y");
inline constexpr DateFormat isoFormat = formatOf("%Y-%m-%d");
inline constexpr DateFormat dottedFormat = formatOf("%d.%m.%Y");
inline constexpr FormatReading usReading = formatReadingOf(&usFormat);
inline constexpr FormatReading isoReading = formatReadingOf(&isoFormat);
inline constexpr FormatReading dottedReading = formatReadingOf(&dottedFormat);
static_assert(isoReading.common.size == 10 && isoReading.common.monthAt == 5 &&
              dottedReading.common.dayAt == 0 && usReading.fields.valid &&
              usReading.common.monthAt == monthAt && usReading.common.dayAt == dayAt);

// Where a FormatJudge takes what it knows of its format: a FormatReading
// known in advance, whose places are then constants, or the one it is given.
template <const FormatReading& known>
struct KnownFormat {
  static constexpr const FormatReading& reading = known;
};
struct GivenFormat {};

// Under a format, known in advance (KnownFormat<usReading>, <isoReading>,
// <dottedReading>) or given (GivenFormat). The one place that chooses among
// the readings under a format: the commonest text off its bytes (where
// `commonFirst`), a short text of three fields, or of any other layout, in
// one pass over the masks, any other through dayOfTextAs.
template <typename Known>
struct FormatJudge {
  const FormatReading* given;
  const FormatReading& reading() const {
    if constexpr (std::is_same_v<Known, GivenFormat>) {
      return *given;
    } else {
      return Known::reading;
    }
  }
  const CommonLayout& common() const { return reading().common; }
  template <bool commonFirst, typename MasksOf>
  [[gnu::always_inline]] std::int32_t dayOf(const char* text, std::size_t length,
                                            MasksOf masksOf) const {
    const FormatReading& format = reading();
    const CommonLayout& shape = format.common;
    if (commonFirst && shape.size != 0 && length == shape.size && hasShape(text, shape.textShape)) {
      return dayOfCommonText(text, shape);
    }
    if (format.fields.valid && length <= longestThreeFieldsText) {
      const WindowMasks masks = masksOf();
      if (const std::int32_t day = dayOfFieldsAroundYear(text, length, masks, format.fields);
          day >= 0) {
        return day;
      }
      return dayOfThreeFields(text, length, masks, format.fields);
    }
    if (length <= longestFastTextAs) {
      if constexpr (std::is_same_v<Known, GivenFormat>) {
        return dayOfShortTextAs(text, length, masksOf(), *format.format);
      } else {
        return dayOfLongTextAs(text, length, masksOf(), *format.format);
      }
    }
    return dayOfTextAs({text, length}, *format.format);
  }
};
