// The output the batch filter owes: answers for standard output and messages
// for standard error, each gathered in a room taken once, before the first
// byte is read, and taken out by the program in large writes.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "output.h"

// Bytes gathered at the front of memory taken once: what is written so far
// lies before end(), and left() more bytes fit after it.
struct Room {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;      // bytes written, [0, capacity]
  std::size_t capacity = 0;  // bytes taken

  // The bytes written and not yet taken out.
  std::string_view written() const { return {bytes.get(), size}; }
  // How many more bytes fit.
  std::size_t left() const { return capacity - size; }
  // Where the next byte goes, and marking the bytes up to `end` as written.
  char* end() { return bytes.get() + size; }
  void upTo(const char* written) { size = static_cast<std::size_t>(written - bytes.get()); }
  // Forgets what was taken out, which makes its room free again.
  void clear() { size = 0; }
  // Forgets the first `taken` bytes, taken out, and moves the rest to the front.
  void forget(std::size_t taken) {
    if (taken == 0) return;
    std::memmove(bytes.get(), bytes.get() + taken, size - taken);
    size -= taken;
  }
};

struct OutputRoom {
  Room answers;
  Room messages;
};

// Takes room for `answerBytes` bytes of answers and `messageBytes` of
// messages. False, and nothing taken, when the memory is not to be had.
bool reserveOutput(OutputRoom& room, std::size_t answerBytes, std::size_t messageBytes) noexcept;
