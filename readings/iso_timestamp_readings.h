// The readings of an ISO 8601 timestamp under the format iso: its date and the time after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "byte_classes.h"
#include "calendar.h"
#include "common_text.h"
#include "date_format.h"
#include "field_readings.h"

// The commonest date of an ISO 8601 text, yyyy-mm-dd, from the pieces of
// the format that writes it.
inline constexpr CommonLayout isoDateLayout = commonLayoutOf(formatOf("%Y-%m-%d"));
static_assert(isoDateLayout.size == 10);

// What follows the date of an ISO 8601 text, as the format iso reads it:
// whether it is what may follow one, and by how many days the date in UTC
// lies from the date as written (-1, 0 or 1; 0 where no zone is given).
struct IsoTail {
  bool valid = false;
  std::int32_t utcShift = 0;
};

// Reads the `size` bytes at `tail`, after an ISO 8601 date, byte by byte:
// nothing, or "T", "t" or " ", hh:mm, then optionally :ss (to 60) and a
// fraction of 1 to 9 digits after "." or ",", then optionally Z, z, or a
// sign and hh, hhmm or hh:mm: the same as matchFormat and timeFaultOf take
// under iso. ("T14:30:00Z") -> valid, 0; ("T00:30+01:00") -> valid, -1;
// ("T24:00") -> not valid
inline IsoTail readIsoTail(const char* tail, std::size_t size) {
  IsoTail read;
  if (size == 0) {
    read.valid = true;
    return read;
  }
  const auto digit = [tail](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(tail[at]) - '0');
  };
  // Two digits at `at` and `at + 1`: their value, or 100 where either is none.
  const auto two = [&digit](std::size_t at) {
    const std::uint32_t tens = digit(at);
    const std::uint32_t units = digit(at + 1);
    return tens <= 9 && units <= 9 ? tens * 10 + units : 100;
  };
  const char first = tail[0];
  if (size < 6 || (first != 'T' && first != 't' && first != ' ') || tail[3] != ':') return read;
  const std::uint32_t hour = two(1);
  const std::uint32_t minute = two(4);
  if (hour > 23 || minute > 59) return read;
  std::size_t at = 6;
  if (at < size && tail[at] == ':') {
    if (size < at + 3 || two(at + 1) > 60) return read;
    at += 3;
    if (at < size && (tail[at] == '.' || tail[at] == ',')) {
      std::size_t digits = 0;
      while (at + 1 + digits < size && digit(at + 1 + digits) <= 9) ++digits;
      if (digits - 1 >= 9) return read;
      at += 1 + digits;
    }
  }
  if (at == size) {
    read.valid = true;
    return read;
  }
  const char sign = tail[at];
  if (sign == 'Z' || sign == 'z') {
    read.valid = at + 1 == size;
    return read;
  }
  if ((sign != '+' && sign != '-') || size < at + 3) return read;
  const std::uint32_t offsetHours = two(at + 1);
  std::uint32_t offsetMinutes = 0;
  at += 3;
  if (at < size && tail[at] == ':') {
    if (size < at + 3) return read;
    offsetMinutes = two(at + 1);
    at += 3;
  } else if (size >= at + 2 && two(at) <= 99) {
    offsetMinutes = two(at);
    at += 2;
  }
  if (at != size || offsetHours > 23 || offsetMinutes > 59) return read;
  const auto offset = static_cast<std::int32_t>(offsetHours * 60 + offsetMinutes);
  const auto minutes =
      static_cast<std::int32_t>(hour * 60 + minute) - (sign == '-' ? -offset : offset);
  read.valid = true;
  read.utcShift = minutes < 0 ? -1 : minutes >= 24 * 60 ? 1 : 0;
  return read;
}

// The commonest time after an ISO 8601 date, "Thh:mm:ss", with hours to
// 29, minutes and seconds to 59, and anything after it; an hour of 24 to 29
// is told apart by its value.
inline constexpr LineShape isoTimeShape = [] {
  LineShape shape{};
  constexpr char lowest[] = "T00:00:00";
  constexpr char highest[] = "T29:59:59";
  for (std::size_t i = 0; i < blockSize; ++i) {
    const bool inTime = i + 1 < sizeof lowest;
    shape.lowest[i] = inTime ? static_cast<unsigned char>(lowest[i]) : 0;
    shape.highest[i] = inTime ? static_cast<unsigned char>(highest[i]) : 255;
  }
  return shape;
}();
inline constexpr std::size_t isoTimeShapeSize = 9;

// The same with a fraction of three digits after ".": "Thh:mm:ss.fff".
inline constexpr LineShape isoMillisecondsShape = [] {
  LineShape shape{};
  constexpr char lowest[] = "T00:00:00.000";
  constexpr char highest[] = "T29:59:59.999";
  for (std::size_t i = 0; i < blockSize; ++i) {
    const bool inTime = i + 1 < sizeof lowest;
    shape.lowest[i] = inTime ? static_cast<unsigned char>(lowest[i]) : 0;
    shape.highest[i] = inTime ? static_cast<unsigned char>(highest[i]) : 255;
  }
  return shape;
}();
inline constexpr std::size_t isoMillisecondsShapeSize = 13;

// The time after an ISO 8601 date at `tail`, of `size` bytes, where the
// block from `tail` on is readable: the commonest ones, "Thh:mm:ss" alone
// or with Z, and "Thh:mm:ss.fff" with Z or +hh:mm, off the shape of their
// bytes, any other by readIsoTail.
// ("T14:30:00Z") -> valid, 0
[[gnu::always_inline]] inline IsoTail readIsoTailInBlock(const char* tail, std::size_t size) {
  if (size - isoTimeShapeSize <= 1 && hasShape(tail, isoTimeShape) &&
      (tail[1] - '0') * 10 + (tail[2] - '0') <= 23 &&
      (size == isoTimeShapeSize || (tail[isoTimeShapeSize] | 0x20) == 'z')) {
    return {true, 0};
  }
  // "Thh:mm:ss.fff", then Z or an offset +hh:mm or -hh:mm.
  const auto digit = [tail](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(tail[at]) - '0');
  };
  constexpr std::size_t zoneAt = isoMillisecondsShapeSize;
  if ((size == zoneAt + 1 || size == zoneAt + 6) && hasShape(tail, isoMillisecondsShape)) {
    const std::uint32_t hour = digit(1) * 10 + digit(2);
    if (size == zoneAt + 1) {
      if (hour <= 23 && (tail[zoneAt] | 0x20) == 'z') return {true, 0};
    } else if ((tail[zoneAt] == '+' || tail[zoneAt] == '-') && tail[zoneAt + 3] == ':' &&
               digit(zoneAt + 1) <= 2 && digit(zoneAt + 2) <= 9 && digit(zoneAt + 4) <= 5 &&
               digit(zoneAt + 5) <= 9) {
      const std::uint32_t offsetHours = digit(zoneAt + 1) * 10 + digit(zoneAt + 2);
      if (hour <= 23 && offsetHours <= 23) {
        const auto offset = static_cast<std::int32_t>(offsetHours * 60 + digit(zoneAt + 4) * 10 +
                                                      digit(zoneAt + 5));
        const auto minutes = static_cast<std::int32_t>(hour * 60 + digit(4) * 10 + digit(5)) -
                             (tail[zoneAt] == '-' ? -offset : offset);
        return {true, minutes < 0 ? -1 : minutes >= 24 * 60 ? 1 : 0};
      }
    }
  }
  return readIsoTail(tail, size);
}

// The day of the year of a text under the format iso whose first bytes are
// the commonest text of yyyy-mm-dd (`date`), where a window from `text` on
// is readable: its date read off those bytes, the rest read by
// readIsoTailInBlock; a date that moves in UTC across its year's end, which
// needs its year, is read by dayOfTextAs. ("2023-03-07T14:30:00Z") -> 66
[[gnu::always_inline]] inline std::int32_t dayOfIsoTimestamp(const char* text, std::size_t length,
                                                             const CommonLayout& date,
                                                             const DateFormat& format) {
  const std::int32_t day = dayOfCommonText(text, date);
  const IsoTail tail = length <= longestFastTextAs
                           ? readIsoTailInBlock(text + date.size, length - date.size)
                           : readIsoTail(text + date.size, length - date.size);
  if (!tail.valid || day == 0) return 0;
  if (!format.inUtc || tail.utcShift == 0) return day;
  // In UTC the date moves a day within its year, which the year's last two
  // digits tell the length of; across the year's end it is read whole.
  const auto code = [text, &date](std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(text[date.yearAt + at])};
  };
  const std::int32_t residue =
      residueOfLastDigits(code(commonYearDigits - 2), code(commonYearDigits - 1));
  const std::int32_t yearDays = commonDaysBeforeMonth[12] + (isALeapYear(residue, false) ? 1 : 0);
  const std::int32_t moved = day + tail.utcShift;
  if (moved >= 1 && moved <= yearDays) return moved;
  return dayOfTextAs({text, length}, format);
}
