// The judge that chooses among the readings of a date text under a format
// where it lies (FormatJudge), the one for formats tried in turn
// (AlternativesJudge), and what they know of a format. The readings
// themselves are those of field_readings.h and iso_timestamp_readings.h.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "byte_classes.h"
#include "calendar.h"
#include "calendar_words.h"
#include "common_text.h"
#include "date_format.h"
#include "field_readings.h"
#include "iso_timestamp_readings.h"
#include "stamp_readings.h"

// What the readings know of a format, made once: the format, its commonest
// text (size 0 where it has none), and its three fields, where it has them.
struct FormatReading {
  const DateFormat* format = nullptr;
  CommonLayout common;
  ThreeFields fields;
  bool isoTime = false;                  // the format iso: a date yyyy-mm-dd and what may follow it
  const StampLayouts* stamps = nullptr;  // the common shapes of its timestamps, where read so
};

// What a format is made into. ("%Y-%m-%d") -> "yyyy-mm-dd", year, month and
// day at '-' and '-'
constexpr FormatReading formatReadingOf(const DateFormat* format) {
  const bool isoTime =
      format->pieceCount != 0 && format->pieces[format->pieceCount - 1].part == FormatPart::isoTime;
  return {format, commonLayoutOf(*format), threeFieldsOf(*format), isoTime,
          isoTime ? &isoStampLayouts : nullptr};
}

// Whether two formats are the same: the same pieces and literal bytes, and
// where they read a time, read in UTC or not alike.
constexpr bool sameFormat(const DateFormat& a, const DateFormat& b) {
  if (a.pieceCount != b.pieceCount || a.hasTime != b.hasTime) return false;
  if (a.hasTime && a.inUtc != b.inUtc) return false;
  for (std::size_t i = 0; i < a.pieceCount; ++i) {
    const FormatPiece& x = a.pieces[i];
    const FormatPiece& y = b.pieces[i];
    if (x.part != y.part || x.fixedWidth != y.fixedWidth ||
        (x.part == FormatPart::literal && a.literalOf(x) != b.literalOf(y))) {
      return false;
    }
  }
  return true;
}

// The formats that the readings know in advance, whose places are then
// constants: m/d/yyyy, yyyy-mm-dd and dd.mm.yyyy.
inline constexpr DateFormat usFormat = formatOf("%m/%d/%Y");
inline constexpr DateFormat isoFormat = formatOf("%Y-%m-%d");
inline constexpr DateFormat dottedFormat = formatOf("%d.%m.%Y");
inline constexpr FormatReading usReading = formatReadingOf(&usFormat);
inline constexpr FormatReading isoReading = formatReadingOf(&isoFormat);
inline constexpr FormatReading dottedReading = formatReadingOf(&dottedFormat);
inline constexpr DateFormat isoTimestampFormat = formatOf(isoFormatName);
inline constexpr FormatReading isoTimestampReading = formatReadingOf(&isoTimestampFormat);
inline constexpr DateFormat isoTimestampUtcFormat = [] {
  DateFormat format = formatOf(isoFormatName);
  format.inUtc = true;
  return format;
}();
inline constexpr FormatReading isoTimestampUtcReading = formatReadingOf(&isoTimestampUtcFormat);
static_assert(isoTimestampReading.isoTime && isoTimestampReading.common.size == 0);
static_assert(isoReading.common.size == 10 && isoReading.common.monthAt == 5 &&
              dottedReading.common.dayAt == 0 && usReading.fields.valid &&
              usReading.common.monthAt == monthAt && usReading.common.dayAt == dayAt);

// Where a FormatJudge takes what it knows of its format: a FormatReading
// known in advance, whose places are then constants, or the one it is given.
template <const FormatReading& known>
struct KnownFormat {
  static constexpr const FormatReading& reading = known;
};
struct GivenFormat {};

// Under a format, known in advance (KnownFormat<usReading>, <isoReading>,
// <dottedReading>) or given (GivenFormat). The one place that chooses among
// the readings under a format: the commonest text off its bytes (where
// `commonFirst`), a short text of three fields, or of any other layout, in
// one pass over the masks, any other through dayOfTextAs.
template <typename Known>
struct FormatJudge {
  const FormatReading* given;
  const FormatReading& reading() const {
    if constexpr (std::is_same_v<Known, GivenFormat>) {
      return *given;
    } else {
      return Known::reading;
    }
  }
  const CommonLayout& common() const { return reading().common; }
  template <bool commonFirst, typename MasksOf>
  [[gnu::always_inline]] std::int32_t dayOf(const char* text, std::size_t length,
                                            MasksOf masksOf) const {
    const FormatReading& format = reading();
    const CommonLayout& shape = format.common;
    if (format.isoTime) {
      // Timestamps whose date is the commonest one, off its bytes.
      if (length >= isoDateLayout.size && hasShape(text, isoDateLayout.textShape)) {
        return dayOfIsoTimestamp(text, length, isoDateLayout, *format.format);
      }
      return dayOfTextAs({text, length}, *format.format);
    }
    if (commonFirst && shape.size != 0 && length == shape.size && hasShape(text, shape.textShape)) {
      return dayOfCommonText(text, shape);
    }
    if (format.fields.valid && length <= longestThreeFieldsText) {
      const WindowMasks masks = masksOf();
      if (const std::int32_t day = dayOfFieldsAroundYear(text, length, masks, format.fields);
          day >= 0) {
        return day;
      }
      return dayOfThreeFields(text, length, masks, format.fields);
    }
    if (length <= longestFastTextAs) {
      if constexpr (std::is_same_v<Known, GivenFormat>) {
        return dayOfShortTextAs(text, length, masksOf(), *format.format);
      } else {
        return dayOfLongTextAs(text, length, masksOf(), *format.format);
      }
    }
    return dayOfTextAs({text, length}, *format.format);
  }
};

// Whether the text of `length` bytes at the start of a window whose masks
// are `masks` may be of the three fields `fields`: the first byte after the
// digits of its first field is the first separator, as dayOfThreeFields
// takes no other. ("3/7/2023", Y-m-d at '-') -> false
inline bool mayBeThreeFields(const char* text, std::size_t length, const WindowMasks& masks,
                             const ThreeFields& fields) {
  const std::size_t from = fields.order[0] == FormatPart::year && text[0] == '-' ? 1 : 0;
  const auto end = from + static_cast<std::size_t>(std::countr_one(masks.digit >> from));
  return end < length && text[end] == fields.separators[0];
}

// Under formats tried in turn (ordivex-batch's -i given more than once): a
// text is read under the first that gives it a day, each as a FormatJudge
// of a given format reads it, its masks found once. The commonest text is
// the first format's, but a text of its shape that the first gives no day
// may be another's: a reading that answers such texts off their bytes
// takes only those the first gives a day.
struct AlternativesJudge {
  const FormatReading* readings;  // `count` of them, at least one
  std::size_t count;
  // What the readings know of them together: no three fields.
  const FormatReading& reading() const {
    static constexpr FormatReading together{};
    return together;
  }
  const CommonLayout& common() const { return readings[0].common; }
  template <bool commonFirst, typename MasksOf>
  std::int32_t dayOf(const char* text, std::size_t length, MasksOf masksOf) const {
    WindowMasks masks{};
    bool masksFound = false;
    const auto foundMasks = [&] {
      if (!masksFound) {
        masks = masksOf();
        masksFound = true;
      }
      return masks;
    };
    for (std::size_t i = 0; i < count; ++i) {
      const ThreeFields& fields = readings[i].fields;
      if (fields.valid && length <= longestThreeFieldsText &&
          !mayBeThreeFields(text, length, foundMasks(), fields)) {
        continue;
      }
      const std::int32_t day = FormatJudge<GivenFormat>{&readings[i]}.template dayOf<commonFirst>(
          text, length, foundMasks);
      if (day != 0) return day;
    }
    return 0;
  }
};
