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
  literal,            // bytes that stand for themselves ("%%" is one "%")
  year,               // %Y: an optional "-", then digits
  month,              // %m: one or two digits
  monthAbbreviation,  // %b: an English month's first three letters, in any case
  monthName,          // %B: an English month's whole name, in any case
  day,                // %d: one or two digits
  dayOfYear,          // %j: one to three digits, the day of the year (an ordinal date)
};

// One piece of a format. A directive that touches another one, with no byte
// between them ("%Y%m%d"), takes its fixed width: %Y four digits after an
// optional "-", %m and %d two, %j three. Elsewhere %Y takes every digit
// there is, %m and %d one or two, and %j one to three.
struct FormatPiece {
  FormatPart part = FormatPart::literal;
  bool fixedWidth = false;
  std::uint16_t literalAt = 0;    // a literal's bytes: DateFormat::literals from here,
  std::uint16_t literalSize = 0;  // this many, at least one
};

// The longest format read, and the most pieces one can have: three
// directives and a literal before, between and after them.
inline constexpr std::size_t longestFormat = 256;
inline constexpr std::size_t mostFormatPieces = 7;

struct DateFormat {
  std::array<FormatPiece, mostFormatPieces> pieces{};
  std::size_t pieceCount = 0;
  std::array<char, longestFormat> literals{};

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
  unknownDirective,   // any other directive than %Y %m %b %B %d %j %%
  noYear,             // no %Y
  noMonth,            // no %m, %b or %B
  noDay,              // no %d
  twice,              // the year, the month or the day named a second time
  dayOfYearAndMonth,  // %j with a month or a day of the month: which one holds is unsaid
  lineBreak,          // a LF or a CR, which no text of a line holds where it matters
  digitAfterField,    // a digit right after %Y, %m or %d of no fixed width, which
                      // that directive would read as its own: no text matches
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
    case 'j': return FormatPart::dayOfYear;
    default: return FormatPart::literal;
  }
}

// Which of the year (1), the month (2), the day (4) and the day of the
// year (8) a part names.
constexpr unsigned fieldOf(FormatPart part) {
  switch (part) {
    case FormatPart::year: return 1;
    case FormatPart::day: return 4;
    case FormatPart::dayOfYear: return 8;
    case FormatPart::literal: return 0;
    default: return 2;
  }
}

// Whether a part is read as digits: %Y, %m, %d and %j. monthName -> false
constexpr bool takesDigits(FormatPart part) {
  return part == FormatPart::year || part == FormatPart::month || part == FormatPart::day ||
         part == FormatPart::dayOfYear;
}

// The digits a part of fixed width takes: %Y four after its sign, %j three,
// %m and %d two.
constexpr std::size_t fixedDigitsOf(FormatPart part) {
  return part == FormatPart::year ? 4 : part == FormatPart::dayOfYear ? 3 : 2;
}

// Reads `text` into `format`: "%d.%m.%Y" -> none; "%d/%m/%y" -> twoDigitYear
// at 6; "%m/%d" -> noYear; "%Y-%m-%d %m" -> twice at 9; "%d.%m.%Y\n" ->
// lineBreak at 8; "%d-%m1%Y" -> digitAfterField at 3; "%Y-%j" -> none, an
// ordinal date; "%Y-%j %d" -> dayOfYearAndMonth at 6. Usable at compile
// time, so that the readings may know a format in advance.
constexpr FormatCheck compileFormat(std::string_view text, DateFormat& format) {
  format = DateFormat{};
  if (text.size() > longestFormat) return {FormatFault::tooLong, longestFormat};
  unsigned seen = 0;
  std::size_t literalBytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    FormatPart part = FormatPart::literal;
    if (text[i] == '%') {
      if (i + 1 == text.size()) return {FormatFault::lonePercent, i};
      const char letter = text[i + 1];
      part = partOf(letter);
      if (part == FormatPart::literal && letter != '%') {
        return {letter == 'y' ? FormatFault::twoDigitYear : FormatFault::unknownDirective, i};
      }
      if ((seen & fieldOf(part)) != 0) return {FormatFault::twice, i};
      seen |= fieldOf(part);
      if ((seen & 8) != 0 && (seen & 6) != 0) return {FormatFault::dayOfYearAndMonth, i};
      ++i;  // "%%" is the byte '%', read below as a literal
    }
    FormatPiece* const last =
        format.pieceCount == 0 ? nullptr : &format.pieces[format.pieceCount - 1];
    if (part == FormatPart::literal) {
      // A line ends at a LF, and a CR before it is dropped: a format that
      // holds either would join lines or never match.
      if (text[i] == '\n' || text[i] == '\r') return {FormatFault::lineBreak, i};
      // A directive of no fixed width reads every digit that follows it.
      if (last != nullptr && takesDigits(last->part) && !last->fixedWidth && text[i] >= '0' &&
          text[i] <= '9') {
        return {FormatFault::digitAfterField, i - 2};
      }
      format.literals[literalBytes] = text[i];
      if (last != nullptr && last->part == FormatPart::literal) {
        ++last->literalSize;
      } else {
        // At most four literals among three directives, each named once.
        format.pieces[format.pieceCount++] = {FormatPart::literal, false,
                                              static_cast<std::uint16_t>(literalBytes), 1};
      }
      ++literalBytes;
      continue;
    }
    FormatPiece& piece = format.pieces[format.pieceCount++];
    piece.part = part;
    if (last != nullptr && last->part != FormatPart::literal) {
      last->fixedWidth = true;
      piece.fixedWidth = true;
    }
  }
  if ((seen & 1) == 0) return {FormatFault::noYear, text.size()};
  if ((seen & 8) != 0) return {};  // an ordinal date: the year and its day
  if ((seen & 2) == 0) return {FormatFault::noMonth, text.size()};
  if ((seen & 4) == 0) return {FormatFault::noDay, text.size()};
  return {};
}

// A format read at compile time: formatOf("%Y-%m-%d")
constexpr DateFormat formatOf(std::string_view text) {
  DateFormat format;
  return compileFormat(text, format).fault == FormatFault::none ? format : DateFormat{};
}

// Where a text breaks a format's layout, before its values are judged.
enum class FormatMiss : std::uint8_t {
  none,     // the text has the layout: its year, month and day texts are found
  digits,   // a year, month or day is not the digits its directive takes
  name,     // a month's name or abbreviation is none
  literal,  // a literal's bytes are not there
  rest,     // the text goes on after the last piece
};

// How a text lies against a format: its fields' texts, or the first piece
// it breaks.
struct FormatMatch {
  FormatMiss miss = FormatMiss::none;
  std::size_t piece = 0;           // the piece broken, or after which the text goes on
  std::string_view yearText;       // an optional "-" and at least one digit
  std::string_view monthText;      // one or two digits; empty where a name gave the month
  std::string_view dayText;        // one or two digits; empty where %j gave the day of the year
  std::string_view dayOfYearText;  // one to three digits where %j gave it, else empty
  std::int32_t namedMonth = 0;     // [1, 12] where %b or %B gave the month
};

// Finds the year, month and day texts of `text` where `format` puts them,
// reading its pieces in order: ("07.03.2023", "%d.%m.%Y") -> "2023", "03",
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
// any case, or 0: ("mar", false) -> 3, ("MARCH", true) -> 3, ("Mar", true) -> 0
std::int32_t monthOfName(std::string_view text, bool wholeName);
