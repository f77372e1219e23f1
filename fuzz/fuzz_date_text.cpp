// libFuzzer target: any argument text goes through the program's own path
// (dayOfText: the length check, isADate, dayOfDateText), and through the batch
// filter's one-pass reading of short texts, and through the library's calls of
// one text and of arrays of texts (each text in an allocation of its own size,
// so that a read past it stops the run), and is judged again by a reference
// written another way: the text read character by character, the year
// compared by its count of significant digits instead of converted, and the
// day counted one by one from January 1. Any disagreement traps.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "date_text.h"
#include "lines_in_windows.h"
#include "ordivex/ordivex.h"

namespace {

// The longest text Linux passes as one argument.
constexpr std::size_t longestArgument = 131071;

struct Verdict {
  bool accepted = false;
  int day = 0;  // 1..366 when accepted
  bool leap = false;
};

bool digitAt(const std::string& s, std::size_t i) {
  return i < s.size() && std::string_view("0123456789").find(s[i]) != std::string_view::npos;
}

int twoDigitsAt(const std::string& s, std::size_t i) {
  return (s[i] - '0') * 10 + (s[i + 1] - '0');
}

Verdict reference(const std::string& s) {
  Verdict v;
  if (s.size() < 7 || s[2] != '/' || s[5] != '/') return v;
  for (std::size_t i : {0u, 1u, 3u, 4u}) {
    if (!digitAt(s, i)) return v;
  }
  const int month = twoDigitsAt(s, 0);
  const int day = twoDigitsAt(s, 3);

  // Year: an optional "-", then one or more digits, with at most nine
  // significant ones (the bound is 999999999) and not all zeros.
  std::size_t first = 6;
  const bool negative = s[first] == '-';
  if (negative) ++first;
  if (first == s.size()) return v;
  for (std::size_t i = first; i < s.size(); ++i) {
    if (!digitAt(s, i)) return v;
  }
  while (first < s.size() && s[first] == '0') ++first;
  const std::size_t significant = s.size() - first;
  if (significant == 0 || significant > 9) return v;
  const long long magnitude = std::strtoll(s.c_str() + first, nullptr, 10);

  // On the proleptic count with a year 0 (-1 becomes 0, -5 becomes -4), the
  // leap years are the multiples of 4.
  const long long astronomical = negative ? 1 - magnitude : magnitude;
  v.leap = astronomical % 4 == 0;

  const int lengths[12] = {31, v.leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > lengths[month - 1]) return v;

  int count = 0;
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= lengths[m - 1]; ++d) {
      ++count;
      if (m == month && d == day) {
        v.accepted = true;
        v.day = count;
        return v;
      }
    }
  }
  return v;
}

[[noreturn]] void fail(const std::string& text, const char* what, const Verdict& program,
                       const Verdict& expected) {
  std::fprintf(stderr, "%s for \"%.80s\" (%zu bytes): program %s day %d, reference %s day %d\n",
               what, text.c_str(), text.size(), program.accepted ? "accepts" : "rejects",
               program.day, expected.accepted ? "accepts" : "rejects", expected.day);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A command-line argument holds no NUL and has a bounded length.
  if (size > longestArgument || std::memchr(data, 0, size) != nullptr) return -1;
  const std::string text(reinterpret_cast<const char*>(data), size);

  Verdict program;
  program.day = dayOfText(text);
  program.accepted = program.day != 0;
  const Verdict expected = reference(text);

  // The batch filter's one-pass reading of short texts gives the same day.
  Verdict fast;
  fast.day = dayOfLineText(text);
  fast.accepted = fast.day != 0;
  if (fast.day != program.day) fail(text, "the one-pass reading differs", fast, program);

  // The library's calls of one text and of arrays give the same day.
  const std::unique_ptr<char[]> own(new char[size + (size == 0)]);
  if (size != 0) std::memcpy(own.get(), data, size);
  Verdict library;
  library.day = ordivexDayOfText(own.get(), size);
  if (library.day != program.day) fail(text, "ordivexDayOfText differs", library, program);
  const ordivexText pair{own.get(), size};
  std::uint16_t day = 9999;
  ordivexDaysOfTexts(&pair, 1, &day);
  library.day = day;
  if (library.day != program.day) fail(text, "ordivexDaysOfTexts differs", library, program);
  const std::int64_t offsets[] = {0, static_cast<std::int64_t>(size)};
  day = 9999;
  ordivexDaysOfArrow64(own.get(), offsets, 1, &day);
  library.day = day;
  if (library.day != program.day) fail(text, "ordivexDaysOfArrow64 differs", library, program);

  if (program.accepted != expected.accepted) fail(text, "accept/reject differs", program, expected);
  if (!program.accepted) return 0;
  if (program.day < 1 || program.day > 366) fail(text, "day out of 1..366", program, expected);
  if (program.day == 366 && !expected.leap)
    fail(text, "day 366 of a common year", program, expected);
  if (program.day != expected.day) fail(text, "day differs", program, expected);
  return 0;
}
