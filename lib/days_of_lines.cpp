// The library's reading of a whole buffer of lines, with the filter's fast
// readings: runs of the commonest text four at a time, a short line in one
// pass over the masks of its window, and any other line where it lies.

#include <ordivex/ordivex.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common_text.h"
#include "compiled_format.h"
#include "date_format.h"
#include "format_readings.h"
#include "lines_in_windows.h"
#include "look_schedule.h"

namespace {

// The days of lines as they are found: each stored while there is room,
// and counted.
struct DaysOut {
  std::uint16_t* days;
  std::size_t room;
  std::size_t lines = 0;

  [[gnu::always_inline]] void add(std::int32_t day) {
    if (lines < room) days[lines] = static_cast<std::uint16_t>(day);  // [0, 366]
    ++lines;
  }
};

// The day of a line of `size` bytes at `line` that no window may be read
// past, judged from a copy or where it lies; less a CR at its end where a
// LF ends it (`ended`).
template <typename Judge>
std::int32_t dayOfLineAt(const char* line, std::size_t size, bool ended, const Judge& judge) {
  const std::size_t length = size - (ended && size != 0 && line[size - 1] == '\r');
  return dayOfLineText({line, length}, judge);
}

// The days of the lines of [next, end), as ordivexDaysOfLines tells.
template <typename Judge>
std::size_t daysOfLines(const char* next, const char* const end, DaysOut out, const Judge& judge) {
  const CommonLayout& common = judge.common();
  const std::size_t runBytes = commonRunBytes(common);
  LookSchedule looks;
  // Lines with a window's bytes after their start, where runs are looked for.
  while (static_cast<std::size_t>(end - next) >= windowSize) {
    if (looks.mayLook() && common.size != 0 && static_cast<std::size_t>(end - next) >= runBytes) {
      if (const std::size_t lineSize = commonRunLineSize(next, common); lineSize != 0) {
        for (std::size_t i = 0; i < commonRun; ++i) {
          out.add(dayOfCommonText(next, common));
          next += lineSize;
        }
        looks.found();
        continue;
      }
      looks.foundNone();
    }
    looks.passOne();
    const auto take = [&](const WindowLine& line, std::size_t) {
      out.add(line.day);
      next += line.size + 1;
    };
    if (takeLineInWindow(next, judge, SIZE_MAX, take)) continue;
    // Longer than a window: read where it lies.
    const char* const lf = findFirstOf(next + windowSize, end, '\n', '\n', '\n');
    out.add(dayOfLineAt(next, static_cast<std::size_t>(lf - next), lf != end, judge));
    next = lf == end ? end : lf + 1;
  }
  // The last lines, which no window may be read past.
  while (next != end) {
    const char* const lf = findFirstOf(next, end, '\n', '\n', '\n');
    out.add(dayOfLineAt(next, static_cast<std::size_t>(lf - next), lf != end, judge));
    next = lf == end ? end : lf + 1;
  }
  return out.lines;
}

// The number of lines of [bytes, end), as daysOfLines counts them: its
// LFs, and a last line without one.
std::size_t linesOf(const char* bytes, const char* end) {
  return countOf(bytes, end, '\n') + (bytes != end && end[-1] != '\n');
}

}  // namespace

extern "C" std::size_t ordivexDaysOfLines(const char* bytes, std::size_t size, std::uint16_t* days,
                                          std::size_t room) {
  if (bytes == nullptr) return 0;
  if (room == 0) return linesOf(bytes, bytes + size);
  return daysOfLines(bytes, bytes + size, DaysOut{days, room}, DateTextJudge{});
}

extern "C" std::size_t ordivexDaysOfLinesAs(const char* bytes, std::size_t size,
                                            const char* formatText, std::uint16_t* days,
                                            std::size_t room) {
  DateFormat format;
  const std::string_view text = formatText != nullptr ? formatText : "";
  if (compileFormat(text, format).fault != FormatFault::none) return ORDIVEX_NO_FORMAT_LINES;
  if (bytes == nullptr) return 0;
  if (room == 0) return linesOf(bytes, bytes + size);
  const FormatReading reading = formatReadingOf(&format);
  return daysOfLines(bytes, bytes + size, DaysOut{days, room}, FormatJudge<GivenFormat>{&reading});
}

extern "C" std::size_t ordivexDaysOfLinesWith(const char* bytes, std::size_t size,
                                              const ordivexFormat* value, std::uint16_t* days,
                                              std::size_t room) {
  const CompiledFormat* const compiled = formatIn(value);
  if (compiled == nullptr) return ORDIVEX_NO_FORMAT_LINES;
  if (bytes == nullptr) return 0;
  if (room == 0) return linesOf(bytes, bytes + size);
  const FormatReading reading = readingOf(*compiled);
  return daysOfLines(bytes, bytes + size, DaysOut{days, room}, FormatJudge<GivenFormat>{&reading});
}
