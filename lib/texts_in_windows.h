// A text judged from a window of the fast readings, where nothing past
// it need be readable (from a copy) or where a window from its start is
// (where it lies).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "byte_classes.h"
#include "common_text.h"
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

// The day of a text that a caller hands alone where it is the commonest
// text of `common`, read off a block of its bytes; -1 where it is not that
// text (its size, or its shape), which is then read another way. Nothing
// past the text need be readable.
// "2000-03-01" under yyyy-mm-dd -> 61; "2001-02-29" -> 0; "2000-3-01" -> -1
[[gnu::always_inline]] inline std::int32_t dayOfLoneCommonText(const char* text, std::size_t size,
                                                               const CommonLayout& common) {
  static_assert(longestCommonText < blockSize, "the commonest text fits in a block");
  if (size > blockSize) return -1;
  // Copied before its size is compared, at whatever size it has: one copy
  // for every size, which the compiler keeps as two moves.
  alignas(blockSize) char block[blockSize] = {};
  copyIntoWindow(block, text, size);
  if (size != common.size || size == 0 || !hasShape(block, common.textShape)) return -1;
  return dayOfCommonText(block, common);
}
