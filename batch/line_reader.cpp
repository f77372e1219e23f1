#include "line_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstring>
#include <new>

#include "date_text.h"
#include "fast_path.h"

namespace {

// Every answer is stored with one copy of its whole slot, so the answers
// always keep this much room free for the next one.
constexpr std::size_t answerSlot = sizeof(AnswerText::text);

// In pair mode the room kept free besides: a CR held back (it is shown only
// once the next byte tells that it does not end the line), and one byte of
// the line, so that a reader that is not full always makes progress.
constexpr std::size_t pairSlot = answerSlot + 2;

// The answer of each day, "1\n" to "366\n" or "001\n" to "366\n", after a tab
// in pair mode; entry 0 answers no date ("\n", or "\t\n").
constexpr auto answerTable(bool pad, bool pair) {
  std::array<AnswerText, 367> answers{};
  for (unsigned day = 0; day <= 366; ++day) {
    AnswerText& answer = answers[day];
    std::size_t size = 0;
    if (pair) answer.text[size++] = '\t';
    const unsigned digits = day == 0 ? 0 : pad || day >= 100 ? 3 : day >= 10 ? 2 : 1;
    for (unsigned i = digits, rest = day; i > 0; --i, rest /= 10) {
      answer.text[size + i - 1] = static_cast<char>('0' + rest % 10);
    }
    size += digits;
    answer.text[size++] = '\n';
    answer.size = size;
  }
  return answers;
}
constexpr std::array<AnswerText, 367> answerTables[2][2] = {
    {answerTable(false, false), answerTable(false, true)},
    {answerTable(true, false), answerTable(true, true)}};
static_assert(answerTables[0][0][61].size == 3 && answerTables[0][0][366].text[2] == '6' &&
              answerTables[0][0][9].size == 2 && answerTables[0][0][0].size == 1);
static_assert(answerTables[1][1][9].size == 5 && answerTables[1][1][9].text[2] == '0' &&
              answerTables[1][1][0].size == 2);

// Appends `text` at `out`; returns the end.
char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

std::size_t answerRoom(const LineReader& reader) {
  return reader.answersCapacity - reader.answersSize;
}

// How many more lines can be answered before the output must be taken, in
// the slots that every answer and message may need; 0 when the reader is full.
std::size_t linesThatSurelyFit(const LineReader& reader) {
  const std::size_t answers = answerRoom(reader) / answerSlot;
  if (reader.quiet) return answers;
  const std::size_t messageSlot = reader.name.size() + messageSizeBesidesName;
  return std::min(answers, (reader.messagesCapacity - reader.messagesSize) / messageSlot);
}

// Counts a line that is no date and, unless the reader is quiet, adds its
// message, which shows the first bytes of `line` (the line, or as much of it
// as was kept, `length` bytes long without its dropped CR) and the reason.
void reject(LineReader& reader, std::string_view line, std::uint64_t length) {
  ++reader.rejectedCount;
  if (reader.quiet) return;
  char* out = reader.messages.get() + reader.messagesSize;
  out = put(out, "ordivex-batch: ");
  out = put(out, reader.name);
  *out++ = ':';
  out = std::to_chars(out, out + 20, reader.lineCount).ptr;
  out = put(out, ": not a date: \"");
  const std::size_t shown = std::min<std::uint64_t>(length, shownLineBytes);  // [0, 64]
  for (std::size_t i = 0; i < shown; ++i) {
    out = putShownLineByte(out, static_cast<unsigned char>(line[i]));
  }
  *out++ = '"';
  if (length > shownLineBytes) out = put(out, "...");
  out = put(out, " (");
  if (length > reader.maxLength) {
    out = put(out, "longer than ");
    out = std::to_chars(out, out + 20, reader.maxLength).ptr;
    out = put(out, " bytes");
  } else {
    out = putReason(out, line);
  }
  out = put(out, ")\n");
  reader.messagesSize = static_cast<std::size_t>(out - reader.messages.get());
}

// Stores the answer to a line whose day is `day` (0: no date), and, for no
// date, its message.
void putAnswer(LineReader& reader, std::int32_t day, std::string_view line,
               std::uint64_t length) {
  ++reader.lineCount;
  const AnswerText& answer = reader.answerTexts[day];
  std::memcpy(reader.answers.get() + reader.answersSize, answer.text, answerSlot);
  reader.answersSize += answer.size;
  if (day == 0) reject(reader, line, length);
}

// Answers a line that has come to its end: `line` holds its bytes less the
// dropped CR, or as many of them as were kept, and `length` counts them all.
void answerLine(LineReader& reader, std::string_view line, std::uint64_t length) {
  const std::int32_t day = length > reader.maxLength ? 0 : dayOfLineText(line);  // [0, 366]
  putAnswer(reader, day, line, length);
}

// After looks for a run of lines of the commonest shape that found none,
// the most lines answered one at a time before the next look.
constexpr std::size_t mostLinesBetweenLooks = 63;

// Answers the lines that lie whole in [next, end), each shorter than a
// window with a window's bytes after its start, while they surely fit; a
// line is found and judged in one pass, and runs of the commonest lines four
// at a time. Returns where it stopped: at the end, at a line it leaves to
// readLine, or when the reader may be full.
const char* answerShortLines(LineReader& reader, const char* next, const char* const end) {
  // The loop's state stays in registers: the answers are written through a
  // char pointer, which the compiler must assume could change the reader.
  const AnswerText* const answerTexts = reader.answerTexts;
  const std::size_t maxLength = reader.maxLength;
  char* const answers = reader.answers.get();
  char* out = answers + reader.answersSize;
  std::uint64_t lineCount = reader.lineCount;
  const bool commonTextFits = commonTextSize <= maxLength;
  // Stores the answer of a line, and for no date its message.
  const auto store = [&](std::int32_t day, const char* line, std::size_t length) {
    ++lineCount;
    const AnswerText& answer = answerTexts[day];
    std::memcpy(out, answer.text, answerSlot);
    out += answer.size;
    if (day == 0) {
      reader.lineCount = lineCount;
      reject(reader, {line, length}, length);
    }
  };
  std::size_t fit = linesThatSurelyFit(reader);
  // Lines answered one at a time before the next look for a run: none after
  // a run, and after a look that found none twice as many as after the last
  // one, up to a bound, so that mixed lines seldom pay for the looks.
  std::size_t linesBeforeLook = 0;
  std::size_t linesBetweenLooks = 0;
  while (fit != 0 && static_cast<std::size_t>(end - next) >= windowSize) {
    // A run of lines of the commonest shape, judged off their bytes alone.
    if (linesBeforeLook == 0 && fit >= commonRun &&
        static_cast<std::size_t>(end - next) >= commonRunBytes && commonTextFits) {
      if (const std::size_t lineSize = commonRunLineSize(next); lineSize != 0) {
        for (std::size_t i = 0; i < commonRun; ++i) {
          store(dayOfCommonText(next), next, commonTextSize);
          next += lineSize;
        }
        fit -= commonRun;
        linesBetweenLooks = 0;
        continue;
      }
      linesBetweenLooks = std::min(2 * linesBetweenLooks + 1, mostLinesBetweenLooks);
      linesBeforeLook = linesBetweenLooks;
    }
    linesBeforeLook -= linesBeforeLook != 0;
    // Most lines end in the first block; a longer one needs the second.
    WindowMasks masks = classifyBlock(next);
    if (masks.lf == 0) {
      addSecondBlock(masks, classifyBlock(next + blockSize));
      if (masks.lf == 0) break;
    }
    const auto size = static_cast<std::size_t>(std::countr_zero(masks.lf));  // [0, 31]
    // One CR right before the LF is dropped (an empty line has none: its LF
    // is no CR).
    const std::size_t length = size - (next[size - (size != 0)] == '\r');
    std::int32_t day = 0;  // [0, 366]
    if (length - shortestFastText <= longestFastText - shortestFastText && length <= maxLength) {
      day = dayOfShortText(next, length, masks);
    } else if (length <= maxLength) {
      day = dayOfText({next, length});
    }
    store(day, next, length);
    next += size + 1;
    --fit;
  }
  reader.lineCount = lineCount;
  reader.answersSize = static_cast<std::size_t>(out - answers);
  return next;
}

// In pair mode: how many bytes of a line can be passed on now.
std::size_t echoRoom(const LineReader& reader) {
  const std::size_t room = answerRoom(reader);
  return room > pairSlot - 1 ? room - (pairSlot - 1) : 0;
}

// In pair mode: passes on bytes of the unfinished line, but for a CR at
// their end, which is held back until the next byte; a CR held back before
// is passed on first, since more of the line came after it.
void echo(LineReader& reader, const char* bytes, std::size_t size) {
  char* out = reader.answers.get() + reader.answersSize;
  if (reader.lineLength > 0 && reader.lastByte == '\r') *out++ = '\r';
  const std::size_t shown = bytes[size - 1] == '\r' ? size - 1 : size;
  out = put(out, {bytes, shown});
  reader.answersSize = static_cast<std::size_t>(out - reader.answers.get());
}

// Adds bytes of the unfinished line, and in pair mode passes them on, as
// many as there is room for. A line that outgrows maxLength + 1 bytes (one
// more than a date may have, for a CR that the LF will drop) is no date, and
// only its first bytes are kept, for its message. Returns how many it took.
std::size_t keep(LineReader& reader, const char* bytes, std::size_t size) {
  if (reader.pair) size = std::min(size, echoRoom(reader));
  if (size == 0) return 0;
  if (reader.pair) echo(reader, bytes, size);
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
  return size;
}

// Answers the kept line, whose end has come, and starts the next one.
void answerKeptLine(LineReader& reader) {
  std::uint64_t length = reader.lineLength;
  std::string_view line(reader.line.get(), reader.lineSize);
  if (length > 0 && reader.lastByte == '\r') {
    --length;
    if (!reader.overlong) line.remove_suffix(1);
  }
  answerLine(reader, line, length);
  reader.lineSize = 0;
  reader.lineLength = 0;
  reader.overlong = false;
  reader.lastByte = 0;
}

// Reads one line, or as much of it as is in [next, end) and fits: answers it
// where it lies when it is whole there, or adds it to the unfinished line.
// Returns where it stopped.
const char* readLine(LineReader& reader, const char* next, const char* const end) {
  const char* const lf = findLineEnd(next, end);
  const auto size = static_cast<std::size_t>(lf - next);
  if (lf != end && reader.lineLength == 0) {
    std::string_view line(next, size);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!reader.pair) {
      answerLine(reader, line, line.size());
      return lf + 1;
    }
    if (line.size() + pairSlot <= answerRoom(reader)) {
      reader.answersSize =
          static_cast<std::size_t>(put(reader.answers.get() + reader.answersSize, line) -
                                   reader.answers.get());
      answerLine(reader, line, line.size());
      return lf + 1;
    }
  }
  // The line goes on past the chunk, or in pair mode does not fit whole.
  const std::size_t taken = keep(reader, next, size);
  if (taken < size || lf == end) return next + taken;
  answerKeptLine(reader);
  return lf + 1;
}

}  // namespace

bool reserveRoom(LineReader& reader, std::size_t longestName, std::size_t answerRoom,
                 std::size_t messageRoom) noexcept {
  const std::size_t lineCapacity = std::max(reader.maxLength + 1, shownLineBytes);
  const std::size_t answersCapacity = answerRoom + pairSlot;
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
  reader.answerTexts = answerTables[reader.pad][reader.pair].data();
  reader.lineCount = 0;
  reader.rejectedCount = 0;
  reader.lineSize = 0;
  reader.lineLength = 0;
  reader.overlong = false;
  reader.lastByte = 0;
}

bool readerIsFull(const LineReader& reader) {
  if (!reader.pair) return linesThatSurelyFit(reader) == 0;
  return answerRoom(reader) < pairSlot ||
         (!reader.quiet && reader.messagesCapacity - reader.messagesSize <
                               reader.name.size() + messageSizeBesidesName);
}

std::size_t readChunk(LineReader& reader, std::string_view chunk) {
  const char* next = chunk.data();
  const char* const end = next + chunk.size();
  while (next != end && !readerIsFull(reader)) {
    if (!reader.pair && reader.lineLength == 0) {
      const char* const after = answerShortLines(reader, next, end);
      if (after != next) {
        next = after;
        continue;
      }
    }
    next = readLine(reader, next, end);
  }
  return static_cast<std::size_t>(next - chunk.data());
}

void readEnd(LineReader& reader) {
  // A last line without LF is answered as if the LF were there.
  if (reader.lineLength > 0) answerKeptLine(reader);
}

void dropLine(LineReader& reader) {
  if (reader.pair && reader.lineLength > 0) reader.answers[reader.answersSize++] = '\n';
  reader.lineSize = 0;
  reader.lineLength = 0;
  reader.overlong = false;
  reader.lastByte = 0;
}
