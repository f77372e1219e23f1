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

// The commonest date of an ISO 8601 text, yyyy-mm-dd, from the pieces of
// the format that writes it.
inline constexpr CommonLayout isoDateLayout = commonLayoutOf(formatOf("%Y-%m-%d"));
static_assert(isoDateLayout.size == 10);

// What follows the date of an ISO 8601 text, as the format iso reads it:
// whether it is what may follow one, and by how many days the date in UTC
// lies from the date as written (-1, 0 or 1; 0 where no zone is given).
struct IsoTail {
  bool valid = false;
  std::int32_t utcShift = 0;
};

// Reads the `size` bytes at `tail`, after an ISO 8601 date, byte by byte:
// nothing, or "T", "t" or " ", hh:mm, then optionally :ss (to 60) and a
// fraction of 1 to 9 digits after "." or ",", then optionally Z, z, or a
// sign and hh, hhmm or hh:mm: the same as matchFormat and timeFaultOf take
// under iso. ("T14:30:00Z") -> valid, 0; ("T00:30+01:00") -> valid, -1;
// ("T24:00") -> not valid
inline IsoTail readIsoTail(const char* tail, std::size_t size) {
  IsoTail read;
  if (size == 0) {
    read.valid = true;
    return read;
  }
  const auto digit = [tail](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(tail[at]) - '0');
  };
  // Two digits at `at` and `at + 1`: their value, or 100 where either is none.
  const auto two = [&digit](std::size_t at) {
    const std::uint32_t tens = digit(at);
    const std::uint32_t units = digit(at + 1);
    return tens <= 9 && units <= 9 ? tens * 10 + units : 100;
  };
  const char first = tail[0];
  if (size < 6 || (first != 'T' && first != 't' && first != ' ') || tail[3] != ':') return read;
  const std::uint32_t hour = two(1);
  const std::uint32_t minute = two(4);
  if (hour > 23 || minute > 59) return read;
  std::size_t at = 6;
  if (at < size && tail[at] == ':') {
    if (size < at + 3 || two(at + 1) > 60) return read;
    at += 3;
    if (at < size && (tail[at] == '.' || tail[at] == ',')) {
      std::size_t digits = 0;
      while (at + 1 + digits < size && digit(at + 1 + digits) <= 9) ++digits;
      if (digits - 1 >= 9) return read;
      at += 1 + digits;
    }
  }
  if (at == size) {
    read.valid = true;
    return read;
  }
  const char sign = tail[at];
  if (sign == 'Z' || sign == 'z') {
    read.valid = at + 1 == size;
    return read;
  }
  if ((sign != '+' && sign != '-') || size < at + 3) return read;
  const std::uint32_t offsetHours = two(at + 1);
  std::uint32_t offsetMinutes = 0;
  at += 3;
  if (at < size && tail[at] == ':') {
    if (size < at + 3) return read;
    offsetMinutes = two(at + 1);
    at += 3;
  } else if (size >= at + 2 && two(at) <= 99) {
    offsetMinutes = two(at);
    at += 2;
  }
  if (at != size || offsetHours > 23 || offsetMinutes > 59) return read;
  const auto offset = static_cast<std::int32_t>(offsetHours * 60 + offsetMinutes);
  const auto minutes =
      static_cast<std::int32_t>(hour * 60 + minute) - (sign == '-' ? -offset : offset);
  read.valid = true;
  read.utcShift = minutes < 0 ? -1 : minutes >= 24 * 60 ? 1 : 0;
  return read;
}

// The commonest time after an ISO 8601 date, "Thh:mm:ss", with hours to
// 29, minutes and seconds to 59, and anything after it; an hour of 24 to 29
// is told apart by its value.
inline constexpr LineShape isoTimeShape = [] {
  LineShape shape{};
  constexpr char lowest[] = "T00:00:00";
  constexpr char highest[] = "T29:59:59";
  for (std::size_t i = 0; i < blockSize; ++i) {
    const bool inTime = i + 1 < sizeof lowest;
    shape.lowest[i] = inTime ? static_cast<unsigned char>(lowest[i]) : 0;
    shape.highest[i] = inTime ? static_cast<unsigned char>(highest[i]) : 255;
  }
  return shape;
}();
inline constexpr std::size_t isoTimeShapeSize = 9;

// The same with a fraction of three digits after ".": "Thh:mm:ss.fff".
inline constexpr LineShape isoMillisecondsShape = [] {
  LineShape shape{};
  constexpr char lowest[] = "T00:00:00.000";
  constexpr char highest[] = "T29:59:59.999";
  for (std::size_t i = 0; i < blockSize; ++i) {
    const bool inTime = i + 1 < sizeof lowest;
    shape.lowest[i] = inTime ? static_cast<unsigned char>(lowest[i]) : 0;
    shape.highest[i] = inTime ? static_cast<unsigned char>(highest[i]) : 255;
  }
  return shape;
}();
inline constexpr std::size_t isoMillisecondsShapeSize = 13;

// The time after an ISO 8601 date at `tail`, of `size` bytes, where the
// block from `tail` on is readable: the commonest ones, "Thh:mm:ss" alone
// or with Z, and "Thh:mm:ss.fff" with Z or +hh:mm, off the shape of their
// bytes, any other by readIsoTail.
// ("T14:30:00Z") -> valid, 0
[[gnu::always_inline]] inline IsoTail readIsoTailInBlock(const char* tail, std::size_t size) {
  if (size - isoTimeShapeSize <= 1 && hasShape(tail, isoTimeShape) &&
      (tail[1] - '0') * 10 + (tail[2] - '0') <= 23 &&
      (size == isoTimeShapeSize || (tail[isoTimeShapeSize] | 0x20) == 'z')) {
    return {true, 0};
  }
  // "Thh:mm:ss.fff", then Z or an offset +hh:mm or -hh:mm.
  const auto digit = [tail](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(tail[at]) - '0');
  };
  constexpr std::size_t zoneAt = isoMillisecondsShapeSize;
  if ((size == zoneAt + 1 || size == zoneAt + 6) && hasShape(tail, isoMillisecondsShape)) {
    const std::uint32_t hour = digit(1) * 10 + digit(2);
    if (size == zoneAt + 1) {
      if (hour <= 23 && (tail[zoneAt] | 0x20) == 'z') return {true, 0};
    } else if ((tail[zoneAt] == '+' || tail[zoneAt] == '-') && tail[zoneAt + 3] == ':' &&
               digit(zoneAt + 1) <= 2 && digit(zoneAt + 2) <= 9 && digit(zoneAt + 4) <= 5 &&
               digit(zoneAt + 5) <= 9) {
      const std::uint32_t offsetHours = digit(zoneAt + 1) * 10 + digit(zoneAt + 2);
      if (hour <= 23 && offsetHours <= 23) {
        const auto offset = static_cast<std::int32_t>(offsetHours * 60 + digit(zoneAt + 4) * 10 +
                                                      digit(zoneAt + 5));
        const auto minutes = static_cast<std::int32_t>(hour * 60 + digit(4) * 10 + digit(5)) -
                             (tail[zoneAt] == '-' ? -offset : offset);
        return {true, minutes < 0 ? -1 : minutes >= 24 * 60 ? 1 : 0};
      }
    }
  }
  return readIsoTail(tail, size);
}

// The day of the year of a text under the format iso whose first bytes are
// the commonest text of yyyy-mm-dd (`date`), where a window from `text` on
// is readable: its date read off those bytes, the rest read by
// readIsoTailInBlock; a date that moves in UTC across its year's end, which
// needs its year, is read by dayOfTextAs. ("2023-03-07T14:30:00Z") -> 66
[[gnu::always_inline]] inline std::int32_t dayOfIsoTimestamp(const char* text, std::size_t length,
                                                             const CommonLayout& date,
                                                             const DateFormat& format) {
  const std::int32_t day = dayOfCommonText(text, date);
  const IsoTail tail = length <= longestFastTextAs
                           ? readIsoTailInBlock(text + date.size, length - date.size)
                           : readIsoTail(text + date.size, length - date.size);
  if (!tail.valid || day == 0) return 0;
  if (!format.inUtc || tail.utcShift == 0) return day;
  // In UTC the date moves a day within its year, which the year's last two
  // digits tell the length of; across the year's end it is read whole.
  const auto code = [text, &date](std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(text[date.yearAt + at])};
  };
  const std::int32_t residue =
      residueOfLastDigits(code(commonYearDigits - 2), code(commonYearDigits - 1));
  const std::int32_t yearDays = commonDaysBeforeMonth[12] + (isALeapYear(residue, false) ? 1 : 0);
  const std::int32_t moved = day + tail.utcShift;
  if (moved >= 1 && moved <= yearDays) return moved;
  return dayOfTextAs({text, length}, format);
}

// What the readings know of a format, made once: the format, its commonest
// text (size 0 where it has none), and its three fields, where it has them.
struct FormatReading {
  const DateFormat* format = nullptr;
  CommonLayout common;
  ThreeFields fields;
  bool isoTime = false;  // the format iso: a date yyyy-mm-dd and what may follow it
};

// What a format is made into. ("%Y-%m-%d") -> "yyyy-mm-dd", year, month and
// day at '-' and '-'
constexpr FormatReading formatReadingOf(const DateFormat* format) {
  const bool isoTime =
      format->pieceCount != 0 && format->pieces[format->pieceCount - 1].part == FormatPart::isoTime;
  return {format, commonLayoutOf(*format), threeFieldsOf(*format), isoTime};
}

// Whether two formats are the same: the same pieces and literal bytes, and
// where they read a time, read in UTC or not alike.
constexpr bool sameFormat(const DateFormat& a, const DateFormat& b) {
  if (a.pieceCount != b.pieceCount || a.hasTime != b.hasTime) return false;
  if (a.hasTime && a.inUtc != b.inUtc) return false;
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
inline constexpr DateFormat isoTimestampFormat = formatOf(isoFormatName);
inline constexpr FormatReading isoTimestampReading = formatReadingOf(&isoTimestampFormat);
inline constexpr DateFormat isoTimestampUtcFormat = [] {
  DateFormat format = formatOf(isoFormatName);
  format.inUtc = true;
  return format;
}();
inline constexpr FormatReading isoTimestampUtcReading = formatReadingOf(&isoTimestampUtcFormat);
static_assert(isoTimestampReading.isoTime && isoTimestampReading.common.size == 0);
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
    if (format.isoTime) {
      // Timestamps whose date is the commonest one, off its bytes.
      if (length >= isoDateLayout.size && hasShape(text, isoDateLayout.textShape)) {
        return dayOfIsoTimestamp(text, length, isoDateLayout, *format.format);
      }
      return dayOfTextAs({text, length}, *format.format);
    }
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

// Whether the text of `length` bytes at the start of a window whose masks
// are `masks` may be of the three fields `fields`: the first byte after the
// digits of its first field is the first separator, as dayOfThreeFields
// takes no other. ("3/7/2023", Y-m-d at '-') -> false
inline bool mayBeThreeFields(const char* text, std::size_t length, const WindowMasks& masks,
                             const ThreeFields& fields) {
  const std::size_t from = fields.order[0] == FormatPart::year && text[0] == '-' ? 1 : 0;
  const auto end = from + static_cast<std::size_t>(std::countr_one(masks.digit >> from));
  return end < length && text[end] == fields.separators[0];
}

// Under formats tried in turn (ordivex-batch's -i given more than once): a
// text is read under the first that gives it a day, each as a FormatJudge
// of a given format reads it, its masks found once. The commonest text is
// the first format's, but a text of its shape that the first gives no day
// may be another's: a reading that answers such texts off their bytes
// takes only those the first gives a day.
struct AlternativesJudge {
  const FormatReading* readings;  // `count` of them, at least one
  std::size_t count;
  // What the readings know of them together: no three fields.
  const FormatReading& reading() const {
    static constexpr FormatReading together{};
    return together;
  }
  const CommonLayout& common() const { return readings[0].common; }
  template <bool commonFirst, typename MasksOf>
  std::int32_t dayOf(const char* text, std::size_t length, MasksOf masksOf) const {
    WindowMasks masks{};
    bool masksFound = false;
    const auto foundMasks = [&] {
      if (!masksFound) {
        masks = masksOf();
        masksFound = true;
      }
      return masks;
    };
    for (std::size_t i = 0; i < count; ++i) {
      const ThreeFields& fields = readings[i].fields;
      if (fields.valid && length <= longestThreeFieldsText &&
          !mayBeThreeFields(text, length, foundMasks(), fields)) {
        continue;
      }
      const std::int32_t day = FormatJudge<GivenFormat>{&readings[i]}.template dayOf<commonFirst>(
          text, length, foundMasks);
      if (day != 0) return day;
    }
    return 0;
  }
};
