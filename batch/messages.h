// What every message of ordivex-batch starts with, and the line after a
// wrong command line.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

// The program's name, as each message on standard error starts:
// "ordivex-batch: dates.txt: No such file or directory"
inline constexpr std::string_view programPrefix = "ordivex-batch: ";

// The line after the message about a wrong command line.
inline constexpr std::string_view tryHelpLine =
    "Try 'ordivex-batch --help' for more information.\n";

// The decimal digits of `value`, written in `room`: 3 -> "3"
struct Decimal {
  char room[20];
  std::string_view digits;
  explicit Decimal(std::uint64_t value)
      : digits(room, static_cast<std::size_t>(std::to_chars(room, room + sizeof room, value).ptr -
                                              room)) {}
};
