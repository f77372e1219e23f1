// The commonest ordinal date of a format, read off its bytes alone:
// "yyyy-jjj" under "%Y-%j", or "yyyyjjj" under "%Y%j", a year of four digits
// from 1000 to 9999 and the day of the year in three digits. Its shape, the
// bytes each place allows, comes from the format's pieces; its day is the
// three digits' value where its year has that many days, and whether the
// year is a leap year is read off the year's last two digits. A test checks
// that on every day text crossed with every residue of the year, and every
// byte value in every place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byte_classes.h"
#include "calendar.h"
#include "calendar_words.h"
#include "common_text.h"
#include "date_format.h"

// The digits of a day of the year in the commonest ordinal text: every day,
// 1 to 366, in three.
inline constexpr std::size_t ordinalDayDigits = 3;
static_assert(decimalDigits(commonDaysBeforeMonth[12] + 1) == ordinalDayDigits,
              "a day of the year takes three digits");

// Where the commonest ordinal text of a format has its year and its day,
// and the shapes of that text alone and of it as a line.
struct OrdinalLayout {
  std::size_t size = 0;  // the text's bytes; 0: the format has no such text
  std::size_t yearAt = 0;
  std::size_t dayAt = 0;
  LineShape textShape{};      // the text, and anything after it
  LineShape lineShapes[2]{};  // the text and LF; the text and CR LF
};

// The commonest ordinal text of a format, where it has one: its directives
// %Y and %j once each and nothing else, its literal bytes printable ASCII
// other than a double quote, in at most longestCommonText bytes.
// "%Y-%j" -> "yyyy-jjj"; "%Y%j" -> "yyyyjjj"; "%Y-%m-%d" -> none
constexpr OrdinalLayout ordinalLayoutOf(const DateFormat& format) {
  OrdinalLayout layout;
  LineShape text{};
  for (std::size_t i = 0; i < blockSize; ++i) text.highest[i] = 255;
  const auto allow = [&text](std::size_t at, unsigned char lowest, unsigned char highest) {
    text.lowest[at] = lowest;
    text.highest[at] = highest;
  };
  std::size_t at = 0;
  bool year = false;
  bool day = false;
  for (std::size_t i = 0; i < format.pieceCount; ++i) {
    const FormatPiece& piece = format.pieces[i];
    if (piece.part == FormatPart::literal) {
      for (const char c : format.literalOf(piece)) {
        if (c < ' ' || c > '~' || c == '"' || at >= longestCommonText) return {};
        allow(at, static_cast<unsigned char>(c), static_cast<unsigned char>(c));
        ++at;
      }
      continue;
    }
    const bool isYear = piece.part == FormatPart::year;
    if ((!isYear && piece.part != FormatPart::dayOfYear) || (isYear ? year : day)) return {};
    const std::size_t digits = isYear ? commonYearDigits : ordinalDayDigits;
    if (at + digits > longestCommonText) return {};
    if (isYear) {
      year = true;
      layout.yearAt = at;
      allow(at, '1', '9');  // no leading zero: a year from 1000 on
      for (std::size_t k = 1; k < digits; ++k) allow(at + k, '0', '9');
    } else {
      day = true;
      layout.dayAt = at;
      for (std::size_t k = 0; k < digits; ++k) allow(at + k, '0', '9');
    }
    at += digits;
  }
  if (!year || !day) return {};
  layout.size = at;
  layout.textShape = text;
  layout.lineShapes[0] = layout.lineShapes[1] = text;
  const auto end = [](LineShape& shape, std::size_t place, char byte) {
    shape.lowest[place] = shape.highest[place] = static_cast<unsigned char>(byte);
  };
  end(layout.lineShapes[0], at, '\n');
  end(layout.lineShapes[1], at, '\r');
  end(layout.lineShapes[1], at + 1, '\n');
  return layout;
}
static_assert(ordinalLayoutOf(formatOf("%Y-%j")).size == 8 &&
              ordinalLayoutOf(formatOf("%Y-%j")).dayAt == 5 &&
              ordinalLayoutOf(formatOf("%j.%Y")).yearAt == 4 &&
              ordinalLayoutOf(formatOf("%Y%j")).size == 7 &&
              ordinalLayoutOf(formatOf("%Y-%m-%d")).size == 0 &&
              ordinalLayoutOf(formatOf("%Y-%j")).lineShapes[1].lowest[8] == '\r');

// The day of the year of a text of the commonest ordinal shape of
// `layout`, as dayOfTextAs gives it, and whether its year is a leap year
// (`leap`): "2024-366" -> 366, leap; "2023-366" -> 0; "2023-066" -> 66.
[[gnu::always_inline]] inline std::int32_t dayOfOrdinalText(const char* text,
                                                            const OrdinalLayout& layout,
                                                            bool& leap) {
  const auto digit = [text](std::size_t at) {
    return static_cast<std::int32_t>(static_cast<unsigned char>(text[at]) & 0x0f);
  };
  const auto code = [text](std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(text[at])};
  };
  const std::size_t yearEnd = layout.yearAt + commonYearDigits;
  leap = isLeapResidue(residueOfLastDigits(code(yearEnd - 2), code(yearEnd - 1)), false);
  static_assert(ordinalDayDigits == 3, "a day of the year is read as three digits");
  const std::int32_t day =
      (digit(layout.dayAt) * 10 + digit(layout.dayAt + 1)) * 10 + digit(layout.dayAt + 2);
  const auto days = static_cast<std::uint32_t>(commonDaysBeforeMonth[12] + (leap ? 1 : 0));
  // Subtracted unsigned: day 0 is no day.
  return static_cast<std::uint32_t>(day) - 1u < days ? day : 0;  // [0, 366]
}

// The same layout as `b`'s: the same places of the same bytes.
inline bool sameLayout(const OrdinalLayout& a, const OrdinalLayout& b) {
  return a.size == b.size && a.yearAt == b.yearAt && a.dayAt == b.dayAt &&
         std::memcmp(a.textShape.lowest, b.textShape.lowest, blockSize) == 0 &&
         std::memcmp(a.textShape.highest, b.textShape.highest, blockSize) == 0;
}
