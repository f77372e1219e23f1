// How the reader answers: the answer texts of the days, the room they take,
// and the messages about records that are no date.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "reader_state.h"

// Whether the output format writes a year of four digits as it is, then
// what depends on the date within its year alone, in at most a word with
// the line end: "%Y-%j", "%F" -> true; "%Y %B" -> false (too long)
bool answersAfterYearFitWords(const ReaderSettings& settings);

// Makes what such an output format writes after the year, for each day of
// a common and of a leap year, and the line end, LF or in pair mode CR LF,
// as AnswerTexts holds them: "-066\n" under "%Y-%j"; "-03-07\n" under "%F"
// in a common year, "-03-06\n" in a leap one.
void makeAnswersAfterYear(std::array<AnswerTexts, 2>& answers, const ReaderSettings& settings);

// Makes the answer of each day for the settings: "1\n" to "366\n", or "001\n"
// to "366\n" when padded, after the delimiter in pair mode and there also
// ending in CR LF; day 0 answers no date ("\n", or "\t\n").
void makeAnswerTexts(AnswerTexts& answers, const ReaderSettings& settings);

// Stores the answer of a day (0: no date) for a record that ended in CR LF
// (`crlf`) or not, and returns where it ends; only pair mode keeps the CR.
// A whole word is stored, so answerSlot bytes must be free.
template <bool pair>
[[gnu::always_inline]] inline char* putAnswer(char* out, const LineReader& reader, std::int32_t day,
                                              bool crlf) {
  const std::size_t index = answerIndex<pair>(static_cast<std::uint32_t>(day), crlf);
  std::memcpy(out, &reader.answers.words[index], answerSlot);
  return out + reader.answers.sizes[index];
}

// Writes the day (1 to 366) as the slow reading answers it, in decimal, or
// in three digits where padded: 61 -> "61", or "061"; or as the output
// format lays out a day of the year alone.
char* putDay(char* out, const ReaderSettings& settings, std::int32_t day);

// The longest answer of one date field, its delimiters and line end aside:
// "366", or the longest the output format writes.
std::size_t longestAnswerText(const ReaderSettings& settings);

// Whether each answer, after the delimiter in pair mode and before its line
// end, is one of the answer texts of the 366 days, each in one word, which
// the fast readings store: without an output format, or with one of the day
// alone that short.
bool answersFitWords(const ReaderSettings& settings);

// The date of a text whose day is `day` (not 0), as the settings read it.
// "03/07/-44", 66 -> -44, 3, 7, 66
CalendarDate dateOfAnswerText(const LineReader& reader, std::string_view text, std::int32_t day);

// The same, for a text of `length` bytes at `text` with a block's bytes
// after its start: a text of the layout's commonest shape is read off its
// places (four digits of year, two of month and two of day), which is what
// dateOfAnswerText gives there; any other through dateOfAnswerText.
[[gnu::always_inline]] inline CalendarDate dateOfTextInWindow(const LineReader& reader,
                                                              const char* text, std::size_t length,
                                                              std::int32_t day) {
  const CommonLayout& common = reader.plan.common;
  if (length != common.size || length == 0 || !hasShape(text, common.textShape)) {
    return dateOfAnswerText(reader, {text, length}, day);
  }
  const auto digit = [text](std::size_t at) { return static_cast<std::int32_t>(text[at] - '0'); };
  const std::size_t y = common.yearAt;
  static_assert(commonYearDigits == 4, "a common year is read as four digits");
  const CalendarDate date{((digit(y) * 10 + digit(y + 1)) * 10 + digit(y + 2)) * 10 + digit(y + 3),
                          digit(common.monthAt) * 10 + digit(common.monthAt + 1),
                          digit(common.dayAt) * 10 + digit(common.dayAt + 1), day};
  assert(date == dateOfAnswerText(reader, {text, length}, day));
  return date;
}

// Writes the answer of the text of `length` bytes at `text`, whose day is
// `day` (0: no date, whose answer is empty), as the output format lays it
// out, and its line end, after the delimiter in pair mode, and returns the
// end; where `knownCommon`, the text is known to be the commonest one.
template <bool pair>
[[gnu::always_inline]] inline char* putAnswerOfText(char* out, const LineReader& reader,
                                                    const char* text, std::size_t length,
                                                    std::int32_t day, bool crlf, bool knownCommon) {
  if (pair) *out++ = reader.settings.delimiter;
  const CommonLayout& common = reader.plan.common;
  if (day != 0 && reader.plan.yearThenDay &&
      (knownCommon || (length == common.size && hasShape(text, common.textShape)))) {
    // The year of the commonest text is four digits from 1000 on, which %Y
    // writes as they are; what follows it, and the line end, is a word of
    // the table.
    // The leap year's words hold every day.
    std::memcpy(out, text + common.yearAt, commonYearDigits);
    out += commonYearDigits;
    const std::size_t index = answerIndex<pair>(static_cast<std::uint32_t>(day), crlf);
    std::memcpy(out, &reader.afterYear[1].words[index], answerSlot);
    return out + reader.afterYear[1].sizes[index];
  }
  if (day != 0) {
    out = reader.plan.answersNeedDate
              ? putDate(out, *reader.settings.output, dateOfTextInWindow(reader, text, length, day))
              : putDay(out, reader.settings, day);
  }
  if (pair && crlf) *out++ = '\r';
  *out++ = '\n';
  return out;
}

// How many more answers the room holds, when each may need `answerBytes`.
inline std::size_t answersThatFit(const LineReader& reader, std::size_t answerBytes) {
  return reader.output.answers.left() / answerBytes;
}

// How many more messages the room surely holds, each as long as a message
// about this input may be; no bound when the reader is quiet. Messages are
// rare, so a fast reading counts this down only when it writes one.
inline std::size_t messagesThatFit(const LineReader& reader) {
  if (reader.settings.quiet) return SIZE_MAX;
  return reader.output.messages.left() / reader.plan.messageSlot;
}

// Why a record is no date, as its message says.
enum class Why {
  text,        // its text breaks a rule of the date text
  tooLong,     // its text is longer than a date may be
  noField,     // it has fewer fields than the one that holds the date
  openQuotes,  // its quotes are still open at the end of the input
};

// Counts a record that is no date and, unless the reader is quiet, adds its
// message: the line where it starts, the first bytes of `shown` (the text,
// or the record, as much of it as was kept, `length` bytes in all), and the
// reason. `fields` is how many fields the record had, for Why::noField.
// Where several fields hold a date, the message names the one at
// `dateIndex` (none for noDateField), as the command line named it.
//   ordivex-batch: NAME:2: not a date: "12/31" (not of the form mm/dd/year ...)
//   ordivex-batch: NAME:2: field ship_date: not a date: "12/31" (...)
void reject(LineReader& reader, std::uint64_t line, std::string_view shown, std::uint64_t length,
            Why why, std::uint64_t fields = 0, std::size_t dateIndex = noDateField);

// The most the name of a date field takes in a message: "field " and a
// number, or a column's name shown safely, then ": ".
std::size_t longestFieldLabel(const ReaderSettings& settings);

// Rejects a text that lies whole at `text`: too long, or breaking a rule.
// Kept out of the loops that answer lines, since it is rare there.
[[gnu::noinline, gnu::cold]] void rejectText(LineReader& reader, std::uint64_t line,
                                             const char* text, std::size_t length);
