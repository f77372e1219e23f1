#include "date_format.h"

#include "calendar.h"
#include "date_validation.h"
#include "day_of_year.h"
#include "time_of_day.h"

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

// The names of the weekdays, from Monday.
constexpr std::string_view weekdayNames[] = {"monday", "tuesday",  "wednesday", "thursday",
                                             "friday", "saturday", "sunday"};

// The entry of `names` (from 1) whose whole name, or else its first three
// letters, `text` starts with, in any case, and the size of what it
// starts with; 0 where there is none. No name starts another's, so at most
// one whole name is found, and no two share their first three letters.
template <std::size_t count>
std::int32_t nameAtStart(std::string_view text, const std::string_view (&names)[count],
                         std::size_t& size) {
  for (const bool whole : {true, false}) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view written(names[i].data(), whole ? names[i].size() : 3);
      if (startsWithIgnoringCase(text, written)) {
        size = written.size();
        return static_cast<std::int32_t>(i + 1);
      }
    }
  }
  return 0;
}

// The value of the one or two digits at the start of `text`.
std::int32_t digitsValue(std::string_view text, std::size_t digits) {
  const std::int32_t first = text[0] - '0';
  return digits == 1 ? first : first * 10 + (text[1] - '0');
}

// What `text` holds from its byte `at` on (nothing where it is shorter): a
// cut that cannot throw.
std::string_view cutFrom(std::string_view text, std::size_t at) {
  return at >= text.size() ? std::string_view{}
                           : std::string_view{text.data() + at, text.size() - at};
}

// Whether two digits start `text`.
bool twoDigits(std::string_view text) {
  return text.size() >= 2 && isADigit(text[0]) && isADigit(text[1]);
}

// Reads a text under the pieces of a format, cutting what each piece reads
// off the front of what is left, into a FormatMatch.
class Matcher {
 public:
  Matcher(std::string_view text, const DateFormat& format)
      : text_(text), rest_(text), format_(format) {}

  FormatMatch match() {
    for (std::size_t i = 0; i < format_.pieceCount; ++i) {
      match_.piece = i;
      if (!read(format_.pieces[i])) return match_;
    }
    if (!rest_.empty()) {
      match_.miss = FormatMiss::rest;
      match_.reached = text_.size() - rest_.size();
      return match_;
    }
    match_.part = FormatPart::literal;
    match_.literal = {};
    match_.reached = text_.size();
    return match_;
  }

 private:
  // Marks the text as breaking `part` (and reads nothing further).
  bool missed(FormatMiss miss, FormatPart part) {
    match_.miss = miss;
    match_.part = part;
    match_.reached = text_.size() - rest_.size();
    return false;
  }

  // Takes `size` bytes, which `part` read.
  void take(std::size_t size, FormatPart part) {
    rest_.remove_prefix(size);
    match_.part = part;
    match_.literal = {};
  }

  bool readLiteral(std::string_view literal, bool blanks) {
    std::size_t at = 0;
    for (const char byte : literal) {
      if (blanks && byte == ' ') {
        const std::size_t from = at;
        while (at < rest_.size() && (rest_[at] == ' ' || rest_[at] == '\t')) ++at;
        if (at == from) return missedLiteral(literal);
      } else {
        if (at == rest_.size() || rest_[at] != byte) return missedLiteral(literal);
        ++at;
      }
    }
    rest_.remove_prefix(at);
    match_.part = FormatPart::literal;
    match_.literal = literal;
    return true;
  }

  bool missedLiteral(std::string_view literal) {
    match_.before = match_.part;
    match_.literal = literal;
    return missed(FormatMiss::literal, FormatPart::literal);
  }

  bool readYear(const FormatPiece& piece) {
    const std::size_t sign = !piece.signless && rest_.starts_with('-') ? 1 : 0;
    std::size_t digits = leadingDigits(rest_, sign);
    if (piece.fixedWidth ? digits < shortestUnsignedYear : digits == 0) {
      return missed(FormatMiss::digits, piece.part);
    }
    if (sign == 0 && digits < shortestUnsignedYear) {
      match_.yearText = {rest_.data(), digits};
      return missed(FormatMiss::shortYear, piece.part);
    }
    if (piece.fixedWidth) digits = shortestUnsignedYear;
    match_.yearText = {rest_.data(), sign + digits};
    take(sign + digits, piece.part);
    return true;
  }

  // A field of one or two digits, or two where fixed, into `value` (and
  // `digits`, where given, its text).
  bool readSmallField(FormatPart part, bool fixed, std::int32_t& value,
                      std::string_view* digitsText = nullptr) {
    const std::size_t digits = leadingDigits(rest_, 0);
    if (fixed ? digits < 2 : digits - 1 >= 2) return missed(FormatMiss::digits, part);
    const std::size_t taken = fixed ? 2 : digits;
    value = digitsValue(rest_, taken);
    if (digitsText != nullptr) *digitsText = {rest_.data(), taken};
    take(taken, part);
    return true;
  }

  // %j: three digits where it is of fixed width, else one to three.
  bool readDayOfYear(const FormatPiece& piece) {
    const std::size_t width = fixedDigitsOf(piece.part);
    const std::size_t digits = leadingDigits(rest_, 0);
    if (piece.fixedWidth ? digits < width : digits - 1 >= width) {
      return missed(FormatMiss::digits, piece.part);
    }
    const std::size_t taken = piece.fixedWidth ? width : digits;
    match_.dayOfYearText = {rest_.data(), taken};
    take(taken, piece.part);
    return true;
  }

  bool readPaddedDay(const FormatPiece& piece) {
    if (rest_.starts_with(' ')) {
      // A space, then one digit, or under no fixed width two as well.
      const std::size_t digits = leadingDigits(rest_, 1);
      if (piece.fixedWidth ? digits < 1 : digits - 1 >= 2) {
        return missed(FormatMiss::digits, piece.part);
      }
      const std::size_t taken = piece.fixedWidth ? 1 : digits;
      match_.dayText = {rest_.data() + 1, taken};
      take(1 + taken, piece.part);
      return true;
    }
    std::int32_t value = 0;
    return readSmallField(piece.part, piece.fixedWidth, value, &match_.dayText);
  }

  bool readFraction(FormatPart part) {
    const std::size_t digits = leadingDigits(rest_, 0);
    if (digits - 1 >= 9) return missed(FormatMiss::digits, part);
    take(digits, part);
    return true;
  }

  bool readZone() {
    if (rest_.starts_with('Z') || rest_.starts_with('z')) {
      match_.hasOffset = true;
      take(1, FormatPart::zone);
      return true;
    }
    if (!(rest_.starts_with('+') || rest_.starts_with('-')) || !twoDigits(cutFrom(rest_, 1))) {
      return missed(FormatMiss::zone, FormatPart::zone);
    }
    match_.hasOffset = true;
    match_.offsetIsNegative = rest_[0] == '-';
    match_.offsetHours = digitsValue(cutFrom(rest_, 1), 2);
    std::size_t size = 3;
    if (rest_.size() > 3 && rest_[3] == ':') {
      if (!twoDigits(cutFrom(rest_, 4))) return missed(FormatMiss::zone, FormatPart::zone);
      match_.offsetMinutes = digitsValue(cutFrom(rest_, 4), 2);
      size = 6;
    } else if (twoDigits(cutFrom(rest_, 3))) {
      match_.offsetMinutes = digitsValue(cutFrom(rest_, 3), 2);
      size = 5;
    }
    take(size, FormatPart::zone);
    return true;
  }

  bool readName(FormatPart part) {
    std::size_t size = 0;
    std::int32_t found = 0;
    if (part == FormatPart::weekday) {
      found = nameAtStart(rest_, weekdayNames, size);
    } else if (part == FormatPart::halfOfDay) {
      constexpr std::string_view halves[] = {"am", "pm"};
      for (std::size_t i = 0; i < 2; ++i) {
        if (startsWithIgnoringCase(rest_, halves[i])) {
          found = static_cast<std::int32_t>(i + 1);
          size = 2;
        }
      }
      match_.afternoon = found == 2;
    } else {
      found = nameAtStart(rest_, monthNames, size);
      match_.namedMonth = found;
    }
    if (found == 0) return missed(FormatMiss::name, part);
    take(size, part);
    return true;
  }

  // What may follow an ISO 8601 date: nothing, or T, t or a space, hh:mm,
  // then optionally :ss and a fraction after "." or ",", then optionally a zone.
  bool readIsoTime() {
    if (rest_.empty()) return true;
    if (rest_[0] != 'T' && rest_[0] != 't' && rest_[0] != ' ') return true;  // the rest
    const std::string_view colon = ":";
    rest_.remove_prefix(1);
    if (!readSmallField(FormatPart::hour, true, match_.hour)) return false;
    if (!readLiteral(colon, false)) return false;
    if (!readSmallField(FormatPart::minute, true, match_.minute)) return false;
    if (rest_.starts_with(':')) {
      take(1, FormatPart::minute);
      if (!readSmallField(FormatPart::second, true, match_.second)) return false;
      if (rest_.starts_with('.') || rest_.starts_with(',')) {
        take(1, FormatPart::second);
        if (!readFraction(FormatPart::fraction)) return false;
      }
    }
    if (rest_.starts_with('Z') || rest_.starts_with('z') || rest_.starts_with('+') ||
        rest_.starts_with('-')) {
      return readZone();
    }
    return true;
  }

  bool read(const FormatPiece& piece) {
    switch (piece.part) {
      case FormatPart::literal: return readLiteral(format_.literalOf(piece), piece.blanks);
      case FormatPart::year: return readYear(piece);
      case FormatPart::month: {
        std::int32_t value = 0;
        return readSmallField(piece.part, piece.fixedWidth, value, &match_.monthText);
      }
      case FormatPart::day: {
        std::int32_t value = 0;
        return readSmallField(piece.part, piece.fixedWidth, value, &match_.dayText);
      }
      case FormatPart::paddedDay: return readPaddedDay(piece);
      case FormatPart::dayOfYear: return readDayOfYear(piece);
      case FormatPart::hour:
      case FormatPart::hour12:
        match_.twelveHour = piece.part == FormatPart::hour12;
        return readSmallField(piece.part, piece.fixedWidth, match_.hour);
      case FormatPart::minute: return readSmallField(piece.part, piece.fixedWidth, match_.minute);
      case FormatPart::second: return readSmallField(piece.part, piece.fixedWidth, match_.second);
      case FormatPart::fraction: return readFraction(piece.part);
      case FormatPart::zone: return readZone();
      case FormatPart::monthAbbreviation:
      case FormatPart::monthName:
      case FormatPart::halfOfDay:
      case FormatPart::weekday: return readName(piece.part);
      case FormatPart::isoTime: return readIsoTime();
    }
    return false;
  }

  std::string_view text_;
  std::string_view rest_;  // what the pieces read so far leave of the text
  const DateFormat& format_;
  FormatMatch match_;
};

}  // namespace

std::int32_t monthOfName(std::string_view text) {
  std::size_t size = 0;
  const std::int32_t month = nameAtStart(text, monthNames, size);
  return size == text.size() ? month : 0;
}

FormatMatch matchFormat(std::string_view text, const DateFormat& format) {
  return Matcher(text, format).match();
}

namespace {

// `date`, read from `match` under `format`, once its time of day is
// checked, and moved to its date in UTC where the format is read in UTC;
// no date ({}) where the time is none or UTC leaves the calendar.
CalendarDate withTimeOf(const FormatMatch& match, const DateFormat& format, CalendarDate date) {
  if (!format.hasTime) return date;
  if (timeFaultOf(match) != TimeFault::none) return {};
  if (!format.inUtc) return date;
  const bool yearIsNegative = date.year < 0;
  UtcFault fault = UtcFault::none;
  const std::int32_t day = dayInUtc(date.year, yearIsNegative, date.dayOfYear, match, fault);
  if (day == 0) return {};
  if (day == date.dayOfYear) return date;
  // A day back or on: within the year, or to the last day of the year
  // before or the first of the year after (there is no year 0).
  std::int32_t year = date.year;
  if (date.dayOfYear == 1 && day > 1) year = year == 1 ? -1 : year - 1;
  if (day == 1 && date.dayOfYear > 1) year = year == -1 ? 1 : year + 1;
  return dateOfDay(year, day);
}

}  // namespace

CalendarDate dateOfTextAs(std::string_view text, const DateFormat& format) {
  const FormatMatch match = matchFormat(text, format);
  // Checks first, as isADate makes them: the layout, the year, the month,
  // then the day within the month of that year, or the day of an ordinal
  // date within its year; then the time of day.
  if (match.miss != FormatMiss::none || !isAYear(match.yearText)) return {};
  const std::int32_t year = fieldValue(match.yearText);
  const bool yearIsNegative = match.yearText[0] == '-';
  if (!match.dayOfYearText.empty()) {
    if (!isADayOfYear(match.dayOfYearText, year, yearIsNegative)) return {};
    return withTimeOf(match, format, dateOfDay(year, fieldValue(match.dayOfYearText)));
  }
  std::int32_t month = match.namedMonth;
  if (month == 0) {
    if (!isAMonth(match.monthText)) return {};
    month = fieldValue(match.monthText);
  }
  if (!isADayNum(match.dayText, year, month, yearIsNegative)) return {};
  const std::int32_t day = fieldValue(match.dayText);
  const std::int32_t inYear = yearIsNegative ? negativeDaysThisYear(day, month, year)
                                             : positiveDaysThisYear(day, month, year);  // [1, 366]
  return withTimeOf(match, format, {year, month, day, inYear});
}

std::int32_t dayOfTextAs(std::string_view text, const DateFormat& format) {
  return dateOfTextAs(text, format).dayOfYear;
}
