#include "slow_reading.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "answering.h"
#include "date_text.h"
#include "format_readings.h"
#include "lines_in_windows.h"
#include "output.h"
#include "reading_plan.h"

namespace {

// ---- Passing a record's bytes on, in pair mode ----

// Keeps a copy of bytes of the header, the first input's or a later one's,
// up to one byte more than longestHeldHeader. Returns whether they are
// passed on: only the first input's are.
bool keepHeaderBytes(LineReader& reader, std::string_view bytes) {
  SharedHeader& shared = reader.sharedHeader;
  const bool later = shared.written;
  std::size_t& size = later ? shared.laterSize : shared.firstSize;
  char* const copy = reader.headerCopies.get() + (later ? heldHeaderRoom : 0);
  const std::size_t kept = std::min(bytes.size(), longestHeldHeader + 1 - size);
  put(copy + size, bytes.substr(0, kept));
  size += kept;
  return !later;
}

// Passes on bytes of a record; in pair mode a header's are kept to be
// compared, and a later input's header is not passed on.
void passOnRecord(LineReader& reader, std::string_view bytes) {
  if (readsHeader(reader) && reader.headerCopies != nullptr && !keepHeaderBytes(reader, bytes)) {
    return;
  }
  passOn(reader, bytes);
}

// Passes on bytes of the record, but for a CR at their end, which is held
// back until the next byte; a CR held back before is passed on first, since
// more of the record came after it.
void echo(LineReader& reader, const char* bytes, std::size_t size) {
  if (!betweenRecords(reader) && reader.record.lastByte == '\r') passOnRecord(reader, "\r");
  passOnRecord(reader, {bytes, bytes[size - 1] == '\r' ? size - 1 : size});
}

// Whether a later input's header, now read to its end, is the first
// input's; else why it is not.
InputFault compareHeader(const LineReader& reader) {
  const SharedHeader& shared = reader.sharedHeader;
  if (shared.firstSize > longestHeldHeader || shared.laterSize > longestHeldHeader) {
    return InputFault::headerTooLongToCompare;
  }
  const std::string_view first(reader.headerCopies.get(), shared.firstSize);
  const std::string_view later(reader.headerCopies.get() + heldHeaderRoom, shared.laterSize);
  return first == later ? InputFault::none : InputFault::headerDiffers;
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
// the columns' names, the longest of those.
std::size_t textLimit(const LineReader& reader) {
  return namesColumn(reader) ? std::max(reader.settings.maxLength, longestColumn(reader.settings))
                             : reader.settings.maxLength;
}

// Where the text of a date field is kept: its part of the text room.
char* textOfDateField(const LineReader& reader, std::size_t index) {
  return reader.textRoom.get() + (index == noDateField ? 0 : index * reader.textPart);
}

// Where the text of the field being read is kept: the date field's part, or
// while a header is searched, the first.
char* textOfField(const LineReader& reader) {
  return textOfDateField(reader, namesColumn(reader) ? 0 : reader.record.dateIndex);
}

// The first date field whose column the header has not named yet, or
// noDateField where it has named all.
std::size_t columnToFind(const LineReader& reader) {
  for (std::size_t i = 0; i < reader.plan.fieldCount; ++i) {
    if (reader.dateFields.numbers[i] == 0 && reader.dateFields.columns[i] == 0) return i;
  }
  return noDateField;
}

// A field of the header searched for the columns' names has ended: the
// first whose text is a column's name gives that column. Its text is
// forgotten.
void settleHeaderField(LineReader& reader) {
  RecordState& record = reader.record;
  const std::string_view text(reader.textRoom.get(), record.textSize);
  for (std::size_t i = 0; i < reader.plan.fieldCount && !record.overlong; ++i) {
    if (reader.dateFields.numbers[i] == 0 && reader.dateFields.columns[i] == 0 &&
        text == dateFieldAt(reader.settings, i).column) {
      reader.dateFields.columns[i] = record.fieldNumber;
    }
  }
  record.textSize = 0;
  record.textLength = 0;
  record.overlong = false;
}

// A date field of the record has ended: its text is kept for the record's
// end, and the next one starts empty.
void endDateField(LineReader& reader) {
  RecordState& record = reader.record;
  reader.dateFields.texts[record.dateIndex] = {record.textSize, record.textLength, record.overlong,
                                               record.textLength == 0 && !record.quotedField};
  record.textSize = 0;
  record.textLength = 0;
  record.overlong = false;
  record.quotedField = false;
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
    if (const std::size_t missing = columnToFind(reader); missing != noDateField) {
      reader.input.fault = InputFault::noColumn;
      reader.input.missingColumn = missing;
      return;
    }
    settleColumn(reader);
  }
  if (comparesHeader(reader)) {
    // The first input's header was written: this one only has to be the same.
    reader.input.fault = compareHeader(reader);
    if (!readsOn(reader)) return;
    reader.input.header = HeaderState::none;
    ++reader.counts.records;
    return;
  }
  reader.input.header = HeaderState::none;
  reader.sharedHeader.written = settings.pair;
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
  char* text = textOfField(reader);
  const std::size_t limit = textLimit(reader);
  const bool naming = namesColumn(reader);
  while (next != end) {
    const bool inText = naming || record.dateIndex != noDateField;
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
      if (naming) {
        settleHeaderField(reader);
      } else if (record.dateIndex != noDateField) {
        endDateField(reader);
      }
      ++record.fieldNumber;
      record.dateIndex = dateIndexOf(reader, record.fieldNumber);
      text = textOfField(reader);
      record.quoting = Quoting::fieldStart;
      continue;
    }
    // A quote: it opens quotes at the start of a field; after a closing
    // one it is a quote of the field, and quotes go on; elsewhere it is a
    // byte of the field.
    if (record.quoting == Quoting::fieldStart) {
      record.quoting = Quoting::quoted;
      record.quotedField |= record.dateIndex != noDateField;
      continue;
    }
    if (inText) takeText(record, text, limit, stop, 1);
    record.quoting = record.quoting == Quoting::closed ? Quoting::quoted : Quoting::unquoted;
  }
  return {end, false};
}

// Writes the answer of the date field at `index` of the record that has
// ended (`crlf`: in CR LF) and returns where it ends: nothing where it is no
// date, which is then named, or where its text stands for no value.
char* answerDateField(LineReader& reader, std::size_t index, char* out, bool crlf) {
  const RecordState& record = reader.record;
  const ReaderSettings& settings = reader.settings;
  if (record.fieldNumber < reader.dateFields.numbers[index]) {
    reject(reader, record.firstLine, {record.head, record.headSize}, record.length - crlf,
           Why::noField, record.fieldNumber, index);
    return out;
  }
  const FieldText& field = reader.dateFields.texts[index];
  const std::string_view text(textOfDateField(reader, index), field.size);
  if (field.length > settings.maxLength) {
    reject(reader, record.firstLine, text, field.length, Why::tooLong, 0, index);
    return out;
  }
  if (isNull(settings, text, field.bareEmpty)) return out;
  const std::int32_t day = dayOfFieldText(reader, text);  // [0, 366]
  if (day == 0) {
    reject(reader, record.firstLine, text, text.size(), Why::text, 0, index);
    return out;
  }
  if (reader.plan.answersNeedDate) {
    return putDate(out, *settings.output, dateOfAnswerText(reader, text, day));
  }
  return putDay(out, settings, day);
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
  if (!reader.settings.pair || betweenRecords(reader) || holdingHeader(reader) ||
      comparesHeader(reader)) {
    return 0;
  }
  return record.length - (record.lastByte == '\r');
}

void answerRecord(LineReader& reader) {
  RecordState& record = reader.record;
  const ReaderSettings& settings = reader.settings;
  const bool openQuotes = record.quoting == Quoting::quoted;  // only at the end of the input
  const bool droppedCr = record.lastByte == '\r';
  // Inside quotes a CR is a byte of the field, and of the record passed on.
  if (droppedCr && openQuotes && settings.pair) passOnRecord(reader, "\r");
  if (droppedCr && !openQuotes && (record.dateIndex != noDateField || namesColumn(reader))) {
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
  if (record.dateIndex != noDateField) endDateField(reader);
  ++reader.counts.records;
  const bool crlf = droppedCr && !openQuotes;
  char* out = reader.output.answers.end();
  if (settings.pair) *out++ = settings.delimiter;
  for (std::size_t i = 0; i < reader.plan.fieldCount; ++i) {
    if (i > 0) *out++ = settings.delimiter;
    if (!openQuotes) out = answerDateField(reader, i, out, crlf);
  }
  if (openQuotes) {
    reject(reader, record.firstLine, {record.head, record.headSize}, record.length,
           Why::openQuotes);
  }
  if (crlf && settings.pair) *out++ = '\r';
  *out++ = '\n';
  reader.output.answers.upTo(out);
  record = RecordState{};
}

const char* readRecord(LineReader& reader, const char* next, const char* end) {
  RecordState& record = reader.record;
  if (betweenRecords(reader)) {
    record.firstLine = reader.counts.lines + 1;
    record.dateIndex = dateIndexOf(reader, 1);
  }
  if (reader.settings.pair) {
    const std::size_t room = roomToPassOn(reader);
    if (room == 0) {
      reader.input.fault = InputFault::headerTooLong;
      reader.input.missingColumn = columnToFind(reader);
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
  } else if (namesColumn(reader) && columnToFind(reader) == noDateField) {
    // The header named the columns before its end: the rest of it is read
    // as any other header is.
    settleColumn(reader);
  }
  return taken.end;
}
