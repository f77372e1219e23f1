#include "output_room.h"

#include <new>

namespace {

// A room of `capacity` bytes, or one with no memory when it is not to be had.
Room roomOf(std::size_t capacity) noexcept {
  Room room;
  room.bytes.reset(new (std::nothrow) char[capacity]);
  room.capacity = room.bytes != nullptr ? capacity : 0;
  return room;
}

}  // namespace

bool reserveOutput(OutputRoom& room, std::size_t answerBytes, std::size_t messageBytes) noexcept {
  Room answers = roomOf(answerBytes);
  Room messages = roomOf(messageBytes);
  if (answers.bytes == nullptr || messages.bytes == nullptr) return false;
  room.answers = std::move(answers);
  room.messages = std::move(messages);
  return true;
}
