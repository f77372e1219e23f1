#include "threads.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "byte_classes.h"
#include "reader_state.h"

namespace {

// ---- A reader's state handed from one reader to another ----

// Makes `to` read the input as `from` does, between two records, once the
// byte-order mark and the header are settled: the plan, the input's state,
// the date fields and the answer texts.
void takeInputState(LineReader& to, const LineReader& from) {
  to.plan = from.plan;
  to.input = from.input;
  to.dateFields = from.dateFields;
  to.answers = from.answers;
  to.afterYear = from.afterYear;
  to.sharedHeader = from.sharedHeader;
}

// Makes `to`, which reads the same input, go on with the record `from`
// left open at the end of its piece: the record, the texts of its date
// fields so far, and the LFs counted. In pair mode its bytes so far are in
// `from`'s output, which goes out before `to`'s.
void takeOpenRecord(LineReader& to, const LineReader& from) {
  to.record = from.record;
  for (std::size_t i = 0; i < from.plan.fieldCount; ++i) {
    to.dateFields.texts[i] = from.dateFields.texts[i];
    const std::size_t kept = std::max(from.dateFields.texts[i].size,
                                      i == from.record.dateIndex ? from.record.textSize : 0);
    std::memcpy(to.textRoom.get() + i * to.textPart, from.textRoom.get() + i * from.textPart, kept);
  }
  to.counts.lines = from.counts.lines;
}

// Makes `reader` stand between two records, after `lines` LFs.
void standBetweenRecords(LineReader& reader, std::uint64_t lines) {
  reader.record = RecordState{};
  reader.counts.lines = lines;
}

// Whether the reader may hand its state to the workers: its byte-order mark
// and header are settled, it stands between two records, and reads on.
bool settled(const LineReader& reader) {
  return readsOn(reader) && reader.input.byteOrderMarkSettled && !readsHeader(reader) &&
         betweenRecords(reader);
}

// ---- The workers ----

void queuePiece(Crew& crew, Slot& slot) {
  crew.queue[(crew.queueFirst + crew.queueSize) % crew.slotCount] = &slot;
  ++crew.queueSize;
  slot.stage = PieceStage::queued;
}

Slot& unqueuePiece(Crew& crew) {
  Slot& slot = *crew.queue[crew.queueFirst];
  crew.queueFirst = (crew.queueFirst + 1) % crew.slotCount;
  --crew.queueSize;
  return slot;
}

// A worker's piece filled its room: it waits until the program's thread has
// taken the output out, or told it to stop. False where it is to stop.
bool awaitTakenOut(Crew& crew, Slot& slot) {
  std::unique_lock<std::mutex> held(crew.lock);
  slot.stage = PieceStage::full;
  crew.programWakes.notify_all();
  crew.workerWakes.wait(held, [&] { return slot.stage != PieceStage::full || slot.abandon; });
  return !slot.abandon;
}

// Judges a piece as if it started a record. False where it was abandoned.
bool judgePiece(Crew& crew, Slot& slot) {
  LineReader& reader = slot.reader;
  standBetweenRecords(reader, slot.linesBefore);
  reader.counts.records = 0;
  reader.counts.rejected = 0;
  reader.output.answers.clear();
  reader.output.messages.clear();
  std::string_view bytes(slot.memory.get(), slot.size);
  while (!bytes.empty()) {
    if (readerIsFull(reader) && !awaitTakenOut(crew, slot)) return false;
    bytes.remove_prefix(readChunk(reader, bytes));
  }
  return true;
}

void* work(void* crewAsVoid) {
  Crew& crew = *static_cast<Crew*>(crewAsVoid);
  for (;;) {
    Slot* slot = nullptr;
    {
      std::unique_lock<std::mutex> held(crew.lock);
      crew.workerWakes.wait(held, [&] { return crew.stopping || crew.queueSize != 0; });
      if (crew.stopping) return nullptr;
      slot = &unqueuePiece(crew);
      slot->stage = PieceStage::judging;
    }
    const bool whole = judgePiece(crew, *slot);
    std::lock_guard<std::mutex> held(crew.lock);
    slot->stage = whole ? PieceStage::done : PieceStage::abandoned;
    crew.programWakes.notify_all();
  }
}

// ---- The program's thread: reading pieces, and taking them out in order ----

// The input as it is read into pieces.
struct PieceReader {
  int fd = -1;
  std::size_t carried = 0;  // bytes in crew.carry, after the last piece's last LF
  bool afterLf = true;      // the last piece ended at a LF
  bool ended = false;       // a read gave nothing, or failed
  int error = 0;            // the failed read's errno, or 0
  std::uint64_t bytesRead = 0;
};

// Reads the next piece into `slot`: the bytes carried over, then as many
// as fill it, up to its last LF; the bytes after that are carried over to
// the next. A piece without a LF is all its bytes, where it is full; else
// nothing, and they wait for the end. Its size is 0 at the end.
void readPiece(Crew& crew, PieceReader& input, Slot& slot) {
  char* const bytes = slot.memory.get();
  std::memcpy(bytes, crew.carry.get(), input.carried);
  std::size_t have = input.carried;
  input.carried = 0;
  while (have < crew.pieceSize && !input.ended) {
    const ssize_t got = read(input.fd, bytes + have, crew.pieceSize - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      input.ended = true;
      input.error = got < 0 ? errno : 0;
      break;
    }
    have += static_cast<std::size_t>(got);
    input.bytesRead += static_cast<std::uint64_t>(got);
  }
  const void* const lastLf = have == 0 ? nullptr : memrchr(bytes, '\n', have);
  std::size_t size = lastLf != nullptr
                         ? static_cast<std::size_t>(static_cast<const char*>(lastLf) - bytes) + 1
                     : have == crew.pieceSize ? have
                                              : 0;
  input.carried = have - size;
  std::memcpy(crew.carry.get(), bytes + size, input.carried);
  slot.size = size;
  slot.afterLf = input.afterLf;
  slot.lineEnds = countOf(bytes, bytes + size, '\n');
  if (size != 0) input.afterLf = bytes[size - 1] == '\n';
}

// Asks the worker of `slot` to stop, or takes it from the queue, and waits
// until no worker holds it.
void abandonPiece(Crew& crew, Slot& slot) {
  std::unique_lock<std::mutex> held(crew.lock);
  if (slot.stage == PieceStage::queued) {
    // The oldest piece in flight is the first in the queue.
    Slot& first = unqueuePiece(crew);
    (void)first;
    slot.stage = PieceStage::abandoned;
    return;
  }
  slot.abandon = true;
  crew.workerWakes.notify_all();
  crew.programWakes.wait(
      held, [&] { return slot.stage == PieceStage::done || slot.stage == PieceStage::abandoned; });
}

// Takes out the output of the piece that is next in the input's order and
// judged by a worker from the right state, as it comes, until the piece is
// judged to its end.
void takeOutPiece(Crew& crew, Slot& slot, const PieceOutput& output) {
  for (;;) {
    PieceStage stage;
    {
      std::unique_lock<std::mutex> held(crew.lock);
      crew.programWakes.wait(
          held, [&] { return slot.stage == PieceStage::full || slot.stage == PieceStage::done; });
      stage = slot.stage;
    }
    // The worker waits, or is done: its room is the program's thread's now.
    output.write(output.owner, slot.reader.output);
    if (stage == PieceStage::done) return;
    std::lock_guard<std::mutex> held(crew.lock);
    slot.stage = PieceStage::judging;
    crew.workerWakes.notify_all();
  }
}

}  // namespace

std::size_t processorsToRunOn() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
}

bool startCrew(Crew& crew, const ReaderSettings& settings, std::size_t threads,
               std::size_t pieceSize, std::size_t longestName) {
  crew.threads = threads;
  crew.pieceSize = pieceSize;
  crew.slotCount = threads + 2;
  crew.slots.reset(new (std::nothrow) Slot[crew.slotCount]);
  crew.workers.reset(new (std::nothrow) pthread_t[threads]);
  crew.queue.reset(new (std::nothrow) Slot*[crew.slotCount]);
  crew.carry.reset(new (std::nothrow) char[pieceSize]);
  if (crew.slots == nullptr || crew.workers == nullptr || crew.queue == nullptr ||
      crew.carry == nullptr) {
    return false;
  }
  // A piece's answers in pair mode are its bytes and a few more a record;
  // a piece whose output outgrows its room waits for it to go out.
  const std::size_t answerRoom = 2 * pieceSize + 64 * 1024;
  for (std::size_t i = 0; i < crew.slotCount; ++i) {
    Slot& slot = crew.slots[i];
    slot.reader.settings = settings;
    slot.memory.reset(new (std::nothrow) char[pieceSize]);
    if (slot.memory == nullptr || !reserveRoom(slot.reader, longestName, answerRoom)) return false;
  }
  for (; crew.started < threads; ++crew.started) {
    if (pthread_create(&crew.workers[crew.started], nullptr, work, &crew) != 0) {
      stopCrew(crew);
      return false;
    }
  }
  return true;
}

void stopCrew(Crew& crew) {
  {
    std::lock_guard<std::mutex> held(crew.lock);
    crew.stopping = true;
    crew.workerWakes.notify_all();
  }
  for (std::size_t i = 0; i < crew.started; ++i) pthread_join(crew.workers[i], nullptr);
  crew.started = 0;
}

Piece answerInPieces(Crew& crew, LineReader& serial, int fd, const PieceOutput& output) {
  PieceReader input;
  input.fd = fd;
  // Until the program's reader has settled the byte-order mark and the
  // header, it judges each piece itself, one at a time.
  bool handedOut = false;
  while (!handedOut && !input.ended) {
    Slot& slot = crew.slots[0];
    readPiece(crew, input, slot);
    output.progress(output.owner, input.bytesRead);
    if (!output.answer(output.owner, {slot.memory.get(), slot.size})) return {};
    if (settled(serial)) {
      for (std::size_t i = 0; i < crew.slotCount; ++i) takeInputState(crew.slots[i].reader, serial);
      handedOut = true;
    }
  }
  output.flush(output.owner);

  // From here the program's reader holds the input's state where `inSerial`;
  // else the input stands between two records after `linesSoFar` LFs.
  bool inSerial = true;
  std::uint64_t linesSoFar = serial.counts.lines;
  std::uint64_t linesRead = linesSoFar;  // LFs of the pieces read
  std::size_t first = 0;                 // the oldest piece in flight
  std::size_t inFlight = 0;
  for (;;) {
    while (inFlight < crew.slotCount && !input.ended) {
      Slot& slot = crew.slots[(first + inFlight) % crew.slotCount];
      readPiece(crew, input, slot);
      output.progress(output.owner, input.bytesRead);
      if (slot.size == 0) break;
      slot.linesBefore = linesRead;
      linesRead += slot.lineEnds;
      slot.speculative = slot.afterLf;
      slot.abandon = false;
      ++inFlight;
      if (slot.speculative) {
        std::lock_guard<std::mutex> held(crew.lock);
        queuePiece(crew, slot);
        crew.workerWakes.notify_one();
      }
    }
    if (inFlight == 0) break;
    Slot& slot = crew.slots[first];
    const bool startsRecord = !inSerial || betweenRecords(serial);
    if (slot.speculative && startsRecord) {
      takeOutPiece(crew, slot, output);
      serial.counts.records += slot.reader.counts.records;
      serial.counts.rejected += slot.reader.counts.rejected;
      linesSoFar = slot.reader.counts.lines;
      inSerial = !betweenRecords(slot.reader);
      if (inSerial) takeOpenRecord(serial, slot.reader);
    } else {
      // Its start lies inside the record left open before it: the program's
      // reader goes on with that record.
      if (slot.speculative) abandonPiece(crew, slot);
      if (!inSerial) standBetweenRecords(serial, linesSoFar);
      inSerial = true;
      const bool readsOnAfter = output.answer(output.owner, {slot.memory.get(), slot.size});
      output.flush(output.owner);
      if (!readsOnAfter) {
        // Not after the header; but should it ever be, the pieces read
        // ahead are let go first.
        for (std::size_t i = 1; i < inFlight; ++i) {
          Slot& later = crew.slots[(first + i) % crew.slotCount];
          if (later.speculative) abandonPiece(crew, later);
        }
        return {};
      }
    }
    {
      std::lock_guard<std::mutex> held(crew.lock);
      slot.stage = PieceStage::free;
    }
    first = (first + 1) % crew.slotCount;
    --inFlight;
  }
  if (!inSerial) standBetweenRecords(serial, linesSoFar);
  // The bytes after the last LF, which no piece took.
  if (input.carried != 0 && !output.answer(output.owner, {crew.carry.get(), input.carried})) {
    return {};
  }
  Piece last;
  last.end = input.error != 0 ? SourceEnd::readFailed : SourceEnd::end;
  last.error = input.error;
  return last;
}
