#include "line_reader.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>

#include "answering.h"
#include "reading_plan.h"
#include "slow_reading.h"

namespace {

// Whether the bytes at hand may go to the plan's fast reading: they start a
// record, outside the header, and the plan has one.
bool mayReadFast(const LineReader& reader) {
  return betweenRecords(reader) && !readsHeader(reader) && reader.plan.windowReading != nullptr;
}

// At the start of an input: settles whether it starts with a byte-order
// mark, which is no part of the first record; in pair mode it is passed on
// as soon as it is complete. Bytes that only begin one are held until the
// next byte, or the end of the input (`ended`), decides, and are read as
// the first record's when they do not complete it. Returns where the
// records start.
const char* settleByteOrderMark(LineReader& reader, const char* next, const char* end, bool ended) {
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
    // With one header for many inputs, one mark starts the output: a later
    // input's goes with its header, which is not written.
    SharedHeader& shared = reader.sharedHeader;
    if (reader.settings.pair && !comparesHeader(reader) && !shared.markWritten) {
      passOn(reader, {byteOrderMark, byteOrderMarkSize});
      shared.markWritten = reader.headerCopies != nullptr && !holdingHeader(reader);
    }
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
  const std::size_t textPart =
      std::max({settings.maxLength + 1, shownLineBytes, longestColumn(settings) + 1});
  const std::size_t headerAnswer = headerAnswerSize(settings);
  const bool holds = settings.pair && longestColumn(settings) != 0;
  std::unique_ptr<char[]> text(new (std::nothrow) char[dateFieldCount(settings) * textPart]);
  std::unique_ptr<char[]> held(holds ? new (std::nothrow) char[heldHeaderRoom] : nullptr);
  const bool shares = settings.pair && settings.header;
  std::unique_ptr<char[]> copies(shares ? new (std::nothrow) char[2 * heldHeaderRoom] : nullptr);
  OutputRoom output;
  const std::size_t pairRoom =
      std::max(recordAnswerSize(settings), headerAnswer) + 2 + byteOrderMarkSize;
  const std::size_t answerCapacity =
      answerRoom + std::max(pairRoom, holds ? heldHeaderRoom + headerAnswer : 0);
  if (text == nullptr || (holds && held == nullptr) || (shares && copies == nullptr) ||
      !reserveOutput(output, answerCapacity,
                     messageRoom + recordMessageSlot(settings, longestName))) {
    return false;
  }
  reader.textRoom = std::move(text);
  reader.textPart = textPart;
  reader.heldHeader = std::move(held);
  reader.headerCopies = std::move(copies);
  reader.sharedHeader = SharedHeader{};
  reader.output = std::move(output);
  return true;
}

void startInput(LineReader& reader, std::string_view name) {
  const ReaderSettings& settings = reader.settings;
  assert(!(settings.csv && settings.delimiter == '"') && settings.delimiter != '\n' &&
         settings.delimiter != '\r');
  assert(settings.column.empty() || settings.header);
  makeAnswerTexts(reader.answers, settings);
  makeAnswersAfterYear(reader.afterYear, settings);
  reader.record = RecordState{};
  reader.input = InputState{};
  reader.input.name = name;
  reader.input.header = settings.header ? HeaderState::next : HeaderState::none;
  for (std::uint64_t& column : reader.dateFields.columns) column = 0;
  // Until a header has been written, the next input's is the first.
  reader.sharedHeader.laterSize = 0;
  if (!reader.sharedHeader.written) reader.sharedHeader.firstSize = 0;
  reader.counts = ReaderCounts{};
  makePlan(reader);
  assert(recordMessageSlot(settings, name.size()) <= reader.output.messages.capacity);
}

bool readerIsFull(const LineReader& reader) {
  if (!reader.settings.quiet &&
      reader.output.messages.left() < reader.plan.messageSlot * reader.plan.fieldCount) {
    return true;
  }
  return reader.output.answers.left() < roomNeeded(reader);
}

std::size_t readChunk(LineReader& reader, std::string_view chunk) {
  const char* next = chunk.data();
  const char* const end = next + chunk.size();
  while (next != end && readsOn(reader) && !readerIsFull(reader)) {
    if (!reader.input.byteOrderMarkSettled) {
      next = settleByteOrderMark(reader, next, end, false);
      continue;
    }
    if (mayReadFast(reader)) {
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
  if (!readsOn(reader)) return;
  if (!reader.input.byteOrderMarkSettled) settleByteOrderMark(reader, nullptr, nullptr, true);
  // A last record without LF is answered as if the LF were there.
  if (!betweenRecords(reader) && readsOn(reader)) answerRecord(reader);
  // A byte-order mark held back with a header that never came goes out as
  // it would have without a column's name.
  if (holdingHeader(reader) && readsOn(reader)) passOnHeld(reader);
}

std::size_t answersBeforeRecord(const LineReader& reader) {
  const Room& answers = reader.output.answers;
  const std::uint64_t passed = passedOn(reader);
  return passed <= answers.size ? answers.size - passed : answers.size;
}

DroppedRecord dropRecord(LineReader& reader) {
  RecordState& record = reader.record;
  DroppedRecord dropped;
  if (!betweenRecords(reader)) {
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
