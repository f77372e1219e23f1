// Why a record is no date, in words for someone who never read the manual.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "date_format.h"
#include "escape.h"

// The most bytes a reason takes.
inline constexpr std::size_t longestReason = 112;

// What a text that is judged stands for: a whole line, or one field of a record.
enum class TextKind { line, field };

// Appends why `text`, which dayOfText rejects, is no date, and returns the
// end. The reason is found by the validators themselves, field by field in
// the order they judge them, so it names the first rule the text breaks:
// "02/29/-4" -> "-4 is not a leap year: February has 28 days; before year 1
// the leap years are -1, -5, -9, ...", "13/01/2000" -> "there is no month 13",
// ("", field) -> "an empty field"
char* putReason(char* out, std::string_view text, TextKind kind = TextKind::line);

// The most bytes a reason under a format takes besides the format and a
// literal of it as messages show them (putShownFormat).
inline constexpr std::size_t longestReasonAsBesidesFormat = 80;

// The most bytes a reason under a format takes.
inline constexpr std::size_t longestReasonAs =
    std::max(longestReason, longestReasonAsBesidesFormat + 2 * longestShownFormat);

// Appends why `text`, which dayOfTextAs rejects under `format`, is no date,
// and returns the end: the first piece of the format it breaks, named with
// the format as messages show it (`shownFormat`, which putShownFormat
// made), or else the first rule of the calendar, as putReason names it.
// ("07/03/2023", "%d.%m.%Y") -> "not of the form %d.%m.%Y: no \".\" after
// the day"; ("2023-13-01", "%Y-%m-%d") -> "there is no month 13";
// ("7/0/2023", "%m/%d/%Y") -> "there is no day 0"
char* putReasonAs(char* out, std::string_view text, const DateFormat& format,
                  std::string_view shownFormat, TextKind kind = TextKind::line);

// The most bytes a format's fault takes.
inline constexpr std::size_t longestFormatFault = 80;

// Appends why `format` is none, as compileFormat found it (`check`), and
// returns the end: ("%d/%m/%y", twoDigitYear at 6) -> "%y is a year of two
// digits, whose century is unsaid; use %Y"; ("%m/%d", noYear) -> "no %Y"
char* putFormatFault(char* out, std::string_view format, FormatCheck check);

// Why a text longer than a date may be is none: 131071 -> "longer than 131071 bytes"
char* putTooLongReason(char* out, std::size_t maxLength);

// Why a record of `fields` fields has no date in field `wanted`:
// (3, 2) -> "the record has no field 3, only 2"
char* putNoFieldReason(char* out, std::uint64_t wanted, std::uint64_t fields);

// Why a record whose quotes the input ended inside has no date.
char* putOpenQuotesReason(char* out);
