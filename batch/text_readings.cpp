/*
 * Works out, for a date format, at which fixed offsets a text with two-digit months and days and a
 * four-digit year holds its fields and literals, or finds that it has no such layout.
 */
#include "text_readings.h"

// `layout` is written only on success.
bool commonLayoutOf(const DateFormat& format, CommonLayout& layout) {
  char literals[blockSize] = {};
  std::size_t at = 0;
  std::size_t month = 0;
  std::size_t day = 0;
  std::size_t year = 0;
  for (std::size_t i = 0; i < format.pieceCount; ++i) {
    const FormatPiece& piece = format.pieces[i];
    std::size_t size = 0;
    switch (piece.part) {
      case FormatPart::literal: {
        const std::string_view literal = format.literalOf(piece);
        // Tested before the copy, so that no literal byte is stored at or past longestCommonText.
        if (at + literal.size() > longestCommonText) return false;
        for (const char c : literal) {
          // Bytes from 0x80 up are refused whether char is signed or not.
          if (c < ' ' || c > '~' || c == '"') return false;
          literals[at++] = c;
        }
        // `at` has already moved past the literal.
        continue;
      }
      case FormatPart::month:
        month = at;
        size = monthAndDaySize;
        break;
      case FormatPart::day:
        day = at;
        size = monthAndDaySize;
        break;
      case FormatPart::year:
        year = at;
        size = commonYearDigits;
        break;
      case FormatPart::monthAbbreviation:
      case FormatPart::monthName:
        return false;
    }
    at += size;
    // Digits right after a directive that takes every digit there is would
    // be read as its own.
    const bool next = i + 1 < format.pieceCount;
    if (!piece.fixedWidth && next && format.pieces[i + 1].part == FormatPart::literal &&
        isADigit(format.literalOf(format.pieces[i + 1])[0])) {
      return false;
    }
    if (at > longestCommonText) return false;
  }
  // Month, "/", day, "/", year: offsets 0, 3 and 6, and `at` is 10.
  layout = commonLayout(at, month, day, year, literals);
  return true;
}
