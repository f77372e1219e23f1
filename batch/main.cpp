// ordivex-batch: the day of the year of each date read, one a line.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "decompression.h"
#include "escape.h"
#include "help.h"
#include "line_reader.h"
#include "messages.h"
#include "options.h"
#include "output.h"
#include "pipe_size.h"
#include "progress.h"
#include "run.h"
#include "source.h"
#include "threads.h"
#include "version.h"

namespace {

// Answers go out in writes of up to about this size: in pair mode they are
// more than the input, and fewer writes into a pipe cost less. A pipe the
// filter writes is widened to hold four of them (widenPipe).
constexpr std::size_t answerRoom = 256 * 1024;
static_assert(answerRoom <= wantedPipeSize);

void raiseStatus(Run& run, int status) {
  if (run.status < status) run.status = status;
}

// A write to standard output failed: the messages so far, then the reason,
// and the end of the program with status 2 (and of its threads with it).
[[noreturn]] void failWrite(Run& run, const Room& messages, int error) {
  eraseProgress(run.progress);
  writeAll(STDERR_FILENO, messages.written());
  writeMessage({programPrefix, "write error: ", std::strerror(error), "\n"});
  std::_Exit(2);
}
[[noreturn]] void failWrite(Run& run, int error) {
  failWrite(run, run.reader.output.messages, error);
}

// Sends out the first `answerBytes` bytes of the answers of `output`, then
// the messages gathered so far.
void flushRoom(Run& run, OutputRoom& output, std::size_t answerBytes) {
  if (!writeAll(STDOUT_FILENO, output.answers.written().substr(0, answerBytes))) {
    failWrite(run, output.messages, errno);
  }
  output.answers.forget(answerBytes);
  if (output.messages.size == 0) return;
  eraseProgress(run.progress);
  writeAll(STDERR_FILENO, output.messages.written());
  output.messages.clear();
}

// The same for the reader's answers.
void flushOutput(Run& run, std::size_t answerBytes) {
  flushRoom(run, run.reader.output, answerBytes);
}

// Sends out the answers, then the messages gathered so far.
void flushOutput(Run& run) { flushOutput(run, run.reader.output.answers.size); }

// Before a read that can wait: the same, but for the bytes of a record
// still being read, which wait for its end (answersBeforeRecord).
void flushBeforeWait(Run& run) { flushOutput(run, answersBeforeRecord(run.reader)); }

// An input that cannot be opened or read to its end: its message, after
// everything before it, and status 2; `after` ends it.
void reportInput(Run& run, std::string_view shownName,
                 std::initializer_list<std::string_view> reason,
                 std::initializer_list<std::string_view> after = {}) {
  flushOutput(run);
  std::string_view parts[24] = {programPrefix, shownName, ": "};
  std::size_t count = 3;
  for (const std::string_view part : reason) parts[count++] = part;  // a dozen at most
  for (const std::string_view part : after) parts[count++] = part;   // and a few
  parts[count++] = "\n";
  eraseProgress(run.progress);
  writeMessage(std::span<const std::string_view>(parts, count));
  raiseStatus(run, 2);
}

// Whether reading `fd` would read what standard output writes: the same pipe
// or FIFO, or the same regular file with bytes left to read (one read to its
// end while the output appends to it is harmless).
bool isOutput(const Run& run, int fd) {
  struct stat input {};
  if (!run.outputCanBeInput || fstat(fd, &input) != 0 || input.st_dev != run.output.st_dev ||
      input.st_ino != run.output.st_ino) {
    return false;
  }
  if (S_ISFIFO(input.st_mode)) return true;
  if (!S_ISREG(input.st_mode)) return false;
  const off_t at = lseek(fd, 0, SEEK_CUR);
  return at >= 0 && at < input.st_size;
}

// Answers bytes of the input, taking the output out whenever the reader is
// full. False once the input is read no more (LineReader's input.fault).
bool answerBytes(Run& run, std::string_view bytes) {
  while (!bytes.empty()) {
    if (readerIsFull(run.reader)) flushOutput(run);
    bytes.remove_prefix(readChunk(run.reader, bytes));
    if (!readsOn(run.reader)) return false;
  }
  return true;
}

// The input is read to its end: its last record is answered.
void endInput(Run& run) {
  if (readerIsFull(run.reader)) flushOutput(run);
  readEnd(run.reader);
}

// The input cannot be read on: the records read so far are answered, the
// unfinished one is dropped rather than answered from part of it (or in
// pair mode, where its start is out, ends where it was cut), and the reason
// follows them, naming the line where that record starts.
//   ordivex-batch: standard input: Connection reset by peer; the unfinished
//   record that starts on line 3 is not answered
void failInput(Run& run, const Input& input, std::initializer_list<std::string_view> reason) {
  const DroppedRecord dropped = dropRecord(run.reader);
  if (dropped.line == 0) return reportInput(run, input.shown, reason);
  const Decimal line(dropped.line);
  reportInput(run, input.shown, reason,
              {"; the unfinished record that starts on line ", line.digits,
               dropped.inPart ? " is written in part, without its answer or a line end"
                              : " is not answered"});
}

// The name of an input as a shell word after a space, for a command that
// reads it: in single quotes unless it needs none, and after "./" where it
// starts with a '-', which would make it an option; nothing for standard
// input. " a.csv.xz", " 'it'\''s.xz'", " ./-a.xz"
struct ShellWord {
  char text[4 * 1024];
  std::size_t size = 0;
  explicit ShellWord(const Input& input) {
    char* out = text;
    if (!input.isStandardInput) {
      const std::string_view name = input.shown;
      const bool plain =
          name.size() < sizeof text / 5 && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   std::strchr("_./+:,=@%-", c) != nullptr;
          });
      *out++ = ' ';
      if (name.starts_with('-')) out = put(out, "./");
      if (plain || name.size() >= sizeof text / 5) {
        out = put(out, name.substr(0, sizeof text - 8));
      } else {
        *out++ = '\'';
        for (const char c : name) out = c == '\'' ? put(out, "'\\''") : put(out, {&c, 1});
        *out++ = '\'';
      }
    }
    size = static_cast<std::size_t>(out - text);
  }
  std::string_view view() const { return {text, size}; }
};

// A zstd frame asks for a window larger than the decoder takes: the command
// that reads it.
//   ordivex-batch: big.zst: zstd data with a window of 256 MiB, over the 128
//   MiB ordivex-batch takes; read it with: zstd -dc --long=31 big.zst | ordivex-batch ...
void refuseWindow(Run& run, const Input& input, std::uint64_t window) {
  constexpr std::uint64_t mebibyte = 1024 * 1024;
  char size[64];
  char* out = size;
  if (window != 0) {
    out = put(out, " of ");
    const bool inMebibytes = window % mebibyte == 0;
    out = put(out, Decimal(inMebibytes ? window / mebibyte : window).digits);
    out = put(out, inMebibytes ? " MiB" : " bytes");
  }
  const Decimal most((std::uint64_t{1} << zstdWindowLogMax) / mebibyte);
  const ShellWord word(input);
  failInput(run, input,
            {"zstd data with a window",
             {size, static_cast<std::size_t>(out - size)},
             ", over the ",
             most.digits,
             " MiB ordivex-batch takes; read it with: zstd -dc --long=31",
             word.view(),
             " | ordivex-batch ..."});
}

// A compressed input that this build does not read: the command that does.
//   ordivex-batch: a.csv.xz: compressed with xz, which ordivex-batch does not
//   read; read it with: xz -dc a.csv.xz | ordivex-batch ...
void refuseCompressed(Run& run, const Input& input, Compression compression) {
  const ShellWord word(input);
  reportInput(run, input.shown,
              {"compressed with ", nameOf(compression), ", which ordivex-batch does not read; ",
               "read it with: ", commandOf(compression), word.view(), " | ordivex-batch ..."});
}

// Why the reader stopped reading the input.
void reportFault(Run& run, const Input& input) {
  const LineReader& reader = run.reader;
  const std::string_view name = dateFieldAt(reader.settings, reader.input.missingColumn).column;
  const std::string_view column(
      run.shownColumn.get(),
      static_cast<std::size_t>(putShownName(run.shownColumn.get(), name) - run.shownColumn.get()));
  switch (reader.input.fault) {
    case InputFault::none: return;
    case InputFault::noColumn:
      return reportInput(run, input.shown, {"no column named '", column, "' in the header"});
    case InputFault::headerTooLong:
      return reportInput(
          run, input.shown,
          {"a header longer than 65536 bytes is not searched for the column '", column, "'"});
    case InputFault::headerDiffers:
      return reportInput(run, input.shown, {"its header differs from the first input's"});
    case InputFault::headerTooLongToCompare:
      return reportInput(run, input.shown,
                         {"a header longer than 65536 bytes is not compared with the first "
                          "input's"});
  }
}

// What ended an input whose every piece the reader took: at its end, its
// last record answered and, after the last gzip member, bytes other than
// zeros named; else why it could not be read on, after the records before.
void reportEnd(Run& run, const Input& input, const Piece& last) {
  const std::string_view name = nameOf(run.source.compression);
  switch (last.end) {
    case SourceEnd::more: return;
    case SourceEnd::end:
      endInput(run);
      if (const std::uint64_t after = bytesAfterTheEnd(run.source); after != 0) {
        reportInput(run, input.shown,
                    {Decimal(after).digits, after == 1 ? " byte" : " bytes",
                     " after the last gzip member"});
      }
      return;
    case SourceEnd::readFailed: return failInput(run, input, {std::strerror(last.error)});
    case SourceEnd::notRead: return refuseCompressed(run, input, run.source.compression);
    case SourceEnd::noMemory:
      return reportInput(run, input.shown, {"out of memory to decompress ", name});
    case SourceEnd::corrupt:
      if (last.reason == nullptr) return failInput(run, input, {"corrupt ", name, " data"});
      return failInput(run, input, {"corrupt ", name, " data: ", last.reason});
    case SourceEnd::windowTooLarge: return refuseWindow(run, input, last.window);
    case SourceEnd::cutShort:
      return failInput(run, input, {name, " data cut short: unexpected end of file"});
  }
}

// ---- Threads over a big regular file ----

// Whether the input open at `fd`, whose status is `status`, is read in
// threads: a plain (uncompressed) regular file, where -j asks for more than
// one, or without -j one of threadedFileBytes or more on a machine where
// this process may run on more than one processor; and not where standard
// output and standard error are one file that messages go to, which keeps
// their order in it as one thread writes them. The workers start at the
// first such input; where they cannot, every input is read in one thread.
bool readsInThreads(Run& run, int fd, const struct stat& status) {
  if (run.threads == 1 || !S_ISREG(status.st_mode) || run.crewFailed) return false;
  if (run.errorsGoToOutput && !run.reader.settings.quiet) return false;
  if (run.threads == 0 && static_cast<std::uint64_t>(status.st_size) < threadedFileBytes) {
    return false;
  }
  const std::size_t threads = run.threads != 0 ? run.threads : processorsToRunOn();
  if (threads < 2) return false;
  // The first bytes tell whether it is compressed, read where they lie.
  const off_t at = lseek(fd, 0, SEEK_CUR);
  char start[longestMagic];
  const ssize_t got = at < 0 ? -1 : pread(fd, start, sizeof start, at);
  if (got < 0 || compressionOf({start, static_cast<std::size_t>(got)},
                               got < static_cast<ssize_t>(sizeof start)) != Compression::none) {
    return false;
  }
  if (!run.crewStarted) {
    run.crewStarted =
        startCrew(run.crew, run.reader.settings, threads, run.pieceSize, run.longestShownName);
    run.crew.firstPieceSize = run.firstPieceSize;
    run.crewFailed = !run.crewStarted;
  }
  return run.crewStarted;
}

// Whether standard output and standard error are one file, or one pipe or
// terminal, where the order of answers and messages shows; the null device
// keeps no order.
bool errorsShareOutput() {
  struct stat output {};
  struct stat errors {};
  if (fstat(STDOUT_FILENO, &output) != 0 || fstat(STDERR_FILENO, &errors) != 0) return false;
  if (output.st_dev != errors.st_dev || output.st_ino != errors.st_ino) return false;
  return !S_ISCHR(output.st_mode) || isatty(STDOUT_FILENO) != 0;
}

// The size of the pieces read in threads, and of each input's first:
// pieceBytes, or for the tests, which cut their inputs in many places so,
// ORDIVEX_PIECE_BYTES: "SIZE" or "SIZE,FIRST" (1 to pieceBytes each, FIRST
// at most SIZE), read once at the start.
void readPieceSizes(Run& run) {
  const char* const asked = std::getenv("ORDIVEX_PIECE_BYTES");
  if (asked == nullptr) return;
  const char* const end = asked + std::strlen(asked);
  std::size_t size = 0;
  const auto [stop, error] = std::from_chars(asked, end, size);
  std::size_t first = size;
  if (error != std::errc{} || size == 0 || size > pieceBytes) return;
  if (stop != end) {
    if (*stop != ',') return;
    const auto [firstStop, firstError] = std::from_chars(stop + 1, end, first);
    if (firstError != std::errc{} || firstStop != end || first == 0 || first > size) return;
  }
  run.pieceSize = size;
  run.firstPieceSize = first;
}

// What the pieces read in threads need of the program.
PieceOutput piecesOutput(Run& run) {
  PieceOutput output;
  output.owner = &run;
  output.answer = [](void* owner, std::string_view bytes) {
    return answerBytes(*static_cast<Run*>(owner), bytes);
  };
  output.flush = [](void* owner) { flushOutput(*static_cast<Run*>(owner)); };
  output.write = [](void* owner, OutputRoom& room) {
    flushRoom(*static_cast<Run*>(owner), room, room.answers.size);
  };
  output.progress = [](void* owner, std::uint64_t bytesRead) {
    tickProgress(static_cast<Run*>(owner)->progress, bytesRead);
  };
  return output;
}

// Answers every record of an input, compressed or not, in one loop: each
// piece its source gives goes to the reader, as zstd's streaming example
// writes each piece it decompresses, until the input ends or fails, or the
// reader reads it no more; then what ended it.
void answerOpenInput(Run& run, const Input& input) {
  startInput(run.reader, input.shown);
  startSource(run.source, input.fd, input.alwaysReady);
  struct stat status {};
  const std::uint64_t size = fstat(input.fd, &status) == 0 && S_ISREG(status.st_mode)
                                 ? static_cast<std::uint64_t>(status.st_size)
                                 : 0;
  startProgress(run.progress,
                showsProgress(run.progressChoice, run.errorIsTerminal, run.outputIsTerminal, size),
                input.shown, size);
  Piece piece;
  if (readsInThreads(run, input.fd, status)) {
    piece = answerInPieces(run.crew, run.reader, input.fd, piecesOutput(run));
  } else {
    piece = nextPiece(run.source);
    while (answerBytes(run, piece.bytes) && piece.end == SourceEnd::more) {
      tickProgress(run.progress, run.source.bytesRead);
      piece = nextPiece(run.source);
    }
  }
  if (readsOn(run.reader)) reportEnd(run, input, piece);
  reportFault(run, input);
  eraseProgress(run.progress);
  if (run.reader.counts.rejected > 0) raiseStatus(run, 1);
}

// Answers every record of the input `name` ("-": standard input).
void answerInput(Run& run, const char* name) {
  Input input;
  input.isStandardInput = std::strcmp(name, "-") == 0;
  input.shown =
      input.isStandardInput
          ? "standard input"
          : std::string_view(run.shownName.get(),
                             static_cast<std::size_t>(putShownName(run.shownName.get(), name) -
                                                      run.shownName.get()));
  // Opening a FIFO waits for its writer: everything answered goes out first.
  if (!input.isStandardInput) flushOutput(run);
  input.fd = input.isStandardInput ? STDIN_FILENO : open(name, O_RDONLY | O_CLOEXEC);
  if (input.fd < 0) return reportInput(run, input.shown, {std::strerror(errno)});
  // A pipe or FIFO read is widened, so that its writer need not wait on
  // every 64 KiB.
  widenPipe(input.fd);
  if (isOutput(run, input.fd)) {
    reportInput(run, input.shown, {"input file is output file"});
  } else {
    input.alwaysReady = isAlwaysReady(input.fd);
    answerOpenInput(run, input);
  }
  if (!input.isStandardInput) close(input.fd);
}

// Closes standard output, which some file systems need before they report a
// failed write. EBADF means it was closed from the start, and so nothing was
// written to it.
void closeOutput(Run& run) {
  if (close(STDOUT_FILENO) != 0 && errno != EBADF) failWrite(run, errno);
}

// Writes the help or version text and ends the program.
[[noreturn]] void printAndExit(Run& run, std::string_view text) {
  if (!writeAll(STDOUT_FILENO, text)) failWrite(run, errno);
  closeOutput(run);
  std::exit(0);
}

// Takes all the memory the run will use before the first byte is read, but
// for the decoders of compressed inputs, which take theirs when one comes.
bool reserveRun(Run& run, int argc, char* argv[], int firstInput) {
  std::size_t longestName = 0;
  for (int i = firstInput; i < argc; ++i) longestName = std::max(longestName, std::strlen(argv[i]));
  const auto pageSize = static_cast<std::size_t>(std::max(sysconf(_SC_PAGESIZE), 4096L));
  const std::size_t longestShownName =
      std::max(std::string_view("standard input").size(), longestShownByte * longestName);
  run.longestShownName = longestShownName;
  const std::size_t longestColumnName = longestColumn(run.reader.settings);
  run.bufferMemory.reset(new (std::nothrow) char[readSize + pageSize]);
  run.plain.reset(new (std::nothrow) char[readSize]);
  run.shownName.reset(new (std::nothrow) char[longestShownByte * longestName + 1]);
  run.shownColumn.reset(new (std::nothrow) char[longestShownByte * longestColumnName + 1]);
  if (run.bufferMemory == nullptr || run.plain == nullptr || run.shownName == nullptr ||
      run.shownColumn == nullptr || !reserveRoom(run.reader, longestShownName, answerRoom)) {
    return false;
  }
  void* aligned = run.bufferMemory.get();
  std::size_t space = readSize + pageSize;
  Source& source = run.source;
  source.buffer = static_cast<char*>(std::align(pageSize, readSize, aligned, space));
  source.plain = run.plain.get();
  source.decoders = &run.decompression;
  source.beforeWait = [](void* owner) { flushBeforeWait(*static_cast<Run*>(owner)); };
  source.owner = &run;
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  Run run;
  CommandLine line;
  readCommandLine(argc, argv, line);
  switch (line.action) {
    case Action::help: printAndExit(run, helpText);
    case Action::version: {
      const std::string version =
          std::string(versionPrefix) + versionText + "\n" + decodersText() + "\n";
      printAndExit(run, version);
    }
    case Action::usageError: return 2;
    case Action::run: break;
  }
  run.reader.settings = line.settings;
  run.progressChoice = line.progress;
  run.errorIsTerminal = isatty(STDERR_FILENO) != 0;
  run.outputIsTerminal = isatty(STDOUT_FILENO) != 0;
  if (!reserveRun(run, argc, argv, line.firstInput)) {
    writeMessage({programPrefix, "out of memory\n"});
    return 2;
  }
  widenPipe(STDOUT_FILENO);
  run.outputCanBeInput = fstat(STDOUT_FILENO, &run.output) == 0 &&
                         (S_ISREG(run.output.st_mode) || S_ISFIFO(run.output.st_mode));
  run.threads = line.threads;
  readPieceSizes(run);
  run.errorsGoToOutput = errorsShareOutput();

  if (line.firstInput == argc) answerInput(run, "-");
  for (int i = line.firstInput; i < argc; ++i) answerInput(run, argv[i]);
  flushOutput(run);
  if (run.crewStarted) stopCrew(run.crew);
  closeOutput(run);
  endDecompression(run.decompression);
  return run.status;
}
