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
#include "output.h"

#ifndef ORDIVEX_VERSION
#define ORDIVEX_VERSION "unknown"
#endif

namespace {

constexpr std::string_view helpText =
    "Usage: ordivex-batch [OPTION]... [FILE]...\n"
    "Print the day of the year (1 to 366) of each date mm/dd/year read, one a line.\n"
    "\n"
    "Reads each FILE in turn, or standard input when there is none or FILE is -.\n"
    "Writes one line for every line read: the day, or an empty line when the line\n"
    "is no date, which is then named on standard error with the reason.\n"
    "\n"
    "  -p, --pair   write each line, a tab and its answer: 03/01/2000<TAB>61\n"
    "      --pad    write days as three digits, 001 to 366, as date +%j does\n"
    "  -q, --quiet  name no line on standard error; the exit status still tells\n"
    "      --help   print this help and exit\n"
    "      --version  print the version and exit\n"
    "  --           end the options: every argument after it is a FILE\n"
    "\n"
    "The calendar is the Julian one: every fourth year is a leap year, century\n"
    "years too, and the years before 1 are -1, -2, ... with no year 0 (-1, -5, -9\n"
    "are leap years). From March 1 of 1700, 1800, 1900, 2100, ... its days are one\n"
    "higher than those of date, which follows the Gregorian calendar.\n"
    "\n"
    "Exit status: 0 when every line was a date, 1 when a line was not, 2 when a\n"
    "file could not be read, standard output could not be written, an option was\n"
    "unknown or there was no memory to start with.\n";

constexpr std::string_view versionText = "ordivex-batch " ORDIVEX_VERSION "\n";

// Input is read in blocks of up to this size, into a buffer aligned to the
// page, as input opened with O_DIRECT needs.
constexpr std::size_t readSize = 256 * 1024;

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

// Whether a read of `fd` would return at once.
bool inputIsReady(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  return poll(&waiting, 1, 0) > 0;
}

// A write to standard output failed: the messages so far, then the reason,
// and the end of the program with status 2.
[[noreturn]] void failWrite(Run& run, int error) {
  LineReader& reader = run.reader;
  writeAll(STDERR_FILENO, {reader.messages.get(), reader.messagesSize});
  writeMessage({"ordivex-batch: write error: ", std::strerror(error), "\n"});
  std::_Exit(2);
}

// Sends out the answers, then the messages gathered so far.
void flushOutput(Run& run) {
  LineReader& reader = run.reader;
  if (!writeAll(STDOUT_FILENO, {reader.answers.get(), reader.answersSize})) {
    failWrite(run, errno);
  }
  reader.answersSize = 0;
  writeAll(STDERR_FILENO, {reader.messages.get(), reader.messagesSize});
  reader.messagesSize = 0;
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
    for (;;) {
      // Before a read that could wait, everything answered goes out.
      if (!inputIsReady(fd)) flushOutput(run);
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
      dropLine(reader);
      reportInput(run, shown, std::strerror(error));
      break;
    }
    if (reader.rejectedCount > 0) raiseStatus(run, 1);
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

// An argument that is no option this program knows: its message, status 2.
int unknownOption(std::string_view option) {
  constexpr std::size_t shownBytes = 64;
  char shown[longestShownByte * shownBytes];
  const char* const end = putShownName(shown, option.substr(0, std::min(option.size(), shownBytes)));
  writeMessage({"ordivex-batch: unknown option ", {shown, static_cast<std::size_t>(end - shown)},
                option.size() > shownBytes ? "..." : "",
                " (ordivex-batch --help lists the options)\n"});
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  Run run;
  // Options, read left to right up to "--", are taken out of argv, so that
  // what is left are the names of the inputs. Short options may be joined:
  // -qp is -q -p.
  bool options = true;
  std::size_t longestName = 0;
  int names = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options && argument == "--") {
      options = false;
    } else if (options && argument == "--help") {
      printAndExit(run, helpText);
    } else if (options && argument == "--version") {
      printAndExit(run, versionText);
    } else if (options && argument == "--quiet") {
      run.reader.quiet = true;
    } else if (options && argument == "--pair") {
      run.reader.pair = true;
    } else if (options && argument == "--pad") {
      run.reader.pad = true;
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      if (argument[1] == '-' || argument.find_first_not_of("qp", 1) != std::string_view::npos) {
        return unknownOption(argument);
      }
      run.reader.quiet = run.reader.quiet || argument.find('q') != std::string_view::npos;
      run.reader.pair = run.reader.pair || argument.find('p') != std::string_view::npos;
    } else {
      longestName = std::max(longestName, argument.size());
      ++names;
      continue;
    }
    argv[i] = nullptr;
  }

  // All the memory the run will use, before the first byte is read.
  const auto pageSize = static_cast<std::size_t>(std::max(sysconf(_SC_PAGESIZE), 4096L));
  const std::size_t longestShownName =
      std::max(std::string_view("standard input").size(), longestShownByte * longestName);
  run.bufferMemory.reset(new (std::nothrow) char[readSize + pageSize]);
  run.shownName.reset(new (std::nothrow) char[longestShownByte * longestName + 1]);
  if (run.bufferMemory == nullptr || run.shownName == nullptr ||
      !reserveRoom(run.reader, longestShownName)) {
    writeMessage({"ordivex-batch: out of memory\n"});
    return 2;
  }
  void* aligned = run.bufferMemory.get();
  std::size_t space = readSize + pageSize;
  run.buffer = static_cast<char*>(std::align(pageSize, readSize, aligned, space));
  run.outputCanBeInput = fstat(STDOUT_FILENO, &run.output) == 0 &&
                         (S_ISREG(run.output.st_mode) || S_ISFIFO(run.output.st_mode));

  if (names == 0) answerInput(run, "-");
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr) answerInput(run, argv[i]);
  }
  flushOutput(run);
  closeOutput(run);
  return run.status;
}
