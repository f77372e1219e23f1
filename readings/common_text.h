// The commonest text of a layout, read off its bytes alone: "mm/dd/yyyy",
// or "yyyy-mm-dd" under "%Y-%m-%d", with years 1000 to 9999. Its shape, the
// bytes each place allows, comes from the layout's names or the format's
// pieces; lines of it are found four at a time, and its day is read off the
// bytes of the month, the day and the year's last two digits. A test checks
// that on every month and day text crossed with every residue of the year.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "byte_classes.h"
#include "calendar.h"
#include "calendar_words.h"
#include "date_format.h"
#include "date_validation.h"

// The commonest text of a layout, read off its bytes alone: the month and
// the day two digits each, the year four digits from 1000 to 9999, and the
// layout's other bytes as they are, followed by LF, CR LF or, as a field
// holds it, anything. Every text of this shape is within the calendar's
// bounds, so only the month, the day and the leap year decide it.
inline constexpr std::size_t commonYearDigits = 4;
static_assert(commonYearDigits <= longestYearDigits, "every four-digit year is in the bounds");

// Where the commonest text of a layout has its fields, and the shapes of
// that text alone and of it as a line.
struct CommonLayout {
  std::size_t size = 0;  // the text's bytes; 0: the layout has no such text
  std::size_t monthAt = 0;
  std::size_t dayAt = 0;
  std::size_t yearAt = 0;
  LineShape textShape{};      // the text, and anything after it
  LineShape lineShapes[2]{};  // the text and LF; the text and CR LF
};

// The most bytes the commonest text may have: it, a CR and a LF fit in a block.
inline constexpr std::size_t longestCommonText = blockSize - 2;

// The layout of the commonest text of `size` bytes (at most
// longestCommonText) whose month, day and year lie at the places given and
// whose other bytes are `literals` (a byte of 0 there: a place of a field).
constexpr CommonLayout commonLayout(std::size_t size, std::size_t month, std::size_t day,
                                    std::size_t year, const char (&literals)[blockSize]) {
  CommonLayout layout;
  layout.size = size;
  layout.monthAt = month;
  layout.dayAt = day;
  layout.yearAt = year;
  LineShape text{};
  for (std::size_t i = 0; i < blockSize; ++i) {
    const auto literal = static_cast<unsigned char>(literals[i]);
    const bool inText = i < size && literal != 0;
    text.lowest[i] = inText ? literal : 0;
    text.highest[i] = inText ? literal : 255;
  }
  const auto allow = [&text](std::size_t at, char lowest, char highest) {
    text.lowest[at] = static_cast<unsigned char>(lowest);
    text.highest[at] = static_cast<unsigned char>(highest);
  };
  for (std::size_t i = 0; i < monthAndDaySize; ++i) {
    allow(month + i, '0', '9');
    allow(day + i, '0', '9');
  }
  allow(year, '1', '9');  // no leading zero: a year from 1000 on
  for (std::size_t i = 1; i < commonYearDigits; ++i) allow(year + i, '0', '9');
  layout.textShape = text;
  layout.lineShapes[0] = layout.lineShapes[1] = text;
  const auto end = [](LineShape& shape, std::size_t at, char byte) {
    shape.lowest[at] = shape.highest[at] = static_cast<unsigned char>(byte);
  };
  end(layout.lineShapes[0], size, '\n');
  end(layout.lineShapes[1], size, '\r');
  end(layout.lineShapes[1], size + 1, '\n');
  return layout;
}

// The commonest text of the layout of every date text, "mm/dd/yyyy", from
// the layout's names.
inline constexpr CommonLayout dateTextLayout = [] {
  char slashes[blockSize] = {};
  slashes[firstSlashAt] = '/';
  slashes[secondSlashAt] = '/';
  return commonLayout(yearAt + commonYearDigits, monthAt, dayAt, yearAt, slashes);
}();
static_assert(dateTextLayout.size + 2 <= blockSize && dateTextLayout.size == 10,
              "a text and its CR LF fit in a block");
static_assert(dateTextLayout.lineShapes[1].lowest[10] == '\r' &&
              dateTextLayout.textShape.lowest[yearAt] == '1' &&
              dateTextLayout.textShape.highest[dayAt] == '9' &&
              dateTextLayout.textShape.lowest[firstSlashAt] == '/');

// The commonest text of a format, where it has one: every directive %m, %d
// or %Y, and every literal byte printable ASCII other than a double quote
// (which CSV would take for its own), in at most longestCommonText bytes.
// (No format has a literal digit right after a directive that takes every
// digit there is: compileFormat refuses it.) Size 0 where there is none.
// "%Y-%m-%d" -> "yyyy-mm-dd"; "%d %b %Y" -> none
constexpr CommonLayout commonLayoutOf(const DateFormat& format) {
  char literals[blockSize] = {};
  std::size_t at = 0;
  std::size_t places[3] = {};  // of the year, the month and the day
  for (std::size_t i = 0; i < format.pieceCount; ++i) {
    const FormatPiece& piece = format.pieces[i];
    if (piece.part == FormatPart::literal) {
      const std::string_view literal = format.literalOf(piece);
      if (at + literal.size() > longestCommonText) return {};
      for (const char c : literal) {
        if (c < ' ' || c > '~' || c == '"') return {};
        literals[at++] = c;
      }
      continue;
    }
    if (piece.part != FormatPart::year && piece.part != FormatPart::month &&
        piece.part != FormatPart::day) {
      return {};
    }
    const bool year = piece.part == FormatPart::year;
    places[year ? 0 : piece.part == FormatPart::month ? 1 : 2] = at;
    at += year ? commonYearDigits : monthAndDaySize;
    if (at > longestCommonText) return {};
  }
  return commonLayout(at, places[1], places[2], places[0], literals);
}

// The same layout as `layout`'s: the same places of the same bytes.
inline bool sameLayout(const CommonLayout& a, const CommonLayout& b) {
  return a.size == b.size && a.monthAt == b.monthAt && a.dayAt == b.dayAt && a.yearAt == b.yearAt &&
         std::memcmp(a.textShape.lowest, b.textShape.lowest, blockSize) == 0 &&
         std::memcmp(a.textShape.highest, b.textShape.highest, blockSize) == 0;
}

// The shape of a record that starts with the commonest text of a layout and
// the delimiter: "03/01/2000," with ','.
inline LineShape commonFieldShape(const CommonLayout& layout, char delimiter) {
  LineShape shape = layout.textShape;
  shape.lowest[layout.size] = shape.highest[layout.size] = static_cast<unsigned char>(delimiter);
  return shape;
}

// Whether no byte of the commonest text can be `byte`: a delimiter that
// lies outside it ends the text's field right after it.
inline bool isOutsideCommonText(const CommonLayout& layout, char byte) {
  const auto value = static_cast<unsigned char>(byte);
  for (std::size_t i = 0; i < layout.size; ++i) {
    if (value >= layout.textShape.lowest[i] && value <= layout.textShape.highest[i]) return false;
  }
  return true;
}

// Lines of the commonest shape are judged commonRun at a time, when that
// many of them follow each other with the same ending. A look for such a
// run reads this many bytes from the start of its first line.
inline constexpr std::size_t commonRun = 4;
constexpr std::size_t commonRunBytes(const CommonLayout& layout) {
  return (commonRun - 1) * (layout.size + 2) + blockSize;
}

// The size of each line, its LF included, when commonRun lines of the
// commonest shape with the same ending start at `bytes`
// (commonRunBytes(layout) long): its size + 1, or + 2 with CR LF; else 0.
// "03/01/2000\n" four times -> 11; three times, then "3/1/2000\n" -> 0
inline std::size_t commonRunLineSize(const char* bytes, const CommonLayout& layout) {
  const bool crlf = bytes[layout.size] == '\r';
  const std::size_t lineSize = layout.size + 1 + crlf;
  return allHaveShape(bytes, commonRun, lineSize, layout.lineShapes[crlf]) ? lineSize : 0;
}

// Whether the month and the day of `layout` lie as a date text's do, one
// after the other, from a place that leaves a word of them within a block:
// mm/dd/yyyy, and yyyy-mm-dd from its fifth byte on.
constexpr bool hasMonthAndDayAsDateTexts(const CommonLayout& layout) {
  return layout.monthAt >= monthAt && layout.dayAt == layout.monthAt + (dayAt - monthAt) &&
         layout.monthAt - monthAt + sizeof(std::uint64_t) <= blockSize;
}

// The day of the year of a text of the commonest shape of `layout`, as
// dayOfText or dayOfTextAs gives it: "03/01/2000" -> 61, "02/29/2001" -> 0;
// under "%Y-%m-%d", "2000-03-01" -> 61. A block from `text` on is readable,
// as the test of its shape reads it. The month and the day are read off a
// word where they lie as date texts have them, or moved there first.
[[gnu::always_inline]] inline std::int32_t dayOfCommonText(const char* text,
                                                           const CommonLayout& layout) {
  const auto code = [text](std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(text[at])};
  };
  const std::size_t yearEnd = layout.yearAt + commonYearDigits;
  const std::int32_t residue = residueOfLastDigits(code(yearEnd - 2), code(yearEnd - 1));
  const std::uint64_t head = hasMonthAndDayAsDateTexts(layout)
                                 ? firstEightBytes(text + (layout.monthAt - monthAt))
                                 : twoBytes(text + layout.monthAt) << (8 * monthAt) |
                                       twoBytes(text + layout.dayAt) << (8 * dayAt);
  return dayOfMonthAndDay(head, isALeapYear(residue, false));
}
