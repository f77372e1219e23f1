#include "reading_plan.h"

#include <algorithm>

#include "common_text.h"
#include "format_readings.h"
#include "window_readings.h"

std::size_t headerAnswerSize(const ReaderSettings& settings) {
  return (settings.pair ? 1 : 0) + settings.answerName.size() + 2;
}

std::size_t answerReserve(const LineReader& reader) {
  return readsHeader(reader) ? std::max(answerSlot, reader.plan.headerAnswer) : answerSlot;
}

std::size_t roomNeeded(const LineReader& reader) {
  if (!reader.settings.pair) return answerReserve(reader);
  if (holdingHeader(reader)) return heldHeaderRoom + reader.plan.headerAnswer;
  return answerReserve(reader) + 1 + byteOrderMarkSize + 1;
}

std::size_t messageSlot(const ReaderSettings& settings, std::size_t nameSize) {
  return nameSize + messageSizeBesidesName +
         (settings.format != nullptr ? 2 * longestShownFormat : 0);
}

void makePlan(LineReader& reader) {
  const ReaderSettings& settings = reader.settings;
  ReadingPlan& plan = reader.plan;
  const bool named = !settings.column.empty();
  plan.mode = settings.field == 0 && !named ? Mode::wholeLine
              : settings.csv                ? Mode::csvFields
                                            : Mode::fields;
  const bool whole = plan.mode == Mode::wholeLine;
  plan.field = whole ? 1 : named ? reader.input.column : settings.field;
  plan.delimiter = whole ? '\n' : settings.delimiter;
  plan.quote = plan.mode == Mode::csvFields ? '"' : '\n';
  plan.textKind = whole ? TextKind::line : TextKind::field;
  plan.format = FormatReading{};
  if (settings.format == nullptr) {
    plan.common = dateTextLayout;
  } else {
    plan.format = formatReadingOf(settings.format);
    plan.common = plan.format.common;
  }
  if (triesFormats(settings)) {
    for (std::size_t i = 0; i < settings.formatCount; ++i) {
      plan.formats[i] = formatReadingOf(&settings.format[i]);
    }
    // No record is read off the bytes of a text that starts it: the first
    // format's commonest text may be another's date.
    plan.common = CommonLayout{};
  }
  plan.dateFieldShape = commonFieldShape(plan.common, settings.delimiter);
  plan.messageSlot = messageSlot(settings, reader.input.name.size());
  plan.headerAnswer = headerAnswerSize(settings);
  plan.windowReading = windowReadingFor(reader);
}
