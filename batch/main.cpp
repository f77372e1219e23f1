// ordivex-batch: the day of the year of each date mm/dd/year read, one a line.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>

#include "line_reader.h"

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
    "is no date, which is then named on standard error.\n"
    "\n"
    "  -q, --quiet  name no line on standard error; the exit status still tells\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "  --           end the options: every argument after it is a FILE\n"
    "\n"
    "Exit status: 0 when every line was a date, 1 when a line was not, 2 when a\n"
    "file could not be read, standard output could not be written, an option was\n"
    "unknown or there was no memory to start with.\n";

constexpr std::string_view versionText = "ordivex-batch " ORDIVEX_VERSION "\n";

// Input is read in blocks of up to this size.
constexpr std::size_t readSize = 256 * 1024;

// What a run keeps from its start to its end.
struct Run {
  LineReader reader;
  std::unique_ptr<char[]> buffer;  // readSize bytes
  int status = 0;                  // the highest that applies: 0, 1 or 2
  bool outputIsFile = false;       // standard output is a regular file,
  struct stat output {};           // this one
};

void raiseStatus(Run& run, int status) {
  if (run.status < status) run.status = status;
}

// Waits until `fd`, set not to block, can be read (POLLIN) or written
// (POLLOUT); false with errno set if it cannot wait.
bool awaitReady(int fd, short events) {
  pollfd waiting{fd, events, 0};
  for (;;) {
    if (poll(&waiting, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// Whether a read of `fd` would return at once.
bool inputIsReady(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  return poll(&waiting, 1, 0) > 0;
}

// Writes all of `bytes` to `fd`, going on after a short write and waiting
// where `fd` is set not to block; false with errno set on failure.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (!awaitReady(fd, POLLOUT)) return false;
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes one message to standard error, in one call where it can; there is
// nothing more to do if that fails.
void writeMessage(std::initializer_list<std::string_view> parts) {
  iovec pieces[8];
  int count = 0;
  for (const std::string_view part : parts) {
    if (count == static_cast<int>(std::size(pieces))) break;  // never more than 5
    pieces[count++] = {const_cast<char*>(part.data()), part.size()};
  }
  const ssize_t written = writev(STDERR_FILENO, pieces, count);
  // What is left after a short, interrupted or refused write, part by part.
  auto done = static_cast<std::size_t>(std::max<ssize_t>(written, 0));
  for (std::string_view part : parts) {
    const std::size_t skipped = std::min(done, part.size());
    part.remove_prefix(skipped);
    done -= skipped;
    if (!writeAll(STDERR_FILENO, part)) return;
  }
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

// A name as a message shows it: control characters and DEL, which could
// drive the terminal or break the line, become "?". The name is changed in
// place, once it is no longer needed to open the file.
std::string_view shownName(char* name) {
  for (char* c = name; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) *c = '?';
  }
  return name;
}

// Whether `fd` is the regular file that standard output writes to, with
// bytes left to read: reading it would read the answers written to it.
bool isOutputFile(const Run& run, int fd) {
  struct stat input {};
  if (!run.outputIsFile || fstat(fd, &input) != 0 || !S_ISREG(input.st_mode) ||
      input.st_dev != run.output.st_dev || input.st_ino != run.output.st_ino) {
    return false;
  }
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
void answerInput(Run& run, char* name) {
  const bool isStandardInput = std::strcmp(name, "-") == 0;
  // Opening a FIFO waits for its writer: everything answered goes out first.
  if (!isStandardInput) flushOutput(run);
  const int fd = isStandardInput ? STDIN_FILENO : open(name, O_RDONLY | O_CLOEXEC);
  const int openError = errno;
  const std::string_view shown = isStandardInput ? "standard input" : shownName(name);
  if (fd < 0) {
    reportInput(run, shown, std::strerror(openError));
    return;
  }
  if (isOutputFile(run, fd)) {
    reportInput(run, shown, "input file is output file");
  } else {
    LineReader& reader = run.reader;
    startInput(reader, shown);
    for (;;) {
      // Before a read that could wait, everything answered goes out.
      if (!inputIsReady(fd)) flushOutput(run);
      const ssize_t got = read(fd, run.buffer.get(), readSize);
      if (got > 0) {
        answerBlock(run, {run.buffer.get(), static_cast<std::size_t>(got)});
        continue;
      }
      if (got == 0) {
        if (readerIsFull(reader)) flushOutput(run);
        readEnd(reader);
        break;
      }
      int error = errno;
      if (error == EINTR) continue;
      if (error == EAGAIN || error == EWOULDBLOCK) {
        flushOutput(run);
        if (awaitReady(fd, POLLIN)) continue;
        error = errno;
      }
      // The lines read so far are answered; the unfinished one is dropped
      // rather than answered from part of it, and the input ends here.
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

}  // namespace

int main(int argc, char* argv[]) {
  Run run;
  // Options, read left to right up to "--", are taken out of argv, so that
  // what is left are the names of the inputs.
  bool quiet = false;
  bool options = true;
  std::size_t longestName = std::string_view("standard input").size();
  int names = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options && argument == "--") {
      options = false;
    } else if (options && argument == "--help") {
      printAndExit(run, helpText);
    } else if (options && argument == "--version") {
      printAndExit(run, versionText);
    } else if (options && (argument == "-q" || argument == "--quiet")) {
      quiet = true;
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      writeMessage({"ordivex-batch: unknown option ", shownName(argv[i]),
                    " (ordivex-batch --help lists the options)\n"});
      return 2;
    } else {
      longestName = std::max(longestName, argument.size());
      ++names;
      continue;
    }
    argv[i] = nullptr;
  }

  // All the memory the run will use, before the first byte is read.
  run.buffer.reset(new (std::nothrow) char[readSize]);
  if (run.buffer == nullptr || !reserveRoom(run.reader, longestName)) {
    writeMessage({"ordivex-batch: out of memory\n"});
    return 2;
  }
  run.reader.quiet = quiet;
  run.outputIsFile = fstat(STDOUT_FILENO, &run.output) == 0 && S_ISREG(run.output.st_mode);

  char standardInput[] = "-";
  if (names == 0) answerInput(run, standardInput);
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr) answerInput(run, argv[i]);
  }
  flushOutput(run);
  closeOutput(run);
  return run.status;
}
