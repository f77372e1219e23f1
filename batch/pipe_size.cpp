#include "pipe_size.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace {

// The most an unprivileged process may ask for a pipe, as the kernel says
// it; wantedPipeSize where that cannot be read, and the kernel refuses what
// it must.
std::size_t largestPipe() {
  const int fd = open("/proc/sys/fs/pipe-max-size", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return wantedPipeSize;
  char text[32];
  const ssize_t got = read(fd, text, sizeof text);
  close(fd);
  std::size_t most = 0;
  if (got <= 0 || std::from_chars(text, text + got, most).ec != std::errc() || most == 0) {
    return wantedPipeSize;
  }
  return most;
}

}  // namespace

std::size_t widenPipe(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return 0;
  const int now = fcntl(fd, F_GETPIPE_SZ);
  if (now < 0) return 0;
  const std::size_t wanted = std::min(wantedPipeSize, largestPipe());
  if (static_cast<std::size_t>(now) >= wanted) return static_cast<std::size_t>(now);
  // A refusal (EPERM past the user's share of pipe memory, EBUSY where the
  // pipe holds more than the size asked) leaves the pipe as it was.
  const int made = fcntl(fd, F_SETPIPE_SZ, static_cast<int>(wanted));
  return static_cast<std::size_t>(made > 0 ? made : now);
}
