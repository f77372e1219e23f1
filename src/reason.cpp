#include "reason.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>

#include "calendar.h"
#include "date_validation.h"
#include "day_of_year.h"
#include "escape.h"
#include "output.h"
#include "time_of_day.h"

namespace {

// Appends a number in decimal, as std::to_chars writes it, and returns the
// end; written here, since to_chars's table of digits would be a name that
// the library shows. 131071 -> "131071", -4 -> "-4"
template <typename Number>
char* putNumber(char* out, Number number) {
  using Magnitude = std::make_unsigned_t<Number>;
  auto magnitude = static_cast<Magnitude>(number);
  if constexpr (std::is_signed_v<Number>) {
    if (number < 0) {
      *out++ = '-';
      magnitude = static_cast<Magnitude>(0 - magnitude);
    }
  }
  char digits[std::numeric_limits<Magnitude>::digits10 + 1];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude = static_cast<Magnitude>(magnitude / 10);
  } while (magnitude != 0);
  while (count != 0) *out++ = digits[--count];
  return out;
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
    case FormatPart::day:
    case FormatPart::paddedDay: return "the day";
    case FormatPart::dayOfYear: return "the day of the year";
    case FormatPart::literal: return "";
    case FormatPart::month:
    case FormatPart::monthAbbreviation:
    case FormatPart::monthName: return "the month";
    case FormatPart::hour:
    case FormatPart::hour12: return "the hour";
    case FormatPart::minute: return "the minute";
    case FormatPart::second: return "the second";
    case FormatPart::fraction: return "the fraction of a second";
    case FormatPart::zone: return "the zone";
    case FormatPart::halfOfDay: return "AM or PM";
    case FormatPart::weekday: return "the weekday";
    case FormatPart::isoTime: return "the time";
  }
  return "";
}

// The digits a part of a format takes, in a reason.
std::string_view digitsOf(FormatPart part, bool fixedWidth) {
  switch (part) {
    case FormatPart::year: return fixedWidth ? "four digits" : "digits after an optional minus";
    case FormatPart::fraction: return "1 to 9 digits";
    case FormatPart::dayOfYear: return fixedWidth ? "three digits" : "one to three digits";
    case FormatPart::paddedDay:
      return fixedWidth ? "two digits, or a space and one"
                        : "one or two digits, or a space and one";
    default: return fixedWidth ? "two digits" : "one or two digits";
  }
}

// Why a text breaks the piece of a format that `match` names.
char* putMissReason(char* out, const FormatMatch& match, const DateFormat& format) {
  const FormatPiece& piece = format.pieces[match.piece];
  // The parts of the time that "iso" reads are each of fixed width.
  const bool fixedWidth = piece.fixedWidth || piece.part == FormatPart::isoTime;
  switch (match.miss) {
    case FormatMiss::digits:
      return put(put(put(out, nameOf(match.part)), " is not "), digitsOf(match.part, fixedWidth));
    case FormatMiss::shortYear: {
      constexpr std::string_view counts[] = {"one digit", "two digits", "three digits"};
      static_assert(std::size(counts) == shortestUnsignedYear - 1);
      out = put(put(out, "a year of "), counts[match.yearText.size() - 1]);
      return put(out, ", whose century is unsaid: %Y takes four or more");
    }
    case FormatMiss::name:
      switch (match.part) {
        case FormatPart::weekday: return put(out, "the weekday is not an English weekday's name");
        case FormatPart::halfOfDay: return put(out, "no AM or PM");
        default: return put(out, "the month is not an English month's name");
      }
    case FormatMiss::zone: return put(out, "the zone is not Z, +hh, +hhmm or +hh:mm (or -)");
    case FormatMiss::literal:
      out = putShownFormat(put(out, "no \""), match.literal);
      if (match.before == FormatPart::literal) return put(out, "\" at the start");
      return put(put(out, "\" after "), nameOf(match.before));
    case FormatMiss::rest:
    case FormatMiss::none: break;
  }
  out = put(out, "the text goes on after ");
  if (match.part != FormatPart::literal) return put(out, nameOf(match.part));
  return put(putShownFormat(put(out, "\""), match.literal), "\"");
}

// Why the time of day that `match` holds is none (`fault`).
char* putTimeReason(char* out, const FormatMatch& match, TimeFault fault) {
  switch (fault) {
    case TimeFault::hour:
      return put(putNumber(put(out, "the hour is "), match.hour), ": at most 23");
    case TimeFault::hour12:
      return put(putNumber(put(out, "the hour is "), match.hour),
                 ": a 12-hour clock runs from 1 to 12");
    case TimeFault::minute:
      return put(putNumber(put(out, "the minute is "), match.minute), ": at most 59");
    case TimeFault::second:
      return put(putNumber(put(out, "the second is "), match.second), ": at most 60");
    case TimeFault::offsetHour:
      return put(putNumber(put(out, "the offset's hour is "), match.offsetHours), ": at most 23");
    case TimeFault::offsetMinute:
      return put(putNumber(put(out, "the offset's minute is "), match.offsetMinutes),
                 ": at most 59");
    case TimeFault::none: break;
  }
  return out;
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
  // digits or a name, the day digits; their values are judged in order,
  // then the time of day, then the date in UTC.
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
  const std::int32_t year = fieldValue(match.yearText);
  const bool yearIsNegative = match.yearText[0] == '-';
  if (!isADayNum(match.dayText, year, month, yearIsNegative)) {
    return putDayReason(out, match.dayText, year, month, yearIsNegative);
  }
  if (const TimeFault fault = timeFaultOf(match); fault != TimeFault::none) {
    return putTimeReason(out, match, fault);
  }
  // The date and its time hold: in UTC it lies beyond the calendar.
  const std::int32_t day = fieldValue(match.dayText);
  UtcFault fault = UtcFault::none;
  dayInUtc(year, yearIsNegative,
           yearIsNegative ? negativeDaysThisYear(day, month, year)
                          : positiveDaysThisYear(day, month, year),
           match, fault);
  if (fault == UtcFault::beforeFirstYear) {
    return putNumber(put(out, "in UTC the date lies before the year "), minYear);
  }
  return putNumber(put(out, "in UTC the date lies after the year "), maxYear);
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
    case FormatFault::zoneName:
      return put(out, "%Z names a zone, and many zones share a name; use %z, an offset");
    case FormatFault::unknownDirective:
      return put(put(out, shown),
                 " is not one of %Y %m %b %B %d %e %j %H %I %M %S %f %z %p %a %A %T %F %%");
    case FormatFault::halfOfDayAlone:
      return put(out, "%I and %p go together: a 12-hour clock's hour and its half of the day");
    case FormatFault::noYear: return put(out, "no %Y");
    case FormatFault::noMonth: return put(out, "no %m, %b or %B");
    case FormatFault::noDay: return put(out, "no %d or %e");
    case FormatFault::lineBreak:
      return put(out, "a line feed or carriage return: a date lies within one line");
    case FormatFault::digitAfterField:
      return put(put(put(out, "the digit after "), shown),
                 " would be read as part of it: no date matches");
    case FormatFault::dayOfYearAndMonth:
      return put(out, "%j, the day of the year, goes with %Y alone, without a month or a day");
    case FormatFault::twice: break;
  }
  const char letter = at.size() == 2 ? at[1] : 'Y';
  const FormatPart part = letter == 'T'   ? FormatPart::hour
                          : letter == 'F' ? FormatPart::year
                                          : partOf(letter);
  return put(put(put(put(out, shown), " names "), nameOf(part)), " a second time");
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
