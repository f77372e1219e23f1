// What the settings mean for the input at hand: the plan made of them
// (makePlan), the rooms the reader keeps free for it, and where a header
// searched for the column's name stands.
#pragma once

#include <cstddef>

#include "reader_state.h"

// The byte-order mark that an input may start with, which is no part of
// its first record.
inline constexpr char byteOrderMark[] = {'\xef', '\xbb', '\xbf'};
inline constexpr std::size_t byteOrderMarkSize = sizeof byteOrderMark;

// The room for a header held back: its bytes, one more that tells it is
// longer than that, and a CR held back.
inline constexpr std::size_t heldHeaderRoom = longestHeldHeader + 2;

// Whether the header being read is searched for the columns' names.
inline bool namesColumn(const LineReader& reader) {
  return readsHeader(reader) && reader.plan.namesColumns;
}

// Whether the header being read is held back, in pair mode, until it names
// the column; from there on it is passed on as it comes.
inline bool holdingHeader(const LineReader& reader) {
  return reader.settings.pair && namesColumn(reader);
}

// Whether the header being read is a later input's, compared with the
// first input's header and not written.
inline bool comparesHeader(const LineReader& reader) {
  return readsHeader(reader) && reader.settings.pair && reader.sharedHeader.written;
}

// The most the header's answer takes: in pair mode the delimiter, then the
// name, a CR and a LF.
std::size_t headerAnswerSize(const ReaderSettings& settings);

// The most the answers of a record take: in pair mode the delimiter, then
// each date field's answer, the delimiter between them, a CR and a LF; at
// least answerSlot, which a fast reading stores.
std::size_t recordAnswerSize(const ReaderSettings& settings);

// The room kept free for the answer of the record being read.
std::size_t answerReserve(const LineReader& reader);

// The room below which the reader is full. In pair mode it keeps free
// besides the bytes of a record passed on: its answer, a CR held back
// (passed on only once the next byte tells that it does not end the
// record), a byte-order mark, and one byte of a record, so that a reader
// that is not full always makes progress; before a header held back, room
// for all of it and its answer.
std::size_t roomNeeded(const LineReader& reader);

// The most one message about a record of an input whose shown name has
// `nameSize` bytes takes.
std::size_t messageSlot(const ReaderSettings& settings, std::size_t nameSize);

// The most the messages about one record take: one per date field.
std::size_t recordMessageSlot(const ReaderSettings& settings, std::size_t nameSize);

// Decides what the settings mean for the input at hand, whose header names
// the columns (dateFields.columns) where columns are named.
void makePlan(LineReader& reader);
