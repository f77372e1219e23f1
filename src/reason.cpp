#include "reason.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "calendar.h"
#include "date_validation.h"
#include "escape.h"
#include "output.h"

namespace {

template <typename Number>
char* putNumber(char* out, Number number) {
  return std::to_chars(out, out + 20, number).ptr;
}

constexpr std::string_view monthNames[] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};

// Why the day text of a date whose year and month are valid is no day of
// it, the last rule a text that is no date can break.
char* putDayReason(char* out, std::string_view dayText, std::int32_t year, std::int32_t month,
                   bool yearIsNegative) {
  if (!isADigit(dayText[0]) || !isADigit(dayText[dayText.size() - 1])) {
    return put(out, "the day is not two digits");
  }
  const std::int32_t day = fieldValue(dayText);
  if (day == 0) return put(put(out, "there is no day "), dayText);
  const bool leap = isALeapYear(year, yearIsNegative);
  if (month == 2 && day == 29 && !leap) {
    out = putNumber(out, year);
    out = put(out, " is not a leap year: February has 28 days");
    if (yearIsNegative) out = put(out, "; before year 1 the leap years are -1, -5, -9, ...");
    return out;
  }
  out = put(out, monthNames[month - 1]);
  out = put(out, " has ");
  out = putNumber(out, daysInMonth(month, leap));
  return put(out, " days");
}

// Why a day-of-year text that isADayOfYear rejects is no day of its year,
// whose year text is valid.
char* putDayOfYearReason(char* out, std::string_view dayText, std::int32_t year,
                         bool yearIsNegative) {
  if (fieldValue(dayText) == 0) return put(put(out, "there is no day "), dayText);
  const bool leap = isALeapYear(year, yearIsNegative);
  out = putNumber(out, year);
  out = put(out, leap ? " has 366 days" : " is not a leap year: it has 365 days");
  if (!leap && yearIsNegative) out = put(out, "; before year 1 the leap years are -1, -5, -9, ...");
  return out;
}

// Why a year text that isAYear rejects is no year.
char* putYearReason(char* out, std::string_view yearText) {
  if (!isANumeral(yearText)) return put(out, "the year is not digits after an optional minus");
  if (fieldValue(yearText) == 0) return put(out, "there is no year 0");
  return putNumber(put(putNumber(put(out, "years run from "), minYear), " to "), maxYear);
}

// Why a text is no date for what it holds whatever its layout, a NUL byte
// or nothing at all; nullptr where neither is so. "" -> "an empty line"
char* putTextReason(char* out, std::string_view text, TextKind kind) {
  const std::string_view what = kind == TextKind::line ? "line" : "field";
  if (text.find('\0') != std::string_view::npos) {
    return put(put(out, "a NUL byte in the "), what);
  }
  if (text.empty()) return put(put(out, "an empty "), what);
  return nullptr;
}

// What each part of a format stands for, in a reason.
std::string_view nameOf(FormatPart part) {
  switch (part) {
    case FormatPart::year: return "the year";
    case FormatPart::day: return "the day";
    case FormatPart::dayOfYear: return "the day of the year";
    case FormatPart::literal: return "";
    default: return "the month";
  }
}

// Why a text breaks the piece of a format that `match` names.
char* putMissReason(char* out, const FormatMatch& match, const DateFormat& format) {
  const FormatPiece& piece = format.pieces[match.piece];
  switch (match.miss) {
    case FormatMiss::digits:
      out = put(put(out, nameOf(piece.part)), " is not ");
      if (piece.part == FormatPart::year) {
        return put(out, piece.fixedWidth ? "four digits" : "digits after an optional minus");
      }
      if (piece.part == FormatPart::dayOfYear) {
        return put(out, piece.fixedWidth ? "three digits" : "one to three digits");
      }
      return put(out, piece.fixedWidth ? "two digits" : "one or two digits");
    case FormatMiss::name:
      return put(out, piece.part == FormatPart::monthName
                          ? "the month is not an English month's name"
                          : "the month is not an English month's first three letters");
    case FormatMiss::literal:
      out = putShownFormat(put(out, "no \""), format.literalOf(piece));
      if (match.piece == 0) return put(out, "\" at the start");
      return put(put(out, "\" after "), nameOf(format.pieces[match.piece - 1].part));
    case FormatMiss::rest:
    case FormatMiss::none: break;
  }
  out = put(out, "the text goes on after ");
  if (piece.part != FormatPart::literal) return put(out, nameOf(piece.part));
  return put(putShownFormat(put(out, "\""), format.literalOf(piece)), "\"");
}

}  // namespace

char* putReason(char* out, std::string_view text, TextKind kind) {
  if (char* const end = putTextReason(out, text, kind)) return end;
  if (!hasDateLayout(text))
    return put(out, "not of the form mm/dd/year, with two-digit month and day");
  const std::string_view yearText = yearTextOf(text);
  if (!isAYear(yearText)) return putYearReason(out, yearText);
  const std::string_view monthText = monthTextOf(text);
  if (!isAMonth(monthText)) {
    if (!isADigit(monthText[0]) || !isADigit(monthText[1])) {
      return put(out, "the month is not two digits");
    }
    return put(put(out, "there is no month "), monthText);
  }
  // The year and the month are valid, so the day is not: the text is no date.
  return putDayReason(out, dayTextOf(text), fieldValue(yearText), fieldValue(monthText),
                      yearText[0] == '-');
}

char* putReasonAs(char* out, std::string_view text, const DateFormat& format,
                  std::string_view shownFormat, TextKind kind) {
  if (char* const end = putTextReason(out, text, kind)) return end;
  const FormatMatch match = matchFormat(text, format);
  if (match.miss != FormatMiss::none) {
    out = put(put(put(out, "not of the form "), shownFormat), ": ");
    return putMissReason(out, match, format);
  }
  // The layout holds: the year is digits after an optional minus, the month
  // digits or a name, the day digits; their values are judged in order.
  if (!isAYear(match.yearText)) return putYearReason(out, match.yearText);
  if (!match.dayOfYearText.empty()) {
    return putDayOfYearReason(out, match.dayOfYearText, fieldValue(match.yearText),
                              match.yearText[0] == '-');
  }
  std::int32_t month = match.namedMonth;
  if (month == 0) {
    if (!isAMonth(match.monthText)) return put(put(out, "there is no month "), match.monthText);
    month = fieldValue(match.monthText);
  }
  return putDayReason(out, match.dayText, fieldValue(match.yearText), month,
                      match.yearText[0] == '-');
}

char* putFormatFault(char* out, std::string_view format, FormatCheck check) {
  // The directive at fault, as names are shown: "%" and a byte.
  char directive[2 * longestShownByte];
  const std::size_t from = std::min(check.at, format.size());
  const std::string_view at(format.data() + from, std::min<std::size_t>(format.size() - from, 2));
  const std::string_view shown(directive,
                               static_cast<std::size_t>(putShownName(directive, at) - directive));
  switch (check.fault) {
    case FormatFault::none: return out;
    case FormatFault::tooLong: return put(out, "longer than 256 bytes");
    case FormatFault::lonePercent: return put(out, "a lone % at its end");
    case FormatFault::twoDigitYear:
      return put(out, "%y is a year of two digits, whose century is unsaid; use %Y");
    case FormatFault::unknownDirective:
      return put(put(out, shown), " is not one of %Y %m %b %B %d %j %%");
    case FormatFault::noYear: return put(out, "no %Y");
    case FormatFault::noMonth: return put(out, "no %m, %b or %B");
    case FormatFault::noDay: return put(out, "no %d");
    case FormatFault::lineBreak:
      return put(out, "a line feed or carriage return: a date lies within one line");
    case FormatFault::digitAfterField:
      return put(put(put(out, "the digit after "), shown),
                 " would be read as part of it: no date matches");
    case FormatFault::dayOfYearAndMonth:
      return put(out, "%j, the day of the year, goes with %Y alone, without a month or a day");
    case FormatFault::twice: break;
  }
  const std::string_view what = at.ends_with('Y')   ? " names the year a second time"
                                : at.ends_with('d') ? " names the day a second time"
                                : at.ends_with('j') ? " names the day of the year a second time"
                                                    : " names the month a second time";
  return put(put(out, shown), what);
}

char* putTooLongReason(char* out, std::size_t maxLength) {
  return put(putNumber(put(out, "longer than "), maxLength), " bytes");
}

char* putNoFieldReason(char* out, std::uint64_t wanted, std::uint64_t fields) {
  return putNumber(put(putNumber(put(out, "the record has no field "), wanted), ", only "), fields);
}

char* putOpenQuotesReason(char* out) {
  return put(out, "quotes still open at the end of the input");
}
