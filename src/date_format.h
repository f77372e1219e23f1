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

// What a piece of a format stands for.
enum class FormatPart : std::uint8_t {
  literal,            // bytes that stand for themselves ("%%" is one "%")
  year,               // %Y: an optional "-", then digits
  month,              // %m: one or two digits
  monthAbbreviation,  // %b: an English month's first three letters, in any case
  monthName,          // %B: an English month's whole name, in any case
  day,                // %d: one or two digits
};

// One piece of a format. A directive that touches another one, with no byte
// between them ("%Y%m%d"), takes its fixed width: %Y four digits after an
// optional "-", %m and %d two. Elsewhere %Y takes every digit there is, and
// %m and %d one or two.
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
  tooLong,           // longer than longestFormat bytes
  lonePercent,       // a "%" at its end
  twoDigitYear,      // %y: which century is meant cannot be told
  unknownDirective,  // any other directive than %Y %m %b %B %d %%
  noYear,            // no %Y
  noMonth,           // no %m, %b or %B
  noDay,             // no %d
  twice,             // the year, the month or the day named a second time
};

// A format's fault, and where the directive at fault starts in it.
struct FormatCheck {
  FormatFault fault = FormatFault::none;
  std::size_t at = 0;
};

// Reads `text` into `format`: "%d.%m.%Y" -> none; "%d/%m/%y" -> twoDigitYear
// at 6; "%m/%d" -> noYear; "%Y-%m-%d %m" -> twice at 9
FormatCheck compileFormat(std::string_view text, DateFormat& format);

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
  std::size_t piece = 0;       // the piece broken, or after which the text goes on
  std::string_view yearText;   // an optional "-" and at least one digit
  std::string_view monthText;  // one or two digits; empty where a name gave the month
  std::string_view dayText;    // one or two digits
  std::int32_t namedMonth = 0; // [1, 12] where %b or %B gave the month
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

// The month whose English name, or its first three letters, `text` is, in
// any case, or 0: ("mar", false) -> 3, ("MARCH", true) -> 3, ("Mar", true) -> 0
std::int32_t monthOfName(std::string_view text, bool wholeName);
