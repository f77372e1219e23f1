// libFuzzer target for the batch filter's reading: the input is a stream of
// lines, less its first two bytes, which choose where the stream is cut into
// read chunks (pieces of up to 40 bytes, or all that is left, which lets the
// one-pass reading of short lines run), how long a line may be, whether the
// reader is quiet, pairs lines with answers or pads days, and whether its
// room for output is cramped. Each answer line is checked against the
// one-date path run on that line alone, each message against one formed here
// another way, and the counts of lines and of rejected lines.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "date_text.h"
#include "line_reader.h"
#include "reason.h"

namespace {

[[noreturn]] void fail(const char* what, std::size_t line) {
  std::fprintf(stderr, "%s (line %zu)\n", what, line);
  std::abort();
}

// The lines of a stream as the filter must see them: split at each LF, the
// last one counted when it has bytes, one CR before the end dropped.
std::vector<std::string_view> linesOf(std::string_view stream) {
  std::vector<std::string_view> lines;
  while (!stream.empty()) {
    const std::size_t lf = stream.find('\n');
    std::string_view line = stream.substr(0, lf);
    stream.remove_prefix(lf == std::string_view::npos ? stream.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

// The message for line `number`, escaped with printf; the reason is the
// reader's own.
std::string messageFor(std::size_t number, std::string_view line, std::size_t maxLength) {
  std::string message = "ordivex-batch: in:" + std::to_string(number) + ": not a date: \"";
  for (const char c : line.substr(0, 64)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\t') {
      message += "\\t";
    } else if (byte == '\r') {
      message += "\\r";
    } else if (byte == '"' || byte == '\\') {
      message += '\\';
      message += c;
    } else if (byte >= ' ' && byte <= '~') {
      message += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      message += escaped;
    }
  }
  message += line.size() > 64 ? "\"... (" : "\" (";
  if (line.size() > maxLength) {
    message += "longer than " + std::to_string(maxLength) + " bytes";
  } else {
    char reason[longestReason];
    message.append(reason, putReason(reason, line));
  }
  message += ")\n";
  return message;
}

// The index of the first line where two texts differ.
std::size_t firstDifferingLine(const std::string& a, const std::string& b) {
  const auto differs = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first;
  return static_cast<std::size_t>(std::count(a.begin(), differs, '\n')) + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return -1;
  const std::uint8_t cutSeed = data[0];
  const std::uint8_t options = data[1];
  const std::string_view stream(reinterpret_cast<const char*>(data) + 2, size - 2);

  LineReader reader;
  // Mostly a short limit, so that long lines are easy to reach.
  reader.maxLength = (options & 0x80) != 0 ? longestDateText : cutSeed % 24;
  const bool cramped = (options & 0x20) != 0;
  if (!reserveRoom(reader, 2, cramped ? 5 : 64 * 1024, cramped ? 1 : 64 * 1024)) {
    fail("no room", 0);
  }
  reader.quiet = (options & 0x40) != 0;
  reader.pair = (options & 0x10) != 0;
  reader.pad = (options & 0x08) != 0;
  startInput(reader, "in");

  std::string answers;
  std::string messages;
  const auto take = [&] {
    answers.append(reader.answers.get(), reader.answersSize);
    messages.append(reader.messages.get(), reader.messagesSize);
    reader.answersSize = reader.messagesSize = 0;
  };
  std::uint32_t random = cutSeed * 2654435761U + 1;
  for (std::string_view rest = stream; !rest.empty();) {
    random = random * 1103515245U + 12345U;
    const std::size_t piece = (random >> 16) % 48;
    std::string_view chunk = rest.substr(0, piece < 40 ? piece : rest.size());
    rest.remove_prefix(chunk.size());
    while (!chunk.empty()) {
      if (readerIsFull(reader)) take();
      chunk.remove_prefix(readChunk(reader, chunk));
    }
    if (reader.answersSize > reader.answersCapacity ||
        reader.messagesSize > reader.messagesCapacity) {
      fail("output beyond its room", reader.lineCount);
    }
  }
  if (readerIsFull(reader)) take();
  readEnd(reader);
  if (reader.answersSize > reader.answersCapacity ||
      reader.messagesSize > reader.messagesCapacity) {
    fail("output beyond its room", reader.lineCount);
  }
  take();

  const std::vector<std::string_view> lines = linesOf(stream);
  std::string expectedAnswers;
  std::string expectedMessages;
  std::uint64_t rejected = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::int32_t day = lines[i].size() <= reader.maxLength ? dayOfText(lines[i]) : 0;
    if (reader.pair) {
      expectedAnswers += lines[i];
      expectedAnswers += '\t';
    }
    if (day == 0) {
      ++rejected;
      expectedAnswers += '\n';
      if (!reader.quiet) expectedMessages += messageFor(i + 1, lines[i], reader.maxLength);
    } else {
      char digits[8];
      std::snprintf(digits, sizeof digits, reader.pad ? "%03d\n" : "%d\n", day);
      expectedAnswers += digits;
    }
  }
  if (reader.lineCount != lines.size()) fail("line count differs", reader.lineCount);
  if (reader.rejectedCount != rejected) fail("rejected count differs", rejected);
  if (answers != expectedAnswers) {
    fail("answers differ", firstDifferingLine(answers, expectedAnswers));
  }
  if (messages != expectedMessages) {
    fail("messages differ", firstDifferingLine(messages, expectedMessages));
  }
  return 0;
}
