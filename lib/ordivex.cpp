// The library's functions of one text: its day and why it is no date, as
// ordivex and ordivex-batch judge it, with or without a format.

#include <ordivex/ordivex.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "compiled_format.h"
#include "date_format.h"
#include "date_text.h"
#include "date_text_readings.h"
#include "escape.h"
#include "output.h"
#include "reason.h"
#include "texts_in_windows.h"
#include "version.h"

namespace {

// Writes `text` as snprintf would: at most `room` bytes, the last a NUL,
// and returns its whole size.
std::size_t writeAsSnprintf(std::string_view text, char* out, std::size_t room) {
  if (room > 0) {
    const std::size_t kept = std::min(text.size(), room - 1);
    if (kept != 0) std::memcpy(out, text.data(), kept);
    out[kept] = '\0';
  }
  return text.size();
}

// The format at `text`, NUL-terminated, as a view; a null format is an
// empty one, which names no year, and so is none.
std::string_view formatOf(const char* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

// A text of a size as a view; a null text is an empty one, whose bytes
// are still somewhere, so that no reading of it hands a null pointer on.
std::string_view viewOf(const char* text, std::size_t size) {
  return text != nullptr ? std::string_view(text, size) : std::string_view("", 0);
}

// The compiled format that a null value, or one never compiled, stands
// for: the empty format, which is none.
const CompiledFormat& emptyFormat() {
  static constexpr CompiledFormat none = [] {
    CompiledFormat format;
    format.check = {FormatFault::noYear, 0};
    return format;
  }();
  return none;
}

// The day of a text that is not the commonest of its layout, as `Judge`
// (one that knows its format in advance) reads it from a copy in a window;
// kept apart, so that the reading of the commonest text keeps its few
// registers and needs none saved.
template <typename Judge>
[[gnu::noinline]] std::int32_t dayOfOtherText(const char* text, std::size_t size) {
  return dayOfCopiedText(text, size, Judge{});
}

// The day of a text as `Judge` gives it: the commonest text of its layout
// off its bytes, any other apart.
template <typename Judge>
[[gnu::always_inline]] inline std::int32_t dayOfTextUnder(const char* text, std::size_t size) {
  const std::int32_t day = dayOfLoneCommonText(text, size, Judge{}.common());
  return day >= 0 ? day : dayOfOtherText<Judge>(text, size);
}

// The same, as a function of its own for each format known in advance.
template <typename Judge>
[[gnu::noinline]] std::int32_t dayOfTextUnderKnown(const char* text, std::size_t size) {
  return dayOfTextUnder<Judge>(text, size);
}

// The day of a text under a compiled format that the readings do not know
// in advance.
[[gnu::noinline]] std::int32_t dayOfTextUnderGiven(const char* text, std::size_t size,
                                                   const CompiledFormat& compiled) {
  const std::int32_t day = dayOfLoneCommonText(text, size, commonTextOf(compiled));
  if (day >= 0) return day;
  return withJudgeOf(compiled,
                     [&](const auto& judge) -> int { return dayOfCopiedText(text, size, judge); });
}

}  // namespace

extern "C" int ordivexDayOfText(const char* text, std::size_t size) {
  if (text == nullptr) return 0;
  return dayOfTextUnder<DateTextJudge>(text, size);
}

extern "C" std::size_t ordivexReason(const char* text, std::size_t size, char* out,
                                     std::size_t room) {
  const std::string_view view = viewOf(text, size);
  if (dayOfText(view) != 0) return writeAsSnprintf({}, out, room);
  char reason[longestReason];
  return writeAsSnprintf({reason, static_cast<std::size_t>(putReason(reason, view) - reason)}, out,
                         room);
}

extern "C" int ordivexDayOfTextAs(const char* text, std::size_t size, const char* formatText) {
  DateFormat format;
  if (compileFormat(formatOf(formatText), format).fault != FormatFault::none) {
    return ORDIVEX_NO_FORMAT;
  }
  return dayOfTextAs(viewOf(text, size), format);
}

extern "C" std::size_t ordivexReasonAs(const char* text, std::size_t size, const char* formatText,
                                       char* out, std::size_t room) {
  DateFormat format;
  const std::string_view formatView = formatOf(formatText);
  const FormatCheck check = compileFormat(formatView, format);
  const std::string_view view = viewOf(text, size);
  char reason[longestReasonAs + longestFormatFault];
  char* end = reason;
  if (check.fault != FormatFault::none) {
    end = putFormatFault(put(reason, "not a format: "), formatView, check);
  } else if (dayOfTextAs(view, format) == 0) {
    char shown[longestShownFormat];
    const std::string_view shownFormat(
        shown, static_cast<std::size_t>(putShownFormat(shown, formatView) - shown));
    end = putReasonAs(reason, view, format, shownFormat);
  }
  return writeAsSnprintf({reason, static_cast<std::size_t>(end - reason)}, out, room);
}

extern "C" int ordivexFormatCompile(const char* formatText, ordivexFormat* out) {
  CompiledFormat compiled;
  compiled.mark = CompiledFormat::compiledMark;
  const std::string_view text = formatOf(formatText);
  compiled.check = compileFormat(text, compiled.format);
  if (compiled.check.fault != FormatFault::none) {
    // What the reason shows of the format: the directive at fault.
    const std::size_t from = std::min(compiled.check.at, text.size());
    compiled.faultTextSize =
        static_cast<std::uint8_t>(std::min<std::size_t>(text.size() - from, 2));
    if (compiled.faultTextSize != 0)
      std::memcpy(compiled.faultText.data(), text.data() + from, compiled.faultTextSize);
    compiled.format = DateFormat{};
  } else {
    const CommonLayout common = commonLayoutOf(compiled.format);
    std::memcpy(compiled.commonBytes.data(), &common, sizeof common);
    compiled.fields = threeFieldsOf(compiled.format);
    compiled.known = knownReadingOf(compiled.format);
    compiled.shownSize = static_cast<std::size_t>(putShownFormat(compiled.shown.data(), text) -
                                                  compiled.shown.data());
  }
  if (out != nullptr) {
    std::memset(out, 0, sizeof *out);
    new (out->opaque) CompiledFormat(compiled);
  }
  return compiled.check.fault == FormatFault::none ? 0 : ORDIVEX_NO_FORMAT;
}

extern "C" int ordivexDayOfTextWith(const char* text, std::size_t size,
                                    const ordivexFormat* value) {
  const CompiledFormat* const compiled = compiledOf(value);
  if (compiled == nullptr) return ORDIVEX_NO_FORMAT;
  if (text == nullptr) {
    text = "";
    size = 0;
  }
  // A format known in advance, which only a format that compiled is: its
  // readings' places are constants, and it needs nothing else of the value.
  if (compiled->mark == CompiledFormat::compiledMark) {
    switch (compiled->known) {
      case KnownReading::us:
        return dayOfTextUnderKnown<FormatJudge<KnownFormat<usReading>>>(text, size);
      case KnownReading::iso:
        return dayOfTextUnderKnown<FormatJudge<KnownFormat<isoReading>>>(text, size);
      case KnownReading::dotted:
        return dayOfTextUnderKnown<FormatJudge<KnownFormat<dottedReading>>>(text, size);
      case KnownReading::none: break;
    }
  }
  if (!compiled->isAFormat()) return ORDIVEX_NO_FORMAT;
  return dayOfTextUnderGiven(text, size, *compiled);
}

extern "C" std::size_t ordivexReasonWith(const char* text, std::size_t size,
                                         const ordivexFormat* value, char* out, std::size_t room) {
  const CompiledFormat* compiled = compiledOf(value);
  if (compiled == nullptr || compiled->mark != CompiledFormat::compiledMark ||
      (!compiled->isAFormat() && compiled->check.fault == FormatFault::none)) {
    compiled = &emptyFormat();
  }
  const std::string_view view = viewOf(text, size);
  char reason[longestReasonAs + longestFormatFault];
  char* end = reason;
  if (!compiled->isAFormat()) {
    const std::string_view fault(compiled->faultText.data(),
                                 std::min<std::size_t>(compiled->faultTextSize, 2));
    end = putFormatFault(put(reason, "not a format: "), fault, {compiled->check.fault, 0});
  } else if (dayOfTextAs(view, compiled->format) == 0) {
    end = putReasonAs(reason, view, compiled->format, compiled->shownFormat());
  }
  return writeAsSnprintf({reason, static_cast<std::size_t>(end - reason)}, out, room);
}

// The header's version is the one of version.h, the version's one home.
constexpr bool headerHasTheVersion() {
  // Its three numbers, each ended by a '.' or the NUL.
  int numbers[3] = {};
  for (std::size_t at = 0, number = 0; versionText[at] != '\0'; ++at) {
    if (versionText[at] == '.') {
      ++number;
    } else {
      numbers[number] = numbers[number] * 10 + (versionText[at] - '0');
    }
  }
  return numbers[0] == ORDIVEX_VERSION_MAJOR && numbers[1] == ORDIVEX_VERSION_MINOR &&
         numbers[2] == ORDIVEX_VERSION_PATCH;
}
static_assert(headerHasTheVersion(), "ordivex.h names another version than version.h");

extern "C" const char* ordivexVersion(void) { return versionText; }
