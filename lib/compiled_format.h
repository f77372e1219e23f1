// A compiled format as the library keeps it inside the caller's
// ordivexFormat: the format's pieces, what the fast readings know of it,
// and what its reasons show, or why it is none. It holds no pointer, so
// that the caller may copy it as bytes.
#pragma once

#include <ordivex/ordivex.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

#include "common_text.h"
#include "date_format.h"
#include "escape.h"
#include "format_readings.h"

// The formats the readings know in advance (format_readings.h).
enum class KnownReading : std::uint8_t { none, us, iso, dotted };

// Which of them `format` is. "%Y-%m-%d" -> iso
inline KnownReading knownReadingOf(const DateFormat& format) {
  if (sameFormat(format, usFormat)) return KnownReading::us;
  if (sameFormat(format, isoFormat)) return KnownReading::iso;
  if (sameFormat(format, dottedFormat)) return KnownReading::dotted;
  return KnownReading::none;
}

struct CompiledFormat {
  // What a format that ordivexFormatCompile wrote holds here: any other
  // value (the zeros of a format never compiled) is a format that is none.
  static constexpr std::uint32_t compiledMark = 0x6f726476;
  std::uint32_t mark = 0;
  FormatCheck check;  // fault none: the format is one
  // Where it is none, the directive at fault (up to two bytes), as its
  // reason shows it.
  std::array<char, 2> faultText{};
  std::uint8_t faultTextSize = 0;
  DateFormat format;
  // The readings' CommonLayout, kept as bytes: its blocks are aligned
  // wider than the caller's value is, and are copied out to be read.
  alignas(8) std::array<unsigned char, sizeof(CommonLayout)> commonBytes{};
  ThreeFields fields;
  // Which format known in advance it is, if any: its readings' places are
  // then constants.
  KnownReading known = KnownReading::none;
  std::size_t shownSize = 0;  // the format as reasons show it
  std::array<char, longestShownFormat> shown{};

  bool isAFormat() const {
    return mark == compiledMark && check.fault == FormatFault::none &&
           format.pieceCount <= mostFormatPieces && shownSize <= shown.size();
  }
  std::string_view shownFormat() const { return {shown.data(), shownSize}; }
};
static_assert(sizeof(CompiledFormat) <= sizeof(ordivexFormat) &&
                  alignof(CompiledFormat) <= alignof(ordivexFormat),
              "a compiled format fits in the caller's ordivexFormat");
static_assert(std::is_trivially_copyable_v<CompiledFormat>, "a compiled format is copied as bytes");

// The compiled format inside `value`, which ordivexFormatCompile wrote (or
// a copy of it); null for a null value.
inline const CompiledFormat* compiledOf(const ordivexFormat* value) {
  if (value == nullptr) return nullptr;
  return std::launder(reinterpret_cast<const CompiledFormat*>(value->opaque));
}

// The compiled format inside `value` where it is a format, else null.
inline const CompiledFormat* formatIn(const ordivexFormat* value) {
  const CompiledFormat* const compiled = compiledOf(value);
  return compiled != nullptr && compiled->isAFormat() ? compiled : nullptr;
}

// What the fast readings know of a compiled format, ready to be read.
inline FormatReading readingOf(const CompiledFormat& compiled) {
  FormatReading reading;
  reading.format = &compiled.format;
  std::memcpy(&reading.common, compiled.commonBytes.data(), sizeof reading.common);
  reading.fields = compiled.fields;
  return reading;
}

// The commonest text of a compiled format, its places and its shape, ready
// to be read; the shapes of it as a line are left out.
inline CommonLayout commonTextOf(const CompiledFormat& compiled) {
  static_assert(std::is_standard_layout_v<CommonLayout>);
  CommonLayout common;
  // Its places and the shape of the text, which its shapes as a line follow.
  std::memcpy(static_cast<void*>(&common), compiled.commonBytes.data(),
              offsetof(CommonLayout, lineShapes));
  return common;
}

// Calls `read` with the judge of a compiled format, and gives what it
// gives: the judge of a format known in advance where it is one, else the
// judge of what the readings know of it.
template <typename Read>
inline auto withJudgeOf(const CompiledFormat& compiled, Read read) {
  switch (compiled.known) {
    case KnownReading::us: return read(FormatJudge<KnownFormat<usReading>>{nullptr});
    case KnownReading::iso: return read(FormatJudge<KnownFormat<isoReading>>{nullptr});
    case KnownReading::dotted: return read(FormatJudge<KnownFormat<dottedReading>>{nullptr});
    case KnownReading::none: break;
  }
  const FormatReading reading = readingOf(compiled);
  return read(FormatJudge<GivenFormat>{&reading});
}
