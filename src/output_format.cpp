/*
 * Compiles a format text into a list of pieces once, then writes dates from that list without
 * parsing again. Literal bytes are gathered in one array that the literal pieces index by offset
 * and size. The queries in between tell a caller how much room an output needs and whether only
 * its leading year is fixed by the year, and a rejected format is explained from the fault and
 * position that compiling returned.
 */
#include "output_format.h"

#include <algorithm>

#include "escape.h"
#include "output.h"

namespace {

// Indexed by month - 1; the first three letters of each name double as its abbreviation.
constexpr std::string_view monthNames[] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};

// The part a directive's letter names, and whether a "-" may come before
// it; literal where it names none: 'j' -> dayOfYear, 'q' -> literal
OutputPart outputPartOf(char letter, bool& takesPadding) {
  takesPadding = true;
  switch (letter) {
    case 'j': return OutputPart::dayOfYear;
    case 'Y': return OutputPart::year;
    case 'm': return OutputPart::month;
    case 'd': return OutputPart::dayOfMonth;
    default: break;
  }
  // The remaining directives have no numeric padding to drop. A "%" also comes back as literal, so
  // the caller has to tell "%%" from an unknown letter.
  takesPadding = false;
  switch (letter) {
    case 'b': return OutputPart::monthAbbreviation;
    case 'B': return OutputPart::monthName;
    case 'F': return OutputPart::isoDate;
    default: return OutputPart::literal;
  }
}

// Writes `value` (< 1000) in decimal: three digits where `padded`, else as
// few as it takes. 66 -> "066", or "66"
char* putThree(char* out, std::uint32_t value, bool padded) {
  if (padded || value >= 100) *out++ = static_cast<char>('0' + value / 100);
  // The test is on the whole value, not on the tens digit, so 105 keeps its inner zero.
  if (padded || value >= 10) *out++ = static_cast<char>('0' + value / 10 % 10);
  *out++ = static_cast<char>('0' + value % 10);
  return out;
}

// Writes `value` (< 100) in decimal: two digits where `padded`, else as few
// as it takes. 7 -> "07", or "7"
char* putTwo(char* out, std::uint32_t value, bool padded) {
  if (padded || value >= 10) *out++ = static_cast<char>('0' + value / 10);
  *out++ = static_cast<char>('0' + value % 10);
  return out;
}

// Writes the year as the calendar numbers it, "-" before one below 1, in at
// least four digits where `padded`: -44 -> "-0044", or "-44"
char* putYear(char* out, std::int32_t year, bool padded) {
  if (year < 0) *out++ = '-';
  // Negating cannot overflow while the year stays within the nine digits that longestYear allows
  // for.
  std::uint32_t magnitude = static_cast<std::uint32_t>(year < 0 ? -year : year);
  if (magnitude < 10000 && (padded || magnitude >= 1000)) {
    // The common case, four digits, straight on.
    out[0] = static_cast<char>('0' + magnitude / 1000);
    out[1] = static_cast<char>('0' + magnitude / 100 % 10);
    out[2] = static_cast<char>('0' + magnitude / 10 % 10);
    out[3] = static_cast<char>('0' + magnitude % 10);
    return out + 4;
  }
  // Ten digits hold any 32-bit magnitude. They come out last digit first, so 44 is stored as "44"
  // and 12345 as "54321", and the loop below copies them backwards.
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // No zeros before them: a padded year here has five digits or more, and
  // any other at least the one digit the loop wrote.
  while (count > 0) *out++ = digits[--count];
  return out;
}

// The most bytes a year takes: a "-" and every digit of the bound.
constexpr std::size_t longestYear = 1 + longestYearDigits;

}  // namespace

OutputCheck compileOutputFormat(std::string_view text, OutputFormat& format) {
  // Clears what an earlier compilation left. On a fault the format keeps the pieces compiled so
  // far, so use it only after a check without one.
  format = OutputFormat{};
  // Each piece and each literal byte uses up at least one byte of the text, so this limit also
  // bounds pieceCount and literalBytes, which are not checked again below.
  if (text.size() > longestOutputFormat) return {OutputFault::tooLong, longestOutputFormat};
  std::size_t literalBytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    OutputPart part = OutputPart::literal;
    bool padded = true;
    if (text[i] == '%') {
      // Faults point at the "%" itself, even after a "-" has moved i on; putOutputFault cuts the
      // directive out from there.
      const std::size_t start = i;
      if (i + 1 == text.size()) return {OutputFault::lonePercent, start};
      if (text[i + 1] == '-') {
        padded = false;
        ++i;
        if (i + 1 == text.size()) return {OutputFault::lonePercent, start};
      }
      const char letter = text[i + 1];
      bool takesPadding = false;
      part = outputPartOf(letter, takesPadding);
      // Literal is acceptable only for a plain "%%": "%q" and "%-%" fail the first test, and "%-b"
      // fails the second because a name has no padding.
      if ((part == OutputPart::literal && (letter != '%' || !padded)) ||
          (!padded && !takesPadding)) {
        return {OutputFault::unknownDirective, start};
      }
      ++i;  // "%%" is the byte '%', taken below as a literal
    }
    OutputPiece* const last =
        format.pieceCount == 0 ? nullptr : &format.pieces[format.pieceCount - 1];
    if (part == OutputPart::literal) {
      // Only a bare line break gets here; one right after a "%" has already been refused as an
      // unknown directive.
      if (text[i] == '\n' || text[i] == '\r') return {OutputFault::lineBreak, i};
      format.literals[literalBytes] = text[i];
      // Adjacent literal bytes join one piece, which works because they also lie side by side in
      // literals: "a%%b" becomes a single piece of three bytes, while "a%jb" becomes three pieces.
      if (last != nullptr && last->part == OutputPart::literal) {
        ++last->literalSize;
      } else {
        format.pieces[format.pieceCount++] = {OutputPart::literal, true,
                                              static_cast<std::uint16_t>(literalBytes), 1};
      }
      ++literalBytes;
      continue;
    }
    format.pieces[format.pieceCount++] = {part, padded, 0, 0};
  }
  return {};
}

bool writesDayAlone(const OutputFormat& format) {
  // An empty format and one of literals alone pass as well, since no piece needs the year, month
  // or day of the month.
  return std::all_of(format.pieces.begin(), format.pieces.begin() + format.pieceCount,
                     [](const OutputPiece& piece) {
                       return piece.part == OutputPart::literal ||
                              piece.part == OutputPart::dayOfYear;
                     });
}

std::size_t longestOutputOf(const OutputFormat& format, std::size_t from) {
  std::size_t longest = 0;
  for (std::size_t i = from; i < format.pieceCount; ++i) {
    const OutputPiece& piece = format.pieces[i];
    switch (piece.part) {
      case OutputPart::literal: longest += piece.literalSize; break;
      case OutputPart::dayOfYear: longest += 3; break;
      case OutputPart::year: longest += longestYear; break;
      case OutputPart::month:
      case OutputPart::dayOfMonth: longest += 2; break;
      case OutputPart::monthAbbreviation: longest += 3; break;
      case OutputPart::monthName: longest += std::string_view("September").size(); break;
      // The 6 is for "-mm-dd": "-999999999-12-31" takes 10 + 6 = 16 bytes.
      case OutputPart::isoDate: longest += longestYear + 6; break;
    }
  }
  return longest;
}

bool writesYearThenDay(const OutputFormat& format) {
  // The count is tested first because the search below starts at the second piece, which would lie
  // past the end of an empty list. "%Y-%j" passes, "%-Y-%j" does not.
  if (format.pieceCount == 0 || format.pieces[0].part != OutputPart::year ||
      !format.pieces[0].padded) {
    return false;
  }
  return std::all_of(format.pieces.begin() + 1, format.pieces.begin() + format.pieceCount,
                     [](const OutputPiece& piece) {
                       return piece.part == OutputPart::literal ||
                              piece.part == OutputPart::dayOfYear;
                     });
}

bool writesYearThenDateOfYear(const OutputFormat& format) {
  if (format.pieceCount == 0) return false;
  const OutputPiece& first = format.pieces[0];
  // An ISO date counts as starting with a padded year because putDate writes its year that way. A
  // year anywhere later disqualifies the format: "%F %j" passes, "%Y %F" does not.
  if (!(first.part == OutputPart::year && first.padded) && first.part != OutputPart::isoDate) {
    return false;
  }
  return std::none_of(format.pieces.begin() + 1, format.pieces.begin() + format.pieceCount,
                      [](const OutputPiece& piece) {
                        return piece.part == OutputPart::year || piece.part == OutputPart::isoDate;
                      });
}

std::size_t longestAfterYear(const OutputFormat& format) {
  // Reads the first piece, so the format must have one. For "%F %j" the result is 1 + 3 for the
  // later pieces plus 6 for the rest of the ISO date, 10 in all.
  const std::size_t afterIsoYear = std::string_view("-mm-dd").size();
  return longestOutputOf(format, 1) +
         (format.pieces[0].part == OutputPart::isoDate ? afterIsoYear : 0);
}

char* putDate(char* out, const OutputFormat& format, const CalendarDate& date, std::size_t from) {
  // The parts converted here are never negative in a valid date; the year, which can be, goes to
  // putYear with its sign.
  const auto number = [](std::int32_t value) { return static_cast<std::uint32_t>(value); };
  // Nothing checks the space at out: the caller provides at least longestOutputOf(format, from)
  // bytes. Starting at 1 skips the whole first piece, including the "-mm-dd" of an ISO date.
  for (std::size_t i = from; i < format.pieceCount; ++i) {
    const OutputPiece& piece = format.pieces[i];
    switch (piece.part) {
      case OutputPart::literal:
        // A lone separator, as in "%Y-%j", is stored directly instead of going through put and its
        // memcpy.
        if (piece.literalSize == 1) {
          *out++ = format.literals[piece.literalAt];
        } else {
          out = put(out, format.literalOf(piece));
        }
        break;
      case OutputPart::dayOfYear: out = putThree(out, number(date.dayOfYear), piece.padded); break;
      case OutputPart::year: out = putYear(out, date.year, piece.padded); break;
      case OutputPart::month: out = putTwo(out, number(date.month), piece.padded); break;
      case OutputPart::dayOfMonth: out = putTwo(out, number(date.dayOfMonth), piece.padded); break;
      case OutputPart::monthAbbreviation:
        // The month must be 1 to 12, as it indexes the table unchecked.
        out = put(out, {monthNames[date.month - 1].data(), 3});
        break;
      case OutputPart::monthName: out = put(out, monthNames[date.month - 1]); break;
      case OutputPart::isoDate:
        out = putYear(out, date.year, true);
        *out++ = '-';
        out = putTwo(out, number(date.month), true);
        *out++ = '-';
        out = putTwo(out, number(date.dayOfMonth), true);
        break;
    }
  }
  return out;
}

char* putOutputFault(char* out, std::string_view format, OutputCheck check) {
  // The directive at fault, as names are shown: "%" and a byte, or "%-" and one.
  const std::size_t from = std::min(check.at, format.size());
  const bool unpadded = format.size() - from >= 2 && format[from + 1] == '-';  // "%-"
  const std::size_t size = unpadded ? 3 : 2;
  // The size is cut to what is left, so a trailing "%" gives one byte. Of a multi-byte character
  // after "%" only the first byte is taken, which putShownName then shows as \xHH.
  const std::string_view at(format.data() + from, std::min(format.size() - from, size));
  switch (check.fault) {
    case OutputFault::none: return out;
    // The number is spelled out in the text, so a change of longestOutputFormat has to be repeated
    // here.
    case OutputFault::tooLong: return put(out, "longer than 256 bytes");
    // Here the cut can only be "%" or "%-", so it needs no escaping, unlike the unknown directive
    // below.
    case OutputFault::lonePercent: return put(put(put(out, "a lone "), at), " at its end");
    case OutputFault::unknownDirective:
      return put(putShownName(out, at),
                 " is not one of %j %Y %m %d %b %B %F %%, and %-j %-Y %-m %-d");
    case OutputFault::lineBreak:
      return put(out, "a line feed or carriage return: each answer is one line");
  }
  return out;
}
