// A text judged from a window of the fast readings, where nothing past
// it need be readable (from a copy) or where a window from its start is
// (where it lies).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "byte_classes.h"
#include "format_readings.h"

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
