#include "line_reader.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>

#include "answering.h"
#include "common_text.h"
#include "format_readings.h"
#include "lines_in_windows.h"
#include "window_readings.h"

namespace {

constexpr char byteOrderMark[] = {'\xef', '\xbb', '\xbf'};
constexpr std::size_t byteOrderMarkSize = sizeof byteOrderMark;

// The room for a header held back: its bytes, one more that tells it is
// longer than that, and a CR held back.
constexpr std::size_t heldHeaderRoom = longestHeldHeader + 2;

// ---- What the settings mean ----

// Whether the header being read is searched for the column's name.
bool namesColumn(const LineReader& reader) {
  return reader.input.header == HeaderState::next && reader.plan.field == 0;
}

// Whether the header being read is held back, in pair mode, until it names
// the column; from there on it is passed on as it comes.
bool holdingHeader(const LineReader& reader) {
  return reader.settings.pair && namesColumn(reader);
}

// The most the header's answer takes: in pair mode the delimiter, then the
// name, a CR and a LF.
std::size_t headerAnswerSize(const ReaderSettings& settings) {
  return (settings.pair ? 1 : 0) + settings.answerName.size() + 2;
}

// The room kept free for the answer of the record being read.
std::size_t answerReserve(const LineReader& reader) {
  return reader.input.header == HeaderState::next ? std::max(answerSlot, reader.plan.headerAnswer)
                                                  : answerSlot;
}

// The room below which the reader is full. In pair mode it keeps free
// besides the bytes of a record passed on: its answer, a CR held back
// (passed on only once the next byte tells that it does not end the
// record), a byte-order mark, and one byte of a record, so that a reader
// that is not full always makes progress; before a header held back, room
// for all of it and its answer.
std::size_t roomNeeded(const LineReader& reader) {
  if (!reader.settings.pair) return answerReserve(reader);
  if (holdingHeader(reader)) return heldHeaderRoom + reader.plan.headerAnswer;
  return answerReserve(reader) + 1 + byteOrderMarkSize + 1;
}

// The most one message about a record of an input whose shown name has
// `nameSize` bytes takes.
std::size_t messageSlot(const ReaderSettings& settings, std::size_t nameSize) {
  return nameSize + messageSizeBesidesName +
         (settings.format != nullptr ? 2 * longestShownFormat : 0);
}

// Decides what the settings mean for the input at hand, whose header names
// the column (input.column) where a column is named.
void makePlan(LineReader& reader) {
  const ReaderSettings& settings = reader.settings;
  ReadingPlan& plan = reader.plan;
  const bool named = !settings.column.empty();
  plan.mode = settings.field == 0 && !named ? Mode::wholeLine
              : settings.csv               ? Mode::csvFields
                                           : Mode::fields;
  const bool whole = plan.mode == Mode::wholeLine;
  plan.field = whole ? 1 : named ? reader.input.column : settings.field;
  plan.delimiter = whole ? '\n' : settings.delimiter;
  plan.quote = plan.mode == Mode::csvFields ? '"' : '\n';
  plan.textKind = whole ? TextKind::line : TextKind::field;
  plan.format = FormatReading{};
  if (settings.format == nullptr) {
    plan.common = dateTextLayout;
  } else {
    plan.format = formatReadingOf(settings.format);
    plan.common = plan.format.common;
  }
  plan.dateFieldShape = commonFieldShape(plan.common, settings.delimiter);
  plan.messageSlot = messageSlot(settings, reader.input.name.size());
  plan.headerAnswer = headerAnswerSize(settings);
  plan.windowReading = windowReadingFor(reader);
}

// ---- Passing a record's bytes on, in pair mode ----

// Passes on bytes of a record, or of the byte-order mark before it: to the
// answers, or to the header held back.
void passOn(LineReader& reader, std::string_view bytes) {
  if (holdingHeader(reader)) {
    put(reader.heldHeader.get() + reader.input.heldHeaderSize, bytes);
    reader.input.heldHeaderSize += bytes.size();
  } else {
    reader.output.answers.upTo(put(reader.output.answers.end(), bytes));
  }
}

// Passes on the bytes of the header held back, and holds it back no more.
void passOnHeld(LineReader& reader) {
  char* const out = reader.output.answers.end();
  reader.output.answers.upTo(put(out, {reader.heldHeader.get(), reader.input.heldHeaderSize}));
  reader.input.heldHeaderSize = 0;
}

// Passes on bytes of the record, but for a CR at their end, which is held
// back until the next byte; a CR held back before is passed on first, since
// more of the record came after it.
void echo(LineReader& reader, const char* bytes, std::size_t size) {
  if (reader.record.length > 0 && reader.record.lastByte == '\r') passOn(reader, "\r");
  passOn(reader, {bytes, bytes[size - 1] == '\r' ? size - 1 : size});
}

// How many more bytes of the record may be passed on now.
std::size_t roomToPassOn(const LineReader& reader) {
  if (holdingHeader(reader)) {
    // One byte more than the longest header tells that it is longer, and a
    // CR held back may come on top: the room holds both.
    return longestHeldHeader + 1 - reader.input.heldHeaderSize;
  }
  return reader.output.answers.left() - (answerReserve(reader) + 1);  // >= 1: not full
}

// How many bytes of the unfinished record are passed on to the answers: in
// pair mode all it has but a CR held back, unless the header holds them.
std::uint64_t passedOn(const LineReader& reader) {
  const RecordState& record = reader.record;
  if (!reader.settings.pair || record.length == 0 || holdingHeader(reader)) return 0;
  return record.length - (record.lastByte == '\r');
}

// ---- The slow reading: a record of any length, in pieces ----

// Adds bytes of the text judged. A text that outgrows `limit` + 1 bytes
// (one more than a date may have, for a CR that the end of the record
// drops) is no date, and only its first bytes are kept, for its message.
void takeText(RecordState& record, char* text, std::size_t limit, const char* bytes,
              std::size_t size) {
  record.textLength += size;
  if (!record.overlong && record.textLength > limit + 1) {
    record.overlong = true;
    record.textSize = std::min(record.textSize, shownLineBytes);
  }
  const std::size_t kept =
      record.overlong ? std::min(size, shownLineBytes - record.textSize) : size;
  std::memcpy(text + record.textSize, bytes, kept);
  record.textSize += kept;
}

// Keeps the first bytes of a record, for a message about the whole of it.
void takeHead(RecordState& record, const char* bytes, std::size_t size) {
  const std::size_t kept = std::min(size, shownLineBytes - record.headSize);
  std::memcpy(record.head + record.headSize, bytes, kept);
  record.headSize += kept;
}

// The longest text kept whole: a date's, or while a header is searched for
// a column's name, that name's.
std::size_t textLimit(const LineReader& reader) {
  return namesColumn(reader) ? std::max(reader.settings.maxLength, reader.settings.column.size())
                             : reader.settings.maxLength;
}

// A field of the header searched for a column's name has ended: the first
// whose text is the name gives the column. Its text is forgotten.
void settleHeaderField(LineReader& reader) {
  RecordState& record = reader.record;
  const std::string_view text(reader.textRoom.get(), record.textSize);
  if (reader.input.column == 0 && !record.overlong && text == reader.settings.column) {
    reader.input.column = record.fieldNumber;
  }
  record.textSize = 0;
  record.textLength = 0;
  record.overlong = false;
}

// The header searched for a column's name has named it: what the settings
// mean is decided now, and in pair mode the header held back so far is
// passed on, and the rest of it as it comes.
void settleColumn(LineReader& reader) {
  const bool held = holdingHeader(reader);
  makePlan(reader);
  if (held) passOnHeld(reader);
}

// Answers the header that has come to its end, once it has named the column
// where one is asked for; else the input is read no more.
void answerHeader(LineReader& reader, bool droppedCr) {
  const ReaderSettings& settings = reader.settings;
  if (namesColumn(reader)) {
    settleHeaderField(reader);
    if (reader.input.column == 0) {
      reader.input.fault = InputFault::noColumn;
      return;
    }
    settleColumn(reader);
  }
  reader.input.header = HeaderState::none;
  ++reader.counts.records;
  char* out = reader.output.answers.end();
  if (settings.pair) *out++ = settings.delimiter;
  out = put(out, settings.answerName);
  if (settings.pair && droppedCr) *out++ = '\r';
  *out++ = '\n';
  reader.output.answers.upTo(out);
}

// Answers the record that has come to its end, at its LF or at the end of
// the input, and starts the next one. One CR at its end is not part of it.
void answerRecord(LineReader& reader) {
  RecordState& record = reader.record;
  const std::uint64_t wanted = reader.plan.field;
  const bool openQuotes = record.quoting == Quoting::quoted;  // only at the end of the input
  const bool droppedCr = record.lastByte == '\r';
  // Inside quotes a CR is a byte of the field, and of the record passed on.
  if (droppedCr && openQuotes && reader.settings.pair) passOn(reader, "\r");
  if (droppedCr && !openQuotes && (record.fieldNumber == wanted || namesColumn(reader))) {
    // The CR was the last byte of the text: outside quotes, a record ends
    // only right after its last field.
    --record.textLength;
    if (!record.overlong) --record.textSize;
  }
  if (reader.input.header == HeaderState::next) {
    answerHeader(reader, droppedCr && !openQuotes);
    record = RecordState{};
    return;
  }
  ++reader.counts.records;
  char* out = reader.output.answers.end();
  const bool crlf = droppedCr && !openQuotes;
  const auto answer = [&reader, crlf](char* to, std::int32_t day) {
    return reader.settings.pair ? putAnswer<true>(to, reader, day, crlf)
                                : putAnswer<false>(to, reader, day, crlf);
  };
  if (openQuotes || record.fieldNumber < wanted) {
    out = answer(out, 0);
    const std::string_view head(record.head, record.headSize);
    reject(reader, record.firstLine, head, record.length - (droppedCr && !openQuotes),
           openQuotes ? Why::openQuotes : Why::noField, record.fieldNumber);
  } else if (record.textLength > reader.settings.maxLength) {
    out = answer(out, 0);
    reject(reader, record.firstLine, {reader.textRoom.get(), record.textSize}, record.textLength,
           Why::tooLong);
  } else {
    const std::string_view text(reader.textRoom.get(), record.textSize);
    const ReaderSettings& settings = reader.settings;
    std::int32_t day = 0;  // [0, 366]
    if (settings.format == nullptr) {
      day = dayOfLineText(text);
    } else {
      day = dayOfLineText(text, FormatJudge<GivenFormat>{&reader.plan.format});
    }
    out = answer(out, day);
    if (day == 0) reject(reader, record.firstLine, text, text.size(), Why::text);
  }
  reader.output.answers.upTo(out);
  record = RecordState{};
}

// Where the bytes of a record taken at once end.
struct TakenBytes {
  const char* end;  // right after the last byte taken
  bool ended;       // that byte was the LF that ends the record
};

// Takes bytes of the unfinished record from [next, end): its fields and
// quotes byte by byte, the bytes between them in wide steps, each field's
// text kept where it is judged, up to the LF that ends the record or the end.
TakenBytes takeRecordBytes(LineReader& reader, const char* next, const char* const end) {
  const ReadingPlan& plan = reader.plan;
  RecordState& record = reader.record;
  char* const text = reader.textRoom.get();
  const std::size_t limit = textLimit(reader);
  const bool naming = namesColumn(reader);
  while (next != end) {
    const bool inText = naming || record.fieldNumber == plan.field;
    if (record.quoting == Quoting::quoted) {
      // Inside quotes every byte is the field's, LFs too, up to a quote.
      const char* const stop = findFirstOf(next, end, '"', '\n', '"');
      if (inText) takeText(record, text, limit, next, static_cast<std::size_t>(stop - next));
      if (stop == end) return {end, false};
      if (*stop == '\n') {
        ++reader.counts.lines;
        if (inText) takeText(record, text, limit, stop, 1);
      } else {
        record.quoting = Quoting::closed;
      }
      next = stop + 1;
      continue;
    }
    const char* const stop = findFirstOf(next, end, '\n', plan.delimiter, plan.quote);
    if (stop != next) {
      record.quoting = Quoting::unquoted;
      if (inText) takeText(record, text, limit, next, static_cast<std::size_t>(stop - next));
      if (stop == end) return {end, false};
    }
    next = stop + 1;
    if (*stop == '\n') return {next, true};
    if (plan.mode != Mode::wholeLine && *stop == plan.delimiter) {
      if (naming) settleHeaderField(reader);
      ++record.fieldNumber;
      record.quoting = Quoting::fieldStart;
      continue;
    }
    // A quote: it opens quotes at the start of a field; after a closing
    // one it is a quote of the field, and quotes go on; elsewhere it is a
    // byte of the field.
    if (record.quoting == Quoting::fieldStart) {
      record.quoting = Quoting::quoted;
      continue;
    }
    if (inText) takeText(record, text, limit, stop, 1);
    record.quoting = record.quoting == Quoting::closed ? Quoting::quoted : Quoting::unquoted;
  }
  return {end, false};
}

// Reads bytes of the unfinished record from [next, end), in pair mode
// passing them on. Returns where it stopped: right after the LF that ended
// the record, which is then answered, or at the end, or in pair mode
// earlier when the record's bytes passed on fill the room.
const char* readRecord(LineReader& reader, const char* next, const char* end) {
  RecordState& record = reader.record;
  if (record.length == 0) record.firstLine = reader.counts.lines + 1;
  if (reader.settings.pair) {
    const std::size_t room = roomToPassOn(reader);
    if (room == 0) {
      reader.input.fault = InputFault::headerTooLong;
      return next;
    }
    if (static_cast<std::size_t>(end - next) > room) end = next + room;
  }
  const TakenBytes taken = takeRecordBytes(reader, next, end);
  const std::size_t size = static_cast<std::size_t>(taken.end - next) - (taken.ended ? 1 : 0);
  if (size != 0) {
    if (reader.settings.pair) echo(reader, next, size);
    if (reader.plan.mode != Mode::wholeLine) takeHead(record, next, size);
    record.length += size;
    record.lastByte = next[size - 1];
  }
  if (taken.ended) {
    ++reader.counts.lines;
    answerRecord(reader);
  } else if (namesColumn(reader) && reader.input.column != 0) {
    // The header named the column before its end: the rest of it is read
    // as any other header is.
    settleColumn(reader);
  }
  return taken.end;
}

// At the start of an input: settles whether it starts with a byte-order
// mark, which is no part of the first record; in pair mode it is passed on
// as soon as it is complete. Bytes that only begin one are held until the
// next byte, or the end of the input (`ended`), decides, and are read as
// the first record's when they do not complete it. Returns where the
// records start.
const char* settleByteOrderMark(LineReader& reader, const char* next, const char* end,
                                bool ended) {
  InputState& input = reader.input;
  while (input.byteOrderMarkSeen < byteOrderMarkSize && next != end &&
         *next == byteOrderMark[input.byteOrderMarkSeen]) {
    ++input.byteOrderMarkSeen;
    ++next;
  }
  const unsigned seen = input.byteOrderMarkSeen;
  if (seen < byteOrderMarkSize && next == end && !ended) return next;  // undecided yet
  input.byteOrderMarkSettled = true;
  input.byteOrderMarkSeen = 0;
  if (seen == byteOrderMarkSize) {
    if (reader.settings.pair) passOn(reader, {byteOrderMark, byteOrderMarkSize});
  } else if (seen > 0) {
    // Two bytes at most, and no LF: room is kept for them, and they end no record.
    const char* const taken = readRecord(reader, byteOrderMark, byteOrderMark + seen);
    assert(taken == byteOrderMark + seen);
    (void)taken;
  }
  return next;
}

}  // namespace

bool reserveRoom(LineReader& reader, std::size_t longestName, std::size_t answerRoom,
                 std::size_t messageRoom) noexcept {
  const ReaderSettings& settings = reader.settings;
  const std::size_t textCapacity =
      std::max({settings.maxLength + 1, shownLineBytes, settings.column.size() + 1});
  const std::size_t headerAnswer = headerAnswerSize(settings);
  const bool holds = settings.pair && !settings.column.empty();
  std::unique_ptr<char[]> text(new (std::nothrow) char[textCapacity]);
  std::unique_ptr<char[]> held(holds ? new (std::nothrow) char[heldHeaderRoom] : nullptr);
  OutputRoom output;
  const std::size_t pairRoom = std::max(answerSlot, headerAnswer) + 2 + byteOrderMarkSize;
  const std::size_t answerCapacity =
      answerRoom + std::max(pairRoom, holds ? heldHeaderRoom + headerAnswer : 0);
  if (text == nullptr || (holds && held == nullptr) ||
      !reserveOutput(output, answerCapacity, messageRoom + messageSlot(settings, longestName))) {
    return false;
  }
  reader.textRoom = std::move(text);
  reader.heldHeader = std::move(held);
  reader.output = std::move(output);
  return true;
}

void startInput(LineReader& reader, std::string_view name) {
  const ReaderSettings& settings = reader.settings;
  assert(!(settings.csv && settings.delimiter == '"') && settings.delimiter != '\n' &&
         settings.delimiter != '\r');
  assert(settings.column.empty() || settings.header);
  makeAnswerTexts(reader.answers, settings);
  reader.record = RecordState{};
  reader.input = InputState{};
  reader.input.name = name;
  reader.input.header = settings.header ? HeaderState::next : HeaderState::none;
  reader.counts = ReaderCounts{};
  makePlan(reader);
  assert(reader.plan.messageSlot <= reader.output.messages.capacity);
}

bool readerIsFull(const LineReader& reader) {
  if (!reader.settings.quiet && reader.output.messages.left() < reader.plan.messageSlot) return true;
  return reader.output.answers.left() < roomNeeded(reader);
}

std::size_t readChunk(LineReader& reader, std::string_view chunk) {
  const char* next = chunk.data();
  const char* const end = next + chunk.size();
  while (next != end && reader.input.fault == InputFault::none && !readerIsFull(reader)) {
    if (!reader.input.byteOrderMarkSettled) {
      next = settleByteOrderMark(reader, next, end, false);
      continue;
    }
    if (reader.record.length == 0 && reader.input.header == HeaderState::none &&
        reader.plan.windowReading != nullptr) {
      const std::uint64_t before = reader.counts.records;
      const char* const after = reader.plan.windowReading(reader, next, end);
      reader.counts.fastRecords += reader.counts.records - before;
      if (after != next) {
        next = after;
        continue;
      }
    }
    next = readRecord(reader, next, end);
  }
  return static_cast<std::size_t>(next - chunk.data());
}

void readEnd(LineReader& reader) {
  if (reader.input.fault != InputFault::none) return;
  if (!reader.input.byteOrderMarkSettled) settleByteOrderMark(reader, nullptr, nullptr, true);
  // A last record without LF is answered as if the LF were there.
  if (reader.record.length > 0 && reader.input.fault == InputFault::none) answerRecord(reader);
  // A byte-order mark held back with a header that never came goes out as
  // it would have without a column's name.
  if (holdingHeader(reader) && reader.input.fault == InputFault::none) passOnHeld(reader);
}

std::size_t answersBeforeRecord(const LineReader& reader) {
  const Room& answers = reader.output.answers;
  const std::uint64_t passed = passedOn(reader);
  return passed <= answers.size ? answers.size - passed : answers.size;
}

DroppedRecord dropRecord(LineReader& reader) {
  RecordState& record = reader.record;
  DroppedRecord dropped;
  if (record.length > 0) {
    dropped.line = record.firstLine;
    // Its bytes passed on are taken back while the room holds them all;
    // once some are out, the output ends where the record was cut.
    const std::uint64_t passed = passedOn(reader);
    Room& answers = reader.output.answers;
    dropped.inPart = passed > answers.size;
    if (!dropped.inPart) answers.size -= passed;
  }
  reader.input.heldHeaderSize = 0;
  record = RecordState{};
  return dropped;
}
