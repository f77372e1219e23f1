// What reading the options shares: values shown in messages, usage errors, and their settling.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "messages.h"
#include "options.h"
#include "output.h"
#include "output_room.h"
#include "reason.h"

// An argument or a value as a message shows it: its first shownBytes bytes
// shown safely, then "..." if there is more.
constexpr std::size_t shownBytes = 64;
struct Shown {
  char text[longestShownByte * shownBytes + 3];
  std::size_t size = 0;
  explicit Shown(std::string_view value) {
    char* end = putShownName(text, value.substr(0, shownBytes));
    if (value.size() > shownBytes) end = put(end, "...");
    size = static_cast<std::size_t>(end - text);
  }
  std::string_view view() const { return {text, size}; }
};

// Writes the message of a usage error, its parts one after another, and
// marks the command line wrong. Returns false, for the caller to return.
bool usageError(CommandLine& line, std::initializer_list<std::string_view> parts);

// The items of a comma list, each handed to `take` in order, which returns
// false where the command line is wrong. "2,5" -> "2", "5"; "" -> ""
template <typename Take>
bool eachItem(std::string_view list, Take take) {
  for (;;) {
    const std::size_t comma = list.find(',');
    if (!take(list.substr(0, comma))) return false;
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

// The value of --field: a field, or a comma list of them.
bool readFields(CommandLine& line, std::string_view value);

// The value of --name: the name of the answers' column, or a comma list of
// names, one for each date field; with one date field the whole value is
// its name, commas and all, as it always was.
bool readName(CommandLine& line, std::string_view value);

// The value of --null: a text that stands for no value.
bool readNull(CommandLine& line, std::string_view value);

// The value of --threads: how many threads judge a big regular file's
// pieces, from 1 to mostThreads, in digits alone.
bool readThreads(CommandLine& line, std::string_view value);

// The value of --delimiter: one byte, which cannot be the LF that ends
// records, nor the CR that a LF after it drops from the record.
bool readDelimiter(CommandLine& line, std::string_view value);

// The value of --input-format: the layout of the date, read into the
// command line's next format, or what is wrong with it. Given more than
// once, the formats are tried in the order given.
bool readFormat(CommandLine& line, std::string_view value);

// The value of --output-format: how each answer is laid out, read into the
// command line's output format, or what is wrong with it.
bool readOutputFormat(CommandLine& line, std::string_view value);

// What the options mean together: with --csv a comma separates fields
// unless -d says otherwise; fields, a delimiter or CSV mean the date is in
// a field, the first unless -f says otherwise; a column's name and the
// answer's need a header.
bool settleOptions(CommandLine& line, bool delimiterGiven, bool nameGiven);
