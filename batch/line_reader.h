// Reading a stream of dates, one a line, in chunks cut anywhere, and answering
// each line with its day of the year or an empty line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The longest text a line may hold and still be a date: the longest argument
// Linux passes to a program, and so the longest the one-date program can judge.
inline constexpr std::size_t longestDateText = 131071;

// One input stream as far as it has been read.
struct LineReader {
  std::string line;             // the unfinished line, at most maxLength + 1 bytes
  bool overlong = false;        // it outgrew maxLength: its other bytes are dropped
  std::uint64_t lineCount = 0;  // lines answered so far
  std::size_t maxLength = longestDateText;
  std::string answers;                  // answer lines not yet taken
  std::vector<std::uint64_t> rejected;  // the numbers of those that are no date
};

// Answers every line that ends in `chunk` and keeps the unfinished rest for
// the next chunk. Each answer is one line appended to reader.answers: the day
// in decimal ("61\n"), or "\n" when the line is no date, whose number (from 1)
// then goes to reader.rejected. A line is its bytes before the LF, less one CR
// right before it, and is judged as the one-date program judges an argument;
// it is no date when it holds a NUL or more than maxLength bytes.
// "03/01/2000\r\n12/31\n02/2" -> answers "61\n\n", rejected {2}, "02/2" kept
void readChunk(LineReader& reader, std::string_view chunk);

// At the end of the stream: answers the last line when it has no LF.
// After "02/2" and then "9/2000": "60\n"
void readEnd(LineReader& reader);

// Where a chunk can be cut in two so that the second part begins a line: just
// after the first LF at or after its middle, or chunk.size() when there is no
// LF there before the last byte. "1\n22\n333\n" -> 5
std::size_t lineStartAfterMiddle(std::string_view chunk);

// Puts `later`, which has read the stream from a line start that `reader` has
// just reached, behind `reader`: later's answers and rejected lines (numbered
// on), its count and its unfinished line. Leaves `later` as new.
void joinReaders(LineReader& reader, LineReader& later);
