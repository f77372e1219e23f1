// Reading a stream of records in chunks cut anywhere: each record is a line,
// or with CSV quotes a record may go on over several lines, and each is
// answered with the day of the year of its date, the whole line or one of
// its fields, or with an empty answer; each record that is no date is named
// in a message unless the reader is quiet. Nothing here reads or writes a
// file, and nothing is allocated after reserveRoom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reader_state.h"

// Takes all the memory the reader will use: room for a text of maxLength + 1
// bytes, for about answerRoom bytes of answers and messageRoom bytes of
// messages, for a message about an input whose shown name has up to
// longestName bytes, and in pair mode for a header held back while it is
// searched for a column's name. False, and nothing taken, when the memory is
// not to be had.
bool reserveRoom(LineReader& reader, std::size_t longestName, std::size_t answerRoom = 64 * 1024,
                 std::size_t messageRoom = 64 * 1024) noexcept;

// Begins a new input, whose lines are counted from 1, named `name` in its
// messages (no longer than reserveRoom was told), and decides what the
// settings mean for it (ReadingPlan).
void startInput(LineReader& reader, std::string_view name);

// Whether the output must be taken out before another record can be
// answered, or another byte of one passed on in pair mode.
bool readerIsFull(const LineReader& reader);

// Answers the records that end in `chunk`, keeps the unfinished rest for the
// next chunk, and returns how many bytes it took: all of them, or fewer when
// the reader became full or the input cannot be read on (input.fault: its
// header has no column of the name asked for). Each answer is one line: the
// day in decimal ("61\n", or "061\n" when padded), or "\n" when the record
// is no date, which is then counted and, unless quiet, named in a message
// with the line where it starts, its text and the reason:
//   ordivex-batch: NAME:2: not a date: "12/31" (not of the form mm/dd/year ...)
// In pair mode each answer line is the record as read, the delimiter, the
// answer and the record's line end ("03/01/2000\t61\r\n" after
// "03/01/2000\r\n"); the record's bytes are passed on as they come, so that
// no record is held whole. With a header, the first record is answered with
// the answer's name ("day").
// A record ends at a LF outside quotes; one CR right before that LF is not
// part of it. Its text is judged as the one-date program judges an argument,
// or under the format, and is no date when it holds more than maxLength
// bytes. A byte-order mark at the very start of the input is no part of the
// first record, and in pair mode is passed on as soon as it is complete.
// "03/01/2000\r\n12/31\n02/2" -> "61\n\n", one message, "02/2" kept
std::size_t readChunk(LineReader& reader, std::string_view chunk);

// At the end of the input: answers the last record when it has no LF; one
// CR at the very end is dropped. The reader must not be full.
// After "02/2" and then "9/2000": "60\n"
void readEnd(LineReader& reader);

// How many bytes of the answers may go out before a read that can wait:
// all but those of a record still being read, which in pair mode are held
// back while the room holds them, so that an input that fails before the
// record's end leaves none of it. A record longer than the room streams.
std::size_t answersBeforeRecord(const LineReader& reader);

// What dropRecord found unfinished.
struct DroppedRecord {
  std::uint64_t line = 0;  // the line where it starts, from 1; 0: none
  bool inPart = false;     // in pair mode its start was taken out already
};

// Forgets the unfinished record, as when the input failed in its middle,
// so that the output is what the whole input would have given up to there:
// nothing of the record, or in pair mode where part of it was taken out
// already, its bytes up to the fault, with no line end. Says what it forgot.
// After "03/01/2000\n02/2": "61\n", line 2
DroppedRecord dropRecord(LineReader& reader);
