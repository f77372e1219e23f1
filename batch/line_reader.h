// Reading a stream of dates, one a line, in chunks cut anywhere: each line is
// answered with its day of the year or an empty answer, and each line that is
// no date is named in a message unless the reader is quiet. Nothing here
// reads or writes a file, and nothing is allocated after reserveRoom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "escape.h"
#include "reason.h"

// The longest text a line may hold and still be a date: the longest argument
// Linux passes to a program, and so the longest the one-date program can judge.
inline constexpr std::size_t longestDateText = 131071;

// A message shows at most this many bytes of its line.
inline constexpr std::size_t shownLineBytes = 64;

// The most a message takes besides the input's name:
// "ordivex-batch: " NAME ":" NUMBER ": not a date: \"" LINE "\"..." " (" REASON ")\n",
// with up to 20 digits of line number.
inline constexpr std::size_t messageSizeBesidesName =
    15 + 1 + 20 + 15 + longestShownByte * shownLineBytes + 4 + 2 + longestReason + 2;

// One answer as it is stored: the day with its LF, after a tab in pair mode.
struct AnswerText {
  char text[8];
  std::size_t size;  // [1, 6]
};

// One input stream as far as it has been read, and the output it is owed.
struct LineReader {
  // Set before reserveRoom.
  std::size_t maxLength = longestDateText;  // a longer line is no date
  // Set before startInput.
  bool quiet = false;     // no messages, only the count of lines that are no date
  bool pair = false;      // each answer follows its line and a tab
  bool pad = false;       // days as three digits, 001 to 366
  std::string_view name;  // the input as messages name it, already shown safely

  // The unfinished line: its bytes while it may be a date, then only the
  // first shownLineBytes of them, for its message.
  std::unique_ptr<char[]> line;  // room for max(maxLength + 1, shownLineBytes)
  std::size_t lineSize = 0;      // bytes kept
  std::uint64_t lineLength = 0;  // its bytes so far, kept or not
  bool overlong = false;         // longer than maxLength + 1: no date
  char lastByte = 0;             // a CR here is dropped if the line ends next

  std::uint64_t lineCount = 0;      // lines of this input answered so far
  std::uint64_t rejectedCount = 0;  // and how many of them were no date

  const AnswerText* answerTexts = nullptr;  // by day, [0] for no date

  // Output not yet taken: answers (and in pair mode the lines) for standard
  // output, and messages for standard error. The reader is full when either
  // has less room left than one more line may need.
  std::unique_ptr<char[]> answers;
  std::size_t answersSize = 0;
  std::size_t answersCapacity = 0;
  std::unique_ptr<char[]> messages;
  std::size_t messagesSize = 0;
  std::size_t messagesCapacity = 0;
};

// Takes all the memory the reader will use: room for a line of maxLength + 1
// bytes, for about answerRoom bytes of answers and messageRoom bytes of
// messages, and for a message about an input whose shown name has up to
// longestName bytes. False, and nothing taken, when the memory is not to be had.
bool reserveRoom(LineReader& reader, std::size_t longestName,
                 std::size_t answerRoom = 64 * 1024,
                 std::size_t messageRoom = 64 * 1024) noexcept;

// Begins a new input, whose lines are counted from 1, named `name` in its
// messages (no longer than reserveRoom was told: the reader would stay full).
void startInput(LineReader& reader, std::string_view name);

// Whether the output must be taken (and the sizes set to 0) before another
// line can be answered, or another byte of a line passed on in pair mode.
bool readerIsFull(const LineReader& reader);

// Answers the lines that end in `chunk`, keeps the unfinished rest for the
// next chunk, and returns how many bytes it took: all of them, or fewer when
// the reader became full. Each answer is one line: the day in decimal
// ("61\n", or "061\n" when padded), or "\n" when the line is no date, which
// is then counted and, unless quiet, named in a message with its number, its
// first bytes and the reason:
//   ordivex-batch: NAME:2: not a date: "12/31" (not of the form mm/dd/year ...)
// In pair mode each answer line is the line, a tab and the answer
// ("03/01/2000\t61\n"); the line's bytes are passed on as they come, so that
// no line is held whole.
// A line is its bytes before the LF, less one CR at its end, and is judged
// as the one-date program judges an argument; it is no date when it holds
// more than maxLength bytes.
// "03/01/2000\r\n12/31\n02/2" -> "61\n\n", one message, "02/2" kept
std::size_t readChunk(LineReader& reader, std::string_view chunk);

// At the end of the input: answers the last line when it has no LF. The
// reader must not be full. After "02/2" and then "9/2000": "60\n"
void readEnd(LineReader& reader);

// Forgets the unfinished line, as when the input failed in its middle; in
// pair mode the part of it already passed on is ended with a LF.
void dropLine(LineReader& reader);
