#include "slow_reading.h"

#include <algorithm>
#include <cstring>

#include "answering.h"
#include "format_readings.h"
#include "lines_in_windows.h"
#include "output.h"
#include "reading_plan.h"

namespace {

// ---- Passing a record's bytes on, in pair mode ----

// Passes on bytes of the record, but for a CR at their end, which is held
// back until the next byte; a CR held back before is passed on first, since
// more of the record came after it.
void echo(LineReader& reader, const char* bytes, std::size_t size) {
  if (!betweenRecords(reader) && reader.record.lastByte == '\r') passOn(reader, "\r");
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

}  // namespace

void passOn(LineReader& reader, std::string_view bytes) {
  if (holdingHeader(reader)) {
    put(reader.heldHeader.get() + reader.input.heldHeaderSize, bytes);
    reader.input.heldHeaderSize += bytes.size();
  } else {
    reader.output.answers.upTo(put(reader.output.answers.end(), bytes));
  }
}

void passOnHeld(LineReader& reader) {
  char* const out = reader.output.answers.end();
  reader.output.answers.upTo(put(out, {reader.heldHeader.get(), reader.input.heldHeaderSize}));
  reader.input.heldHeaderSize = 0;
}

std::uint64_t passedOn(const LineReader& reader) {
  const RecordState& record = reader.record;
  if (!reader.settings.pair || betweenRecords(reader) || holdingHeader(reader)) return 0;
  return record.length - (record.lastByte == '\r');
}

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
  if (readsHeader(reader)) {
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
    } else if (triesFormats(settings)) {
      day =
          dayOfLineText(text, AlternativesJudge{reader.plan.formats.data(), settings.formatCount});
    } else {
      day = dayOfLineText(text, FormatJudge<GivenFormat>{&reader.plan.format});
    }
    out = answer(out, day);
    if (day == 0) reject(reader, record.firstLine, text, text.size(), Why::text);
  }
  reader.output.answers.upTo(out);
  record = RecordState{};
}

const char* readRecord(LineReader& reader, const char* next, const char* end) {
  RecordState& record = reader.record;
  if (betweenRecords(reader)) record.firstLine = reader.counts.lines + 1;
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
