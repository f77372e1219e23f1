// How the batch filter's reader reads: what the command line chose, kept as
// it was given. The reader decides once per input what it means
// (reader_state.h, ReadingPlan).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "date_format.h"
#include "output_format.h"

// The longest text that may still be a date: the longest argument Linux
// passes to a program, and so the longest the one-date program can judge.
inline constexpr std::size_t longestDateText = 131071;

// The most fields of a record that hold a date.
inline constexpr std::size_t mostDateFields = 64;

// A field that holds a date, as the command line named it: its number, or
// the name of the column that each input's header tells the place of.
struct DateField {
  std::uint64_t number = 0;  // from 1; 0 where a column is named
  std::string_view column;   // "" where a number is given
};

// How the reader reads. maxLength, pair, header, column, answerName and
// format are set before reserveRoom, the rest before startInput; the texts
// they view outlive the reader.
struct ReaderSettings {
  std::size_t maxLength = longestDateText;  // a longer text is no date
  bool quiet = false;       // no messages, only the count of records that are no date
  bool pair = false;        // each answer follows its record and the delimiter
  bool pad = false;         // days as three digits, 001 to 366
  bool header = false;      // the first record of each input names the columns
  bool csv = false;         // fields in double quotes may hold delimiters, quotes and LFs
  std::uint64_t field = 0;  // the field that holds the date, from 1, as asked;
                            // 0 where none was: the whole line, or a column
  std::string_view column;  // the name of the column that holds the date in each
                            // input's header ("" where none is named)
  std::string_view answerName = "day";  // the header's answer, as written (quoted for CSV);
                                        // with several fields, their names between delimiters
  char delimiter = '\t';                // between fields, and between a record and its answer;
                                        // not a LF or a CR, nor with csv a quote
  const DateFormat* format = nullptr;   // the date's layout; nullptr: mm/dd/year, as
                                        // the one-date program reads it
  std::string_view shownFormat;         // the format as messages show it (putShownFormat)
  // Formats tried in turn, where -i is given more than once: formatCount of
  // them from `format` on, and each as messages show it from shownFormats on.
  // A text is read under the first that gives it a day.
  std::size_t formatCount = 1;
  const std::string_view* shownFormats = nullptr;  // where formatCount > 1
  const OutputFormat* output = nullptr;            // how each answer is laid out; nullptr: the day,
                                                   // in three digits where padded
  std::span<const DateField> moreFields;    // the fields after the first that hold a date, in
                                            // the order their answers are written
  std::span<const std::string_view> nulls;  // texts of a field that stand for no value
};

// The most formats -i may list.
inline constexpr std::size_t mostFormats = 16;

// Whether the settings list formats to try in turn.
inline bool triesFormats(const ReaderSettings& settings) {
  return settings.format != nullptr && settings.formatCount > 1;
}

// How many fields of a record hold a date: 1, and those after the first.
inline std::size_t dateFieldCount(const ReaderSettings& settings) {
  return 1 + settings.moreFields.size();
}

// The date field at `index` in the order given: 0 is the first (field, column).
inline DateField dateFieldAt(const ReaderSettings& settings, std::size_t index) {
  return index == 0 ? DateField{settings.field, settings.column} : settings.moreFields[index - 1];
}

// The longest name of a column that holds a date: 0 where none is named.
inline std::size_t longestColumn(const ReaderSettings& settings) {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < dateFieldCount(settings); ++i) {
    longest = std::max(longest, dateFieldAt(settings, i).column.size());
  }
  return longest;
}
