// Threads over a big regular file: the program's own thread reads the input
// in pieces cut at LFs and counts their LFs; workers judge the pieces, each
// piece with a reader of its own, as if it started a record; the program's
// thread takes each piece's answers and messages out in input order, once
// the piece before it has told that it did end between two records. A piece
// whose start turns out to lie inside a record (a LF inside CSV quotes) is
// judged again by the program's own reader, which goes on from the record
// left open: every piece is judged by the same reader code as one thread's
// chunks, from the same state.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "line_reader.h"
#include "output_room.h"
#include "source.h"

// A piece is read in one go of up to this many bytes, and ends at its last
// LF; the bytes after that start the next one. A line longer than a piece
// goes on in the next.
inline constexpr std::size_t pieceBytes = 1024 * 1024;

// A regular file of at least this many bytes is read in threads unless -j
// says otherwise.
inline constexpr std::uint64_t threadedFileBytes = std::uint64_t{64} * 1024 * 1024;

// Where a piece stands, between the program's thread and the workers.
enum class PieceStage : std::uint8_t {
  free,       // read into by the program's thread, or unused
  queued,     // waiting for a worker
  judging,    // a worker judges it
  full,       // its worker waits for its output to be taken out
  done,       // judged to its end
  abandoned,  // its start was found inside a record: its output is forgotten
};

// A piece of the input and the reader that judges it.
struct Slot {
  LineReader reader;
  std::unique_ptr<char[]> memory;  // the piece's bytes
  std::size_t size = 0;
  std::uint64_t linesBefore = 0;  // LFs of the input before it
  std::uint64_t lineEnds = 0;     // LFs in it
  bool afterLf = false;           // the byte before it is a LF: it may start a record
  bool speculative = false;       // a worker judges it as if it started one
  // Under the crew's lock:
  PieceStage stage = PieceStage::free;
  bool abandon = false;  // the program's thread asks its worker to stop
};

// The workers and the pieces they judge, taken once, at the first input
// read in threads, and kept for the others. At most `slotCount` pieces are
// in flight: a worker's each, and two more read ahead or being written.
struct Crew {
  std::size_t threads = 0;
  std::size_t pieceSize = pieceBytes;
  std::size_t slotCount = 0;
  std::unique_ptr<Slot[]> slots;
  std::unique_ptr<pthread_t[]> workers;
  std::size_t started = 0;        // workers running
  std::unique_ptr<char[]> carry;  // the bytes after a piece's last LF, for the next

  // Under the lock: the pieces that wait for a worker, oldest first, in a
  // ring of slotCount places.
  std::mutex lock;
  std::condition_variable workerWakes;
  std::condition_variable programWakes;
  std::unique_ptr<Slot*[]> queue;
  std::size_t queueFirst = 0;
  std::size_t queueSize = 0;
  bool stopping = false;
};

// How many processors this process may run on (sched_getaffinity); 1 where
// that cannot be told.
std::size_t processorsToRunOn();

// Takes the memory of `threads` workers' pieces of `pieceSize` bytes and
// their readers, whose settings are `settings` (reserveRoom's longestName
// and rooms as the program's reader has them), and starts the workers.
// False, with nothing left running or taken, where a thread or the memory
// is not to be had.
bool startCrew(Crew& crew, const ReaderSettings& settings, std::size_t threads,
               std::size_t pieceSize, std::size_t longestName);

// Stops the workers and waits for each to end.
void stopCrew(Crew& crew);

// What reading an input in pieces needs of the program: its reader's output
// and a piece's taken out, and the program's reader given bytes to answer.
struct PieceOutput {
  void* owner = nullptr;
  // The program's reader answers `bytes` as one thread does, taking its
  // output out whenever it is full; false once the input is read no more.
  bool (*answer)(void* owner, std::string_view bytes) = nullptr;
  // The program's reader's output goes out.
  void (*flush)(void* owner) = nullptr;
  // A piece's answers, then its messages, go out, and its room is empty.
  void (*write)(void* owner, OutputRoom& output) = nullptr;
  // `bytesRead` bytes of the input are read.
  void (*progress)(void* owner, std::uint64_t bytesRead) = nullptr;
};

// Answers the plain (uncompressed) regular file open at `fd`, started in
// `serial` (startInput), in pieces judged by the crew: the first ones by
// `serial` until its byte-order mark and header are settled and it stands
// between two records, the rest in the workers, their output in input
// order, as one thread gives it. Returns what ended it (end or readFailed),
// after its last bytes are given to `serial`, which then holds the state a
// reader of the whole input in one thread would; `serial` may have stopped
// reading (readsOn), and then the rest is not read.
Piece answerInPieces(Crew& crew, LineReader& serial, int fd, const PieceOutput& output);
