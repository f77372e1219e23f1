// libFuzzer target for the batch filter's reading: the input is a stream of
// lines, less its first two bytes, which choose how the stream is cut into
// read chunks, whether chunks are answered in two parts and joined, and how
// long a line may be. Each answer line is checked against the one-date path
// run on that line alone, the count of answers against the count of lines,
// and the numbers of the rejected lines against the empty answers.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return -1;
  const std::uint8_t cutSeed = data[0];
  const std::uint8_t options = data[1];
  const std::string_view stream(reinterpret_cast<const char*>(data) + 2, size - 2);

  LineReader reader;
  LineReader later;
  // Mostly a short limit, so that long lines are easy to reach.
  reader.maxLength = later.maxLength = (options & 0x80) != 0 ? longestDateText : options % 24;
  const bool split = (options & 0x40) != 0;
  std::uint32_t random = cutSeed * 2654435761U + 1;
  for (std::string_view rest = stream; !rest.empty();) {
    random = random * 1103515245U + 12345U;
    const std::size_t length = std::min<std::size_t>(rest.size(), (random >> 16) % 40);
    const std::string_view chunk = rest.substr(0, length);
    rest.remove_prefix(length);
    const std::size_t cut = split ? lineStartAfterMiddle(chunk) : chunk.size();
    readChunk(reader, chunk.substr(0, cut));
    if (cut < chunk.size()) {
      readChunk(later, chunk.substr(cut));
      joinReaders(reader, later);
    }
  }
  readEnd(reader);

  const std::vector<std::string_view> lines = linesOf(stream);
  std::vector<std::uint64_t> rejected;
  std::string answers;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line(lines[i]);
    const bool dateLike = line.find('\0') == std::string::npos && line.size() <= reader.maxLength;
    const std::int32_t day = dateLike ? dayOfText(line) : 0;
    if (day == 0) {
      rejected.push_back(i + 1);
      answers += '\n';
    } else {
      answers += std::to_string(day) + '\n';
    }
  }
  if (reader.lineCount != lines.size()) fail("line count differs", reader.lineCount);
  if (reader.rejected != rejected) fail("rejected lines differ", rejected.size());
  if (reader.answers != answers) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < answers.size() && i < reader.answers.size() &&
                            answers[i] == reader.answers[i];
         ++i) {
      line += answers[i] == '\n' ? 1 : 0;
    }
    fail("answers differ", line);
  }
  return 0;
}
