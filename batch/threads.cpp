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

// Whether the reader's state may be handed to the workers: its byte-order
// mark and header are settled, and it reads on.
bool settled(const LineReader& reader) {
  return readsOn(reader) && reader.input.byteOrderMarkSettled && !readsHeader(reader);
}

// Reads the bytes of `size` at `offset` into `into`, up to the end of the
// file. How many, or -1 with errno set.
ssize_t readAt(int fd, char* into, std::size_t size, std::uint64_t offset) {
  std::size_t have = 0;
  while (have < size) {
    const ssize_t got = pread(fd, into + have, size - have, static_cast<off_t>(offset + have));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(have);
}

// ---- The workers ----

Slot& slotOf(Crew& crew, std::uint64_t number) { return crew.slots[number % crew.slotCount]; }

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

// Under the lock: the LFs before each piece whose LFs and those of every
// piece before it are counted.
void findLines(Crew& crew) {
  while (crew.linesFound < crew.handedOut) {
    Slot& slot = slotOf(crew, crew.linesFound);
    if (!slot.counted) return;
    slot.linesBefore = crew.linesAtFound;
    slot.linesKnown = true;
    slot.wakes.notify_one();
    crew.linesAtFound += slot.lineEnds;
    ++crew.linesFound;
  }
}

// Reads a piece and counts its LFs; the LFs before it are known once those
// of every piece before it are counted.
void readPiece(Crew& crew, Slot& slot) {
  char* const bytes = slot.memory.get();
  // In reads of a size that the processor's cache still holds when the
  // LFs are counted.
  constexpr std::size_t step = 128 * 1024;
  slot.size = 0;
  slot.error = 0;
  slot.lineEnds = 0;
  while (slot.size < crew.pieceSize) {
    const std::size_t size = std::min(step, crew.pieceSize - slot.size);
    const ssize_t got = readAt(crew.fd, bytes + slot.size, size, slot.offset + slot.size);
    if (got < 0) {
      slot.error = errno;
      slot.size = 0;
      break;
    }
    slot.lineEnds += countOf(bytes + slot.size, bytes + slot.size + got, '\n');
    slot.size += static_cast<std::size_t>(got);
    if (static_cast<std::size_t>(got) < size) break;
  }
  const void* const first = std::memchr(bytes, '\n', slot.size);
  slot.headEnd = first == nullptr
                     ? slot.size
                     : static_cast<std::size_t>(static_cast<const char*>(first) - bytes) + 1;
  slot.recordsEnd = slot.headEnd;
  if (first != nullptr) {
    const void* const last = memrchr(bytes, '\n', slot.size);
    slot.recordsEnd = static_cast<std::size_t>(static_cast<const char*>(last) - bytes) + 1;
  }
  if (first == nullptr) slot.lineEnds = 0;
}

// A worker's piece filled its room: it waits until the program's thread has
// taken the output out, or told it to stop. False where it is to stop.
bool awaitTakenOut(Crew& crew, Slot& slot) {
  std::unique_lock<std::mutex> held(crew.lock);
  slot.stage = PieceStage::full;
  crew.programWakes.notify_all();
  slot.wakes.wait(held, [&] { return slot.stage != PieceStage::full || slot.abandon; });
  return !slot.abandon;
}

// Judges a piece's records as if the first started after its first LF.
// False where it was abandoned.
bool judgePiece(Crew& crew, Slot& slot) {
  LineReader& reader = slot.reader;
  standBetweenRecords(reader, slot.linesBefore + 1);
  reader.counts.records = 0;
  reader.counts.rejected = 0;
  reader.output.answers.clear();
  reader.output.messages.clear();
  std::string_view bytes(slot.memory.get() + slot.headEnd, slot.recordsEnd - slot.headEnd);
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
    readPiece(crew, *slot);
    bool whole = false;
    {
      std::unique_lock<std::mutex> held(crew.lock);
      slot->counted = true;
      findLines(crew);
      slot->wakes.wait(held, [&] { return slot->linesKnown || slot->abandon; });
      whole = !slot->abandon;
    }
    if (whole) whole = judgePiece(crew, *slot);
    std::lock_guard<std::mutex> held(crew.lock);
    slot->stage = whole ? PieceStage::done : PieceStage::abandoned;
    crew.programWakes.notify_all();
  }
}

// ---- The program's thread: handing pieces out, and taking them in order ----

// Hands out the piece at `offset` to the workers.
void handOut(Crew& crew, std::uint64_t offset) {
  std::lock_guard<std::mutex> held(crew.lock);
  Slot& slot = slotOf(crew, crew.handedOut);
  slot.offset = offset;
  ++crew.handedOut;
  slot.abandon = false;
  slot.counted = false;
  slot.linesKnown = false;
  queuePiece(crew, slot);
  crew.workerWakes.notify_one();
}

// Waits until the worker of the oldest piece in flight has read it and
// judged it, or filled its room; says which.
PieceStage awaitPiece(Crew& crew, Slot& slot) {
  std::unique_lock<std::mutex> held(crew.lock);
  crew.programWakes.wait(
      held, [&] { return slot.stage == PieceStage::full || slot.stage == PieceStage::done; });
  return slot.stage;
}

// Asks the worker of `slot` to stop, or takes it from the queue, and waits
// until no worker holds it; then it is free.
void abandonPiece(Crew& crew, Slot& slot) {
  std::unique_lock<std::mutex> held(crew.lock);
  if (slot.stage == PieceStage::queued) {
    // Pieces are let go oldest first, and the oldest waits first in the queue.
    (void)unqueuePiece(crew);
  } else {
    slot.abandon = true;
    slot.wakes.notify_one();
    crew.programWakes.wait(held, [&] {
      return slot.stage == PieceStage::done || slot.stage == PieceStage::abandoned;
    });
  }
  slot.stage = PieceStage::free;
}

// Takes out the output of the piece's records as it comes, until they are
// judged to their end.
void takeOutPiece(Crew& crew, Slot& slot, const PieceOutput& output) {
  for (;;) {
    // The worker waits, or is done: its room is the program's thread's now.
    const bool done = awaitPiece(crew, slot) == PieceStage::done;
    output.write(output.owner, slot.reader.output);
    std::lock_guard<std::mutex> held(crew.lock);
    if (done) {
      slot.stage = PieceStage::free;
      return;
    }
    slot.stage = PieceStage::judging;
    slot.wakes.notify_one();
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
  crew.firstPieceSize = pieceSize;
  crew.slotCount = threads + 2;
  crew.slots.reset(new (std::nothrow) Slot[crew.slotCount]);
  crew.workers.reset(new (std::nothrow) pthread_t[threads]);
  crew.queue.reset(new (std::nothrow) Slot*[crew.slotCount]);
  if (crew.slots == nullptr || crew.workers == nullptr || crew.queue == nullptr) {
    return false;
  }
  // A piece's answers in pair mode are its bytes and a few more a record;
  // its messages, in an input of many records that are no date, a good
  // part of its bytes (a message names the record's text). A piece whose
  // output outgrows its room waits for it to go out, one piece at a time:
  // the room for messages, touched only as it is used, is as large as a
  // piece, so that only an input of little else but faults comes to that.
  const std::size_t answerRoom = 2 * pieceSize + 64 * 1024;
  const std::size_t messageRoom = std::max<std::size_t>(pieceSize, 64 * 1024);
  for (std::size_t i = 0; i < crew.slotCount; ++i) {
    Slot& slot = crew.slots[i];
    slot.reader.settings = settings;
    slot.memory.reset(new (std::nothrow) char[pieceSize]);
    if (slot.memory == nullptr || !reserveRoom(slot.reader, longestName, answerRoom, messageRoom)) {
      return false;
    }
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
  const off_t start = lseek(fd, 0, SEEK_CUR);
  Piece last;
  last.end = SourceEnd::end;
  std::uint64_t offset = start < 0 ? 0 : static_cast<std::uint64_t>(start);
  const auto answer = [&output](const char* bytes, std::size_t from, std::size_t to) {
    return output.answer(output.owner, {bytes + from, to - from});
  };
  // Until the program's reader has settled the byte-order mark and the
  // header, it judges each piece itself, one at a time.
  bool ended = false;
  for (std::size_t size = crew.firstPieceSize; !ended && !settled(serial); size = crew.pieceSize) {
    Slot& slot = crew.slots[0];
    const ssize_t got = readAt(fd, slot.memory.get(), size, offset);
    if (got < 0) {
      last.end = SourceEnd::readFailed;
      last.error = errno;
      return last;
    }
    offset += static_cast<std::uint64_t>(got);
    output.progress(output.owner, offset - static_cast<std::uint64_t>(start));
    ended = static_cast<std::size_t>(got) < size;
    if (!answer(slot.memory.get(), 0, static_cast<std::size_t>(got))) return {};
  }
  if (ended) {
    lseek(fd, static_cast<off_t>(offset), SEEK_SET);
    return last;
  }
  for (std::size_t i = 0; i < crew.slotCount; ++i) takeInputState(crew.slots[i].reader, serial);
  {
    std::lock_guard<std::mutex> held(crew.lock);
    crew.fd = fd;
    crew.handedOut = 0;
    crew.linesFound = 0;
    crew.linesAtFound = serial.counts.lines;
  }

  std::uint64_t next = offset;  // where the next piece to hand out starts
  std::uint64_t first = 0;      // the oldest piece in flight
  bool stopped = false;         // nothing is taken after the oldest piece
  while (!stopped) {
    while (crew.handedOut - first < crew.slotCount) {
      handOut(crew, next);
      next += crew.pieceSize;
    }
    Slot& slot = slotOf(crew, first);
    awaitPiece(crew, slot);
    ++first;
    if (slot.error != 0) {
      last.end = SourceEnd::readFailed;
      last.error = slot.error;
      abandonPiece(crew, slot);
      break;
    }
    const char* const bytes = slot.memory.get();
    offset = slot.offset + slot.size;
    output.progress(output.owner, offset - static_cast<std::uint64_t>(start));
    stopped = slot.size < crew.pieceSize;
    if (!answer(bytes, 0, slot.headEnd)) {
      abandonPiece(crew, slot);
      last = {};
      break;
    }
    if (slot.recordsEnd == slot.headEnd) {
      abandonPiece(crew, slot);
    } else if (betweenRecords(serial)) {
      // The piece's records were judged from the state they start in.
      output.flush(output.owner);
      takeOutPiece(crew, slot, output);
      serial.counts.records += slot.reader.counts.records;
      serial.counts.rejected += slot.reader.counts.rejected;
      if (betweenRecords(slot.reader)) {
        standBetweenRecords(serial, slot.reader.counts.lines);
      } else {
        takeOpenRecord(serial, slot.reader);
      }
    } else {
      // Its first LF lies inside the record left open before it: the
      // program's reader goes on with that record.
      abandonPiece(crew, slot);
      if (!answer(bytes, slot.headEnd, slot.recordsEnd)) {
        last = {};
        break;
      }
    }
    if (!answer(bytes, slot.recordsEnd, slot.size)) {
      last = {};
      break;
    }
  }
  // The pieces handed out after the last one taken are let go, oldest first.
  for (; first < crew.handedOut; ++first) abandonPiece(crew, slotOf(crew, first));
  lseek(fd, static_cast<off_t>(offset), SEEK_SET);
  return last;
}
