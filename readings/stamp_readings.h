// The commonest timestamps of a format, read off their bytes: each field of
// a fixed width, the literal bytes as they are, told apart by their size.
// A line or a first field of such a shape is found and judged in one pass,
// where the readings of any layout would read its time byte by byte.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "byte_classes.h"
#include "calendar.h"
#include "calendar_words.h"
#include "common_text.h"
#include "date_format.h"
#include "date_validation.h"

// How one of the commonest shapes of a timestamp writes its zone: not at
// all, as "Z", or as a sign, hh, ":" and mm.
enum class StampZone : std::uint8_t { none, utcLetter, offset };

// The longest timestamp of a common shape: it, a CR and a LF fit in a window.
inline constexpr std::size_t longestStamp = windowSize - 2;

// One common shape of a format's timestamps: %Y four digits from 1000 to
// 9999 (every such year lies in the bounds), the other fields two digits,
// %f three or six, %z "Z" or a sign and hh:mm, and iso's time "Thh:mm:ss"
// with those; the literal bytes as they are. Its shape over a window allows
// the hours 00 to 29 and the offsets' 00 to 29 too, which are told apart
// by their value.
struct StampLayout {
  static constexpr std::uint8_t none = 0xff;  // a place of no field
  LineShape shape[2]{};                       // the text, then anything
  std::uint8_t size = 0;
  std::uint8_t yearAt = 0;
  std::uint8_t monthAt = 0;
  std::uint8_t dayAt = 0;
  std::uint8_t hourAt = none;    // where there is a time of day
  std::uint8_t minuteAt = none;  // likewise
  std::uint8_t zoneAt = none;
  StampZone zone = StampZone::none;
};

// The common shapes of a format's timestamps, and which of them has each
// size: a text is held against the one of its size alone.
inline constexpr std::size_t mostStampLayouts = 10;
struct StampLayouts {
  std::array<StampLayout, mostStampLayouts> layouts{};
  std::size_t count = 0;                          // none: the format has no timestamps
  std::array<std::uint8_t, windowSize> ofSize{};  // [size]: 1 + the layout's index, 0 for none
};

// The ways a piece of a format may be written in a common shape: iso's
// time none, or "Thh:mm:ss" with a fraction of none, three or six digits
// and a zone of each kind; %f three or six digits; %z "Z" or an offset.
constexpr std::size_t stampWaysOf(FormatPart part) {
  switch (part) {
    case FormatPart::isoTime: return 1 + 3 * 3;
    case FormatPart::fraction:
    case FormatPart::zone: return 2;
    default: return 1;
  }
}

// The common shapes of the timestamps of `format`, where it reads a time of
// day and each of its parts is a field of digits, a zone or literal bytes;
// none for any other (a month's name, %e, a 12-hour clock, a weekday) and
// for a format of a date alone, whose commonest text is CommonLayout's.
// "%Y-%m-%dT%H:%M:%S%z" -> "yyyy-mm-ddThh:mm:ssZ", "yyyy-mm-ddThh:mm:ss+hh:mm";
// iso -> "yyyy-mm-dd", and "yyyy-mm-ddThh:mm:ss" with ".fff", ".ffffff",
// "Z" and "+hh:mm"
constexpr StampLayouts stampLayoutsOf(const DateFormat& format) {
  StampLayouts found;
  bool reads = format.hasTime;
  std::size_t combinations = 1;
  for (std::size_t i = 0; i < format.pieceCount; ++i) {
    const FormatPart part = format.pieces[i].part;
    reads |= part == FormatPart::isoTime;
    combinations *= stampWaysOf(part);
  }
  if (!reads) return found;
  for (std::size_t combination = 0; combination < combinations; ++combination) {
    StampLayout layout;
    std::size_t at = 0;
    bool fits = true;
    const auto put = [&](char lowest, char highest) {
      if (at < longestStamp) {
        layout.shape[at / blockSize].lowest[at % blockSize] = static_cast<unsigned char>(lowest);
        layout.shape[at / blockSize].highest[at % blockSize] = static_cast<unsigned char>(highest);
      }
      fits &= at < longestStamp;
      ++at;
    };
    const auto digits = [&](std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) put('0', '9');
    };
    const auto time = [&] {  // hh:mm:ss, the hour and its separators
      layout.hourAt = static_cast<std::uint8_t>(at);
      put('0', '2');
      put('0', '9');
      put(':', ':');
      layout.minuteAt = static_cast<std::uint8_t>(at);
      put('0', '5');
      put('0', '9');
      put(':', ':');
      put('0', '5');
      put('0', '9');
    };
    const auto zone = [&](StampZone kind) {
      if (kind == StampZone::none) return;
      layout.zone = kind;
      layout.zoneAt = static_cast<std::uint8_t>(at);
      if (kind == StampZone::utcLetter) {
        put('Z', 'Z');
        return;
      }
      put('+', '-');  // and ',' between them, told apart by its value
      put('0', '2');
      put('0', '9');
      put(':', ':');
      put('0', '5');
      put('0', '9');
    };
    for (std::size_t i = 0; i < blockSize; ++i) {
      for (LineShape& shape : layout.shape) {
        shape.lowest[i] = 0;
        shape.highest[i] = 255;
      }
    }
    std::size_t ways = combination;  // what is left to choose, piece by piece
    for (std::size_t i = 0; i < format.pieceCount && fits; ++i) {
      const FormatPiece& piece = format.pieces[i];
      const std::size_t way = ways % stampWaysOf(piece.part);
      ways /= stampWaysOf(piece.part);
      switch (piece.part) {
        case FormatPart::literal:
          for (const char c : format.literalOf(piece)) put(c, c);
          break;
        case FormatPart::year:
          layout.yearAt = static_cast<std::uint8_t>(at);
          put('1', '9');  // no leading zero: a year from 1000 on
          digits(commonYearDigits - 1);
          break;
        case FormatPart::month:
          layout.monthAt = static_cast<std::uint8_t>(at);
          digits(monthAndDaySize);
          break;
        case FormatPart::day:
          layout.dayAt = static_cast<std::uint8_t>(at);
          digits(monthAndDaySize);
          break;
        case FormatPart::hour:
          layout.hourAt = static_cast<std::uint8_t>(at);
          put('0', '2');
          put('0', '9');
          break;
        case FormatPart::minute:
          layout.minuteAt = static_cast<std::uint8_t>(at);
          put('0', '5');
          put('0', '9');
          break;
        case FormatPart::second:
          put('0', '5');  // a leap second, 60, is read the long way
          put('0', '9');
          break;
        case FormatPart::fraction: digits(way == 0 ? 3 : 6); break;
        case FormatPart::zone: zone(way == 0 ? StampZone::utcLetter : StampZone::offset); break;
        case FormatPart::isoTime:
          if (way == 0) break;  // the date alone
          put('T', 'T');
          time();
          if ((way - 1) / 3 != 0) {
            put('.', '.');
            digits((way - 1) / 3 == 1 ? 3 : 6);
          }
          zone(static_cast<StampZone>((way - 1) % 3));
          break;
        default: return StampLayouts{};  // a part that no shape of digits writes
      }
    }
    // An offset moves the date in UTC by the time it is given at, which the
    // shape must then hold.
    fits &= layout.zone != StampZone::offset || layout.hourAt != StampLayout::none;
    if (!fits || found.ofSize[at] != 0) continue;  // the first of a size is the one read
    layout.size = static_cast<std::uint8_t>(at);
    found.layouts[found.count++] = layout;
    found.ofSize[at] = static_cast<std::uint8_t>(found.count);
  }
  return found;
}

// The common shapes of the timestamps of the format iso.
inline constexpr StampLayouts isoStampLayouts = stampLayoutsOf(formatOf(isoFormatName));
static_assert(isoStampLayouts.count == 9 && isoStampLayouts.ofSize[10] == 1 &&
                  isoStampLayouts.ofSize[20] != 0 && isoStampLayouts.ofSize[29] != 0 &&
                  isoStampLayouts.layouts[isoStampLayouts.ofSize[29] - 1].zoneAt == 23,
              "iso's date alone, and with a time, a fraction and a zone, each of its size");
static_assert(monthAndDaySize == 2 && commonYearDigits == 4 && 24 * 60 - 1 <= 29 * 60 + 59,
              "a day's hours and minutes fit the places of two digits each");

// The day of the year of the text at `text` of the shape of `layout`, as
// dayOfTextAs gives it under the format (in UTC where `inUtc`), or -1 where
// it is left to the long way: an hour or an offset's hour past 23, and in
// UTC a date moved across its year's end, which needs the year.
// ("2023-03-07T14:30:00Z") -> 66; ("2023-03-07T24:30:00Z") -> -1
[[gnu::always_inline]] inline std::int32_t dayOfStamp(const char* text, const StampLayout& layout,
                                                      bool inUtc) {
  const auto value = [text](std::size_t at) {  // of two digits
    return static_cast<std::int32_t>((text[at] - '0') * 10 + (text[at + 1] - '0'));
  };
  const auto code = [text](std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(text[at])};
  };
  const std::size_t yearEnd = layout.yearAt + commonYearDigits;
  const std::int32_t residue = residueOfLastDigits(code(yearEnd - 2), code(yearEnd - 1));
  const std::uint64_t head = twoBytes(text + layout.monthAt) << (8 * monthAt) |
                             twoBytes(text + layout.dayAt) << (8 * dayAt);
  const bool leap = isALeapYear(residue, false);
  const std::int32_t day = dayOfMonthAndDay(head, leap);
  if (layout.hourAt != StampLayout::none && value(layout.hourAt) > 23) return -1;
  if (layout.zone != StampZone::offset) return day;
  const std::size_t zoneAt = layout.zoneAt;
  const char sign = text[zoneAt];
  const std::int32_t offsetHours = value(zoneAt + 1);
  if (sign == ',' || offsetHours > 23) return -1;
  if (!inUtc || day == 0) return day;
  const std::int32_t offset = offsetHours * 60 + value(zoneAt + 4);
  const std::int32_t minutes =
      value(layout.hourAt) * 60 + value(layout.minuteAt) - (sign == '-' ? -offset : offset);
  const std::int32_t moved = day + (minutes < 0 ? -1 : minutes >= 24 * 60 ? 1 : 0);
  const std::int32_t yearDays = commonDaysBeforeMonth[12] + (leap ? 1 : 0);
  return moved >= 1 && moved <= yearDays ? moved : -1;
}

// The text of `size` bytes at `text`, where a window from it is readable:
// the layout of its size in `stamps` whose shape it has, or none.
// ("2023-03-07T14:30:00Z", 20, iso's) -> "yyyy-mm-ddThh:mm:ssZ"
template <typename Isa = Simd>
[[gnu::always_inline]] inline const StampLayout* stampLayoutOf(const char* text, std::size_t size,
                                                               const StampLayouts& stamps) {
  const std::size_t which = stamps.ofSize[size];
  if (which == 0) return nullptr;
  const StampLayout& layout = stamps.layouts[which - 1];
  const auto inShape = Isa::both(Isa::inShape(Isa::load(text), layout.shape[0]),
                                 Isa::inShape(Isa::load(text + blockSize), layout.shape[1]));
  return Isa::toMask(inShape) == 0xffff ? &layout : nullptr;
}
