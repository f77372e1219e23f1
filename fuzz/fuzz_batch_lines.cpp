// libFuzzer target for the batch filter's reading: the input is a stream of
// records, less its first three bytes, which choose where the stream is cut
// into read chunks (pieces of up to 40 bytes, or all that is left, which
// lets the fast readings run), how long a text may be, whether the reader
// is quiet, pairs records with answers or pads days, whether its room for
// output is cramped, whether the first record is a header, whether the date
// is a field (which one, or the column named "date" in the header, after
// which delimiter, with CSV quotes or without), and the format of the date:
// one, or where the first byte is 64 to 127 one of timestamps, read as
// written or in UTC, or several tried in turn. Each answer is checked against the named path run on
// the field's text (dayOfText, or dayOfTextAs under the format) as a reference here splits the
// stream, written another way: record by record into whole strings; each message against one formed
// here with printf escapes; and the counts of records and of rejected ones.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "date_format.h"
#include "date_text.h"
#include "line_reader.h"
#include "reason.h"

namespace {

[[noreturn]] void fail(const char* what, std::size_t line) {
  std::fprintf(stderr, "%s (line %zu)\n", what, line);
  std::abort();
}

// One record as the reference reads it.
struct Record {
  std::string raw;                  // its bytes as read, less the CR before its end
  std::vector<std::string> fields;  // each field's text, quotes taken off
  std::size_t firstLine = 0;
  bool openQuotes = false;  // the input ended inside its quotes
  bool crlf = false;        // it ended in a CR outside quotes
};

// The records of a stream: split at each LF, or with CSV at each LF outside
// quotes, where a quote opens quotes only at the start of a field, two of
// them inside quotes stand for one, and a closing one leaves the field
// unquoted after it; the last record counted when it has bytes; one CR at
// a record's end outside quotes dropped from it and its last field (inside
// quotes still open at the end of the stream it is a byte of both).
std::vector<Record> recordsOf(std::string_view stream, bool split, bool csv, char delimiter) {
  std::vector<Record> records;
  std::size_t line = 1;
  while (!stream.empty()) {
    Record record;
    record.firstLine = line;
    std::string field;
    enum { start, plain, quoted, closed } state = start;
    std::size_t i = 0;
    bool ended = false;
    for (; i < stream.size(); ++i) {
      const char c = stream[i];
      if (state == quoted) {
        if (c == '"') {
          state = closed;
        } else {
          field += c;
          if (c == '\n') ++line;
        }
        continue;
      }
      if (c == '\n') {
        ended = true;
        break;
      }
      if (split && c == delimiter) {
        record.fields.push_back(field);
        field.clear();
        state = start;
      } else if (csv && split && c == '"' && state == start) {
        state = quoted;
      } else if (csv && split && c == '"' && state == closed) {
        field += '"';
        state = quoted;
      } else {
        field += c;
        state = plain;
      }
    }
    record.raw = std::string(stream.substr(0, i));
    record.openQuotes = state == quoted;
    if (!record.openQuotes && !record.raw.empty() && record.raw.back() == '\r') {
      record.raw.pop_back();
      field.pop_back();
      record.crlf = true;
    }
    record.fields.push_back(field);
    stream.remove_prefix(ended ? i + 1 : i);
    ++line;
    records.push_back(record);
  }
  return records;
}

// `text` as a message shows it, at most 64 bytes, escaped with printf.
std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text.substr(0, 64)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= ' ' && byte <= '~') {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    }
  }
  return "\"" + out + (text.size() > 64 ? "\"..." : "\"");
}

// The message for a record that starts on line `line`, showing `text`,
// with a reason formed by the reader's own reason functions.
std::string messageFor(std::size_t line, std::string_view text, std::string_view reason) {
  return "ordivex-batch: in:" + std::to_string(line) + ": not a date: " + shown(text) + " (" +
         std::string(reason) + ")\n";
}

// The first index where two texts differ, as a line of the first.
std::size_t firstDifferingLine(const std::string& a, const std::string& b) {
  const auto differs = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first;
  return static_cast<std::size_t>(std::count(a.begin(), differs, '\n')) + 1;
}

// The formats the target reads under, the first none: the date as the
// one-date program reads it.
constexpr const char* formats[] = {nullptr,  "%m/%d/%Y", "%Y-%m-%d",   "%d.%m.%Y",
                                   "%Y%m%d", "%d %b %Y", "[%m|%d|%Y]", "%B %d, %Y"};

// The formats of timestamps, each read as written or in UTC, and formats
// tried in turn.
struct Timestamps {
  const char* formats[3];
  bool utc;
};
constexpr Timestamps timestamps[] = {
    {{"iso"}, false},
    {{"iso"}, true},
    {{"%Y-%m-%dT%H:%M:%S%z"}, true},
    {{"%FT%T.%f%z", "%F %T,%f"}, false},
    {{"%d/%m/%Y", "iso", "%m/%d/%Y"}, false},
    {{"[%d/%b/%Y:%H:%M:%S %z]"}, true},
    {{"%a %b %e %T %Y", "%F %I:%M %p %z"}, true},
    {{"%Y-%m-%d", "%d %B %Y", "%Y%m%d%H%M%S"}, false},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return -1;
  const std::uint8_t cutSeed = data[0];
  const std::uint8_t options = data[1];
  const std::uint8_t fieldByte = data[2];
  ReaderSettings settings;
  // Mostly a short limit, so that long texts are easy to reach.
  settings.maxLength = (options & 0x80) != 0 ? longestDateText : cutSeed % 24;
  settings.quiet = (options & 0x40) != 0;
  const bool cramped = (options & 0x20) != 0;
  settings.pair = (options & 0x10) != 0;
  settings.pad = (options & 0x08) != 0;
  settings.header = (options & 0x04) != 0;
  if ((options & 0x03) != 0) {
    // The field and the delimiter: field 4 is the column named "date" where
    // there is a header.
    constexpr char delimiters[] = {',', '\t', ';', '|', '"', '\xef', ' ', '0'};
    settings.csv = (options & 0x01) != 0;
    settings.field = fieldByte % 4 + 1;
    settings.delimiter = delimiters[fieldByte / 4 % 8];
    if (settings.csv && settings.delimiter == '"') settings.delimiter = ',';
    if (settings.header && settings.field == 4) {
      settings.field = 0;
      settings.column = "date";
    }
  }
  DateFormat tried[3];
  std::string_view shown[3];
  std::size_t formatCount = 0;
  if (cutSeed / 64 == 1) {
    const Timestamps& chosen = timestamps[fieldByte / 32];
    for (const char* text : chosen.formats) {
      if (text == nullptr) break;
      DateFormat& format = tried[formatCount];
      if (compileFormat(text, format).fault != FormatFault::none) fail("a format refused", 0);
      format.inUtc = chosen.utc;
      shown[formatCount++] = text;
    }
  } else if (const char* const text = formats[fieldByte / 32]; text != nullptr) {
    if (compileFormat(text, tried[0]).fault != FormatFault::none) fail("a format refused", 0);
    shown[formatCount++] = text;
  }
  if (formatCount != 0) {
    settings.format = tried;
    settings.shownFormat = shown[0];
    settings.formatCount = formatCount;
    settings.shownFormats = shown;
  }
  std::string_view stream(reinterpret_cast<const char*>(data) + 3, size - 3);

  LineReader reader;
  reader.settings = settings;
  if (!reserveRoom(reader, 2, cramped ? 5 : 64 * 1024, cramped ? 1 : 64 * 1024)) {
    fail("no room", 0);
  }
  startInput(reader, "in");

  std::string answers;
  std::string messages;
  const auto take = [&] {
    answers += reader.output.answers.written();
    messages += reader.output.messages.written();
    reader.output.answers.clear();
    reader.output.messages.clear();
  };
  const auto checkRoom = [&] {
    if (reader.output.answers.size > reader.output.answers.capacity ||
        reader.output.messages.size > reader.output.messages.capacity) {
      fail("output beyond its room", reader.counts.lines);
    }
  };
  std::uint32_t random = cutSeed * 2654435761U + 1;
  for (std::string_view rest = stream; !rest.empty() && reader.input.fault == InputFault::none;) {
    random = random * 1103515245U + 12345U;
    const std::size_t piece = (random >> 16) % 48;
    std::string_view chunk = rest.substr(0, piece < 40 ? piece : rest.size());
    rest.remove_prefix(chunk.size());
    while (!chunk.empty() && reader.input.fault == InputFault::none) {
      if (readerIsFull(reader)) take();
      chunk.remove_prefix(readChunk(reader, chunk));
    }
    checkRoom();
  }
  if (readerIsFull(reader)) take();
  readEnd(reader);
  checkRoom();
  take();

  // The reference: a byte-order mark at the very start is no part of the
  // first record, and in pair mode goes out at once, or with the header
  // held back for a column's name.
  const bool byteOrderMark = stream.starts_with("\xef\xbb\xbf");
  if (byteOrderMark) stream.remove_prefix(3);
  const bool split = settings.field != 0 || !settings.column.empty();
  const std::vector<Record> records = recordsOf(stream, split, settings.csv, settings.delimiter);
  // Without records there is no header to find a column in, and nothing amiss.
  std::size_t wanted = split && !records.empty() ? settings.field : 1;
  if (!settings.column.empty() && !records.empty()) {
    const std::vector<std::string>& names = records[0].fields;
    const auto found = std::find(names.begin(), names.end(), settings.column);
    wanted = found != names.end() ? static_cast<std::size_t>(found - names.begin()) + 1 : 0;
  }
  const TextKind kind = split ? TextKind::field : TextKind::line;
  std::string expectedAnswers;
  std::string expectedMessages;
  std::uint64_t rejected = 0;
  if (wanted == 0) {
    // No column of the name: the input is read no more, and nothing of it answered.
    if (reader.input.fault != InputFault::noColumn) fail("no column, yet no fault", 0);
    if (!answers.empty() || !messages.empty() || reader.counts.records != 0) {
      fail("an input without its column answered", 0);
    }
    return 0;
  }
  if (reader.input.fault != InputFault::none) fail("a fault without cause", 0);
  if (settings.pair && byteOrderMark) expectedAnswers += "\xef\xbb\xbf";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& record = records[i];
    const char* const lineEnd = settings.pair && record.crlf ? "\r\n" : "\n";
    if (settings.pair) {
      expectedAnswers += record.raw;
      expectedAnswers += settings.delimiter;
    }
    if (i == 0 && settings.header) {
      expectedAnswers += "day";
      expectedAnswers += lineEnd;
      continue;
    }
    char reason[longestReason + longestReasonAsBesidesFormat + 2 * 16];
    std::string_view why;
    std::string_view text;
    std::int32_t day = 0;
    if (record.openQuotes) {
      why = {reason, static_cast<std::size_t>(putOpenQuotesReason(reason) - reason)};
      text = record.raw;
    } else if (record.fields.size() < wanted) {
      why = {reason, static_cast<std::size_t>(
                         putNoFieldReason(reason, wanted, record.fields.size()) - reason)};
      text = record.raw;
    } else {
      text = record.fields[wanted - 1];
      if (text.size() > settings.maxLength) {
        why = {reason,
               static_cast<std::size_t>(putTooLongReason(reason, settings.maxLength) - reason)};
      } else if (formatCount != 0) {
        // The first format that gives a day; where none does, the reason
        // of the one whose layout the text followed furthest, the first of
        // those that followed it as far, one whose layout it keeps whole
        // before one that it breaks at its end.
        std::size_t named = 0;
        std::size_t furthest = 0;
        for (std::size_t i = 0; i < formatCount && day == 0; ++i) {
          day = dayOfTextAs(text, tried[i]);
          const FormatMatch match = matchFormat(text, tried[i]);
          const std::size_t reach = match.reached * 2 + (match.miss == FormatMiss::none);
          if (i == 0 || reach > furthest) {
            furthest = reach;
            named = i;
          }
        }
        why = {reason, static_cast<std::size_t>(
                           putReasonAs(reason, text, tried[named], shown[named], kind) - reason)};
      } else {
        day = dayOfText(text);
        why = {reason, static_cast<std::size_t>(putReason(reason, text, kind) - reason)};
      }
    }
    if (day == 0) {
      ++rejected;
      expectedAnswers += lineEnd;
      if (!settings.quiet) expectedMessages += messageFor(record.firstLine, text, why);
    } else {
      char digits[8];
      std::snprintf(digits, sizeof digits, settings.pad ? "%03d%s" : "%d%s", day, lineEnd);
      expectedAnswers += digits;
    }
  }
  if (reader.counts.records != records.size()) fail("record count differs", reader.counts.records);
  if (reader.counts.rejected != rejected) fail("rejected count differs", rejected);
  if (answers != expectedAnswers) {
    fail("answers differ", firstDifferingLine(answers, expectedAnswers));
  }
  if (messages != expectedMessages) {
    fail("messages differ", firstDifferingLine(messages, expectedMessages));
  }
  return 0;
}
