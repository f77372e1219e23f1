// ordivex-batch: the day of the year of each date read, one a line.

#include <fcntl.h>
#include <poll.h>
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
#include "line_reader.h"
#include "messages.h"
#include "options.h"
#include "output.h"
#include "version.h"

namespace {

constexpr std::string_view helpText =
    "Usage: ordivex-batch [OPTION]... [FILE]...\n"
    "Print the day of the year (1 to 366) of each date read: the whole line, or\n"
    "one field of each record of a CSV or TSV file, written mm/dd/year or as -i\n"
    "says.\n"
    "\n"
    "Reads each FILE in turn, or standard input when there is none or FILE is -;\n"
    "input compressed with gzip or zstd is read as it is. Writes one line for\n"
    "every record read: the day, or an empty line when the record holds no date,\n"
    "which is then named on standard error with the reason.\n"
    "\n"
    "Mandatory arguments to long options are mandatory for short options too.\n"
    "  -f, --field=N              take the date from field N of each record (from\n"
    "                               1), or with --header from the column named N\n"
    "  -d, --delimiter=C          fields end at the byte C (TAB, or ',' with --csv)\n"
    "  -i, --input-format=FORMAT  read each date as FORMAT lays it out, as strptime\n"
    "                               does: %Y the year, %m the month and %d the day\n"
    "                               (one or two digits each), %b or %B the month's\n"
    "                               English name, short or whole, %% a %; any other\n"
    "                               byte stands for itself\n"
    "      --csv                  read CSV: a field in double quotes may hold the\n"
    "                               delimiter, \"\" for a quote, and line breaks\n"
    "      --header               the first record of each input names the columns:\n"
    "                               its answer is the answers' column name\n"
    "      --name=TEXT            name the answers' column TEXT (day)\n"
    "  -p, --pair                 write each record, the delimiter, its answer and\n"
    "                               the record's line end: 03/01/2000<TAB>61\n"
    "      --pad                  write days as three digits, 001 to 366, as\n"
    "                               date +%j does\n"
    "  -q, --quiet                name no record on standard error; the exit\n"
    "                               status still tells\n"
    "      --help                 display this help and exit\n"
    "      --version              output version information and exit\n"
    "\n"
    "Without -i a date is read as ordivex reads it: mm/dd/year, the month and the\n"
    "day two digits each; -i '%m/%d/%Y' takes those and one-digit ones too\n"
    "(3/7/2023). With -f, -d or --csv the date is a field, the first unless -f\n"
    "says which; without them it is the whole line. A UTF-8 byte-order mark at\n"
    "the start of an input is not part of its first record. Options may follow\n"
    "the FILEs; after -- every argument is a FILE.\n"
    "\n"
    "The day of each row of a spreadsheet's CSV export, as its last column:\n"
    "  ordivex-batch --csv --header -i '%m/%d/%Y' -f order_date --pair sales.csv\n"
    "\n"
    "The calendar is the Julian one: every fourth year is a leap year, century\n"
    "years too, and the years before 1 are -1, -2, ... with no year 0 (-1, -5, -9\n"
    "are leap years). From March 1 of 1700, 1800, 1900, 2100, ... its days are one\n"
    "higher than those of date, which follows the Gregorian calendar.\n"
    "\n"
    "Exit status: 0 when every record held a date, 1 when one did not, 2 when a\n"
    "file could not be read to its end, standard output could not be written,\n"
    "the command line was wrong or there was no memory to start with.\n";

// The first line of a GNU tool's version text: the program, its package,
// and the version after the last space.
constexpr std::string_view versionPrefix = "ordivex-batch (ordivex) ";

// Input is read in reads of up to this size, into a buffer aligned to the
// page, as input opened with O_DIRECT needs; a compressed input is
// decompressed into pieces of the same size.
constexpr std::size_t readSize = 256 * 1024;

// Answers go out in writes of up to about this size: in pair mode they are
// more than the input, and fewer writes into a pipe cost less.
constexpr std::size_t answerRoom = 256 * 1024;

// What a run keeps from its start to its end.
struct Run {
  LineReader reader;
  std::unique_ptr<char[]> bufferMemory;
  char* buffer = nullptr;              // readSize bytes, aligned to the page
  std::unique_ptr<char[]> plain;       // readSize bytes decompressed
  std::unique_ptr<char[]> shownName;   // the name of the input being read, shown safely
  std::unique_ptr<char[]> shownColumn; // the column named, shown safely
  std::string_view column;             // and its view
  Decompression decompression;         // the decoders, once an input needs one
  int status = 0;                      // the highest that applies: 0, 1 or 2
  bool outputCanBeInput = false;       // standard output is a regular file or a pipe,
  struct stat output {};               // this one
};

// An input being read.
struct Input {
  int fd = -1;
  bool alwaysReady = false;   // a read of it never waits (a regular file)
  std::string_view shown;     // its name as messages show it
  bool isStandardInput = false;
};

void raiseStatus(Run& run, int status) {
  if (run.status < status) run.status = status;
}

// Whether a read of `fd` would return at once.
bool inputIsReady(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  return poll(&waiting, 1, 0) > 0;
}

// A write to standard output failed: the messages so far, then the reason,
// and the end of the program with status 2.
[[noreturn]] void failWrite(Run& run, int error) {
  writeAll(STDERR_FILENO, run.reader.output.messages.written());
  writeMessage({programPrefix, "write error: ", std::strerror(error), "\n"});
  std::_Exit(2);
}

// Sends out the first `answerBytes` bytes of the answers, then the
// messages gathered so far.
void flushOutput(Run& run, std::size_t answerBytes) {
  OutputRoom& output = run.reader.output;
  if (!writeAll(STDOUT_FILENO, output.answers.written().substr(0, answerBytes))) {
    failWrite(run, errno);
  }
  output.answers.forget(answerBytes);
  writeAll(STDERR_FILENO, output.messages.written());
  output.messages.clear();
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

// Reads up to `size` bytes of the input into `into`; before a read that
// could wait, everything answered goes out. The bytes read, 0 at the end,
// or -1 with errno set when the input cannot be read on.
ssize_t readInput(Run& run, const Input& input, char* into, std::size_t size) {
  for (;;) {
    if (!input.alwaysReady && !inputIsReady(input.fd)) flushBeforeWait(run);
    const ssize_t got = read(input.fd, into, size);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      flushBeforeWait(run);
      if (awaitReady(input.fd, POLLIN)) continue;
    }
    return -1;
  }
}

// Answers bytes of the input, taking the output out whenever the reader is
// full. False once the input is read no more (LineReader's input.fault).
bool answerBytes(Run& run, std::string_view bytes) {
  while (!bytes.empty()) {
    if (readerIsFull(run.reader)) flushOutput(run);
    bytes.remove_prefix(readChunk(run.reader, bytes));
    if (run.reader.input.fault != InputFault::none) return false;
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
  char number[20];
  const std::string_view line(number, static_cast<std::size_t>(
                                          std::to_chars(number, number + sizeof number,
                                                        dropped.line).ptr - number));
  reportInput(run, input.shown, reason,
              {"; the unfinished record that starts on line ", line,
               dropped.inPart ? " is written in part, without its answer or a line end"
                              : " is not answered"});
}

// Answers an input that is not compressed, whose first bytes `first` are
// read, to its end (or where it has `ended` already).
void answerPlain(Run& run, const Input& input, std::string_view first, bool ended) {
  if (!answerBytes(run, first)) return;
  while (!ended) {
    const ssize_t got = readInput(run, input, run.buffer, readSize);
    if (got < 0) return failInput(run, input, {std::strerror(errno)});
    ended = got == 0;
    if (!answerBytes(run, {run.buffer, static_cast<std::size_t>(got)})) return;
  }
  endInput(run);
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
      const bool plain = name.size() < sizeof text / 5 &&
                         std::all_of(name.begin(), name.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9') || std::strchr("_./+:,=@%-", c) != nullptr;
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
    out = std::to_chars(out, out + 20, inMebibytes ? window / mebibyte : window).ptr;
    out = put(out, inMebibytes ? " MiB" : " bytes");
  }
  char most[20];
  const std::string_view mostMebibytes(
      most, static_cast<std::size_t>(
                std::to_chars(most, most + sizeof most, (std::uint64_t{1} << zstdWindowLogMax) /
                                                            mebibyte).ptr - most));
  const ShellWord word(input);
  failInput(run, input,
            {"zstd data with a window", {size, static_cast<std::size_t>(out - size)}, ", over the ",
             mostMebibytes, " MiB ordivex-batch takes; read it with: zstd -dc --long=31",
             word.view(), " | ordivex-batch ..."});
}

// Answers an input compressed with a compression that this build reads,
// whose first bytes `first` are read, as it is decompressed: each gzip
// member or zstd frame after the other, to the end of the input, which
// must be the end of one; after the last gzip member zeros may pad it, and
// other bytes are named once every record before them is answered.
void answerCompressed(Run& run, const Input& input, Compression compression,
                      std::string_view first, bool ended) {
  Decompression& state = run.decompression;
  if (!startDecompression(state, compression)) {
    return reportInput(run, input.shown, {"out of memory to decompress ", nameOf(compression)});
  }
  std::string_view in = first;
  for (;;) {
    // Everything that what was read makes.
    for (;;) {
      const Decompressed done = decompress(state, in, run.plain.get(), readSize);
      in.remove_prefix(done.taken);
      if (!answerBytes(run, {run.plain.get(), done.made})) return;
      if (done.fault == DecompressionFault::corrupt) {
        return failInput(run, input, {"corrupt ", nameOf(compression), " data: ", done.reason});
      }
      if (done.fault == DecompressionFault::windowTooLarge) {
        return refuseWindow(run, input, done.window);
      }
      if (in.empty() && done.made < readSize) break;
      if (done.taken == 0 && done.made == 0) {
        return failInput(run, input, {"corrupt ", nameOf(compression), " data"});
      }
    }
    if (ended) break;
    const ssize_t got = readInput(run, input, run.buffer, readSize);
    if (got < 0) return failInput(run, input, {std::strerror(errno)});
    ended = got == 0;
    in = {run.buffer, static_cast<std::size_t>(got)};
  }
  if (!state.atEnd) {
    return failInput(run, input,
                     {nameOf(compression), " data cut short: unexpected end of file"});
  }
  endInput(run);
  // Bytes after the last gzip member, but zeros, which pad a file.
  if (const std::uint64_t after = bytesAfterLastMember(state); after != 0) {
    char number[20];
    const std::string_view count(
        number, static_cast<std::size_t>(std::to_chars(number, number + sizeof number, after).ptr -
                                         number));
    reportInput(run, input.shown,
                {count, after == 1 ? " byte" : " bytes", " after the last gzip member"});
  }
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
  switch (run.reader.input.fault) {
    case InputFault::none:
      return;
    case InputFault::noColumn:
      return reportInput(run, input.shown,
                         {"no column named '", run.column, "' in the header"});
    case InputFault::headerTooLong:
      return reportInput(run, input.shown,
                         {"a header longer than 65536 bytes is not searched for the column '",
                          run.column, "'"});
  }
}

// Answers every record of an input read from `fd`, compressed or not.
void answerOpenInput(Run& run, const Input& input) {
  LineReader& reader = run.reader;
  startInput(reader, input.shown);
  // The first bytes tell whether the input is compressed, and with what.
  std::size_t have = 0;
  bool ended = false;
  Compression compression = Compression::undecided;
  while (compression == Compression::undecided) {
    const ssize_t got = readInput(run, input, run.buffer + have, readSize - have);
    if (got < 0) return failInput(run, input, {std::strerror(errno)});
    ended = got == 0;
    have += static_cast<std::size_t>(got);
    compression = compressionOf({run.buffer, have}, ended);
  }
  const std::string_view first(run.buffer, have);
  if (compression == Compression::none) {
    answerPlain(run, input, first, ended);
  } else if (canDecompress(compression)) {
    answerCompressed(run, input, compression, first, ended);
  } else {
    refuseCompressed(run, input, compression);
  }
  reportFault(run, input);
  if (reader.counts.rejected > 0) raiseStatus(run, 1);
}

// Answers every record of the input `name` ("-": standard input).
void answerInput(Run& run, const char* name) {
  Input input;
  input.isStandardInput = std::strcmp(name, "-") == 0;
  input.shown = input.isStandardInput
                    ? "standard input"
                    : std::string_view(run.shownName.get(),
                                       static_cast<std::size_t>(
                                           putShownName(run.shownName.get(), name) -
                                           run.shownName.get()));
  // Opening a FIFO waits for its writer: everything answered goes out first.
  if (!input.isStandardInput) flushOutput(run);
  input.fd = input.isStandardInput ? STDIN_FILENO : open(name, O_RDONLY | O_CLOEXEC);
  if (input.fd < 0) return reportInput(run, input.shown, {std::strerror(errno)});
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
  const std::string_view column = run.reader.settings.column;
  run.bufferMemory.reset(new (std::nothrow) char[readSize + pageSize]);
  run.plain.reset(new (std::nothrow) char[readSize]);
  run.shownName.reset(new (std::nothrow) char[longestShownByte * longestName + 1]);
  run.shownColumn.reset(new (std::nothrow) char[longestShownByte * column.size() + 1]);
  if (run.bufferMemory == nullptr || run.plain == nullptr || run.shownName == nullptr ||
      run.shownColumn == nullptr || !reserveRoom(run.reader, longestShownName, answerRoom)) {
    return false;
  }
  void* aligned = run.bufferMemory.get();
  std::size_t space = readSize + pageSize;
  run.buffer = static_cast<char*>(std::align(pageSize, readSize, aligned, space));
  run.column = {run.shownColumn.get(),
                static_cast<std::size_t>(putShownName(run.shownColumn.get(), column) -
                                         run.shownColumn.get())};
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  Run run;
  CommandLine line;
  readCommandLine(argc, argv, line);
  switch (line.action) {
    case Action::help:
      printAndExit(run, helpText);
    case Action::version: {
      const std::string version =
          std::string(versionPrefix) + versionText + "\n" + decodersText() + "\n";
      printAndExit(run, version);
    }
    case Action::usageError:
      return 2;
    case Action::run:
      break;
  }
  run.reader.settings = line.settings;
  if (!reserveRun(run, argc, argv, line.firstInput)) {
    writeMessage({programPrefix, "out of memory\n"});
    return 2;
  }
  run.outputCanBeInput = fstat(STDOUT_FILENO, &run.output) == 0 &&
                         (S_ISREG(run.output.st_mode) || S_ISFIFO(run.output.st_mode));

  if (line.firstInput == argc) answerInput(run, "-");
  for (int i = line.firstInput; i < argc; ++i) answerInput(run, argv[i]);
  flushOutput(run);
  closeOutput(run);
  endDecompression(run.decompression);
  return run.status;
}
