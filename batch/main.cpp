// ordivex-batch: the day of the year of each date mm/dd/year read, one a line.

#include <fcntl.h>
#include <sched.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <semaphore>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "line_reader.h"

#ifndef ORDIVEX_VERSION
#define ORDIVEX_VERSION "unknown"
#endif

namespace {

constexpr std::string_view helpText =
    "Usage: ordivex-batch [FILE]...\n"
    "Print the day of the year (1 to 366) of each date mm/dd/year read, one a line.\n"
    "\n"
    "Reads each FILE in turn, or standard input when there is none or FILE is -.\n"
    "Writes one line for every line read: the day, or an empty line when the line\n"
    "is no date, which is then named on standard error.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Exit status: 0 when every line was a date, 1 when a line was not, 2 when a\n"
    "file could not be read or standard output could not be written.\n";

// Input is read in blocks of up to this size; a block of at least half of it
// is answered in two halves at once, on two threads.
constexpr std::size_t readSize = 256 * 1024;
constexpr std::size_t splitSize = 64 * 1024;
// Answers and messages go out in blocks of about this size while input keeps
// coming, and always before a read that would wait.
constexpr std::size_t writeSize = 64 * 1024;

std::string messages;  // for standard error
int status = 0;        // the highest that applies: 0, 1 or 2

// Waits until `fd`, set not to block, can be read (POLLIN) or written (POLLOUT).
void awaitReady(int fd, short events) {
  pollfd waiting{fd, events, 0};
  while (poll(&waiting, 1, -1) < 0 && errno == EINTR) {
  }
}

// Writes all of `bytes` to `fd`; false with errno set on failure.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      awaitReady(fd, POLLOUT);
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Sends out the answers and the messages gathered so far. A failed write to
// standard output ends the program at once with status 2.
void flush(std::string& answers) {
  if (!writeAll(STDOUT_FILENO, answers)) {
    const int error = errno;
    messages += "ordivex-batch: write error: ";
    messages += std::strerror(error);
    messages += '\n';
    writeAll(STDERR_FILENO, messages);
    std::_Exit(2);
  }
  answers.clear();
  writeAll(STDERR_FILENO, messages);  // nothing more to do if this fails
  messages.clear();
}

// A name as it may appear in a message: control characters, which could
// drive the terminal or break the line, become "?".
std::string printable(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return shown;
}

// Whether a read of `fd` would return at once.
bool inputIsReady(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  return poll(&waiting, 1, 0) > 0;
}

// A file that could not be read: a message with the reason, and status 2.
void reportUnreadable(const std::string& shownName, int error) {
  messages += "ordivex-batch: " + shownName + ": " + std::strerror(error) + "\n";
  status = 2;
}

// Turns the numbers of the lines that were no date into messages.
void reportRejected(const std::string& shownName, LineReader& reader) {
  for (const std::uint64_t lineNumber : reader.rejected) {
    char number[20];
    char* end = std::to_chars(number, number + sizeof number, lineNumber).ptr;
    messages += "ordivex-batch: ";
    messages += shownName;
    messages += ':';
    messages.append(number, static_cast<std::size_t>(end - number));
    messages += ": not a date\n";
    if (messages.size() >= writeSize) flush(reader.answers);
  }
  if (!reader.rejected.empty() && status < 1) status = 1;
  reader.rejected.clear();
}

// The second thread: it answers the later half of a block while the main
// thread answers the first.
struct {
  LineReader reader;
  std::string_view chunk;
  std::binary_semaphore start{0};
  std::binary_semaphore done{0};
} helper;

// Starts the helper on a processor other than the one this thread runs on:
// left to itself, the scheduler tends to wake it next to the thread that woke
// it, and the two halves then take turns instead of running side by side.
// False when there is no second processor or no thread to be had.
bool startHelper() {
  helper.reader.rejected.reserve(readSize / 2 + 1);
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) {
    return false;
  }
  const int here = sched_getcpu();
  if (here >= 0) CPU_CLR(here, &allowed);
  try {
    std::thread([allowed] {
      sched_setaffinity(0, sizeof allowed, &allowed);  // only a hint if it fails
      for (;;) {
        helper.start.acquire();
        readChunk(helper.reader, helper.chunk);
        helper.done.release();
      }
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;  // no second thread: every block is answered on this one
  }
}

// Whether the helper runs; it is started the first time it is asked for.
bool helperIsRunning() {
  static const bool running = startHelper();
  return running;
}

// readChunk, on two threads when the block is large enough to be worth it.
void answerBlock(LineReader& reader, std::string_view block) {
  const std::size_t cut = block.size() >= splitSize ? lineStartAfterMiddle(block) : block.size();
  if (cut == block.size() || !helperIsRunning()) {
    readChunk(reader, block);
    return;
  }
  helper.reader.maxLength = reader.maxLength;
  helper.chunk = block.substr(cut);
  helper.start.release();
  readChunk(reader, block.substr(0, cut));
  helper.done.acquire();
  joinReaders(reader, helper.reader);
}

// Reads into `buffer` what `fd` has, waiting only when it has nothing yet:
// the byte count, or -1 with errno set. Sets `atEnd` at the end of the input,
// which a terminal signals only once.
ssize_t readAvailable(int fd, char* buffer, bool& atEnd) {
  std::size_t size = 0;
  while (size < readSize) {
    const ssize_t got = read(fd, buffer + size, readSize - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && size == 0) {
      awaitReady(fd, POLLIN);  // the answers so far are out: see answerInput
      continue;
    }
    if (got < 0) {  // an error comes again on the next read
      return size > 0 ? static_cast<ssize_t>(size) : -1;
    }
    if (got == 0) {
      atEnd = true;
      break;
    }
    size += static_cast<std::size_t>(got);
    if (!inputIsReady(fd)) break;
  }
  return static_cast<ssize_t>(size);
}

// Answers every line of the input `name` ("-": standard input).
void answerInput(std::string_view name, char* buffer) {
  const bool isStandardInput = name == "-";
  const std::string shownName = isStandardInput ? "standard input" : printable(name);
  const int fd =
      isStandardInput ? STDIN_FILENO : open(std::string(name).c_str(), O_RDONLY | O_CLOEXEC);
  LineReader reader;
  if (fd < 0) {
    reportUnreadable(shownName, errno);
    flush(reader.answers);
    return;
  }
  // A block holds at most one line a byte: room for their numbers once, so
  // that no vector grows by copying itself.
  reader.rejected.reserve(readSize + 1);
  for (bool atEnd = false; !atEnd;) {
    const ssize_t size = readAvailable(fd, buffer, atEnd);
    if (size < 0) {
      // The unfinished line is dropped rather than answered from part of it.
      reportUnreadable(shownName, errno);
      break;
    }
    answerBlock(reader, std::string_view(buffer, static_cast<std::size_t>(size)));
    if (atEnd) readEnd(reader);
    reportRejected(shownName, reader);
    // Before a read that could wait, everything answered goes out.
    if (reader.answers.size() >= writeSize || !inputIsReady(fd)) flush(reader.answers);
  }
  if (!isStandardInput) close(fd);
  flush(reader.answers);
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<std::string_view> names;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "--help" || argument == "--version")) {
      std::string text(argument == "--help" ? helpText : "ordivex-batch " ORDIVEX_VERSION "\n");
      flush(text);
      return 0;
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      messages = "ordivex-batch: unknown option " + printable(argument) +
                 " (ordivex-batch --help lists the options)\n";
      writeAll(STDERR_FILENO, messages);
      return 2;
    } else {
      names.push_back(argument);
    }
  }
  if (names.empty()) names.push_back("-");

  static char buffer[readSize];
  for (const std::string_view name : names) answerInput(name, buffer);
  // The helper thread, if any, waits for work that will not come: end the
  // process without running its exit handlers around it.
  std::_Exit(status);
}
