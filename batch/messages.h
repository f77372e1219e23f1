// What every message of ordivex-batch starts with, and the line after a
// wrong command line.
#pragma once

#include <string_view>

// The program's name, as each message on standard error starts:
// "ordivex-batch: dates.txt: No such file or directory"
inline constexpr std::string_view programPrefix = "ordivex-batch: ";

// The line after the message about a wrong command line.
inline constexpr std::string_view tryHelpLine =
    "Try 'ordivex-batch --help' for more information.\n";
