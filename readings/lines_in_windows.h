// Lines found and judged where they lie, off the masks of the window from
// their start: where a line's LF is, whether a CR comes before it, and its
// day, under either judge; and a text that nothing readable follows, read
// from a copy. The one rule for a line's end of every fast reading is here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "byte_classes.h"
#include "calendar_words.h"
#include "common_text.h"
#include "date_text_readings.h"
#include "format_readings.h"
#include "stamp_readings.h"

// Whether the line at `line` whose LF lies `lf` bytes on has a CR right
// before that LF, which is then no part of it: the one rule for a line's
// end, in every fast reading. An empty line has none: its LF is no CR (a
// caller whose lines are never empty says so, and is spared that test).
// ("12\r\n", 3) -> true
template <bool mayBeEmpty = true>
inline bool endsInCr(const char* line, std::size_t lf) {
  if constexpr (mayBeEmpty) return line[lf - (lf != 0)] == '\r';
  return line[lf - 1] == '\r';
}

// A line that ends in its window: where its LF is, whether a CR comes
// before it, and its day.
struct WindowLine {
  bool found = false;    // false: its LF is not in the window
  std::size_t size = 0;  // its bytes before the LF, [0, 31]
  bool crlf = false;
  std::int32_t day = 0;
};

// The longest text of three fields around a year of four digits, as
// lineAroundYear reads them: "12/31/2023".
inline constexpr std::size_t longestTextAroundYear = commonYearDigits + 2 * monthAndDaySize + 2;

// The line at `line` as takeLineInWindow finds and judges it, where its
// text is three fields around a year of four digits from 1000 to 9999, with
// a month and a day of one or two digits, as most files write them, and
// maxLength is at least longestTextAroundYear: found in fewer steps, since
// its separators and its line end are then the first three bytes of its
// first block that are no digit. `digits` is that block's digit mask; a
// window is readable from `line`. Not found where the line is not of that
// shape, and the long way must read it.
// ("3/7/2023\n", m/d/Y at '/') -> 8 bytes, no CR, day 66
inline WindowLine lineAroundYear(const char* line, std::uint32_t digits,
                                 const ThreeFields& fields) {
  WindowLine found;
  const bool yearFirst = fields.order[0] == FormatPart::year;
  if (!yearFirst && fields.order[2] != FormatPart::year) return found;
  // The places of the first three bytes that are no digit; those past the
  // block count as none, so each place is at most blockSize + 2.
  const std::uint64_t others = ~std::uint64_t{digits};
  const std::uint64_t rest = others & (others - 1);
  const auto place = [](std::uint64_t bits) {  // of the lowest bit set; none is 0
    if (bits == 0) __builtin_unreachable();
    return static_cast<std::size_t>(std::countr_zero(bits));
  };
  const std::size_t first = place(others);
  const std::size_t second = place(rest);
  const std::size_t end = place(rest & (rest - 1));
  // The fields [0, first), (first, second) and (second, end): the year's
  // four digits first or last, one or two each of the others.
  const std::size_t yearSize = yearFirst ? first : end - second - 1;
  const std::size_t otherSize = yearFirst ? end - second - 1 : first;
  const std::size_t middleSize = second - first - 1;
  const std::size_t yearFrom = yearFirst ? 0 : second + 1;
  // Sizes of one or two: both less one below 2, and so their bits together.
  static_assert(monthAndDaySize == 2);
  if (yearSize != commonYearDigits || ((middleSize - 1) | (otherSize - 1)) >= monthAndDaySize) {
    return found;
  }
  // Now end <= longestTextAroundYear.
  const bool crlf = line[end] == '\r';
  if (line[first] != fields.separators[0] || line[second] != fields.separators[1] ||
      line[yearFrom] == '0' || line[end + crlf] != '\n') {
    return found;
  }
  // A field of one or two digits that ends at `to`.
  const auto value = [line](std::size_t to, std::size_t size) {
    const auto units = static_cast<std::int32_t>(line[to - 1] & 0x0f);
    return size == 1 ? units : units + 10 * (line[to - 2] & 0x0f);  // [0, 99]
  };
  const std::int32_t middle = value(second, middleSize);
  const std::int32_t other = yearFirst ? value(end, otherSize) : value(first, otherSize);
  const bool middleIsMonth = fields.order[1] == FormatPart::month;
  const std::int32_t month = middleIsMonth ? middle : other;
  const std::int32_t day = middleIsMonth ? other : middle;
  const auto code = [line](std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(line[at])};
  };
  const std::int32_t residue = residueOfLastDigits(code(yearFrom + 2), code(yearFrom + 3));
  found.found = true;
  found.size = end + crlf;
  found.crlf = crlf;
  const MonthOfYear& inYear =
      monthOfYear(static_cast<std::uint64_t>(month), isLeapResidue(residue, false));
  found.day = dayWithinMonth(inYear, day);
  return found;
}

// The line at `line` as takeLineInWindow finds and judges it, where its
// text has one of the common shapes of a format's timestamps (`stamps`,
// read in UTC where `inUtc`) and at most maxLength bytes: found off the LFs
// of its window, and judged off its bytes. Not found where it has none of
// them, or its values are left to the long way (dayOfStamp).
// ("2023-03-07T14:30:00Z\n", iso's) -> 20 bytes, no CR, day 66
template <typename Isa = Simd>
[[gnu::always_inline]] inline WindowLine stampLineInWindow(const char* line,
                                                           const StampLayouts& stamps, bool inUtc,
                                                           std::size_t maxLength) {
  WindowLine found;
  const std::uint32_t lfs = Isa::toMask(Isa::equal(Isa::load(line), '\n')) |
                            Isa::toMask(Isa::equal(Isa::load(line + blockSize), '\n')) << blockSize;
  if (lfs == 0) return found;
  const auto lf = static_cast<std::size_t>(std::countr_zero(lfs));
  const bool crlf = endsInCr(line, lf);
  const std::size_t length = lf - crlf;
  if (length > maxLength) return found;
  const StampLayout* layout = stampLayoutOf<Isa>(line, length, stamps);
  if (layout == nullptr) return found;
  const std::int32_t day = dayOfStamp(line, *layout, inUtc);
  if (day < 0) return found;
  found.found = true;
  found.size = lf;
  found.crlf = crlf;
  found.day = day;
  return found;
}

// Under formats tried in turn (`count` of `readings`), the line at `line`
// as takeLineInWindow finds and judges it, where a format of three fields
// reads it as lineAroundYear does and gives it a day, and every format
// before that one is of three fields and gives it none: lineAroundYear reads
// the line under it and finds no day, or the text's first byte after the
// digits of its first field is not that format's first separator, which
// leaves it none (as mayBeThreeFields tells). `digits` is the digit mask of
// the line's first block, and maxLength is at least longestTextAroundYear.
// Not found otherwise, and the long way must read it.
// ("3/7/2023\n", Y-m-d, d.m.Y, m/d/Y) -> 8 bytes, no CR, day 66
inline WindowLine lineAroundYearInTurn(const char* line, std::uint32_t digits,
                                       const FormatReading* readings, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const ThreeFields& fields = readings[i].fields;
    if (!fields.valid) break;
    // The line ends at a byte that is no digit and no separator (a CR or a
    // LF), so that the first byte after the digits lies in it, or is its end.
    const std::size_t from = fields.order[0] == FormatPart::year && line[0] == '-' ? 1 : 0;
    const auto end = from + static_cast<std::size_t>(std::countr_one(digits >> from));
    if (end >= blockSize) break;
    if (line[end] != fields.separators[0]) continue;
    const WindowLine quick = lineAroundYear(line, digits, fields);
    if (!quick.found) break;
    if (quick.day != 0) return quick;
  }
  return {};
}

// Finds the line at `line` and judges it in one pass, off the masks of its
// window, and gives it to `take` with the blocks that hold it and its LF:
// most lines end in the first block, a longer one needs the second. Under a
// format of three fields, a line of the commonest shape of those is found
// and judged in fewer steps. False where its LF is not in the window.
template <typename Judge, typename Take>
[[gnu::always_inline]] inline bool takeLineInWindow(const char* line, const Judge& judge,
                                                    std::size_t maxLength, Take take) {
  if constexpr (!std::is_same_v<Judge, DateTextJudge>) {
    if (const StampLayouts* stamps = judge.reading().stamps; stamps != nullptr) {
      if (const WindowLine quick =
              stampLineInWindow(line, *stamps, judge.reading().format->inUtc, maxLength);
          quick.found) {
        take(quick, windowSize / blockSize);
        return true;
      }
    }
    if (const ThreeFields& fields = judge.reading().fields;
        fields.valid && maxLength >= longestTextAroundYear) {
      if (const WindowLine quick = lineAroundYear(line, digitsOfBlock(line), fields); quick.found) {
        take(quick, std::size_t{1});
        return true;
      }
    }
  }
  if constexpr (std::is_same_v<Judge, AlternativesJudge>) {
    if (maxLength >= longestTextAroundYear) {
      if (const WindowLine quick =
              lineAroundYearInTurn(line, digitsOfBlock(line), judge.readings, judge.count);
          quick.found) {
        take(quick, std::size_t{1});
        return true;
      }
    }
  }
  WindowLine found;
  WindowMasks masks = classifyBlock(line);
  if (masks.lf == 0) {
    addSecondBlock(masks, classifyBlock(line + blockSize));
    if (masks.lf == 0) return false;
  }
  found.found = true;
  found.size = static_cast<std::size_t>(std::countr_zero(masks.lf));
  found.crlf = endsInCr(line, found.size);
  const std::size_t length = found.size - found.crlf;
  found.day = length <= maxLength
                  ? judge.template dayOf<false>(line, length, [&masks] { return masks; })
                  : 0;
  take(found, windowSize / blockSize);
  return true;
}

// The day of the year of a text that nothing readable follows, as `judge`
// gives it: a short one is read from a copy. "12/31/-1" -> 366, "12/31" -> 0
template <typename Judge>
inline std::int32_t dayOfLineText(std::string_view text, const Judge& judge) {
  // Too long for a window: every judge reads it the slow way, from where it lies.
  if (text.size() > windowSize - 2) {
    return judge.template dayOf<false>(text.data(), text.size(), [] { return WindowMasks{}; });
  }
  char window[windowSize] = {};
  std::memcpy(window, text.data(), text.size());
  return judge.template dayOf<true>(window, text.size(),
                                    [&window] { return classifyWindow(window); });
}

// The same as dayOfText, on a text that nothing readable follows.
// "12/31/-1" -> 366, "12/31" -> 0
inline std::int32_t dayOfLineText(std::string_view text) {
  return dayOfLineText(text, DateTextJudge{});
}
