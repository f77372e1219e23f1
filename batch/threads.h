// Threads over a big regular file: the file is cut into pieces of a fixed
// size, which workers read where they lie (pread), count the LFs of, and
// judge, each piece with a reader of its own, from its first LF to its
// last, as if a record started after the first. The program's own thread
// takes the pieces in input order: it judges the bytes between two pieces'
// records (a piece's head and the one before's tail) itself, and where its
// reader then stands between two records, takes the piece's answers and
// messages out as they are; where it stands inside a record (the first LF
// was inside CSV quotes), the piece's output is forgotten, and its own
// reader judges the piece's records, going on with the record left open.
// Every byte is judged by the same reader code as one thread's chunks,
// from the same state.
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

// The size of a piece: its bytes are read at once.
inline constexpr std::size_t pieceBytes = 1024 * 1024;

// A regular file of at least this many bytes is read in threads unless -j
// says otherwise.
inline constexpr std::uint64_t threadedFileBytes = std::uint64_t{64} * 1024 * 1024;

// Where a piece stands, between the program's thread and the workers.
enum class PieceStage : std::uint8_t {
  free,       // unused
  queued,     // waiting for a worker
  judging,    // a worker reads it, counts its LFs, and judges it
  full,       // its worker waits for its output to be taken out
  done,       // read and judged to its end
  abandoned,  // its worker was told to stop: its output is forgotten
};

// A piece of the input, the bytes of `pieceSize` from `offset`, and the
// reader that judges it: the records between its first LF and its last, as
// if a record started after the first. What comes before (its head) and
// after (its tail) is the program's reader's, which takes each piece's
// head, then its records' output or the records themselves, then its tail.
struct Slot {
  LineReader reader;
  std::unique_ptr<char[]> memory;  // the piece's bytes
  std::uint64_t offset = 0;        // where it starts in the file
  // Once its worker has read it:
  std::size_t size = 0;        // bytes read: pieceSize, or fewer at the end
  int error = 0;               // the failed read's errno, or 0
  std::size_t headEnd = 0;     // the bytes up to its first LF and that LF; size where none
  std::size_t recordsEnd = 0;  // up to its last LF and that LF; headEnd where no more
  std::uint64_t lineEnds = 0;  // its LFs
  // Under the crew's lock:
  PieceStage stage = PieceStage::free;
  bool abandon = false;           // the program's thread tells its worker to stop
  bool counted = false;           // lineEnds is known
  bool linesKnown = false;        // linesBefore is
  std::uint64_t linesBefore = 0;  // LFs of the input before it
  std::condition_variable wakes;  // its worker, waiting for its LFs before, or its room
};

// The workers and the pieces they read and judge, taken once, at the first
// input read in threads, and kept for the others. At most `slotCount` pieces
// are in flight: a worker's each, and two more.
struct Crew {
  std::size_t threads = 0;
  std::size_t pieceSize = pieceBytes;
  std::size_t firstPieceSize = pieceBytes;  // of each input's first piece, at most pieceSize
  std::size_t slotCount = 0;
  std::unique_ptr<Slot[]> slots;
  std::unique_ptr<pthread_t[]> workers;
  std::size_t started = 0;  // workers running
  int fd = -1;              // the input, read where each piece lies (pread)

  // Under the lock: the pieces that wait for a worker, oldest first, in a
  // ring of slotCount places; and the count of LFs before each piece, known
  // in order as their LFs are counted.
  std::mutex lock;
  std::condition_variable workerWakes;  // the workers waiting for a piece
  std::condition_variable programWakes;
  std::unique_ptr<Slot*[]> queue;
  std::size_t queueFirst = 0;
  std::size_t queueSize = 0;
  std::uint64_t handedOut = 0;     // pieces of this input handed out
  std::uint64_t linesFound = 0;    // pieces whose linesBefore is known
  std::uint64_t linesAtFound = 0;  // LFs before the first of the others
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

// Answers the plain (uncompressed) regular file open at `fd`, from where it
// stands, started in `serial` (startInput), in pieces: the first ones judged
// by `serial` alone until its byte-order mark and header are settled, the
// rest by the crew, their output in input order, as one thread gives it.
// Returns what ended it (end or readFailed), after its last bytes are given
// to `serial`, which then holds the state a reader of the whole input in
// one thread would, and the file stands at its end as a read to the end
// leaves it; `serial` may have stopped reading (readsOn), and then the rest
// is not read.
Piece answerInPieces(Crew& crew, LineReader& serial, int fd, const PieceOutput& output);
