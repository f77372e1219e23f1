// The library's days of arrays of texts, on the fast readings: texts given
// as (pointer, size) pairs, each read from a copy in a window, and texts in
// Arrow's layout (one buffer of bytes and the offsets between them), each
// read where it lies while a window from its start stays in the buffer.
// A text is judged whole, whatever bytes it holds: a LF in one is a byte of
// it, not the end of a line.

#include <ordivex/ordivex.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "compiled_format.h"
#include "date_text_readings.h"
#include "texts_in_windows.h"

namespace {

// The days of `count` pairs, and how many are dates.
template <typename Judge>
std::size_t daysOfPairs(const ordivexText* texts, std::size_t count, std::uint16_t* days,
                        const Judge& judge) {
  std::size_t dates = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char* const bytes = texts[i].bytes;
    const std::size_t size = bytes != nullptr ? texts[i].size : 0;
    const std::int32_t day = dayOfCopiedText(bytes, size, judge);  // [0, 366]
    days[i] = static_cast<std::uint16_t>(day);
    dates += day != 0;
  }
  return dates;
}

// The days of `count` texts in Arrow's layout, and how many are dates.
// Text i is the bytes from offsets[i] to offsets[i + 1] of `data`; the last
// offset ends the bytes that may be read. A text whose offsets do not run
// from 0 up to that end, in order, is none, and is not read.
template <typename Offset, typename Judge>
std::size_t daysOfArrowTexts(const char* data, const Offset* offsets, std::size_t count,
                             std::uint16_t* days, const Judge& judge) {
  // Compared unsigned, an offset below 0 is above every end: a text runs
  // upward from 0 to at most the end where from <= to <= end so.
  using Unsigned = std::make_unsigned_t<Offset>;
  const Offset last = offsets[count];
  const Unsigned end = last >= 0 ? static_cast<Unsigned>(last) : 0;
  // Texts that start this far before the end are read where they lie.
  constexpr auto window = static_cast<Unsigned>(windowSize);
  const bool inPlace = end >= window;
  const Unsigned inPlaceBefore = inPlace ? static_cast<Unsigned>(end - window) : 0;
  std::size_t dates = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto from = static_cast<Unsigned>(offsets[i]);
    const auto to = static_cast<Unsigned>(offsets[i + 1]);
    std::int32_t day = 0;  // [0, 366]
    if (from <= to && to <= end) {
      const char* const text = data + from;
      const auto size = static_cast<std::size_t>(to - from);
      day = inPlace && from <= inPlaceBefore ? dayOfTextInPlace(text, size, judge)
                                             : dayOfCopiedText(text, size, judge);
    }
    days[i] = static_cast<std::uint16_t>(day);
    dates += day != 0;
  }
  return dates;
}

// Calls `read` with the judge of `value`, or gives ORDIVEX_NO_FORMAT_LINES
// where it is no format.
template <typename Read>
std::size_t withFormat(const ordivexFormat* value, Read read) {
  const CompiledFormat* const compiled = formatIn(value);
  if (compiled == nullptr) return ORDIVEX_NO_FORMAT_LINES;
  return withJudgeOf(*compiled, read);
}

template <typename Offset>
std::size_t arrowTexts(const char* data, const Offset* offsets, std::size_t count,
                       std::uint16_t* days, const ordivexFormat* format, bool formatted) {
  // No offsets, or no bytes behind them, hold no texts; nothing is written.
  const bool none = offsets == nullptr || days == nullptr || count == 0 ||
                    (data == nullptr && offsets[count] != 0);
  const auto read = [&](const auto& judge) {
    return none ? 0 : daysOfArrowTexts(data != nullptr ? data : "", offsets, count, days, judge);
  };
  return formatted ? withFormat(format, read) : read(DateTextJudge{});
}

}  // namespace

extern "C" std::size_t ordivexDaysOfTexts(const ordivexText* texts, std::size_t count,
                                          std::uint16_t* days) {
  if (texts == nullptr || days == nullptr) return 0;
  return daysOfPairs(texts, count, days, DateTextJudge{});
}

extern "C" std::size_t ordivexDaysOfTextsWith(const ordivexText* texts, std::size_t count,
                                              const ordivexFormat* format, std::uint16_t* days) {
  return withFormat(format, [&](const auto& judge) -> std::size_t {
    if (texts == nullptr || days == nullptr) return 0;
    return daysOfPairs(texts, count, days, judge);
  });
}

extern "C" std::size_t ordivexDaysOfArrow32(const char* data, const std::int32_t* offsets,
                                            std::size_t count, std::uint16_t* days) {
  return arrowTexts(data, offsets, count, days, nullptr, false);
}

extern "C" std::size_t ordivexDaysOfArrow32With(const char* data, const std::int32_t* offsets,
                                                std::size_t count, const ordivexFormat* format,
                                                std::uint16_t* days) {
  return arrowTexts(data, offsets, count, days, format, true);
}

extern "C" std::size_t ordivexDaysOfArrow64(const char* data, const std::int64_t* offsets,
                                            std::size_t count, std::uint16_t* days) {
  return arrowTexts(data, offsets, count, days, nullptr, false);
}

extern "C" std::size_t ordivexDaysOfArrow64With(const char* data, const std::int64_t* offsets,
                                                std::size_t count, const ordivexFormat* format,
                                                std::uint16_t* days) {
  return arrowTexts(data, offsets, count, days, format, true);
}
