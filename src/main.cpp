// ordivex: print which day of its year the date mm/dd/year is.

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "date_text.h"
#include "output.h"

namespace {

constexpr std::string_view usageText = "\nUsage: ordivex mm/dd/[year]\n";

// Writes `text` to standard output and closes it, since some file systems
// report a failed write only then: 0, or 1 with one line on standard error.
int writeOutput(std::string_view text) {
  if (writeAll(STDOUT_FILENO, text) && close(STDOUT_FILENO) == 0) return 0;
  writeMessage({"ordivex: write error: ", std::strerror(errno), "\n"});
  return 1;
}

}  // namespace

// Writes the usage text and ends the process: status 0, or 1 if it could not
// be written.
[[noreturn]] void printUsage() { std::exit(writeOutput(usageText)); }

int main(int argc, char* argv[]) {
  if (argc != 2) printUsage();
  // The argument is judged where it lies: nothing is copied or allocated, so
  // no lack of memory can stop the answer.
  const std::string_view dateText(argv[1]);
  const std::int32_t result = dayOfText(dateText);  // [0, 366], 0 when it is no date
  if (result == 0) printUsage();

  char line[16] = "\nDay ";
  char* end = std::to_chars(line + 5, line + sizeof line - 1, result).ptr;
  *end++ = '\n';
  return writeOutput({line, static_cast<std::size_t>(end - line)});
}
