// Reading a date laid out as a format names it, the way strptime and
// dconv -i take one: "%d.%m.%Y" reads "07.03.2023". Only where the year, the
// month and the day lie changes; the calendar and its rules are those of
// every date text (calendar.h, date_validation.h). A format is read once,
// into a DateFormat that holds its pieces in order, and every reading of a
// text under it, the fast ones too, takes its places from those pieces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calendar.h"

// What a piece of a format stands for.
enum class FormatPart : std::uint8_t {
  literal,            // bytes that stand for themselves ("%%" is one "%"); a space
                      // takes one or more spaces or tabs
  year,               // %Y: four digits or more, or a "-" and digits
  month,              // %m: one or two digits
  monthAbbreviation,  // %b: an English month's name, short or whole, in any case
  monthName,          // %B: the same as %b
  day,                // %d: one or two digits
  // The time of day and the zone, read and checked; the day is the date's
  // as written, unless the format is read in UTC (DateFormat::inUtc).
  paddedDay,  // %e: one or two digits, a space allowed before one
  hour,       // %H: one or two digits, 0 to 23
  hour12,     // %I: one or two digits, 1 to 12, with %p
  minute,     // %M: one or two digits, 0 to 59
  second,     // %S: one or two digits, 0 to 60 (a leap second)
  fraction,   // %f: 1 to 9 digits of a second
  zone,       // %z: "Z" or "z", or "+" or "-" and hh, hhmm or hh:mm
  halfOfDay,  // %p: AM or PM, in any case
  weekday,    // %a, %A: an English weekday's name, short or whole, in any
              // case; read, and not checked against the date
  isoTime,    // what may follow the date of an ISO 8601 text, in the format
              // "iso": nothing, or "T", "t" or " ", hh:mm, then optionally
              // :ss and "." or "," and 1 to 9 digits, then optionally a zone
  dayOfYear,  // %j: one to three digits, the day of the year (an ordinal date)
};

// One piece of a format. A directive that touches another one, with no byte
// between them ("%Y%m%d"), takes its fixed width: %Y four digits after an
// optional "-", %j three, the others of one or two digits two (%e a space
// and one digit too). Elsewhere %Y takes every digit there is, %j one to
// three, and the others one or two.
struct FormatPiece {
  FormatPart part = FormatPart::literal;
  bool fixedWidth = false;
  std::uint16_t literalAt = 0;    // a literal's bytes: DateFormat::literals from here,
  std::uint16_t literalSize = 0;  // this many, at least one
  bool blanks = false;            // a literal holds a space, which takes spaces and tabs
  bool signless = false;          // a year without its optional "-" (ISO 8601's)
};

// The longest format read, and the most pieces one can have: ten
// directives, each of a field named once (the year; the month; the day; the
// hour; the minute; the second; its fraction; the zone; AM or PM; the
// weekday), and a literal before, between and after them.
inline constexpr std::size_t longestFormat = 256;
inline constexpr std::size_t mostFormatDirectives = 10;
inline constexpr std::size_t mostFormatPieces = 2 * mostFormatDirectives + 1;

// The fewest digits a year of no sign takes under a format: a shorter one
// leaves its century unsaid.
inline constexpr std::size_t shortestUnsignedYear = 4;

struct DateFormat {
  std::array<FormatPiece, mostFormatPieces> pieces{};
  std::size_t pieceCount = 0;
  std::array<char, longestFormat> literals{};
  bool hasTime = false;  // a part of the time of day or the zone, which the
                         // fast readings leave to dayOfTextAs
  bool inUtc = false;    // the day is that of the date in UTC: the time less
                         // its offset (a text without one is in UTC)

  // The bytes of a literal piece.
  constexpr std::string_view literalOf(const FormatPiece& piece) const {
    return {literals.data() + piece.literalAt, piece.literalSize};
  }
};

// Why a format cannot be read.
enum class FormatFault : std::uint8_t {
  none,
  tooLong,            // longer than longestFormat bytes
  lonePercent,        // a "%" at its end
  twoDigitYear,       // %y: which century is meant cannot be told
  zoneName,           // %Z: a zone's name, which many zones share
  unknownDirective,   // any other directive than those of FormatPart, %T, %F and %%
  noYear,             // no %Y
  noMonth,            // no %m, %b or %B
  noDay,              // no %d or %e
  twice,              // a field named a second time
  lineBreak,          // a LF or a CR, which no text of a line holds where it matters
  digitAfterField,    // a digit right after a directive that reads every digit
                      // it finds (%Y, %m, %d of no fixed width, %f, %z): no text matches
  halfOfDayAlone,     // %I without %p, or %p without %I
  dayOfYearAndMonth,  // %j with a month or a day of the month: which one holds is unsaid
};

// A format's fault, and where the directive at fault starts in it.
struct FormatCheck {
  FormatFault fault = FormatFault::none;
  std::size_t at = 0;
};

// The part a directive's letter names, or literal where it names none:
// 'Y' -> year, 'q' -> literal
constexpr FormatPart partOf(char letter) {
  switch (letter) {
    case 'Y': return FormatPart::year;
    case 'm': return FormatPart::month;
    case 'b': return FormatPart::monthAbbreviation;
    case 'B': return FormatPart::monthName;
    case 'd': return FormatPart::day;
    case 'e': return FormatPart::paddedDay;
    case 'H': return FormatPart::hour;
    case 'I': return FormatPart::hour12;
    case 'M': return FormatPart::minute;
    case 'S': return FormatPart::second;
    case 'f': return FormatPart::fraction;
    case 'z': return FormatPart::zone;
    case 'p': return FormatPart::halfOfDay;
    case 'a':
    case 'A': return FormatPart::weekday;
    case 'j': return FormatPart::dayOfYear;
    default: return FormatPart::literal;
  }
}

// The field a part names, as one bit: the year 1, the month 2, the day 4,
// then the hour, the minute, the second, the fraction, the zone, AM or PM
// and the weekday, and the day of the year. literal -> 0; monthName -> 2
constexpr unsigned fieldOf(FormatPart part) {
  switch (part) {
    case FormatPart::literal: return 0;
    case FormatPart::year: return 1;
    case FormatPart::month:
    case FormatPart::monthAbbreviation:
    case FormatPart::monthName: return 2;
    case FormatPart::day:
    case FormatPart::paddedDay: return 4;
    case FormatPart::hour:
    case FormatPart::hour12: return 8;
    case FormatPart::minute: return 16;
    case FormatPart::second: return 32;
    case FormatPart::fraction: return 64;
    case FormatPart::zone: return 128;
    case FormatPart::halfOfDay: return 256;
    case FormatPart::weekday: return 512;
    case FormatPart::dayOfYear: return 1024;
    case FormatPart::isoTime: return 8 | 16 | 32 | 64 | 128;
  }
  return 0;
}

// Whether a part is read as digits, one or two or as many as there are:
// %Y, %m, %d, %e and the time's. monthName -> false
constexpr bool takesDigits(FormatPart part) {
  switch (part) {
    case FormatPart::year:
    case FormatPart::month:
    case FormatPart::day:
    case FormatPart::paddedDay:
    case FormatPart::hour:
    case FormatPart::hour12:
    case FormatPart::minute:
    case FormatPart::second:
    case FormatPart::fraction:
    case FormatPart::dayOfYear: return true;
    default: return false;
  }
}

// Whether a part reads every digit that follows it, whatever its width: a
// digit right after it would be read as its own. zone -> true
constexpr bool readsEveryDigit(const FormatPiece& piece) {
  return (takesDigits(piece.part) && !piece.fixedWidth) || piece.part == FormatPart::fraction ||
         piece.part == FormatPart::zone;
}

// The digits a part of fixed width takes: %Y four after its sign, %j three,
// the others two.
constexpr std::size_t fixedDigitsOf(FormatPart part) {
  return part == FormatPart::year ? 4 : part == FormatPart::dayOfYear ? 3 : 2;
}

// Whether a part is of the time of day or the zone. hour -> true; day -> false
constexpr bool isOfTime(FormatPart part) { return fieldOf(part) >= 8 && fieldOf(part) < 512; }

// The format that -i iso names: an ISO 8601 or RFC 3339 date, yyyy-mm-dd,
// and the time and zone that may follow it.
inline constexpr std::string_view isoFormatName = "iso";

// Reads `text` into `format`: "%d.%m.%Y" -> none; "%d/%m/%y" -> twoDigitYear
// at 6; "%m/%d" -> noYear; "%Y-%m-%d %m" -> twice at 9; "%d.%m.%Y\n" ->
// lineBreak at 8; "%d-%m1%Y" -> digitAfterField at 3; "%FT%T%z" -> none;
// "iso" -> none; "%Y-%j" -> none, an ordinal date; "%Y-%j %d" ->
// dayOfYearAndMonth at 6. Usable at compile time, so that the readings may
// know a format in advance.
constexpr FormatCheck compileFormat(std::string_view text, DateFormat& format) {
  format = DateFormat{};
  if (text.size() > longestFormat) return {FormatFault::tooLong, longestFormat};
  unsigned seen = 0;
  std::size_t literalBytes = 0;
  // Adds a literal byte, the one at `at` of the text.
  const auto addLiteral = [&](char byte, std::size_t at) -> FormatCheck {
    FormatPiece* const last =
        format.pieceCount == 0 ? nullptr : &format.pieces[format.pieceCount - 1];
    // A line ends at a LF, and a CR before it is dropped: a format that
    // holds either would join lines or never match.
    if (byte == '\n' || byte == '\r') return {FormatFault::lineBreak, at};
    // A directive of no fixed width reads every digit that follows it.
    if (last != nullptr && readsEveryDigit(*last) && byte >= '0' && byte <= '9') {
      return {FormatFault::digitAfterField, at - 2};
    }
    if (last != nullptr && last->part == FormatPart::literal) {
      // Spaces in a row are one: each takes one or more.
      if (byte == ' ' && format.literals[literalBytes - 1] == ' ') return {};
      ++last->literalSize;
    } else {
      // At most one literal more than directives, each named once.
      format.pieces[format.pieceCount++] = {FormatPart::literal, false,
                                            static_cast<std::uint16_t>(literalBytes), 1};
    }
    format.pieces[format.pieceCount - 1].blanks |= byte == ' ';
    format.literals[literalBytes++] = byte;
    return {};
  };
  // Adds a directive, the one at `at` of the text.
  const auto addDirective = [&](FormatPart part, std::size_t at) -> FormatCheck {
    if ((seen & fieldOf(part)) != 0) return {FormatFault::twice, at};
    seen |= fieldOf(part);
    if ((seen & fieldOf(FormatPart::dayOfYear)) != 0 && (seen & (2 | 4)) != 0) {
      return {FormatFault::dayOfYearAndMonth, at};
    }
    FormatPiece* const last =
        format.pieceCount == 0 ? nullptr : &format.pieces[format.pieceCount - 1];
    if (last != nullptr && takesDigits(part) &&
        (last->part == FormatPart::fraction || last->part == FormatPart::zone)) {
      return {FormatFault::digitAfterField, at};
    }
    FormatPiece& piece = format.pieces[format.pieceCount++];
    piece.part = part;
    if (last != nullptr && last->part != FormatPart::literal) {
      last->fixedWidth = true;
      piece.fixedWidth = true;
    }
    format.hasTime |= isOfTime(part);
    return {};
  };
  if (text == isoFormatName) {
    addDirective(FormatPart::year, 0);
    addLiteral('-', 0);
    addDirective(FormatPart::month, 0);
    addLiteral('-', 0);
    addDirective(FormatPart::day, 0);
    addDirective(FormatPart::isoTime, 0);
    for (std::size_t i = 0; i < format.pieceCount; ++i) {
      format.pieces[i].fixedWidth = format.pieces[i].part != FormatPart::literal;
    }
    format.pieces[0].signless = true;
    return {};
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    FormatCheck check;
    if (text[i] != '%') {
      check = addLiteral(text[i], i);
    } else {
      if (i + 1 == text.size()) return {FormatFault::lonePercent, i};
      const char letter = text[i + 1];
      const FormatPart part = partOf(letter);
      if (letter == '%') {
        check = addLiteral('%', i + 1);
      } else if (letter == 'T') {  // %H:%M:%S
        check = addDirective(FormatPart::hour, i);
        if (check.fault == FormatFault::none) check = addLiteral(':', i);
        if (check.fault == FormatFault::none) check = addDirective(FormatPart::minute, i);
        if (check.fault == FormatFault::none) check = addLiteral(':', i);
        if (check.fault == FormatFault::none) check = addDirective(FormatPart::second, i);
      } else if (letter == 'F') {  // %Y-%m-%d
        check = addDirective(FormatPart::year, i);
        if (check.fault == FormatFault::none) check = addLiteral('-', i);
        if (check.fault == FormatFault::none) check = addDirective(FormatPart::month, i);
        if (check.fault == FormatFault::none) check = addLiteral('-', i);
        if (check.fault == FormatFault::none) check = addDirective(FormatPart::day, i);
      } else if (part == FormatPart::literal) {
        const FormatFault fault = letter == 'y'   ? FormatFault::twoDigitYear
                                  : letter == 'Z' ? FormatFault::zoneName
                                                  : FormatFault::unknownDirective;
        return {fault, i};
      } else {
        check = addDirective(part, i);
      }
      ++i;
    }
    if (check.fault != FormatFault::none) return check;
  }
  if ((seen & 1) == 0) return {FormatFault::noYear, text.size()};
  // An ordinal date names the year and its day, and no month.
  const bool ordinal = (seen & fieldOf(FormatPart::dayOfYear)) != 0;
  if (!ordinal && (seen & 2) == 0) return {FormatFault::noMonth, text.size()};
  if (!ordinal && (seen & 4) == 0) return {FormatFault::noDay, text.size()};
  bool twelveHour = false;
  for (std::size_t i = 0; i < format.pieceCount; ++i) {
    twelveHour |= format.pieces[i].part == FormatPart::hour12;
  }
  if (twelveHour != ((seen & fieldOf(FormatPart::halfOfDay)) != 0)) {
    return {FormatFault::halfOfDayAlone, text.size()};
  }
  return {};
}

// A format read at compile time: formatOf("%Y-%m-%d")
constexpr DateFormat formatOf(std::string_view text) {
  DateFormat format;
  return compileFormat(text, format).fault == FormatFault::none ? format : DateFormat{};
}

// Where a text breaks a format's layout, before its values are judged.
enum class FormatMiss : std::uint8_t {
  none,       // the text has the layout: its year, month and day texts are found
  digits,     // a field is not the digits its directive takes
  shortYear,  // a year of no sign of fewer than shortestUnsignedYear digits
  name,       // a month's or a weekday's name, or AM or PM, is none
  zone,       // a zone is not Z, +hh, +hhmm or +hh:mm
  literal,    // a literal's bytes are not there
  rest,       // the text goes on after the last piece
};

// How a text lies against a format: its fields' texts, or the first piece
// it breaks.
struct FormatMatch {
  FormatMiss miss = FormatMiss::none;
  std::size_t piece = 0;                    // the piece broken, or after which the text goes on
  FormatPart part = FormatPart::literal;    // the part broken, or after which the text goes
                                            // on; where it is a literal, `literal` says which
  std::string_view literal;                 // the literal's bytes, where a literal is the part
  FormatPart before = FormatPart::literal;  // the part before a literal missed (literal
                                            // where it is the first)
  std::size_t reached = 0;         // the bytes read before the miss (the text's size where none)
  std::string_view yearText;       // an optional "-" and at least one digit
  std::string_view monthText;      // one or two digits; empty where a name gave the month
  std::string_view dayText;        // one or two digits; empty where %j gave the day of the year
  std::string_view dayOfYearText;  // one to three digits where %j gave it, else empty
  std::int32_t namedMonth = 0;     // [1, 12] where %b or %B gave the month
  // The time of day, where the format reads it: -1 where a field is not
  // read. The hour is as written, on the clock the format names.
  std::int32_t hour = -1;          // [0, 99]
  std::int32_t minute = -1;        // [0, 99]
  std::int32_t second = -1;        // [0, 99]
  bool twelveHour = false;         // the hour is read by %I, and afternoon says which half
  bool afternoon = false;          // %p read PM
  bool hasOffset = false;          // the text carries a zone (Z is +00:00)
  std::int32_t offsetHours = 0;    // [0, 99]
  std::int32_t offsetMinutes = 0;  // [0, 99]
  bool offsetIsNegative = false;
};

// Finds the year, month and day texts of `text` where `format` puts them,
// and its time and zone, reading its pieces in order: ("07.03.2023", "%d.%m.%Y") -> "2023", "03",
// "07"; ("7/3/2023", "%m/%d/%Y") -> "2023", "7", "3"; ("2023-3", "%Y-%m-%d")
// -> a literal missed after the month
FormatMatch matchFormat(std::string_view text, const DateFormat& format);

// The day of the year of `text` read under `format`, or 0 when it is no date:
// its layout first, then its year, month and day as isAYear, isAMonth and
// isADayNum judge them. ("07.03.2023", "%d.%m.%Y") -> 66, ("2023-02-29",
// "%Y-%m-%d") -> 0, ("0000-01-01", "%Y-%m-%d") -> 0 (there is no year 0)
std::int32_t dayOfTextAs(std::string_view text, const DateFormat& format);

// The date of `text` read under `format`, judged as dayOfTextAs judges it;
// its dayOfYear is 0 where it is no date. ("07.03.-44", "%d.%m.%Y") -> -44,
// 3, 7, 66
CalendarDate dateOfTextAs(std::string_view text, const DateFormat& format);

// The month whose English name, or its first three letters, `text` is, in
// any case, or 0: "mar" -> 3, "MARCH" -> 3, "Marc" -> 0
std::int32_t monthOfName(std::string_view text);
