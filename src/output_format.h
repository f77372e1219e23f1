// Writing a date as an output format lays it out, the way date +FORMAT and
// strftime write one: "%Y-%j" writes "2023-066". A format is read once, into
// an OutputFormat that holds its pieces in order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calendar.h"

// What a piece of an output format writes.
enum class OutputPart : std::uint8_t {
  literal,            // bytes that stand for themselves ("%%" is one "%")
  dayOfYear,          // %j: the day of the year, three digits (%-j: as few as it takes)
  year,               // %Y: the year, "-" before one below 1, at least four digits (%-Y:
                      // as few as it takes)
  month,              // %m: two digits (%-m: one or two)
  dayOfMonth,         // %d: two digits (%-d: one or two)
  monthAbbreviation,  // %b: the English month's first three letters, "Mar"
  monthName,          // %B: its whole name, "March"
  isoDate,            // %F: %Y-%m-%d
};

// One piece of an output format.
struct OutputPiece {
  OutputPart part = OutputPart::literal;
  bool padded = true;             // a number in its full width; "%-" writes it unpadded
  std::uint16_t literalAt = 0;    // a literal's bytes: OutputFormat::literals from here,
  std::uint16_t literalSize = 0;  // this many, at least one
};

// The longest output format read; no format has more pieces than bytes.
inline constexpr std::size_t longestOutputFormat = 256;

struct OutputFormat {
  std::array<OutputPiece, longestOutputFormat> pieces{};
  std::size_t pieceCount = 0;
  std::array<char, longestOutputFormat> literals{};

  // The bytes of a literal piece.
  constexpr std::string_view literalOf(const OutputPiece& piece) const {
    return {literals.data() + piece.literalAt, piece.literalSize};
  }
};

// Why an output format cannot be read.
enum class OutputFault : std::uint8_t {
  none,
  tooLong,           // longer than longestOutputFormat bytes
  lonePercent,       // a "%", or "%-", at its end
  unknownDirective,  // any other directive than %j %Y %m %d %b %B %F %%, or a "-" before
                     // one that is no number
  lineBreak,         // a LF or a CR, which would break the answers' lines
};

// An output format's fault, and where the directive at fault starts in it.
struct OutputCheck {
  OutputFault fault = OutputFault::none;
  std::size_t at = 0;
};

// Reads `text` into `format`: "%Y-%j" -> none; "%Y-%q" -> unknownDirective
// at 3; "%-b" -> unknownDirective at 0; "%j\n" -> lineBreak at 2.
OutputCheck compileOutputFormat(std::string_view text, OutputFormat& format);

// Whether the format writes the day of the year alone, besides literals, so
// that a table of the 366 answers holds every answer: "%j" -> true, "%F" -> false
bool writesDayAlone(const OutputFormat& format);

// The most bytes the format writes for any date, from its piece `from` on:
// "%Y-%j" -> 14
std::size_t longestOutputOf(const OutputFormat& format, std::size_t from = 0);

// Writes `date` (which must be one) at `out` as the format lays it out, and
// returns the end: ("%Y-%j", March 7 of 2023) -> "2023-066"; ("%-d %B %-Y",
// March 15 of -44) -> "15 March -44"
// From the piece `from` on, where the pieces before it are written
// otherwise.
char* putDate(char* out, const OutputFormat& format, const CalendarDate& date,
              std::size_t from = 0);

// Whether the format is %Y, then what writes the day of the year alone:
// "%Y-%j" -> true; "%Y%m" -> false; "%-Y-%j" -> false
bool writesYearThenDay(const OutputFormat& format);

// Whether the format is %Y (or %F), then what writes the day of the year,
// the month and the day of the month alone, so that what follows a year of
// four digits depends on the day and on whether the year is a leap year:
// "%F" -> true; "%Y-%j" -> true; "%Y %B %-d" -> true; "%-Y-%j" -> false;
// "%Y/%Y" -> false
bool writesYearThenDateOfYear(const OutputFormat& format);

// The most bytes the format writes after a year of four digits that it
// writes first (writesYearThenDateOfYear): "%F" -> 6; "%Y-%j" -> 4
std::size_t longestAfterYear(const OutputFormat& format);

// What is wrong with an output format, in words: "%q is not one of %j %Y %m
// %d %b %B %F %%, and %-j %-Y %-m %-d". At most longestOutputFault bytes.
inline constexpr std::size_t longestOutputFault = 96;
char* putOutputFault(char* out, std::string_view format, OutputCheck check);
