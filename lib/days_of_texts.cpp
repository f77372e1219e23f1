// The library's days of arrays of texts, on the fast readings: texts given
// as (pointer, size) pairs, each read from a copy in a window, and texts in
// Arrow's layout (one buffer of bytes and the offsets between them), each
// read where it lies while a window from its start stays in the buffer.
// A text is judged whole, whatever bytes it holds: a LF in one is a byte of
// it, not the end of a line.

#include <ordivex/ordivex.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "byte_classes.h"
#include "compiled_format.h"
#include "date_text_readings.h"
#include "format_readings.h"

namespace {

// The longest text read from a window, as a line is: the readings of three
// fields read two bytes past a text's end.
constexpr std::size_t longestWindowText = windowSize - 2;
static_assert(longestWindowText <= longestFastTextAs && longestThreeFieldsText + 2 <= windowSize);

// Copies the `size` bytes (at most longestWindowText) at `from` to the
// start of `window`, in at most two moves of a fixed size, which may
// overlap: no call, and no loop.
[[gnu::always_inline]] inline void copyIntoWindow(char* window, const char* from,
                                                  std::size_t size) {
  const auto twoMoves = [&](auto width) {
    constexpr std::size_t bytes = decltype(width)::value;
    std::memcpy(window, from, bytes);
    std::memcpy(window + size - bytes, from + size - bytes, bytes);
  };
  if (size >= 16) {
    twoMoves(std::integral_constant<std::size_t, 16>{});
  } else if (size >= 8) {
    twoMoves(std::integral_constant<std::size_t, 8>{});
  } else if (size >= 4) {
    twoMoves(std::integral_constant<std::size_t, 4>{});
  } else {
    for (std::size_t i = 0; i < size; ++i) window[i] = from[i];
  }
}

// The day of the text of `size` bytes at `text`, as `judge` gives it, read
// from a copy in a window: nothing past the text need be readable.
template <typename Judge>
[[gnu::always_inline]] inline std::int32_t dayOfCopiedText(const char* text, std::size_t size,
                                                           const Judge& judge) {
  if (size > longestWindowText) {
    return judge.template dayOf<false>(text, size, [] { return WindowMasks{}; });
  }
  alignas(blockSize) char window[windowSize] = {};
  copyIntoWindow(window, text, size);
  return judge.template dayOf<true>(window, size, [&window] { return classifyWindow(window); });
}

// The day of the text of `size` bytes at `text`, as `judge` gives it, read
// where it lies: a window from `text` on is readable.
template <typename Judge>
[[gnu::always_inline]] inline std::int32_t dayOfTextInPlace(const char* text, std::size_t size,
                                                            const Judge& judge) {
  if (size > longestWindowText) {
    return judge.template dayOf<false>(text, size, [] { return WindowMasks{}; });
  }
  return judge.template dayOf<true>(text, size, [text] { return classifyWindow(text); });
}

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
  const Offset end = offsets[count];
  // Texts that start this far before the end are read where they lie.
  constexpr auto window = static_cast<Offset>(windowSize);
  const Offset inPlaceBefore = end >= window ? end - window : -1;
  std::size_t dates = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Offset from = offsets[i];
    const Offset to = offsets[i + 1];
    std::int32_t day = 0;  // [0, 366]
    if (from >= 0 && from <= to && to <= end) {
      const char* const text = data + from;
      const auto size = static_cast<std::size_t>(to - from);
      day = from <= inPlaceBefore ? dayOfTextInPlace(text, size, judge)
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
  const FormatReading reading = readingOf(*compiled);
  return read(FormatJudge<GivenFormat>{&reading});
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
