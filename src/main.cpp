// ordivex: print which day of its year the date mm/dd/year is.

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "date_text.h"

namespace {

constexpr char usageText[] = "\nUsage: ordivex mm/dd/[year]\n";

// Flushes standard output and turns a failed write into exit status 1 with
// one line on standard error; 0 when everything reached its destination.
int finishOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const int error = errno;
  std::fprintf(stderr, "ordivex: write error: %s\n", std::strerror(error));
  return 1;
}

}  // namespace

// Writes the usage text and ends the process: status 0, or 1 if it could not
// be written.
[[noreturn]] void printUsage() {
  std::fputs(usageText, stdout);
  std::exit(finishOutput());
}

int main(int argc, char* argv[]) {
  if (argc != 2) printUsage();
  const std::string dateText(argv[1]);
  const std::int32_t result = dayOfText(dateText);  // 0 when it is no date
  if (result == 0) printUsage();

  char line[16] = "\nDay ";
  char* end = std::to_chars(line + 5, line + sizeof line - 1, result).ptr;
  *end++ = '\n';
  std::fwrite(line, 1, static_cast<std::size_t>(end - line), stdout);
  return finishOutput();
}
