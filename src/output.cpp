/*
 * Pushes bytes to descriptors with write and writev, looping until all are taken or an error stops
 * it. writeAll calls awaitReady when a write would block, and writeMessage falls back on writeAll
 * for what writev left.
 */
#include "output.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

bool isAlwaysReady(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
}

bool awaitReady(int fd, short events) {
  if (isAlwaysReady(fd)) {
    errno = EAGAIN;  // it would be ready again at once, and fail again
    return false;
  }
  pollfd waiting{fd, events, 0};
  for (;;) {
    // Error and hangup events end the wait too, so the write that follows meets the failure and
    // sets errno.
    if (poll(&waiting, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0) {
      // A write that returns 0 sets no errno, so callers would otherwise print a stale reason.
      errno = ENOSPC;
      return false;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!awaitReady(fd, POLLOUT)) return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

void writeMessage(std::span<const std::string_view> parts) {
  iovec pieces[16];
  int count = 0;
  for (const std::string_view part : parts) {
    if (count == 16) break;  // callers pass a handful
    pieces[count++] = {const_cast<char*>(part.data()), part.size()};
  }
  const ssize_t written = writev(STDERR_FILENO, pieces, count);
  // What is left after a short, interrupted or refused write, part by part.
  auto done = static_cast<std::size_t>(std::max<ssize_t>(written, 0));
  for (std::string_view part : parts) {
    // With parts of 9 and 13 bytes and 12 written, the first is skipped whole and the second
    // resumes at its byte 3.
    const std::size_t skipped = std::min(done, part.size());
    part.remove_prefix(skipped);
    done -= skipped;
    if (!writeAll(STDERR_FILENO, part)) return;
  }
}
