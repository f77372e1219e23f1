// How the reader answers: the answer texts of the days, the room they take,
// and the messages about records that are no date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "reader_state.h"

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
