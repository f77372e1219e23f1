#include "answering.h"

#include <algorithm>
#include <charconv>

void makeAnswerTexts(AnswerTexts& answers, const ReaderSettings& settings) {
  for (const bool crlf : {false, true}) {
    for (std::uint32_t day = 0; day <= 366; ++day) {
      char text[answerSlot] = {};
      std::size_t size = 0;
      if (settings.pair) text[size++] = settings.delimiter;
      const unsigned digits = day == 0 ? 0 : settings.pad || day >= 100 ? 3 : day >= 10 ? 2 : 1;
      for (unsigned i = digits, rest = day; i > 0; --i, rest /= 10) {
        text[size + i - 1] = static_cast<char>('0' + rest % 10);
      }
      size += digits;
      if (crlf && settings.pair) text[size++] = '\r';
      text[size++] = '\n';
      const std::size_t index = answerIndex<true>(day, crlf);
      std::memcpy(&answers.words[index], text, answerSlot);
      answers.sizes[index] = size;
    }
  }
}

namespace {

// Which of the formats tried in turn read `text` furthest before it broke
// one, the first of those that read it as far: a text whose layout one of
// them takes whole is named by the first such.
std::size_t furthestFormat(const ReaderSettings& settings, std::string_view text) {
  std::size_t furthest = 0;
  std::size_t best = 0;
  for (std::size_t i = 0; i < settings.formatCount; ++i) {
    const FormatMatch match = matchFormat(text, settings.format[i]);
    const std::size_t reached = 2 * match.reached + (match.miss == FormatMiss::none ? 1 : 0);
    if (i == 0 || reached > best) {
      best = reached;
      furthest = i;
    }
  }
  return furthest;
}

// Appends why `text`, which the format or formats reject, is no date.
char* putReasonUnderFormat(char* out, const LineReader& reader, std::string_view text) {
  const ReaderSettings& settings = reader.settings;
  if (!triesFormats(settings)) {
    return putReasonAs(out, text, *settings.format, settings.shownFormat, reader.plan.textKind);
  }
  const std::size_t i = furthestFormat(settings, text);
  return putReasonAs(out, text, settings.format[i], settings.shownFormats[i], reader.plan.textKind);
}

}  // namespace

void reject(LineReader& reader, std::uint64_t line, std::string_view shown, std::uint64_t length,
            Why why, std::uint64_t fields) {
  ++reader.counts.rejected;
  if (reader.settings.quiet) return;
  const ReaderSettings& settings = reader.settings;
  char* out = reader.output.messages.end();
  out = put(out, programPrefix);
  out = put(out, reader.input.name);
  *out++ = ':';
  out = std::to_chars(out, out + 20, line).ptr;
  out = put(out, ": not a date: \"");
  const std::size_t count = std::min<std::uint64_t>(length, shownLineBytes);  // [0, 64]
  for (std::size_t i = 0; i < count; ++i) {
    out = putShownLineByte(out, static_cast<unsigned char>(shown[i]));
  }
  *out++ = '"';
  if (length > shownLineBytes) out = put(out, "...");
  out = put(out, " (");
  switch (why) {
    case Why::text:
      out = settings.format != nullptr ? putReasonUnderFormat(out, reader, shown)
                                       : putReason(out, shown, reader.plan.textKind);
      break;
    case Why::tooLong: out = putTooLongReason(out, settings.maxLength); break;
    case Why::noField: out = putNoFieldReason(out, reader.plan.field, fields); break;
    case Why::openQuotes: out = putOpenQuotesReason(out); break;
  }
  out = put(out, ")\n");
  reader.output.messages.upTo(out);
}

void rejectText(LineReader& reader, std::uint64_t line, const char* text, std::size_t length) {
  reject(reader, line, {text, length}, length,
         length > reader.settings.maxLength ? Why::tooLong : Why::text);
}
