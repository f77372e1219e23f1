// The slow reading: a record of any length, taken in pieces, its fields and
// quotes byte by byte and the bytes between them in wide steps, keeping its
// state in RecordState between pieces; in pair mode its bytes are passed on
// as they come. It reads what the fast readings leave, and the header.
#pragma once

#include <cstdint>
#include <string_view>

#include "format_readings.h"
#include "lines_in_windows.h"
#include "reader_state.h"

// Passes on bytes of a record, or of the byte-order mark before it: to the
// answers, or to the header held back.
void passOn(LineReader& reader, std::string_view bytes);

// Passes on the bytes of the header held back, and holds it back no more.
void passOnHeld(LineReader& reader);

// How many bytes of the unfinished record are passed on to the answers: in
// pair mode all it has but a CR held back, unless the header holds them.
std::uint64_t passedOn(const LineReader& reader);

// Reads bytes of the unfinished record from [next, end), in pair mode
// passing them on. Returns where it stopped: right after the LF that ended
// the record, which is then answered, or at the end, or in pair mode
// earlier when the record's bytes passed on fill the room.
const char* readRecord(LineReader& reader, const char* next, const char* end);

// Whether a field's text stands for no value: it is one of the --null
// texts, and with CSV the empty one only where not even quotes were
// written (`bareEmpty`). ("\N", with --null='\N') -> true
inline bool isNull(const ReaderSettings& settings, std::string_view text, bool bareEmpty) {
  for (const std::string_view null : settings.nulls) {
    if (text == null && (!null.empty() || !settings.csv || bareEmpty)) return true;
  }
  return false;
}

// The day of a date field's text as the settings read it, or 0:
// "03/01/2000" -> 61
inline std::int32_t dayOfFieldText(const LineReader& reader, std::string_view text) {
  const ReaderSettings& settings = reader.settings;
  if (settings.format == nullptr) return dayOfLineText(text);
  if (triesFormats(settings)) {
    return dayOfLineText(text, AlternativesJudge{reader.plan.formats.data(), settings.formatCount});
  }
  return dayOfLineText(text, FormatJudge<GivenFormat>{&reader.plan.format});
}

// Answers the record that has come to its end, at its LF or at the end of
// the input, and starts the next one. One CR at its end is not part of it.
void answerRecord(LineReader& reader);
