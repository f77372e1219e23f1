// ordivex-batch: the day of the year of each date mm/dd/year read, one a line.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "escape.h"
#include "line_reader.h"
#include "options.h"
#include "output.h"
#include "version.h"


namespace {

constexpr std::string_view helpText =
    "Usage: ordivex-batch [OPTION]... [FILE]...\n"
    "Print the day of the year (1 to 366) of each date mm/dd/year read: the whole\n"
    "line, or one field of each record of a CSV or TSV file.\n"
    "\n"
    "Reads each FILE in turn, or standard input when there is none or FILE is -.\n"
    "Writes one line for every record read: the day, or an empty line when the\n"
    "record holds no date, which is then named on standard error with the reason.\n"
    "\n"
    "Mandatory arguments to long options are mandatory for short options too.\n"
    "  -f, --field=N          take the date from field N of each record (from 1)\n"
    "  -d, --delimiter=C      fields end at the byte C (TAB, or ',' with --csv)\n"
    "      --csv              read CSV: a field in double quotes may hold the\n"
    "                           delimiter, \"\" for a quote, and line breaks\n"
    "      --header           the first record of each input names the columns:\n"
    "                           its answer is the column name day\n"
    "  -p, --pair             write each record, the delimiter and its answer:\n"
    "                           03/01/2000<TAB>61\n"
    "      --pad              write days as three digits, 001 to 366, as date +%j\n"
    "  -q, --quiet            name no record on standard error; the exit status\n"
    "                           still tells\n"
    "      --help             display this help and exit\n"
    "      --version          output version information and exit\n"
    "\n"
    "With -f, -d or --csv the date is a field, the first unless -f says which;\n"
    "without them it is the whole line. A UTF-8 byte-order mark at the start of\n"
    "an input is not part of its first date. Options may follow the FILEs; after\n"
    "-- every argument is a FILE.\n"
    "\n"
    "The day of each row of a CSV file with a header, as its last column:\n"
    "  ordivex-batch --csv --header --pair sales.csv\n"
    "\n"
    "The calendar is the Julian one: every fourth year is a leap year, century\n"
    "years too, and the years before 1 are -1, -2, ... with no year 0 (-1, -5, -9\n"
    "are leap years). From March 1 of 1700, 1800, 1900, 2100, ... its days are one\n"
    "higher than those of date, which follows the Gregorian calendar.\n"
    "\n"
    "Exit status: 0 when every record held a date, 1 when one did not, 2 when a\n"
    "file could not be read, standard output could not be written, the command\n"
    "line was wrong or there was no memory to start with.\n";

// The first line of a GNU tool's version text: the program, its package,
// and the version after the last space.
constexpr std::string_view versionPrefix = "ordivex-batch (ordivex) ";

// Input is read in blocks of up to this size, into a buffer aligned to the
// page, as input opened with O_DIRECT needs.
constexpr std::size_t readSize = 256 * 1024;

// Answers go out in writes of up to about this size: in pair mode they are
// more than the input, and fewer writes into a pipe cost less.
constexpr std::size_t answerRoom = 256 * 1024;

// What a run keeps from its start to its end.
struct Run {
  LineReader reader;
  std::unique_ptr<char[]> bufferMemory;
  char* buffer = nullptr;              // readSize bytes, aligned to the page
  std::unique_ptr<char[]> shownName;   // the name of the input being read, shown safely
  int status = 0;                      // the highest that applies: 0, 1 or 2
  bool outputCanBeInput = false;       // standard output is a regular file or a pipe,
  struct stat output {};               // this one
};

void raiseStatus(Run& run, int status) {
  if (run.status < status) run.status = status;
}

// Whether `fd` is a regular file or a block device, which poll always
// finds ready: a read of it never waits for a writer.
bool isAlwaysReady(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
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
  writeMessage({"ordivex-batch: write error: ", std::strerror(error), "\n"});
  std::_Exit(2);
}

// Sends out the answers, then the messages gathered so far.
void flushOutput(Run& run) {
  OutputRoom& output = run.reader.output;
  if (!writeAll(STDOUT_FILENO, output.answers.written())) failWrite(run, errno);
  output.answers.clear();
  writeAll(STDERR_FILENO, output.messages.written());
  output.messages.clear();
}

// An input that cannot be opened or read to its end: its message, after
// everything before it, and status 2.
void reportInput(Run& run, std::string_view shownName, std::string_view reason) {
  flushOutput(run);
  writeMessage({"ordivex-batch: ", shownName, ": ", reason, "\n"});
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

// Answers a block read from the input, taking the output whenever the reader
// is full.
void answerBlock(Run& run, std::string_view block) {
  while (!block.empty()) {
    if (readerIsFull(run.reader)) flushOutput(run);
    block.remove_prefix(readChunk(run.reader, block));
  }
}

// Answers every line of the input `name` ("-": standard input).
void answerInput(Run& run, const char* name) {
  const bool isStandardInput = std::strcmp(name, "-") == 0;
  const std::string_view shown =
      isStandardInput ? "standard input"
                      : std::string_view(run.shownName.get(),
                                         static_cast<std::size_t>(
                                             putShownName(run.shownName.get(), name) -
                                             run.shownName.get()));
  // Opening a FIFO waits for its writer: everything answered goes out first.
  if (!isStandardInput) flushOutput(run);
  const int fd = isStandardInput ? STDIN_FILENO : open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reportInput(run, shown, std::strerror(errno));
    return;
  }
  if (isOutput(run, fd)) {
    reportInput(run, shown, "input file is output file");
  } else {
    LineReader& reader = run.reader;
    startInput(reader, shown);
    const bool alwaysReady = isAlwaysReady(fd);
    for (;;) {
      // Before a read that could wait, everything answered goes out.
      if (!alwaysReady && !inputIsReady(fd)) flushOutput(run);
      const ssize_t got = read(fd, run.buffer, readSize);
      if (got > 0) {
        answerBlock(run, {run.buffer, static_cast<std::size_t>(got)});
        continue;
      }
      if (got == 0) {
        if (readerIsFull(reader)) flushOutput(run);
        readEnd(reader);
        break;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        flushOutput(run);
        if (awaitReady(fd, POLLIN)) continue;
      }
      // The lines read so far are answered; the unfinished one is dropped
      // rather than answered from part of it, and the input ends here.
      const int error = errno;
      if (readerIsFull(reader)) flushOutput(run);
      dropRecord(reader);
      reportInput(run, shown, std::strerror(error));
      break;
    }
    if (reader.counts.rejected > 0) raiseStatus(run, 1);
  }
  if (!isStandardInput) close(fd);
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

}  // namespace

int main(int argc, char* argv[]) {
  Run run;
  const CommandLine line = readCommandLine(argc, argv);
  switch (line.action) {
    case Action::help:
      printAndExit(run, helpText);
    case Action::version: {
      char version[versionPrefix.size() + ordivexVersion.size() + 1];
      char* end = std::copy(versionPrefix.begin(), versionPrefix.end(), version);
      end = std::copy(ordivexVersion.begin(), ordivexVersion.end(), end);
      *end++ = '\n';
      printAndExit(run, {version, static_cast<std::size_t>(end - version)});
    }
    case Action::usageError:
      return 2;
    case Action::run:
      break;
  }
  run.reader.settings = line.settings;
  std::size_t longestName = 0;
  for (int i = line.firstInput; i < argc; ++i) {
    longestName = std::max(longestName, std::strlen(argv[i]));
  }

  // All the memory the run will use, before the first byte is read.
  const auto pageSize = static_cast<std::size_t>(std::max(sysconf(_SC_PAGESIZE), 4096L));
  const std::size_t longestShownName =
      std::max(std::string_view("standard input").size(), longestShownByte * longestName);
  run.bufferMemory.reset(new (std::nothrow) char[readSize + pageSize]);
  run.shownName.reset(new (std::nothrow) char[longestShownByte * longestName + 1]);
  if (run.bufferMemory == nullptr || run.shownName == nullptr ||
      !reserveRoom(run.reader, longestShownName, answerRoom)) {
    writeMessage({"ordivex-batch: out of memory\n"});
    return 2;
  }
  void* aligned = run.bufferMemory.get();
  std::size_t space = readSize + pageSize;
  run.buffer = static_cast<char*>(std::align(pageSize, readSize, aligned, space));
  run.outputCanBeInput = fstat(STDOUT_FILENO, &run.output) == 0 &&
                         (S_ISREG(run.output.st_mode) || S_ISFIFO(run.output.st_mode));

  if (line.firstInput == argc) answerInput(run, "-");
  for (int i = line.firstInput; i < argc; ++i) answerInput(run, argv[i]);
  flushOutput(run);
  closeOutput(run);
  return run.status;
}
