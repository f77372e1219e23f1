#include "line_reader.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstring>
#include <new>

#include "date_text.h"

namespace {

// The answer line of each day, "1\n" to "366\n", padded to four bytes so that
// every answer is stored the same way; entry 0, "\n", answers no date.
struct DayLine {
  std::array<char, 4> text;
  std::size_t size;  // [1, 4]
};
constexpr auto dayLines = [] {
  std::array<DayLine, 367> lines{};
  for (unsigned day = 1; day <= 366; ++day) {
    auto& line = lines[day];
    line.size = day >= 100 ? 4 : day >= 10 ? 3 : 2;
    for (unsigned i = 0, rest = day; i + 1 < line.size; ++i, rest /= 10) {
      line.text[line.size - 2 - i] = static_cast<char>('0' + rest % 10);
    }
    line.text[line.size - 1] = '\n';
  }
  lines[0] = {{'\n'}, 1};
  return lines;
}();
static_assert(dayLines[61].size == 3 && dayLines[366].text[2] == '6' && dayLines[9].size == 2);

constexpr std::size_t longestAnswer = 4;

// Appends `text` at `out`; returns the end.
char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Appends one byte of a line as a message shows it: printable ASCII as it
// is, but for '"' and '\', which take a '\' before them; a tab and a CR as
// \t and \r; every other byte (control bytes, DEL, bytes above 127) as \xHH.
// So nothing in a message can drive a terminal. Returns the end.
char* putShown(char* out, unsigned char byte) {
  if (byte == '"' || byte == '\\') {
    *out++ = '\\';
    *out++ = static_cast<char>(byte);
  } else if (byte == '\t') {
    out = put(out, "\\t");
  } else if (byte == '\r') {
    out = put(out, "\\r");
  } else if (byte < 0x20 || byte >= 0x7f) {
    constexpr char hex[] = "0123456789abcdef";
    out = put(out, "\\x");
    *out++ = hex[byte >> 4];
    *out++ = hex[byte & 0xf];
  } else {
    *out++ = static_cast<char>(byte);
  }
  return out;
}

// Counts a line that is no date and, unless the reader is quiet, adds its
// message, which shows the first bytes of `line`: the line, or as much of it
// as was kept, `length` bytes long without its dropped CR.
void reject(LineReader& reader, std::string_view line, std::uint64_t length) {
  ++reader.rejectedCount;
  if (reader.quiet) return;
  char* out = reader.messages.get() + reader.messagesSize;
  out = put(out, "ordivex-batch: ");
  out = put(out, reader.name);
  *out++ = ':';
  out = std::to_chars(out, out + 20, reader.lineCount).ptr;
  out = put(out, ": not a date: \"");
  const std::size_t shown = length < shownLineBytes ? static_cast<std::size_t>(length)
                                                    : shownLineBytes;  // [0, 64]
  for (std::size_t i = 0; i < shown; ++i) {
    out = putShown(out, static_cast<unsigned char>(line[i]));
  }
  *out++ = '"';
  if (length > shownLineBytes) out = put(out, "...");
  *out++ = '\n';
  reader.messagesSize = static_cast<std::size_t>(out - reader.messages.get());
}

// Answers a line that has come to its LF: `line` holds its bytes less the
// dropped CR, or as many of them as were kept, and `length` counts them all.
void answerLine(LineReader& reader, std::string_view line, std::uint64_t length) {
  ++reader.lineCount;
  const std::int32_t day =  // [0, 366], 0 for no date
      length > reader.maxLength ? 0 : dayOfText(line);
  const DayLine& answer = dayLines[static_cast<std::size_t>(day)];
  std::memcpy(reader.answers.get() + reader.answersSize, answer.text.data(), longestAnswer);
  reader.answersSize += answer.size;
  if (day == 0) reject(reader, line, length);
}

// Adds bytes of the unfinished line. A line that outgrows maxLength + 1 bytes
// (one more than a date may have, for a CR that the LF will drop) is no date,
// and only its first bytes are kept, for its message.
void keep(LineReader& reader, const char* bytes, std::size_t size) {
  if (size == 0) return;
  reader.lineLength += size;
  reader.lastByte = bytes[size - 1];
  if (!reader.overlong && size > reader.maxLength + 1 - reader.lineSize) {
    reader.overlong = true;
    reader.lineSize = std::min(reader.lineSize, shownLineBytes);
  }
  const std::size_t kept =
      reader.overlong ? std::min(size, shownLineBytes - reader.lineSize) : size;
  std::memcpy(reader.line.get() + reader.lineSize, bytes, kept);
  reader.lineSize += kept;
}

// Answers the kept line, whose LF has come, and starts the next one.
void answerKeptLine(LineReader& reader) {
  std::uint64_t length = reader.lineLength;
  std::string_view line(reader.line.get(), reader.lineSize);
  if (length > 0 && reader.lastByte == '\r') {
    --length;
    if (!reader.overlong) line.remove_suffix(1);
  }
  answerLine(reader, line, length);
  dropLine(reader);
}

}  // namespace

bool reserveRoom(LineReader& reader, std::size_t longestName, std::size_t answerRoom,
                 std::size_t messageRoom) noexcept {
  const std::size_t lineCapacity = std::max(reader.maxLength + 1, shownLineBytes);
  const std::size_t answersCapacity = answerRoom + longestAnswer;
  const std::size_t messagesCapacity = messageRoom + longestName + messageSizeBesidesName;
  std::unique_ptr<char[]> line(new (std::nothrow) char[lineCapacity]);
  std::unique_ptr<char[]> answers(new (std::nothrow) char[answersCapacity]);
  std::unique_ptr<char[]> messages(new (std::nothrow) char[messagesCapacity]);
  if (line == nullptr || answers == nullptr || messages == nullptr) return false;
  reader.line = std::move(line);
  reader.lineSize = 0;
  reader.answers = std::move(answers);
  reader.answersCapacity = answersCapacity;
  reader.answersSize = 0;
  reader.messages = std::move(messages);
  reader.messagesCapacity = messagesCapacity;
  reader.messagesSize = 0;
  return true;
}

void startInput(LineReader& reader, std::string_view name) {
  assert(name.size() + messageSizeBesidesName <= reader.messagesCapacity);
  reader.name = name;
  reader.lineCount = 0;
  reader.rejectedCount = 0;
  dropLine(reader);
}

bool readerIsFull(const LineReader& reader) {
  return reader.answersCapacity - reader.answersSize < longestAnswer ||
         reader.messagesCapacity - reader.messagesSize <
             reader.name.size() + messageSizeBesidesName;
}

std::size_t readChunk(LineReader& reader, std::string_view chunk) {
  const char* next = chunk.data();
  const char* const end = next + chunk.size();
  while (next != end && !readerIsFull(reader)) {
    const auto* lf = static_cast<const char*>(
        std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
    if (lf == nullptr) {
      keep(reader, next, static_cast<std::size_t>(end - next));
      next = end;
      break;
    }
    if (reader.lineLength == 0) {
      // The whole line is in the chunk: it is judged where it lies.
      std::string_view line(next, static_cast<std::size_t>(lf - next));
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      answerLine(reader, line, line.size());
    } else {
      keep(reader, next, static_cast<std::size_t>(lf - next));
      answerKeptLine(reader);
    }
    next = lf + 1;
  }
  return static_cast<std::size_t>(next - chunk.data());
}

void readEnd(LineReader& reader) {
  // A last line without LF is answered as if the LF were there.
  if (reader.lineLength > 0) answerKeptLine(reader);
}

void dropLine(LineReader& reader) {
  reader.lineSize = 0;
  reader.lineLength = 0;
  reader.overlong = false;
  reader.lastByte = 0;
}
