// The state of the batch filter's reader: its settings and what it decided
// they mean for the input at hand, the record being read, the input's state
// between records, its counts and its output. Each struct says what holds of
// its fields between two calls of the reader.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "byte_classes.h"
#include "common_text.h"
#include "escape.h"
#include "format_readings.h"
#include "look_schedule.h"
#include "messages.h"
#include "ordinal_readings.h"
#include "output_room.h"
#include "reader_settings.h"
#include "reason.h"

// A message shows at most this many bytes of its text.
inline constexpr std::size_t shownLineBytes = 64;

// The most a message about a record takes besides the input's name and, under
// a format, the format and a literal of it as messages show them (each at
// most longestShownFormat bytes):
// "ordivex-batch: " NAME ":" NUMBER ": not a date: \"" TEXT "\"..." " (" REASON ")\n",
// with up to 20 digits of line number.
inline constexpr std::size_t messageSizeBesidesName =
    programPrefix.size() + 1 + 20 + 15 + longestShownByte * shownLineBytes + 4 + 2 + longestReason +
    longestReasonAsBesidesFormat + 2;

// The longest header held back, in pair mode, until it tells which field
// holds the column named.
inline constexpr std::size_t longestHeldHeader = 64 * 1024;

// Each answer is stored as one word, the first bytes of which it is.
inline constexpr std::size_t answerSlot = sizeof(std::uint64_t);

// The answer of each day as it is stored: the day and its line end, after
// the delimiter in pair mode, each in one word (its first bytes), and the
// sizes apart, so that both tables are indexed in one step (answerIndex).
// The line end is a LF, or in pair mode the CR LF that ended the record:
// the answers of the two line ends lie answerRowSize apart, so that a
// reading that knows the line end of many records finds theirs at a fixed
// place.
inline constexpr std::size_t answerRowSize = 512;
struct AnswerTexts {
  std::uint64_t words[2 * answerRowSize];
  std::uint64_t sizes[2 * answerRowSize];  // [1, 6]
};

// Where the answer of a day (0: no date) lies in AnswerTexts, for a record
// that ended in CR LF or not; without pair mode both have the first.
template <bool pair>
constexpr std::size_t answerIndex(std::uint32_t day, bool crlf) {
  static_assert((answerRowSize & (answerRowSize - 1)) == 0, "a row is found by a shift");
  return day + (std::size_t{pair && crlf} << std::countr_zero(answerRowSize));
}

// How the date is found in a record.
enum class Mode : std::uint8_t {
  wholeLine,  // the whole line is the date
  fields,     // a field of lines split at the delimiter
  csvFields,  // a field of CSV records, whose quotes may hold delimiters, quotes and LFs
};

struct LineReader;

// A fast reading: it answers the records that lie whole in windows from
// `next` on, and returns where it stopped (`next` where it took nothing).
using WindowReading = const char* (*)(LineReader& reader, const char* next, const char* end);

// What the settings mean for the input at hand, decided when it starts, and
// again once its header has named the column that holds the date.
struct ReadingPlan {
  Mode mode = Mode::wholeLine;
  std::uint64_t field = 1;                // the field that holds the date, from 1; 1 for the
                                          // whole line; 0 while a header is read for the
                                          // column it names
  char delimiter = '\n';                  // what the slow reading stops at besides a LF: the
  char quote = '\n';                      // delimiter and the quote, or a LF where there is none
  TextKind textKind = TextKind::line;     // what the messages call the text
  WindowReading windowReading = nullptr;  // the fast reading, or none
  CommonLayout common;                    // the layout's commonest text, size 0 where there is none
  FormatReading format;  // what the readings know of the format, where there is one
  std::array<FormatReading, mostFormats> formats;  // of each format tried in turn, where
                                                   // triesFormats
  LineShape dateFieldShape{};                      // a record that starts with it and the delimiter
  StampLayouts stamps;           // the common shapes of the one format's timestamps, which
                                 // `format.stamps` points to where it has any (iso's are its own)
  std::size_t messageSlot = 0;   // the most one message about this input takes
  std::size_t headerAnswer = 0;  // the most the header's answer takes, its line end included
  std::size_t recordAnswer = 0;  // the most a record's answers take, their line end included
  std::size_t fieldCount = 1;    // of the fields that hold a date (LineReader::dateFields)
  bool namesColumns = false;     // a header is read for the columns named
  bool answersNeedDate = false;  // the output format writes more than the day of the year
  bool yearThenDay = false;      // it writes %Y, then the day alone in LineReader::afterYear's
                                 // words, and the commonest text has a year of four digits
  bool nullsAreNoDates = true;   // no --null text is a date, so that a fast reading
                                 // checks a text for one only where it is no date
  OrdinalLayout ordinal;         // the commonest ordinal text of the format, size 0 where
                                 // there is none or formats are tried in turn
};

// The index among the date fields of no date field.
inline constexpr std::size_t noDateField = mostDateFields;

// A date field of the record that has ended: its text is kept in its part
// of LineReader::textRoom, as RecordState keeps the text being read.
struct FieldText {
  std::size_t size = 0;
  std::uint64_t length = 0;
  bool overlong = false;
  bool bareEmpty = false;  // empty, and not even quotes were written ("" is quoted)
};

// Where a CSV field stands in its quotes.
enum class Quoting : std::uint8_t {
  fieldStart,  // nothing of the field read yet: a quote here opens quotes
  unquoted,    // a quote here is a byte of the field
  quoted,      // inside quotes: only a quote is special
  closed,      // right after a quote inside quotes: a second one is a byte of
               // the field, anything else goes on unquoted
};

// The record being read, from its first byte to its end; RecordState{}
// between records.
struct RecordState {
  // The text that is judged, kept in LineReader::textRoom: the date's field
  // (its bytes less the quotes around it, "" for each ") or the whole line,
  // while it may be a date; then only its first shownLineBytes bytes, for
  // its message. While a header is read for a column's name, the field
  // being read.
  std::size_t textSize = 0;      // bytes kept, <= textLength
  std::uint64_t textLength = 0;  // its bytes so far, kept or not
  bool overlong = false;         // longer than maxLength + 1: no date, only its head kept

  // The record's first bytes as read, for a message about the whole record.
  char head[shownLineBytes];
  std::size_t headSize = 0;

  std::uint64_t length = 0;       // its bytes so far, its LFs inside quotes included
  std::uint64_t firstLine = 0;    // the input's line where it starts, from 1
  std::uint64_t fieldNumber = 1;  // the field being read
  std::size_t dateIndex = 0;      // its index among the date fields, or noDateField
  Quoting quoting = Quoting::fieldStart;
  bool quotedField = false;  // the date field being read opened quotes: its text is
                             // no bare empty one, whatever comes after them
  char lastByte = 0;         // a CR here is dropped if the record ends next
};

// Where an input's header stands.
enum class HeaderState : std::uint8_t {
  none,  // no header, or it has been answered
  next,  // the next record is the header
};

// Why an input cannot be read to its end.
enum class InputFault : std::uint8_t {
  none,
  noColumn,                // its header has no field of the column named
  headerTooLong,           // its header, held back in pair mode, outgrew longestHeldHeader
  headerDiffers,           // in pair mode, its header is not the first input's
  headerTooLongToCompare,  // in pair mode, its header or the first input's is longer
                           // than longestHeldHeader, and they are not compared
};

// Where the input stands between its records; InputState{} at its start.
struct InputState {
  std::string_view name;              // as messages name it, already shown safely
  unsigned byteOrderMarkSeen = 0;     // bytes of a byte-order mark at its start, while undecided
  bool byteOrderMarkSettled = false;  // decided, and in pair mode passed on
  HeaderState header = HeaderState::none;
  std::size_t missingColumn = 0;        // with InputFault::noColumn and headerTooLong, the date
                                        // field whose column was not found
  std::size_t heldHeaderSize = 0;       // in pair mode, the header's bytes held back so far
  InputFault fault = InputFault::none;  // once set, the input is read no more
  LookSchedule runLooks;                // for runs of lines of the commonest text
  LookSchedule recordLooks;             // for the fast readings of records
};

// In pair mode with a header, the header is written once, from the first
// input that answers one; each later input's header is compared with it,
// less its byte-order mark and line end, and is not written. Each holds at
// most longestHeldHeader + 1 bytes: one more tells that it is longer.
struct SharedHeader {
  std::size_t firstSize = 0;  // the first header's bytes kept
  std::size_t laterSize = 0;  // the header being compared, its bytes kept so far
  bool written = false;       // the first header has been written: later ones are compared
  bool markWritten = false;   // a byte-order mark has been written before it
};

struct ReaderCounts {
  std::uint64_t lines = 0;     // LFs read from this input
  std::uint64_t records = 0;   // records answered, the header among them
  std::uint64_t rejected = 0;  // records that were no date
  // The records the fast readings took, for the tests, which watch that
  // they come back after a look that found nothing.
  std::uint64_t fastRecords = 0;
};

// The fields that hold a date, each at its index in the order given:
// kept apart from the plan and the input's state, at the end of the
// reader, which the readings of one date field never look at.
struct DateFields {
  // The field of each, from 1: numbers[0] is the plan's `field`; 0 for one
  // whose column the header is still to tell.
  std::uint64_t numbers[mostDateFields] = {};
  // While a header is read for the columns' names: the first field found
  // to be each one's name, or 0; reset at the start of each input.
  std::uint64_t columns[mostDateFields] = {};
  FieldText texts[mostDateFields];  // of the record, once each has ended
};

struct LineReader {
  ReaderSettings settings;
  ReadingPlan plan;
  RecordState record;
  InputState input;
  ReaderCounts counts;
  OutputRoom output;
  AnswerTexts answers{};
  // Where the output format writes a year of four digits first, then the
  // date within its year (answersAfterYearFitWords): what it writes after
  // that year, and the line end, without the delimiter, in a common year
  // [0] and in a leap year [1]; where yearThenDay, the two are the same.
  std::array<AnswerTexts, 2> afterYear{};
  DateFields dateFields;
  std::unique_ptr<char[]> textRoom;  // the record's texts: one part of textPart bytes, at least
                                     // max(maxLength + 1, shownLineBytes), per date field
  std::size_t textPart = 0;
  std::unique_ptr<char[]> heldHeader;  // a header held back, where a column is named in
                                       // pair mode
  SharedHeader sharedHeader;
  std::unique_ptr<char[]> headerCopies;  // in pair mode with a header: the first header,
                                         // then the one compared, each in heldHeaderRoom
};

// ---- Where the reader stands, by name ----

// Whether the input is still read: no fault has stopped it.
inline bool readsOn(const LineReader& reader) { return reader.input.fault == InputFault::none; }

// Whether the reader stands between two records: nothing of the next one
// is read yet.
inline bool betweenRecords(const LineReader& reader) { return reader.record.length == 0; }

// Whether the record being read, or the next one, is the input's header.
inline bool readsHeader(const LineReader& reader) {
  return reader.input.header == HeaderState::next;
}

// The index among the date fields of the field numbered `number`, or
// noDateField. A field is named once, so at most one is found.
inline std::size_t dateIndexOf(const LineReader& reader, std::uint64_t number) {
  for (std::size_t i = 0; i < reader.plan.fieldCount; ++i) {
    if (reader.dateFields.numbers[i] == number) return i;
  }
  return noDateField;
}
