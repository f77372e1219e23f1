#include "date_format.h"

#include <cstring>

#include "date_validation.h"
#include "day_of_year.h"

namespace {

// How many digits `text` has from its byte `from` on (at most its size).
std::size_t leadingDigits(std::string_view text, std::size_t from) {
  std::size_t count = 0;
  while (from + count < text.size() && isADigit(text[from + count])) ++count;
  return count;
}

constexpr std::string_view monthNames[] = {"january",   "february", "march",    "april",
                                           "may",       "june",     "july",     "august",
                                           "september", "october",  "november", "december"};

// Whether `text` starts with the bytes of `front`: the standard
// starts_with, without the throwing cut it makes first.
bool startsWith(std::string_view text, std::string_view front) {
  return text.size() >= front.size() &&
         (front.empty() || std::memcmp(text.data(), front.data(), front.size()) == 0);
}

// Whether `text` starts with `lower` in any case of its ASCII letters.
bool startsWithIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const char c = text[i];
    const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    if (folded != lower[i]) return false;
  }
  return true;
}

// The month whose English name, or its first three letters, `text`
// starts with, in any case, and that name's size; 0 where there is none.
// No month's name starts another's, so at most one is found.
std::int32_t monthAtStart(std::string_view text, bool wholeName, std::size_t& size) {
  for (std::int32_t month = 1; month <= 12; ++month) {
    const std::string_view name = monthNames[month - 1];
    const std::string_view written(name.data(), wholeName ? name.size() : 3);
    if (startsWithIgnoringCase(text, written)) {
      size = written.size();
      return month;
    }
  }
  return 0;
}

}  // namespace

std::int32_t monthOfName(std::string_view text, bool wholeName) {
  std::size_t size = 0;
  const std::int32_t month = monthAtStart(text, wholeName, size);
  return size == text.size() ? month : 0;
}

FormatMatch matchFormat(std::string_view text, const DateFormat& format) {
  FormatMatch match;
  const auto missed = [&match](FormatMiss miss, std::size_t piece) {
    match.miss = miss;
    match.piece = piece;
    return match;
  };
  // What the pieces read so far leave of the text: each piece's text is
  // cut off its front, in cuts no longer than what is left.
  std::string_view rest = text;
  for (std::size_t i = 0; i < format.pieceCount; ++i) {
    const FormatPiece& piece = format.pieces[i];
    switch (piece.part) {
      case FormatPart::literal: {
        const std::string_view literal = format.literalOf(piece);
        if (!startsWith(rest, literal)) return missed(FormatMiss::literal, i);
        rest.remove_prefix(literal.size());
        break;
      }
      case FormatPart::year: {
        const std::size_t sign = rest.starts_with('-') ? 1 : 0;
        std::size_t digits = leadingDigits(rest, sign);
        if (piece.fixedWidth ? digits < 4 : digits == 0) return missed(FormatMiss::digits, i);
        if (piece.fixedWidth) digits = 4;
        match.yearText = {rest.data(), sign + digits};
        rest.remove_prefix(sign + digits);
        break;
      }
      case FormatPart::month:
      case FormatPart::day: {
        std::size_t digits = leadingDigits(rest, 0);
        if (piece.fixedWidth ? digits < 2 : digits - 1 >= 2) return missed(FormatMiss::digits, i);
        if (piece.fixedWidth) digits = 2;
        (piece.part == FormatPart::month ? match.monthText : match.dayText) = {rest.data(), digits};
        rest.remove_prefix(digits);
        break;
      }
      case FormatPart::dayOfYear: {
        const std::size_t width = fixedDigitsOf(piece.part);
        std::size_t digits = leadingDigits(rest, 0);
        if (piece.fixedWidth ? digits < width : digits - 1 >= width) {
          return missed(FormatMiss::digits, i);
        }
        if (piece.fixedWidth) digits = width;
        match.dayOfYearText = {rest.data(), digits};
        rest.remove_prefix(digits);
        break;
      }
      case FormatPart::monthAbbreviation:
      case FormatPart::monthName: {
        // The name, then whatever the format has after it: "Marcha" is
        // March under "%Ba".
        std::size_t letters = 0;
        match.namedMonth = monthAtStart(rest, piece.part == FormatPart::monthName, letters);
        if (match.namedMonth == 0) return missed(FormatMiss::name, i);
        rest.remove_prefix(letters);
        break;
      }
    }
  }
  if (!rest.empty()) return missed(FormatMiss::rest, format.pieceCount - 1);
  return match;
}

CalendarDate dateOfTextAs(std::string_view text, const DateFormat& format) {
  const FormatMatch match = matchFormat(text, format);
  // Checks first, as isADate makes them: the layout, the year, the month,
  // then the day within the month of that year.
  if (match.miss != FormatMiss::none || !isAYear(match.yearText)) return {};
  const std::int32_t year = fieldValue(match.yearText);
  const bool yearIsNegative = match.yearText[0] == '-';
  if (!match.dayOfYearText.empty()) {
    if (!isADayOfYear(match.dayOfYearText, year, yearIsNegative)) return {};
    return dateOfDay(year, fieldValue(match.dayOfYearText));
  }
  std::int32_t month = match.namedMonth;
  if (month == 0) {
    if (!isAMonth(match.monthText)) return {};
    month = fieldValue(match.monthText);
  }
  if (!isADayNum(match.dayText, year, month, yearIsNegative)) return {};
  const std::int32_t day = fieldValue(match.dayText);
  return {year, month, day,
          yearIsNegative ? negativeDaysThisYear(day, month, year)
                         : positiveDaysThisYear(day, month, year)};  // [1, 366]
}

std::int32_t dayOfTextAs(std::string_view text, const DateFormat& format) {
  return dateOfTextAs(text, format).dayOfYear;
}
