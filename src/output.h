// Writing a program's output through the system calls themselves, so that
// nothing is buffered and nothing allocates: no loop here runs without
// either blocking or making progress.
#pragma once

#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

// Appends `text` at `out`, and returns the end: put(out, "day\n")
inline char* put(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());  // an empty view may hold null
  return out + text.size();
}

// Whether `fd` is a regular file or a block device, which poll always finds
// ready: a read of it never waits for a writer, and its EAGAIN never clears.
bool isAlwaysReady(int fd);

// Waits until `fd`, set not to block, can be read (POLLIN) or written
// (POLLOUT). False with errno set when waiting cannot help: a regular file
// or a block device is always ready, so its EAGAIN is an error (EAGAIN),
// and so is a failed poll.
bool awaitReady(int fd, short events);

// Writes all of `bytes` to `fd`, going on after short and interrupted
// writes and waiting where `fd` is set not to block. False with errno set on
// failure; a write that takes nothing is a full device (ENOSPC), as cat
// reports it. "61\n" to a pipe -> true
bool writeAll(int fd, std::string_view bytes);

// Writes one message of up to 16 parts to standard error, in one call where
// it can, the rest after a short write. Nothing more is done when it fails:
// there is nowhere left to say so. {"ordivex: ", "write error: ", reason, "\n"}
void writeMessage(std::span<const std::string_view> parts);
inline void writeMessage(std::initializer_list<std::string_view> parts) {
  writeMessage(std::span<const std::string_view>(parts.begin(), parts.size()));
}
