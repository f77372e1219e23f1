#include "line_reader.h"

#include <array>
#include <cassert>
#include <cstring>

#include "date_text.h"

namespace {

// The answer line of each day, "1\n" to "366\n", padded to four bytes so that
// every answer is stored the same way.
struct DayLine {
  std::array<char, 4> text;
  std::size_t size;  // [2, 4]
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
  lines[0] = {{'\n'}, 1};  // no date
  return lines;
}();

// Answers gather in a block on the stack and join `answers` a block at a time.
constexpr std::size_t blockSize = 4096;

// Adds bytes of the current line, or drops them once it has outgrown every
// date. One byte over maxLength may still be a CR that the LF will drop.
void keep(LineReader& reader, const char* bytes, std::size_t size) {
  if (reader.overlong) return;
  if (size > reader.maxLength + 1 - reader.line.size()) {
    reader.overlong = true;
    reader.line.clear();
    return;
  }
  reader.line.append(bytes, size);
}

}  // namespace

void readChunk(LineReader& reader, std::string_view chunk) {
  char block[blockSize];
  char* out = block;
  const char* next = chunk.data();
  const char* const end = next + chunk.size();
  while (next != end) {
    const auto* lf = static_cast<const char*>(
        std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
    if (lf == nullptr) {
      keep(reader, next, static_cast<std::size_t>(end - next));
      break;
    }
    keep(reader, next, static_cast<std::size_t>(lf - next));

    // The line is complete: answer it and start the next one.
    ++reader.lineCount;
    std::string& line = reader.line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::int32_t day =  // [0, 366], 0 for no date
        reader.overlong || line.size() > reader.maxLength ? 0 : dayOfText(line);
    line.clear();
    reader.overlong = false;
    if (day == 0) reader.rejected.push_back(reader.lineCount);
    const DayLine& answer = dayLines[static_cast<std::size_t>(day)];
    std::memcpy(out, answer.text.data(), answer.text.size());
    out += answer.size;
    if (block + sizeof block - out < 4) {
      reader.answers.append(block, static_cast<std::size_t>(out - block));
      out = block;
    }
    next = lf + 1;
  }
  reader.answers.append(block, static_cast<std::size_t>(out - block));
}

void readEnd(LineReader& reader) {
  // A last line without LF is answered as if the LF were there.
  if (!reader.line.empty() || reader.overlong) readChunk(reader, "\n");
}

std::size_t lineStartAfterMiddle(std::string_view chunk) {
  const std::size_t middle = chunk.size() / 2;
  const std::size_t lf = chunk.find('\n', middle);
  return lf == std::string_view::npos ? chunk.size() : lf + 1;
}

void joinReaders(LineReader& reader, LineReader& later) {
  assert(reader.line.empty() && !reader.overlong);  // at a line start
  for (const std::uint64_t lineNumber : later.rejected) {
    reader.rejected.push_back(reader.lineCount + lineNumber);
  }
  reader.answers += later.answers;
  reader.lineCount += later.lineCount;
  reader.line.swap(later.line);
  reader.overlong = later.overlong;
  later.line.clear();
  later.overlong = false;
  later.lineCount = 0;
  later.answers.clear();
  later.rejected.clear();
}
