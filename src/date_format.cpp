#include "date_format.h"

#include "date_validation.h"
#include "day_of_year.h"

namespace {

// The part a directive's letter names, or literal where it names none.
FormatPart partOf(char letter) {
  switch (letter) {
    case 'Y': return FormatPart::year;
    case 'm': return FormatPart::month;
    case 'b': return FormatPart::monthAbbreviation;
    case 'B': return FormatPart::monthName;
    case 'd': return FormatPart::day;
    default: return FormatPart::literal;
  }
}

// Which of the year, the month and the day a directive names.
enum Field : unsigned { yearField = 1, monthField = 2, dayField = 4 };
unsigned fieldOf(FormatPart part) {
  switch (part) {
    case FormatPart::year: return yearField;
    case FormatPart::day: return dayField;
    case FormatPart::literal: return 0;
    default: return monthField;
  }
}

// How many digits `text` starts with.
std::size_t leadingDigits(std::string_view text) {
  std::size_t count = 0;
  while (count < text.size() && isADigit(text[count])) ++count;
  return count;
}

// How many ASCII letters `text` starts with.
std::size_t leadingLetters(std::string_view text) {
  std::size_t count = 0;
  while (count < text.size() && ((text[count] | 0x20) >= 'a' && (text[count] | 0x20) <= 'z')) {
    ++count;
  }
  return count;
}

constexpr std::string_view monthNames[] = {"january", "february", "march",     "april",
                                           "may",     "june",     "july",      "august",
                                           "september", "october", "november", "december"};

// Whether `text` is `lower` in any case of its ASCII letters.
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    if (folded != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::int32_t monthOfName(std::string_view text, bool wholeName) {
  for (std::int32_t month = 1; month <= 12; ++month) {
    const std::string_view name = monthNames[month - 1];
    if (equalsIgnoringCase(text, wholeName ? name : name.substr(0, 3))) return month;
  }
  return 0;
}

FormatCheck compileFormat(std::string_view text, DateFormat& format) {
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
      ++i;  // "%%" is the byte '%', read below as a literal
    }
    FormatPiece* const last =
        format.pieceCount == 0 ? nullptr : &format.pieces[format.pieceCount - 1];
    if (part == FormatPart::literal) {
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
  if ((seen & yearField) == 0) return {FormatFault::noYear, text.size()};
  if ((seen & monthField) == 0) return {FormatFault::noMonth, text.size()};
  if ((seen & dayField) == 0) return {FormatFault::noDay, text.size()};
  return {};
}

FormatMatch matchFormat(std::string_view text, const DateFormat& format) {
  FormatMatch match;
  const auto missed = [&match](FormatMiss miss, std::size_t piece) {
    match.miss = miss;
    match.piece = piece;
    return match;
  };
  std::size_t at = 0;
  for (std::size_t i = 0; i < format.pieceCount; ++i) {
    const FormatPiece& piece = format.pieces[i];
    const std::string_view rest = text.substr(at);
    switch (piece.part) {
      case FormatPart::literal: {
        const std::string_view literal = format.literalOf(piece);
        if (!rest.starts_with(literal)) return missed(FormatMiss::literal, i);
        at += literal.size();
        break;
      }
      case FormatPart::year: {
        const std::size_t sign = rest.starts_with('-') ? 1 : 0;
        std::size_t digits = leadingDigits(rest.substr(sign));
        if (piece.fixedWidth ? digits < 4 : digits == 0) return missed(FormatMiss::digits, i);
        if (piece.fixedWidth) digits = 4;
        match.yearText = rest.substr(0, sign + digits);
        at += sign + digits;
        break;
      }
      case FormatPart::month:
      case FormatPart::day: {
        std::size_t digits = leadingDigits(rest);
        if (piece.fixedWidth ? digits < 2 : digits - 1 >= 2) return missed(FormatMiss::digits, i);
        if (piece.fixedWidth) digits = 2;
        (piece.part == FormatPart::month ? match.monthText : match.dayText) = rest.substr(0, digits);
        at += digits;
        break;
      }
      case FormatPart::monthAbbreviation:
      case FormatPart::monthName: {
        const bool wholeName = piece.part == FormatPart::monthName;
        const std::size_t letters = wholeName ? leadingLetters(rest) : 3;
        match.namedMonth = monthOfName(rest.substr(0, letters), wholeName);
        if (match.namedMonth == 0) return missed(FormatMiss::name, i);
        at += letters;
        break;
      }
    }
  }
  if (at != text.size()) return missed(FormatMiss::rest, format.pieceCount - 1);
  return match;
}

std::int32_t dayOfTextAs(std::string_view text, const DateFormat& format) {
  const FormatMatch match = matchFormat(text, format);
  // Checks first, as isADate makes them: the layout, the year, the month,
  // then the day within the month of that year.
  if (match.miss != FormatMiss::none || !isAYear(match.yearText)) return 0;
  std::int32_t month = match.namedMonth;
  if (month == 0) {
    if (!isAMonth(match.monthText)) return 0;
    month = fieldValue(match.monthText);
  }
  const std::int32_t year = fieldValue(match.yearText);
  const bool yearIsNegative = match.yearText[0] == '-';
  if (!isADayNum(match.dayText, year, month, yearIsNegative)) return 0;
  const std::int32_t day = fieldValue(match.dayText);
  return yearIsNegative ? negativeDaysThisYear(day, month, year)
                        : positiveDaysThisYear(day, month, year);  // [1, 366]
}
