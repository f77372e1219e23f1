#include "line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "shared_cases.h"
#include "window_readings.h"

// Every allocation of this test program is counted, to show that reading
// takes no memory of its own once reserveRoom has taken it.
namespace {
std::atomic<std::uint64_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Out of line: inlined where memory is freed, GCC 12 at -O2 takes the free
// of what this operator new returned for a mismatched pair.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace std::string_literals;

struct Read {
  std::string answers;
  std::string messages;
  std::uint64_t rejected = 0;
  InputFault fault = InputFault::none;  // of the last input
  bool operator==(const Read&) const = default;
};

void PrintTo(const Read& read, std::ostream* out) {
  *out << "answers \"" << read.answers << "\", messages \"" << read.messages << "\", rejected "
       << read.rejected << ", fault " << static_cast<int>(read.fault);
}

struct ReadSetup {
  ReaderSettings settings;
  std::size_t answerRoom = 64 * 1024;  // where the reader is full
  std::size_t messageRoom = 64 * 1024;
};

// Takes the output the reader has gathered into `read`.
void takeOutput(LineReader& reader, Read& read) {
  read.answers += reader.output.answers.written();
  read.messages += reader.output.messages.written();
  reader.output.answers.clear();
  reader.output.messages.clear();
}

// Reads `input` as one input named "in", in the pieces that `cuts` (rising
// positions) make, taking the output whenever the reader is full, until
// its end or until the reader reads it no more; adds what it gives to `read`.
// What is left in the room stays there, as it does for the program between
// two inputs from standard input, and the next input starts with it.
void readInput(LineReader& reader, const std::string& input, const std::vector<std::size_t>& cuts,
               Read& read) {
  startInput(reader, "in");
  // Nothing is ever written past the room taken.
  const auto checkRoom = [&] {
    EXPECT_LE(reader.output.answers.size, reader.output.answers.capacity);
    EXPECT_LE(reader.output.messages.size, reader.output.messages.capacity);
  };
  const auto take = [&] { takeOutput(reader, read); };
  const auto offer = [&](std::string_view chunk) {
    while (!chunk.empty() && reader.input.fault == InputFault::none) {
      const bool full = readerIsFull(reader);
      if (full) take();
      const std::size_t taken = readChunk(reader, chunk);
      chunk.remove_prefix(taken);
      checkRoom();
      // A reader whose output was just taken makes progress.
      if (full && taken == 0 && reader.input.fault == InputFault::none) {
        ADD_FAILURE() << "no byte read with the output taken";
        return;
      }
    }
  };
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    offer(std::string_view(input).substr(from, cut - from));
    from = cut;
  }
  offer(std::string_view(input).substr(from));
  if (readerIsFull(reader)) take();
  readEnd(reader);
  checkRoom();
  read.rejected += reader.counts.rejected;
  read.fault = reader.input.fault;
}

// Reads `inputs` one after the other with one reader, each cut where `cuts` says.
Read readInputs(const std::vector<std::string>& inputs, const std::vector<std::size_t>& cuts,
                const ReadSetup& setup = {}) {
  LineReader reader;
  reader.settings = setup.settings;
  EXPECT_TRUE(reserveRoom(reader, 2, setup.answerRoom, setup.messageRoom));
  Read read;
  for (const std::string& input : inputs) readInput(reader, input, cuts, read);
  takeOutput(reader, read);
  return read;
}

// Reads `input` in the pieces that `cuts` make.
Read readInPieces(const std::string& input, const std::vector<std::size_t>& cuts,
                  const ReadSetup& setup = {}) {
  return readInputs({input}, cuts, setup);
}

Read readWhole(const std::string& input, const ReadSetup& setup = {}) {
  return readInPieces(input, {}, setup);
}

// The message for line `number` of the input "in", showing `shown` and `reason`.
std::string notADate(std::uint64_t number, const std::string& shown, const std::string& reason) {
  return ::notADate("in", number, shown, reason);
}

// A date whose year text is padded with zeros to make the line `size` bytes.
std::string paddedDate(std::size_t size) { return "01/01/" + std::string(size - 7, '0') + "1"; }

TEST(ReadChunk, AnswersEachLine) {
  const std::string far(300000, '7');
  const std::string farShown = "\"" + far.substr(0, 64) + "\"...";
  const std::string longShown = "\"01/01/" + std::string(58, '0') + "\"...";
  const struct {
    const char* what;
    std::string input;
    std::string answers;
    std::string messages;
  } cases[] = {
      {"nothing", "", "", ""},
      {"dates", "03/01/2000\n12/31/1900\n03/01/-1\n", "61\n366\n61\n", ""},
      {"no date", "02/29/2001\n1/1/2000\n12/31\n", "\n\n\n",
       notADate(1, "\"02/29/2001\"", "2001 is not a leap year: February has 28 days") +
           notADate(2, "\"1/1/2000\"", notTheForm) + notADate(3, "\"12/31\"", notTheForm)},
      {"empty lines", "\n\n03/01/2000\n\n", "\n\n61\n\n",
       notADate(1, "\"\"", emptyLine) + notADate(2, "\"\"", emptyLine) +
           notADate(4, "\"\"", emptyLine)},
      {"a last line without LF", "03/01/2000\n12/31/2000", "61\n366\n", ""},
      {"years that run past the first 16 bytes",
       "12/31/-000000000000001\n02/29/00000000000004\n03/01/0000000000002001\n"
       "12/31/-0000000000001\r\n03/01/0000000000002000\r\n02/29/0000000000002001\n"
       "03/01/2000\n03/01/2000\n03/01/2000\n",
       "366\n60\n60\n366\n61\n\n61\n61\n61\n",
       notADate(6, "\"02/29/0000000000002001\"", "2001 is not a leap year: February has 28 days")},
      {"CR LF", "03/01/2000\r\n12/31/2000\r\n", "61\n366\n", ""},
      {"a last line ending in CR", "12/31/2000\r", "366\n", ""},
      {"one CR only is dropped", "03/01/2000\r\r\n", "\n",
       notADate(1, "\"03/01/2000\\r\"", yearNotDigits)},
      {"a CR inside a line", "03/01/\r2000\n", "\n",
       notADate(1, "\"03/01/\\r2000\"", yearNotDigits)},
      {"a lone CR", "\r\n", "\n", notADate(1, "\"\"", emptyLine)},
      {"a NUL inside a line", "03/01/2000\0\n"s, "\n",
       notADate(1, "\"03/01/2000\\x00\"", "a NUL byte in the line")},
      {"the longest date line", paddedDate(longestDateText) + "\n", "1\n", ""},
      {"and with CR LF", paddedDate(longestDateText) + "\r\n", "1\n", ""},
      {"one byte longer", paddedDate(longestDateText + 1) + "\n03/01/2000\n", "\n61\n",
       notADate(1, longShown, tooLong)},
      {"one byte longer, last", paddedDate(longestDateText + 1), "\n",
       notADate(1, longShown, tooLong)},
      {"far longer", far + "\n\n03/01/2000", "\n\n61\n",
       notADate(1, farShown, tooLong) + notADate(2, "\"\"", emptyLine)},
  };
  for (const auto& c : cases) {
    const Read read = readWhole(c.input);
    EXPECT_EQ(read.answers, c.answers) << c.what;
    EXPECT_EQ(read.messages, c.messages) << c.what;
    EXPECT_EQ(read.rejected,
              static_cast<std::uint64_t>(std::count(c.messages.begin(), c.messages.end(), '\n')))
        << c.what;
  }
}

// Lines of the commonest shape, "mm/dd/yyyy" with LF or CR LF, are answered
// a run at a time where enough of them follow each other: dates and no
// dates among them, runs broken by other lines and other endings, and the
// same answers however the stream is cut, with little room, and when such a
// line is longer than a date may be.
TEST(ReadChunk, AnswersRunsOfTheCommonestLines) {
  const struct {
    std::string line;
    std::string answer;
    std::string reason;  // for no date
  } lines[] = {
      {"03/01/2000\n", "61", ""},
      {"02/29/1900\n", "60", ""},
      {"02/29/2001\n", "", "2001 is not a leap year: February has 28 days"},
      {"12/31/9999\n", "365", ""},
      {"01/01/1000\n", "1", ""},
      {"13/01/2004\n", "", "there is no month 13"},
      {"12/31/1004\n", "366", ""},
      {"02/29/2004\r\n", "60", ""},
      {"12/31/2003\r\n", "365", ""},
      {"00/01/2000\r\n", "", "there is no month 00"},
      {"04/31/2020\r\n", "", "April has 30 days"},
      {"09/09/1999\r\n", "252", ""},
      {"03/01/-200\n", "60", ""},  // -197 and -201 are leap years
      {"02/30/2000\n", "", "February has 29 days"},
      {"10/10/2010\n", "283", ""},
      {"12/31/1900\r\n", "366", ""},
      {"07/04/1776\n", "186", ""},
      {"06/30/2024\n", "182", ""},
  };
  // The lines three times over, so that runs start at every kind of line;
  // then forty no dates of another shape, read one at a time between ever
  // rarer looks, more than the room for messages below holds; then the
  // lines again.
  std::string input;
  Read expected;
  std::uint64_t number = 0;
  const auto add = [&](const auto& l) {
    input += l.line;
    expected.answers += l.answer + "\n";
    ++number;
    if (l.answer.empty()) {
      expected.messages += notADate(number, "\"" + l.line.substr(0, 10) + "\"", l.reason);
      ++expected.rejected;
    }
  };
  auto otherShape = lines[0];
  otherShape.line = "02/30/-200\n";
  otherShape.answer = "";
  otherShape.reason = "February has 28 days";
  for (int round = 0; round < 4; ++round) {
    for (const auto& l : lines) add(l);
    for (int i = 0; round == 2 && i < 40; ++i) add(otherShape);
  }
  ASSERT_EQ(readWhole(input), expected);
  // Room for one line at a time; for four to seven answers, so that runs
  // fill it exactly or do not fit; and for four to seven messages.
  ReadSetup cramped;
  cramped.answerRoom = 3;
  cramped.messageRoom = 1;
  std::vector<ReadSetup> rooms = {cramped};
  const struct {
    std::size_t answerRoom;  // with 8 bytes an answer and 13 taken besides
    std::size_t lines;
  } fits[] = {{19, 4}, {27, 5}, {43, 7}};
  for (const auto& fit : fits) {
    ReadSetup answers;
    answers.answerRoom = fit.answerRoom;
    rooms.push_back(answers);
    ReadSetup messages;  // the first message slot comes on top of the room
    messages.messageRoom = (fit.lines - 1) * (2 + messageSizeBesidesName);
    rooms.push_back(messages);
  }
  for (std::size_t i = 0; i <= input.size(); i += proofStride) {
    ASSERT_EQ(readInPieces(input, {i}), expected) << "cut at " << i;
    for (const ReadSetup& room : rooms) {
      ASSERT_EQ(readInPieces(input, {i}, room), expected)
          << "cut at " << i << ", room for " << room.answerRoom << " bytes of answers and "
          << room.messageRoom << " of messages";
    }
    for (std::size_t j = i; j <= input.size(); j += 31) {
      ASSERT_EQ(readInPieces(input, {i, j}), expected) << "cut at " << i << " and " << j;
    }
  }
  // Lines of at most 9 bytes: no line here is a date.
  ReadSetup nineBytes;
  nineBytes.settings.maxLength = 9;
  nineBytes.settings.quiet = true;
  const auto count = static_cast<std::size_t>(number);
  EXPECT_EQ(readWhole(input, nineBytes), (Read{std::string(count, '\n'), "", count}));
}

TEST(ReadChunk, QuietCountsWithoutMessages) {
  ReadSetup quiet;
  quiet.settings.quiet = true;
  EXPECT_EQ(readWhole("03/01/2000\nbad\n\n12/31/-1\n02/29/2001", quiet),
            (Read{"61\n\n\n366\n\n", "", 3}));
}

TEST(ReadChunk, JudgesLengthWithoutTheCarriageReturn) {
  ReadSetup tenBytes;
  tenBytes.settings.maxLength = 10;
  const struct {
    std::string input;
    std::string answers;
  } cases[] = {
      {"03/01/2000\n", "61\n"},    // 10 bytes: as long as a line may be
      {"03/01/2000\r\n", "61\n"},  // the CR does not count
      {"03/01/02000\n", "\n"},     // 11 bytes
      {"03/01/02000\r\n", "\n"},  {"03/01/0002000\r\n12/31/2000\n", "\n366\n"},
      {"03/01/0002000\r", "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readWhole(c.input, tenBytes).answers, c.answers) << c.input;
  }
}

// A stream with CRs in and out of place, a NUL, long lines and a last line
// without LF.
const std::string mixedInput =
    "03/01/2000\r\n\n0\x00/01/2000\n12/31/-1\r03/01/0002000\n"
    "12/31/1900\n"s +
    std::string(70, '\x1b') + "\r\n03/01/0000001\r\n02/29/-5";

// The same stream gives the same answers and messages however its chunks are
// cut, whether a long line is cut before, inside or after its limit, and
// however small the room for output is. A line after an overlong one is
// judged on its own.
TEST(ReadChunk, OutputDoesNotDependOnWhereChunksAreCut) {
  const struct {
    std::size_t maxLength;
    std::string answers;
  } limits[] = {
      {10, "61\n\n\n\n366\n\n\n60\n"},
      {12, "61\n\n\n\n366\n\n\n60\n"},
      {longestDateText, "61\n\n\n\n366\n\n60\n60\n"},
  };
  for (const auto& limit : limits) {
    ReadSetup setup;
    setup.settings.maxLength = limit.maxLength;
    const Read whole = readWhole(mixedInput, setup);
    ASSERT_EQ(whole.answers, limit.answers) << "lines of at most " << limit.maxLength;
    ReadSetup cramped = setup;
    cramped.answerRoom = 3;
    cramped.messageRoom = 1;
    for (std::size_t i = 0; i <= mixedInput.size(); i += proofStride) {
      for (std::size_t j = i; j <= mixedInput.size(); ++j) {
        ASSERT_EQ(readInPieces(mixedInput, {i, j}, setup), whole)
            << "cut at " << i << " and " << j << ", lines of at most " << limit.maxLength;
        ASSERT_EQ(readInPieces(mixedInput, {i, j}, cramped), whole)
            << "cut at " << i << " and " << j << ", little room";
      }
    }
  }
}

// Pair mode: each line as read, less the CR dropped at its end, a tab, the
// answer, three digits when padded, and the line's end, CR LF or LF; the same however the stream is
// cut and whatever the room, which a long line streams through.
TEST(ReadChunk, PairsEachLineWithItsAnswer) {
  const std::string lines[] = {"03/01/2000",     "",
                               "0\x00/01/2000"s, "12/31/-1\r03/01/0002000",
                               "12/31/1900",     std::string(70, '\x1b'),
                               "03/01/0000001",  "02/29/-5"};
  const struct {
    bool pad;
    std::size_t maxLength;
    const char* answers[8];
  } cases[] = {
      {false, longestDateText, {"61", "", "", "", "366", "", "60", "60"}},
      {true, longestDateText, {"061", "", "", "", "366", "", "060", "060"}},
      {true, 12, {"061", "", "", "", "366", "", "", "060"}},
  };
  // The line ends of mixedInput, kept after each answer.
  const char* const ends[] = {"\r\n", "\n", "\n", "\n", "\n", "\r\n", "\r\n", "\n"};
  for (const auto& c : cases) {
    std::string expected;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
      expected += lines[i] + "\t" + c.answers[i] + ends[i];
    }
    ReadSetup setup;
    setup.settings.pair = true;
    setup.settings.pad = c.pad;
    setup.settings.maxLength = c.maxLength;
    const Read whole = readWhole(mixedInput, setup);
    ASSERT_EQ(whole.answers, expected) << "padded " << c.pad << ", at most " << c.maxLength;
    for (const std::size_t room : {0u, 1u, 2u, 5u, 9u, 10u, 11u, 12u, 17u, 64u * 1024}) {
      ReadSetup cramped = setup;
      cramped.answerRoom = room;
      cramped.messageRoom = room;
      for (std::size_t i = 0; i <= mixedInput.size(); ++i) {
        ASSERT_EQ(readInPieces(mixedInput, {i}, cramped), whole)
            << "cut at " << i << ", room " << room << ", padded " << c.pad;
      }
    }
  }
}

// The reader stops taking lines once its output is full, and never writes
// past the room it took.
TEST(ReadChunk, StopsWhenFull) {
  std::string sameDay;  // long enough for runs of four lines
  for (int i = 0; i < 20; ++i) sameDay += "12/31/2000\n";
  std::string elevenAnswers;
  for (int i = 0; i < 11; ++i) elevenAnswers += "366\n";
  const struct {
    std::size_t answerRoom;  // 13 bytes more are taken, and 8 stay free
    std::string input;
    std::size_t taken;
    std::string answers;
  } cases[] = {
      // three lines: "61\n366\n366\n" is 11 bytes of 18
      {5, "03/01/2000\n12/31/2000\n12/31/1900\n01/01/2000\n", 33, "61\n366\n366\n"},
      // eleven answers of 4 bytes leave 6 of 50
      {37, sameDay, 11 * 11, elevenAnswers},
  };
  for (const auto& c : cases) {
    LineReader reader;
    ASSERT_TRUE(reserveRoom(reader, 2, c.answerRoom, 64 * 1024));
    startInput(reader, "in");
    const std::size_t taken = readChunk(reader, c.input);
    EXPECT_EQ(taken, c.taken) << c.answerRoom;
    EXPECT_TRUE(readerIsFull(reader));
    EXPECT_EQ(reader.output.answers.written(), c.answers);
    EXPECT_LE(reader.output.answers.size, reader.output.answers.capacity);
    EXPECT_EQ(readChunk(reader, std::string_view(c.input).substr(taken)), 0u);
  }
}

// Once its room is taken, reading allocates nothing, whatever the lines:
// long years, overlong lines, messages and line ends cut by chunks.
TEST(ReadChunk, AllocatesNothingWhileReading) {
  std::string input;
  for (int i = 0; i < 2000; ++i) {
    input += "03/01/2000\n12/31/-" + std::string(40, '0') + "1\n\x1b[2Jbad\r\n\n";
  }
  input += std::string(300000, '7') + "\n" + paddedDate(longestDateText) + "\n12/31/20";
  LineReader reader;
  ASSERT_TRUE(reserveRoom(reader, 2, 4096, 4096));
  startInput(reader, "in");
  std::uint64_t answerBytes = 0;
  const std::uint64_t before = allocations;
  for (std::string_view rest = input; !rest.empty();) {
    if (readerIsFull(reader)) {
      answerBytes += reader.output.answers.size;
      reader.output.answers.clear();
      reader.output.messages.clear();
    }
    rest.remove_prefix(readChunk(reader, rest.substr(0, 1000)));
  }
  if (readerIsFull(reader)) {
    reader.output.answers.clear();
    reader.output.messages.clear();
  }
  readEnd(reader);
  const std::uint64_t after = allocations;
  EXPECT_EQ(after, before);
  EXPECT_EQ(reader.counts.lines, 8002u);  // the last line has no LF
  EXPECT_EQ(reader.counts.records, 8003u);
  EXPECT_GT(answerBytes, 0u);
}

// What a reading gives: these answers and messages, one record rejected for
// each message.
Read readOf(const std::string& answers, const std::string& messages) {
  return {answers, messages,
          static_cast<std::uint64_t>(std::count(messages.begin(), messages.end(), '\n'))};
}

// A text read under settings, and the answers and messages it gives.
struct SettingsCase {
  const char* what;
  ReaderSettings settings;
  std::string input;
  std::string answers;
  std::string messages;
};

// Reads a case's input cut once at every place, with room enough, with room
// for two messages at a time and with room for a few answers: each read
// gives the answers and messages the case expects.
void expectAtEveryCut(const SettingsCase& c) {
  ReadSetup setup;
  setup.settings = c.settings;
  ReadSetup fewMessages = setup;
  fewMessages.messageRoom = 2 + messageSizeBesidesName;
  ReadSetup fewAnswers = setup;
  fewAnswers.answerRoom = 40;
  const Read expected = readOf(c.answers, c.messages);
  for (std::size_t i = 0; i <= c.input.size(); ++i) {
    ASSERT_EQ(readInPieces(c.input, {i}, setup), expected) << c.what << ", cut at " << i;
    ASSERT_EQ(readInPieces(c.input, {i}, fewMessages), expected)
        << c.what << ", cut at " << i << ", room for two messages";
    ASSERT_EQ(readInPieces(c.input, {i}, fewAnswers), expected)
        << c.what << ", cut at " << i << ", room for a few answers";
  }
}

// The messages for lines 1 to `lines` (every one, or one in `every`), each
// showing `shown` and `reason`.
std::string onEachLine(std::uint64_t lines, const std::string& shown, const std::string& reason,
                       std::uint64_t every = 1) {
  std::string messages;
  for (std::uint64_t line = 1; line <= lines; line += every) {
    messages += notADate(line, shown, reason);
  }
  return messages;
}

// Settings that judge field `field` of records split at `delimiter`, with
// CSV quotes or without.
ReaderSettings fieldSettings(std::uint64_t field, char delimiter, bool csv = false) {
  ReaderSettings settings;
  settings.field = field;
  settings.delimiter = delimiter;
  settings.csv = csv;
  return settings;
}

// An input that fails in the middle of a record leaves a prefix of what the
// whole input would have given: the record's bytes passed on in pair mode
// are taken back while the room holds them all, and a record already taken
// out in part ends where it was cut, without its answer, its CR held back
// or a line end. Before a wait only what comes before the record goes out.
TEST(ReadChunk, DropRecordLeavesAPrefixOfTheWholeOutput) {
  const std::string bom = "\xef\xbb\xbf";
  ReaderSettings paired;
  paired.pair = true;
  ReaderSettings csvPaired = fieldSettings(2, ',', true);
  csvPaired.pair = true;
  ReaderSettings named = csvPaired;
  named.field = 0;
  named.header = true;
  named.column = "date";
  const std::string sevens(100, '7');
  const struct {
    const char* what;
    ReaderSettings settings;
    std::size_t answerRoom;
    std::string input;
    std::string answers;  // all of them, once the record is dropped
    std::uint64_t line;   // where the record dropped starts
    bool inPart;
  } cases[] = {
      {"a line cut", {}, 4096, "03/01/2000\n02/2", "61\n", 2, false},
      {"nothing unfinished", {}, 4096, "03/01/2000\n", "61\n", 0, false},
      {"a line cut, paired", paired, 4096, "03/01/2000\n02/2", "03/01/2000\t61\n", 2, false},
      {"after a CR held back", paired, 4096, "03/01/2000\n02/2\r", "03/01/2000\t61\n", 2, false},
      {"after a byte-order mark", paired, 4096, bom + "03/0", bom, 1, false},
      {"longer than the room", paired, 16, "03/01/2000\n" + sevens + "\r",
       "03/01/2000\t61\n" + sevens, 2, true},
      {"a record over lines", csvPaired, 4096, "\"a\nb\",03/01/2000\n\"c\nd",
       "\"a\nb\",03/01/2000,61\n", 3, false},
      {"a header held back", named, 4096, bom + "x,y", "", 1, false},
      {"a header that named its column", named, 4096, "date,x", "", 1, false},
  };
  for (const auto& c : cases) {
    LineReader reader;
    reader.settings = c.settings;
    ASSERT_TRUE(reserveRoom(reader, 2, c.answerRoom));
    startInput(reader, "in");
    Read read;
    for (std::string_view rest = c.input; !rest.empty();) {
      if (readerIsFull(reader)) takeOutput(reader, read);
      rest.remove_prefix(readChunk(reader, rest));
    }
    // What may go out before a wait: all but the record's bytes held; all
    // where it is out in part already, which is then what the drop leaves.
    const std::size_t takenOut = read.answers.size();
    const std::size_t beforeRecord = answersBeforeRecord(reader);
    const DroppedRecord dropped = dropRecord(reader);
    takeOutput(reader, read);
    EXPECT_EQ(read.answers, c.answers) << c.what;
    EXPECT_EQ(takenOut + beforeRecord, c.answers.size()) << c.what;
    EXPECT_EQ(dropped.line, c.line) << c.what;
    EXPECT_EQ(dropped.inPart, c.inPart) << c.what;
  }
}

// The date in a field: found after the right delimiter, without its
// quotes, with "" for a quote inside them, in records that go on over
// several lines, and its absence, open quotes and odd quotes each told.
// Each case is read whole and with a cut at every place, which leaves
// records to the slow reading, and with long tails of records after it, so
// that the fast readings take it too.
TEST(ReadChunk, JudgesTheDateInAField) {
  const ReaderSettings tsv2 = fieldSettings(2, '\t');
  const ReaderSettings comma1 = fieldSettings(1, ',');
  const ReaderSettings comma2 = fieldSettings(2, ',');
  const ReaderSettings csv1 = fieldSettings(1, ',', true);
  ReaderSettings csv1Paired = csv1;
  csv1Paired.pair = true;
  const ReaderSettings csv2 = fieldSettings(2, ',', true);
  const ReaderSettings csv3 = fieldSettings(3, ',', true);
  const ReaderSettings semicolon2 = fieldSettings(2, ';', true);
  const SettingsCase cases[] = {
      {"the second field of TSV", tsv2, "x\t03/01/2000\ty\n", "61\n", ""},
      {"a record with too few fields", tsv2, "03/01/2000\n", "\n",
       notADate(1, "\"03/01/2000\"", "the record has no field 2, only 1")},
      {"an empty field", tsv2, "x\t\ty\n", "\n", notADate(1, "\"\"", emptyField)},
      {"a field that is no date", tsv2, "x\t1/1/2000\n", "\n",
       notADate(1, "\"1/1/2000\"", notTheForm)},
      {"CR LF after the last field", comma2, "x,03/01/2000\r\n", "61\n", ""},
      {"CR LF after the first", comma1, "03/01/2000,x\r\n", "61\n", ""},
      {"a CR inside a field that is not last", comma1, "03/01/2000\r,x\n", "\n",
       notADate(1, "\"03/01/2000\\r\"", yearNotDigits)},
      {"without CSV a quote is a byte", fieldSettings(1, '\t'), "\"03/01/2000\"\tx\n", "\n",
       notADate(1, "\"\\\"03/01/2000\\\"\"", notTheForm)},
      {"a date in quotes", csv1, "\"03/01/2000\",x\n", "61\n", ""},
      {"the delimiter inside quotes", csv2, "\"Smith, John\",03/01/2000\n", "61\n", ""},
      {"\"\" inside quotes", csv2, "\"a \"\"b\"\"\",12/31/2000\n", "366\n", ""},
      {"\"\" in the date's field", csv1, "\"03/01/2000\"\"\",x\n", "\n",
       notADate(1, "\"03/01/2000\\\"\"", yearNotDigits)},
      {"a record over two lines", csv2, "\"a\nb\",03/01/2000\n12/31/2000,bad\n", "61\n\n",
       notADate(3, "\"bad\"", notTheForm)},
      {"the line where a record starts", csv2, "\"a\r\nb\",bad\n", "\n",
       notADate(1, "\"bad\"", notTheForm)},
      {"a line break in the date's field", csv1, "\"03/01\n/2000\",x\n", "\n",
       notADate(1, "\"03/01\\x0a/2000\"", notTheForm)},
      {"quotes open at the end", csv2, "03/01/2000,\"abc\nde", "\n",
       notADate(1, "\"03/01/2000,\\\"abc\\x0ade\"", quotesOpen)},
      {"quotes open at the end, after a CR", csv1, "03/01/2000,\"a\r", "\n",
       notADate(1, "\"03/01/2000,\\\"a\\r\"", quotesOpen)},
      {"and paired: the CR inside them is passed on", csv1Paired, "03/01/2000,\"a\r",
       "03/01/2000,\"a\r,\n", notADate(1, "\"03/01/2000,\\\"a\\r\"", quotesOpen)},
      {"a quote inside an unquoted field is a byte", csv2, "5\" tall,03/01/2000\n", "61\n", ""},
      {"bytes after closing quotes", csv1, "\"03/01/2000\"x,1\n", "\n",
       notADate(1, "\"03/01/2000x\"", yearNotDigits)},
      {"a quote after closing quotes and bytes", csv2, "\"a\"b\"c,03/01/2000\n", "61\n", ""},
      {"quotes around nothing", csv2, "\"\",03/01/2000,\"\"\n", "61\n", ""},
      {"an empty quoted field", csv3, "a,b,\"\"\n", "\n", notADate(1, "\"\"", emptyField)},
      {"another delimiter", semicolon2, "a,b;\"12/31/-1\";c\r\n", "366\n", ""},
      {"too few fields with quotes", csv3, "\"a,b\",c\n", "\n",
       notADate(1, "\"\\\"a,b\\\",c\"", "the record has no field 3, only 2")},
      // Records that begin with the commonest date shape, which only a
      // delimiter that no such date holds lets a fast reading take; the no
      // dates more than the little room below holds messages for.
      {"a digit as the delimiter", fieldSettings(1, '9'), repeated("03/01/20999x\n", 40),
       repeated("61\n", 40), ""},
      {"a slash as the delimiter", fieldSettings(1, '/'), repeated("03/01/2000/x\n", 40),
       repeated("\n", 40), onEachLine(40, "\"03\"", notTheForm)},
      {"dates first that are none", csv1, repeated("02/29/2001,x\n", 40), repeated("\n", 40),
       onEachLine(40, "\"02/29/2001\"", "2001 is not a leap year: February has 28 days")},
      {"dates first, every other one none", csv1, repeated("02/29/2001,x\n12/31/2000,x\n", 20),
       repeated("\n366\n", 20),
       onEachLine(40, "\"02/29/2001\"", "2001 is not a leap year: February has 28 days", 2)},
  };
  std::string tail;
  for (int i = 0; i < 20; ++i) tail += "12/31/2000,\"Main St, 4\",2.50\n";
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(expectAtEveryCut(c));
    if (!c.input.ends_with('\n') || c.settings.delimiter != ',') continue;
    // Before and after records that the fast readings take.
    ReadSetup setup;
    setup.settings = c.settings;
    const std::size_t tailLine =
        static_cast<std::size_t>(std::count(tail.begin(), tail.end(), '\n'));
    const auto answersOfTail = [&](std::size_t field) {
      std::string answers;
      for (std::size_t i = 0; i < tailLine; ++i) answers += field == 1 ? "366\n" : "\n";
      return answers;
    };
    const Read after = readWhole(c.input + tail, setup);
    EXPECT_EQ(after.answers, c.answers + answersOfTail(c.settings.field)) << c.what;
    EXPECT_TRUE(after.messages.starts_with(c.messages)) << c.what;
    const Read before = readWhole(tail + c.input + tail, setup);
    EXPECT_TRUE(before.answers.starts_with(answersOfTail(c.settings.field) + c.answers)) << c.what;
  }
}

// The header and the byte-order mark, in every mode: a header is answered
// "day" and is no record that fails; a byte-order mark at the very start
// is no part of the first text, and pair mode passes it on; anywhere else
// it is data.
TEST(ReadChunk, TakesAHeaderAndAByteOrderMark) {
  const std::string bom = "\xef\xbb\xbf";
  ReaderSettings header;
  header.header = true;
  ReaderSettings pairedHeader = header;
  pairedHeader.pair = true;
  ReaderSettings csvHeader = fieldSettings(1, ',', true);
  csvHeader.header = true;
  csvHeader.pair = true;
  ReaderSettings paired;
  paired.pair = true;
  const SettingsCase cases[] = {
      {"a header", header, "date\n03/01/2000\nbad\n", "day\n61\n\n",
       notADate(3, "\"bad\"", notTheForm)},
      {"a header, paired", pairedHeader, "date\r\n03/01/2000\n", "date\tday\r\n03/01/2000\t61\n",
       ""},
      {"a CSV header over two lines", csvHeader, "\"the\ndate\",x\n03/01/2000,y\n",
       "\"the\ndate\",x,day\n03/01/2000,y,61\n", ""},
      {"a CSV header whose quotes the end leaves open after a CR", csvHeader, "\"x\r",
       "\"x\r,day\n", ""},
      {"a header alone", header, "03/01/2000", "day\n", ""},
      {"no header in an empty input", header, "", "", ""},
      {"a byte-order mark", {}, bom + "03/01/2000\n", "61\n", ""},
      {"a byte-order mark, paired", paired, bom + "03/01/2000\n", bom + "03/01/2000\t61\n", ""},
      {"a byte-order mark before quotes", fieldSettings(1, ',', true), bom + "\"03/01/2000\",x\n",
       "61\n", ""},
      {"a byte-order mark before a header", csvHeader, bom + "date\n03/01/2000\n",
       bom + "date,day\n03/01/2000,61\n", ""},
      {"a byte-order mark alone, passed on", paired, bom, bom, ""},
      {"a byte-order mark, then an empty line",
       {},
       bom + "\n",
       "\n",
       notADate(1, "\"\"", emptyLine)},
      {"a byte-order mark later is data",
       {},
       "03/01/2000\n" + bom + "03/01/2000\n",
       "61\n\n",
       notADate(2, "\"\\xef\\xbb\\xbf03/01/2000\"", notTheForm)},
      {"two of them",
       {},
       bom + bom + "03/01/2000\n",
       "\n",
       notADate(1, "\"\\xef\\xbb\\xbf03/01/2000\"", notTheForm)},
      {"the start of one is data", paired,
       "\xef\xbb"
       "03/01/2000\n\xef",
       "\xef\xbb"
       "03/01/2000\t\n\xef\t\n",
       notADate(1,
                "\"\\xef\\xbb"
                "03/01/2000\"",
                notTheForm) +
           notADate(2, "\"\\xef\"", notTheForm)},
      {"the start of one, alone", {}, "\xef\xbb", "\n", notADate(1, "\"\\xef\\xbb\"", notTheForm)},
      {"its first byte alone is data",
       {},
       "\xef"
       "03/01/2000\n",
       "\n",
       notADate(1,
                "\"\\xef"
                "03/01/2000\"",
                notTheForm)},
      {"its first byte, then the end", {}, "\xef", "\n", notADate(1, "\"\\xef\"", notTheForm)},
      {"a byte-order mark before many lines, paired", paired, bom + repeated("03/01/2000\n", 4),
       bom + repeated("03/01/2000\t61\n", 4), ""},
  };
  for (const auto& c : cases) {
    ReadSetup setup;
    setup.settings = c.settings;
    const Read expected = readOf(c.answers, c.messages);
    for (std::size_t i = 0; i <= c.input.size(); ++i) {
      for (std::size_t j = i; j <= c.input.size(); ++j) {
        ASSERT_EQ(readInPieces(c.input, {i, j}, setup), expected)
            << c.what << ", cut at " << i << " and " << j;
      }
    }
  }
}

// A format compiled for the tests, and settings that read under it.
DateFormat compiledFormat(const std::string& text) {
  DateFormat format;
  EXPECT_EQ(compileFormat(text, format).fault, FormatFault::none) << text;
  return format;
}
ReaderSettings under(const DateFormat& format, std::string_view shown,
                     ReaderSettings settings = {}) {
  settings.format = &format;
  settings.shownFormat = shown;
  return settings;
}

// Dates under a format, in lines and in fields: one- and two-digit fields,
// the commonest text of the format, month names, the form broken and the
// calendar's rules, pair mode keeping CR LF. Each is read with a cut at
// every place, which leaves records to the slow reading; the fast readings
// are held equal to it below.
TEST(ReadChunk, ReadsDatesUnderAFormat) {
  const DateFormat iso = compiledFormat("%Y-%m-%d");
  const DateFormat us = compiledFormat("%m/%d/%Y");
  const DateFormat european = compiledFormat("%d.%m.%Y");
  const DateFormat names = compiledFormat("%d %b %Y");
  ReaderSettings paired;
  paired.pair = true;
  const SettingsCase cases[] = {
      {"ISO lines", under(iso, "%Y-%m-%d"), "2023-03-07\n2023-3-7\n2023-02-29\n0000-01-01\n",
       "66\n66\n\n\n",
       notADate(3, "\"2023-02-29\"", "2023 is not a leap year: February has 28 days") +
           notADate(4, "\"0000-01-01\"", "there is no year 0")},
      {"one or two digits of month and day", under(us, "%m/%d/%Y"),
       "3/7/2023\n12/25/2023\r\n03/07/2023\n1/1/-1\n2/29/1900\n", "66\n359\n66\n1\n60\n", ""},
      {"the date text", under(us, "%m/%d/%Y"), "03/01/2000\n003/01/2000\n", "61\n\n",
       notADate(2, "\"003/01/2000\"",
                "not of the form %m/%d/%Y: the month is not one or two digits")},
      {"the form broken", under(european, "%d.%m.%Y"), "07.03.2023\n07/03/2023\n", "66\n\n",
       notADate(2, "\"07/03/2023\"", "not of the form %d.%m.%Y: no \".\" after the day")},
      {"month names", under(names, "%d %b %Y"), "7 Mar 2023\n07 mar 2023\n7 Mrz 2023\n",
       "66\n66\n\n",
       notADate(3, "\"7 Mrz 2023\"",
                "not of the form %d %b %Y: the month is not an English month's name")},
      {"paired, CR LF kept", under(iso, "%Y-%m-%d", paired), "2023-03-07\r\nx\r\n2023-3-7\n",
       "2023-03-07\t66\r\nx\t\r\n2023-3-7\t66\n",
       notADate(2, "\"x\"",
                "not of the form %Y-%m-%d: the year is not digits after an optional minus")},
      {"a CSV field", under(iso, "%Y-%m-%d", fieldSettings(1, ',', true)),
       "2023-03-07,\"a, b\"\n\"2023-3-7\",c\n2023-13-01,d\n", "66\n66\n\n",
       notADate(3, "\"2023-13-01\"", "there is no month 13")},
      {"the second field", under(european, "%d.%m.%Y", fieldSettings(2, ';')),
       "a;7.3.2023\nb;07.03.2023;c\n", "66\n66\n", ""},
      {"an empty field", under(european, "%d.%m.%Y", fieldSettings(2, ';')), "a;\n", "\n",
       notADate(1, "\"\"", emptyField)},
  };
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(expectAtEveryCut(c));
  }
}

// Formats tried in turn, in lines and in fields: each text read under the
// first that gives it a day, whichever reading takes it, and a text that
// none takes named with the reason of the one that read it furthest (ties:
// the first). Each is read whole and with a cut at every place.
TEST(ReadChunk, TriesFormatsInTurn) {
  const DateFormat formats[] = {compiledFormat("%d/%m/%Y"), compiledFormat("iso"),
                                compiledFormat("%m/%d/%Y"), compiledFormat("%d %b %Y")};
  const std::string_view shown[] = {"%d/%m/%Y", "iso", "%m/%d/%Y", "%d %b %Y"};
  ReaderSettings tried;
  tried.format = formats;
  tried.shownFormat = shown[0];
  tried.formatCount = 4;
  tried.shownFormats = shown;
  ReaderSettings fields = tried;
  fields.field = 2;
  fields.delimiter = ',';
  fields.csv = true;
  ReaderSettings paired = tried;
  paired.pair = true;
  const SettingsCase cases[] = {
      {"lines", tried,
       "01/03/2024\n2023-03-07T14:30:00Z\n12/25/2023\n7 March 2023\n1/2/2023\n13/13/2023\n"
       "2023-03-07T24:00\n7 Mrz 2023\n3/7/23\n",
       "61\n66\n359\n66\n32\n\n\n\n\n",
       notADate(6, "\"13/13/2023\"", "there is no month 13") +
           notADate(7, "\"2023-03-07T24:00\"", "the hour is 24: at most 23") +
           notADate(8, "\"7 Mrz 2023\"",
                    "not of the form %d %b %Y: the month is not an English month's name") +
           notADate(9, "\"3/7/23\"",
                    "not of the form %d/%m/%Y: a year of two digits, whose century is unsaid: "
                    "%Y takes four or more")},
      {"fields", fields, "a,01/03/2024\nb,\"2023-03-07\"\nc,12/25/2023\r\nd,x\n", "61\n66\n359\n\n",
       notADate(4, "\"x\"", "not of the form %d/%m/%Y: the day is not one or two digits")},
      {"runs of the first's commonest text, another's dates", tried,
       repeated("12/31/2023\n", 9) + repeated("31/12/2023\n", 9) +
           repeated("31/12/2023\n12/31/2023\n", 5),
       repeated("365\n", 28), ""},
      {"paired, many alike", paired, repeated("2023-03-07\n", 9) + repeated("3/13/2023\n", 5),
       repeated("2023-03-07\t66\n", 9) + repeated("3/13/2023\t72\n", 5), ""},
  };
  for (const auto& c : cases) {
    ReadSetup setup;
    setup.settings = c.settings;
    const Read expected = readOf(c.answers, c.messages);
    ASSERT_EQ(readWhole(c.input, setup), expected) << c.what;
    for (std::size_t i = 0; i <= c.input.size(); ++i) {
      ASSERT_EQ(readInPieces(c.input, {i}, setup), expected) << c.what << ", cut at " << i;
    }
  }
}

// An output format, made once for a test.
const OutputFormat* outputFormat(const char* text);

// Under a format the fast readings give what the slow reading gives, on
// lines of every kind of month, day and year text, in runs of the commonest
// text and one by one, ending in LF and CR LF: read whole, and a byte at a
// time, which leaves every record to the slow reading. The formats: one
// whose commonest text is not a date text's, one whose is, one with
// literals before and after, and one with a month's name; the answers as
// the days' texts, and whole lines under output formats of the year and
// the day, of the date, and of the day alone too long for a word.
TEST(ReadChunk, FormatReadingsGiveWhatTheSlowOneGives) {
  const OutputFormat* const outputs[] = {nullptr, outputFormat("%Y-%j"), outputFormat("%F"),
                                         outputFormat("day %-j")};
  const struct {
    const char* format;
    std::string (*text)(const std::string& month, const std::string& day, const std::string& year);
  } layouts[] = {
      {"%Y-%m-%d", [](auto& m, auto& d, auto& y) { return y + "-" + m + "-" + d; }},
      {"%m/%d/%Y", [](auto& m, auto& d, auto& y) { return m + "/" + d + "/" + y; }},
      {"[%d.%m.%Y]", [](auto& m, auto& d, auto& y) { return "[" + d + "." + m + "." + y + "]"; }},
      {"%d %b %Y",
       [](auto& m, auto& d, auto& y) {
         const char* const names[] = {"jan", "Feb", "MAR", "Apr", "May", "Jun", "Jul",
                                      "Aug", "Sep", "Oct", "Nov", "DEC", "Foo"};
         return d + " " + names[std::stoi(m) % 13] + " " + y;
       }},
      {"%Y-%m-%dT%H:%M:%S%z",
       [](auto& m, auto& d, auto& y) { return y + "-" + m + "-" + d + "T14:30:00Z"; }},
      {"%Y-%m-%d %I:%M %p",
       [](auto& m, auto& d, auto& y) { return y + "-" + m + "-" + d + "  2:30 pm"; }},
  };
  for (const auto& layout : layouts) {
    const DateFormat format = compiledFormat(layout.format);
    std::string lines;
    std::size_t count = 0;
    for (const char* year : {"2000", "2001", "1900", "-1", "0000", "99999", "1000000000"}) {
      for (const char* month : {"1", "02", "2", "12", "13", "00"}) {
        for (const char* day : {"1", "01", "29", "30", "31", "0"}) {
          const std::string text = layout.text(month, day, year);
          const char* const end = count % 3 == 0 ? "\r\n" : "\n";
          // Now and then four alike, for a run.
          for (int i = count % 5 == 0 ? 4 : 1; i > 0; --i) lines += text + end;
          ++count;
        }
      }
    }
    for (const bool pair : {false, true}) {
      // The whole line, the first field of a CSV record, and the second.
      std::string firstFields;
      std::string secondFields;
      for (std::size_t at = 0, lf; (lf = lines.find('\n', at)) != std::string::npos; at = lf + 1) {
        const std::string line = lines.substr(at, lf - at);
        const bool crlf = line.ends_with('\r');
        const std::string text = line.substr(0, line.size() - crlf);
        firstFields += text + ",\"a, b\",1" + (crlf ? "\r\n" : "\n");
        secondFields += "x," + text + (crlf ? "\r\n" : "\n");
      }
      ReaderSettings whole;
      whole.pair = pair;
      ReaderSettings first = fieldSettings(1, ',', true);
      first.pair = pair;
      ReaderSettings second = fieldSettings(2, ',', true);
      second.pair = pair;
      std::vector<std::pair<ReaderSettings, const std::string*>> readings = {
          {whole, &lines}, {first, &firstFields}, {second, &secondFields}};
      for (const OutputFormat* const output : outputs) {
        if (output == nullptr) continue;
        ReaderSettings laidOut = whole;
        laidOut.output = output;
        readings.push_back({laidOut, &lines});
      }
      for (const auto& [settings, input] : readings) {
        ReadSetup setup;
        setup.settings = under(format, layout.format, settings);
        const Read fast = readWhole(*input, setup);
        std::vector<std::size_t> everyByte;
        for (std::size_t i = 1; i < input->size(); ++i) everyByte.push_back(i);
        ASSERT_EQ(fast, readInPieces(*input, everyByte, setup))
            << layout.format << (pair ? ", paired" : "") << ", field " << settings.field
            << (settings.output != nullptr ? ", an output format" : "");
        EXPECT_GT(fast.answers.size(), 2 * count) << layout.format;  // dates among them
      }
    }
  }
}

// Timestamps of the common shapes of their format, read off their bytes in
// whole lines and as the first field of records without quotes (a log's
// lines, some longer than the bytes that reading looks at), against the
// slow reading byte by byte: as written and in UTC, plain and paired, LF
// and CR LF, with the values that are left to the long way among them.
TEST(ReadChunk, TimestampReadingsGiveWhatTheSlowOneGives) {
  const char* const formats[] = {"iso", "%Y-%m-%dT%H:%M:%S%z", "%Y-%m-%d %H:%M:%S.%f"};
  const char* const stamps[] = {
      "2023-03-07T14:30:00Z",
      "2023-12-31T23:30:00.123-01:00",
      "2024-01-01T00:30:00+01:00",
      "2023-03-07T24:30:00Z",
      "2023-02-29T14:30:00Z",
      "2023-03-07T14:30:00.123456Z",
      "2023-03-07T14:30:00.123Z",
      "2023-03-07T14:30:00,123+24:00",
      "2023-03-07 14:30:00.123",
      "2023-03-07 14:30:00.123456",
      "2023-03-07T14:30:00+05:30",
      "2023-03-07T14:30:60Z",
      "2023-03-07",
      "2023-03-07T14:30:00z",
      "0999-12-31T23:59:59-23:59",
      "2023-13-07T14:30:00Z",
      "9999-12-31T23:30:00-01:00",
      "2023-03-07T14:30:00.123+01:00x",
  };
  const std::string tails[] = {"", " INFO web.1 GET /api/v1/orders/12802 200 676ms user=u0257",
                               " " + std::string(90, 'x'), " x"};
  for (const char* shown : formats) {
    for (const bool inUtc : {false, true}) {
      DateFormat format = compiledFormat(shown);
      format.inUtc = inUtc;
      std::string lines;
      std::string records;
      std::size_t count = 0;
      for (const char* stamp : stamps) {
        for (const std::string& tail : tails) {
          const char* const end = count % 3 == 0 ? "\r\n" : "\n";
          if (tail.empty()) lines += stamp + std::string(end);
          records += stamp + tail + end;
          ++count;
        }
      }
      for (const bool pair : {false, true}) {
        ReaderSettings whole;
        whole.pair = pair;
        ReaderSettings first = fieldSettings(1, ' ');
        first.pair = pair;
        const std::pair<ReaderSettings, const std::string*> readings[] = {{whole, &lines},
                                                                          {first, &records}};
        for (const auto& [settings, input] : readings) {
          ReadSetup setup;
          setup.settings = under(format, shown, settings);
          const Read fast = readWhole(*input, setup);
          std::vector<std::size_t> everyByte;
          for (std::size_t i = 1; i < input->size(); ++i) everyByte.push_back(i);
          ASSERT_EQ(fast, readInPieces(*input, everyByte, setup))
              << shown << (inUtc ? " in UTC" : "") << (pair ? ", paired" : "") << ", field "
              << settings.field;
        }
      }
    }
  }
}

// A column named: in each input the first field of the header whose text,
// less its quotes, is the name gives the field; the byte-order mark and the
// CR before the LF are no part of it. An input whose header has no such
// field is read no more, and nothing of it is answered; in pair mode the
// header is held back until it names the column.
TEST(ReadChunk, FindsTheColumnNamedInTheHeader) {
  const std::string bom = "\xef\xbb\xbf";
  ReaderSettings named = fieldSettings(0, ',', true);
  named.header = true;
  named.column = "date";
  ReaderSettings paired = named;
  paired.pair = true;
  ReaderSettings tsv = named;
  tsv.csv = false;
  tsv.delimiter = '\t';
  ReaderSettings renamed = named;
  renamed.answerName = "doy";
  const struct {
    const char* what;
    ReaderSettings settings;
    std::string input;
    std::string answers;
    InputFault fault;
  } cases[] = {
      {"the third column", named, "id,store,date\n1,a,03/01/2000\n2,b,bad\n", "day\n61\n\n",
       InputFault::none},
      {"in quotes", named, "id,\"date\"\n1,03/01/2000\n", "day\n61\n", InputFault::none},
      {"partly in quotes", named, "\"da\"te,x\n03/01/2000,y\n", "day\n61\n", InputFault::none},
      {"the first of two", named, "date,date\n03/01/2000,x\n", "day\n61\n", InputFault::none},
      {"after a byte-order mark", named, bom + "date,x\n03/01/2000,y\n", "day\n61\n",
       InputFault::none},
      {"last, before CR LF", named, "x,date\r\n1,03/01/2000\r\n", "day\n61\n", InputFault::none},
      {"not a part of another", named, "dates,date\n12/31/2000,03/01/2000\n", "day\n61\n",
       InputFault::none},
      {"a header alone", named, "x,date", "day\n", InputFault::none},
      {"no header at all", named, "", "", InputFault::none},
      {"the case counts", named, "Date\n03/01/2000\n", "", InputFault::noColumn},
      {"no such column", named, "a,b\n03/01/2000,x\n", "", InputFault::noColumn},
      {"no such column in a header alone", named, "a,b", "", InputFault::noColumn},
      {"paired", paired, "x,date\r\n1,03/01/2000\r\n", "x,date,day\r\n1,03/01/2000,61\r\n",
       InputFault::none},
      {"paired, after a byte-order mark", paired, bom + "date\n03/01/2000\n",
       bom + "date,day\n03/01/2000,61\n", InputFault::none},
      {"paired, no such column", paired, bom + "x,y\n1,2\n", "", InputFault::noColumn},
      {"paired, a byte-order mark alone", paired, bom, bom, InputFault::none},
      {"without CSV quotes are bytes", tsv, "\"date\"\tdate\n1\t03/01/2000\n", "day\n61\n",
       InputFault::none},
      {"the answers' column named", renamed, "date\n03/01/2000\n", "doy\n61\n", InputFault::none},
  };
  for (const auto& c : cases) {
    ReadSetup setup;
    setup.settings = c.settings;
    Read expected = readOf(c.answers, "");
    expected.rejected = static_cast<std::uint64_t>(c.answers.ends_with("\n\n"));
    expected.messages = expected.rejected != 0 ? notADate(3, "\"bad\"", notTheForm) : "";
    expected.fault = c.fault;
    for (std::size_t i = 0; i <= c.input.size(); ++i) {
      for (std::size_t j = i; j <= c.input.size(); ++j) {
        ASSERT_EQ(readInPieces(c.input, {i, j}, setup), expected)
            << c.what << ", cut at " << i << " and " << j;
      }
    }
  }
  // Each input's header gives its own field, and one without the column
  // leaves the next one to be read.
  ReadSetup setup;
  setup.settings = named;
  EXPECT_EQ(readInputs({"date,x\n03/01/2000,a\n", "x,date\nb,12/31/2000\n", "x,y\n1,2\n",
                        "date\n01/01/2000\n"},
                       {}, setup),
            readOf("day\n61\nday\n366\nday\n1\n", ""));
  // A header held back is held whole, up to a bound.
  setup.settings = paired;
  const std::string wide = "x," + std::string(longestHeldHeader - 7, 'a') + ",date\r\n";
  ASSERT_EQ(wide.size(), longestHeldHeader + 2);
  const std::string answered = readWhole(wide + "b,c,03/01/2000\n", setup).answers;
  EXPECT_TRUE(answered == wide.substr(0, wide.size() - 2) + ",day\r\nb,c,03/01/2000,61\n")
      << answered.size() << " bytes answered";
  const Read tooWide = readWhole("a" + wide + "b,c,03/01/2000\n", setup);
  EXPECT_EQ(tooWide.answers.size(), 0u);
  EXPECT_EQ(tooWide.fault, InputFault::headerTooLong);
  // Long fields of a header: the bound holds only until the column is
  // named, and a field longer than a text may be is no name, even where its
  // first bytes, kept for a message, are the name.
  const std::string after = ",x," + std::string(200000, 'a') + "\r\n";
  const std::string longest(131073, 'a');
  ReaderSettings longName = named;
  longName.column = std::string_view(longest).substr(0, 64);
  const struct {
    const char* what;
    ReaderSettings settings;
    std::string header;
    std::string row;
    std::string answers;
  } longFields[] = {
      {"named first, then far more than the bound", paired, "date" + after, "03/01/2000,b\n",
       "date" + after.substr(0, after.size() - 2) + ",day\r\n03/01/2000,b,61\n"},
      {"after a field longer than a text", named, longest + ",date\n", "b,03/01/2000\n",
       "day\n61\n"},
      {"after a field whose head is the name", longName,
       longest + "," + longest.substr(0, 64) + "\n", "b,03/01/2000\n", "day\n61\n"},
  };
  for (const auto& c : longFields) {
    setup.settings = c.settings;
    const std::string input = c.header + c.row;
    for (const std::size_t cut : {std::size_t{1}, std::size_t{5}, std::size_t{70000}}) {
      const Read read = readInPieces(input, {cut}, setup);
      EXPECT_TRUE(read.answers == c.answers)
          << c.what << ", cut at " << cut << ": " << read.answers.size() << " bytes answered";
      EXPECT_EQ(read.fault, InputFault::none) << c.what;
    }
  }
}

// The message for a date field of line `number` of the input "in", where
// several fields hold a date.
std::string notADateIn(std::uint64_t number, const std::string& field, const std::string& shown,
                       const std::string& reason) {
  return "ordivex-batch: in:" + std::to_string(number) + ": field " + field +
         ": not a date: " + shown + " (" + reason + ")\n";
}

// Several fields of each record hold a date: each is judged, and the
// record's answers are written on one line in the order the fields were
// given, between delimiters; a field that is no date has an empty answer
// and a message that names it.
TEST(ReadChunk, AnswersEachDateFieldOfARecord) {
  static constexpr DateField third[] = {{3, {}}};
  static constexpr DateField first[] = {{1, {}}};
  static constexpr DateField second[] = {{2, {}}};
  static constexpr DateField secondAndFourth[] = {{2, {}}, {4, {}}};
  static constexpr DateField ship[] = {{0, "ship"}};
  ReaderSettings oneAndThree = fieldSettings(1, '\t');
  oneAndThree.moreFields = third;
  ReaderSettings threeAndOne = fieldSettings(3, '\t');
  threeAndOne.moreFields = first;
  ReaderSettings csvOneAndThree = fieldSettings(1, ',', true);
  csvOneAndThree.moreFields = third;
  ReaderSettings csvOneAndTwo = fieldSettings(1, ',', true);
  csvOneAndTwo.moreFields = second;
  ReaderSettings paired = csvOneAndTwo;
  paired.pair = true;
  ReaderSettings four = fieldSettings(3, ',');
  four.moreFields = secondAndFourth;
  ReaderSettings named = fieldSettings(0, ',', true);
  named.column = "order";
  named.moreFields = ship;
  named.header = true;
  named.pair = true;
  named.answerName = "order_day,ship_day";
  ReaderSettings mixed = named;
  mixed.column = {};
  mixed.field = 1;
  mixed.answerName = "1_day,ship_day";
  const std::string badFeb = "\"02/30/2000\"";
  const SettingsCase cases[] = {
      {"fields 1 and 3", oneAndThree, "03/01/2000\tx\t12/31/2000\n", "61\t366\n", ""},
      {"in the order given", threeAndOne, "03/01/2000\tx\t12/31/2000\n", "366\t61\n", ""},
      {"three fields, the first given in the middle", four, "x,03/01/2000,12/31/2000,01/01/2000\n",
       "366,61,1\n", ""},
      {"one that is no date", threeAndOne, "02/30/2000\tx\t12/31/2000\n", "366\t\n",
       notADateIn(1, "1", badFeb, "February has 29 days")},
      {"both no date", oneAndThree, "02/30/2000\tx\tbad\n", "\t\n",
       notADateIn(1, "1", badFeb, "February has 29 days") +
           notADateIn(1, "3", "\"bad\"", notTheForm)},
      {"a record without the last", oneAndThree, "03/01/2000\tx\n", "61\t\n",
       notADateIn(1, "3", "\"03/01/2000\\tx\"", "the record has no field 3, only 2")},
      {"a CR ends only the last field", csvOneAndTwo, "03/01/2000,12/31/2000\r\n", "61,366\n", ""},
      {"a CR inside the first", csvOneAndTwo, "03/01/2000\r,12/31/2000\n", ",366\n",
       notADateIn(1, "1", "\"03/01/2000\\r\"", yearNotDigits)},
      {"quotes over two lines between them", csvOneAndThree,
       "\"03/01/2000\",\"a,\nb\",\"12/31/2000\"\n02/29/2001,x,01/01/2000\n", "61,366\n,1\n",
       notADateIn(3, "1", "\"02/29/2001\"", "2001 is not a leap year: February has 28 days")},
      {"quotes open at the end: one message", csvOneAndTwo, "03/01/2000,\"ab", ",\n",
       notADate(1, "\"03/01/2000,\\\"ab\"", quotesOpen)},
      {"paired", paired, "03/01/2000,12/31/2000\r\nbad,01/01/2000\n",
       "03/01/2000,12/31/2000,61,366\r\nbad,01/01/2000,,1\n",
       notADateIn(2, "1", "\"bad\"", notTheForm)},
      {"columns named in the header", named, "id,ship,order\r\n1,03/02/2000,03/01/2000\r\n",
       "id,ship,order,order_day,ship_day\r\n1,03/02/2000,03/01/2000,61,62\r\n", ""},
      {"a number and a column", mixed, "03/01/2000,ship\n12/31/2000,bad\n",
       "03/01/2000,ship,1_day,ship_day\n12/31/2000,bad,366,\n",
       notADateIn(2, "ship", "\"bad\"", notTheForm)},
  };
  for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(expectAtEveryCut(c));
  // The first column missing from a header is the one named.
  ReadSetup setup;
  setup.settings = named;
  const std::string onlyOrder = "order,x\n03/01/2000,y\n";
  LineReader reader;
  reader.settings = named;
  ASSERT_TRUE(reserveRoom(reader, 2));
  Read read;
  readInput(reader, onlyOrder, {}, read);
  EXPECT_EQ(read.fault, InputFault::noColumn);
  EXPECT_EQ(reader.input.missingColumn, 1u);
  EXPECT_EQ(read.answers, "");
}

// A field whose text is one of the --null texts has an empty answer and no
// message, and is no record that fails; with CSV the empty text is NULL only
// where not even quotes were written, as PostgreSQL's COPY writes them.
TEST(ReadChunk, TakesNullsForNoValue) {
  static constexpr std::string_view empty[] = {""};
  static constexpr std::string_view postgres[] = {"\\N"};
  static constexpr std::string_view both[] = {"NULL", ""};
  static constexpr DateField third[] = {{3, {}}};
  ReaderSettings csvEmpty = fieldSettings(1, ',', true);
  csvEmpty.nulls = empty;
  ReaderSettings tsvEmpty = fieldSettings(2, '\t');
  tsvEmpty.nulls = empty;
  ReaderSettings csvPostgres = fieldSettings(2, ',', true);
  csvPostgres.nulls = postgres;
  ReaderSettings tsvPostgres = fieldSettings(1, '\t');
  tsvPostgres.nulls = postgres;
  ReaderSettings lines;
  lines.nulls = both;
  ReaderSettings twoFields = csvEmpty;
  twoFields.moreFields = third;
  twoFields.pair = true;
  const SettingsCase cases[] = {
      {"an empty field", csvEmpty, ",x\n03/01/2000,y\n", "\n61\n", ""},
      {"an empty last field, before CR LF", tsvEmpty, "x\t\r\n", "\n", ""},
      {"\"\" is an empty text", csvEmpty, "\"\",x\n", "\n", notADate(1, "\"\"", emptyField)},
      {"\"\" is an empty text before CR LF too", csvEmpty, "\"\"\r\n", "\n",
       notADate(1, "\"\"", emptyField)},
      {"a field that is missing is still named", tsvEmpty, "x\n", "\n",
       notADate(1, "\"x\"", "the record has no field 2, only 1")},
      {"\\N", tsvPostgres, "\\N\tx\n\\N \tx\n", "\n\n", notADate(2, "\"\\\\N \"", notTheForm)},
      {"\\N in quotes", csvPostgres, "a,\"\\N\"\na,\n", "\n\n", notADate(2, "\"\"", emptyField)},
      {"whole lines", lines, "NULL\n\n03/01/2000\nnull\n", "\n\n61\n\n",
       notADate(4, "\"null\"", notTheForm)},
      {"among several fields", twoFields, ",x,03/01/2000\n03/01/2000,y,\"\"\n",
       ",x,03/01/2000,,61\n03/01/2000,y,\"\",61,\n", notADateIn(2, "3", "\"\"", emptyField)},
      {"many lines", csvEmpty, repeated("03/01/2000,x\n,y\n", 30), repeated("61\n\n", 30), ""},
  };
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(expectAtEveryCut(c));
    const Read read = readWhole(c.input, {c.settings});
    EXPECT_EQ(read.rejected,
              static_cast<std::uint64_t>(std::count(c.messages.begin(), c.messages.end(), '\n')))
        << c.what;
  }
}

// The fast readings of fields take the --null texts as the slow reading
// does: every text of up to four bytes of quotes, delimiters, CR, a
// backslash and letters, as field 1 and as field 2, with CSV quotes and
// without, and a text longer than a date may be; each record read with
// bytes enough after it for a window, and cut one byte into it. A --null
// text that is a date is the slow reading's, as is every record then.
TEST(ReadChunk, FastFieldReadingsTakeNullsAsTheSlowOneDoes) {
  static constexpr std::string_view nulls[] = {"", "\\N", "\"", "NN"};
  const std::string alphabet = "\",\\Nx\r";
  std::vector<std::string> texts = {""};
  for (std::size_t size = 1, from = 0; size <= 4; ++size) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i) {
      for (const char c : alphabet) texts.push_back(texts[i] + c);
    }
    from = to;
  }
  std::string filler;
  for (int i = 0; i < 8; ++i) filler += "12/31/2000,\"a\"\n";
  for (const bool csv : {true, false}) {
    const struct {
      std::uint64_t field;
      std::string before;
      std::string after;
    } shapes[] = {{1, "", ",x"}, {2, "y,", ",03/01/2000"}, {2, "y,", ""}};
    for (const auto& shape : shapes) {
      for (const std::size_t maxLength : {std::size_t{40}, std::size_t{1}}) {
        ReadSetup setup;
        setup.settings = fieldSettings(shape.field, ',', csv);
        setup.settings.nulls = nulls;
        setup.settings.maxLength = maxLength;
        setup.answerRoom = setup.messageRoom = 4096;
        for (std::size_t t = 0; t < texts.size(); t += proofStride) {
          const std::string record = shape.before + texts[t] + shape.after;
          const std::string input = record + "\n" + filler;
          for (const bool pair : {true, false}) {
            setup.settings.pair = pair;
            ASSERT_EQ(readWhole(input, setup), readInPieces(input, {1}, setup))
                << "record \"" << record << "\", field " << shape.field << (csv ? ", CSV" : "")
                << ", longest " << maxLength << (pair ? ", paired" : "");
          }
        }
      }
    }
  }
  // Hand-checked: the empty field unquoted, \N quoted or not, and "" named.
  ReadSetup setup;
  setup.settings = fieldSettings(2, ',', true);
  setup.settings.nulls = nulls;
  const std::string dates = repeated("x,12/31/2000\n", 8);
  const std::string input = "a,,x\nb,\"\\N\",x\nc,\\N\nd,\"\"\ne,03/01/2000\n" + dates;
  const Read whole = readWhole(input, setup);
  EXPECT_EQ(whole.answers, "\n\n\n\n61\n" + repeated("366\n", 8));
  EXPECT_EQ(whole.rejected, 1u);
  // A --null text that is a date stands for no value.
  static constexpr std::string_view aDate[] = {"03/01/2000"};
  setup.settings.nulls = aDate;
  EXPECT_EQ(readWhole(input, setup).answers, "\n\n\n\n\n" + repeated("366\n", 8));
}

// In pair mode one header is written for many inputs, the first's; each
// later input's header must be the same, less its byte-order mark and line
// end, or the input is read no more. Plain mode answers each header.
TEST(ReadChunk, WritesOneHeaderForManyInputs) {
  const std::string bom = "\xef\xbb\xbf";
  ReaderSettings paired = fieldSettings(1, ',', true);
  paired.header = true;
  paired.pair = true;
  ReaderSettings named = paired;
  named.field = 0;
  named.column = "date";
  ReaderSettings plain = paired;
  plain.pair = false;
  const std::string tooLong(longestHeldHeader + 1, 'a');
  const struct {
    const char* what;
    ReaderSettings settings;
    std::vector<std::string> inputs;
    std::string answers;
    InputFault fault;  // of the last input
  } cases[] = {
      {"the same header, with and without a byte-order mark and CR",
       paired,
       {bom + "date,x\r\n03/01/2000,a\r\n", "date,x\n12/31/2000,b\n",
        bom + "date,x\r\n01/01/2000,c\n"},
       bom + "date,x,day\r\n03/01/2000,a,61\r\n12/31/2000,b,366\n01/01/2000,c,1\n",
       InputFault::none},
      {"a header alone, then one with records",
       paired,
       {"date,x", "date,x\n03/01/2000,a\n"},
       "date,x,day\n03/01/2000,a,61\n",
       InputFault::none},
      {"one that differs is not answered",
       paired,
       {"date,x\n03/01/2000,a\n", "date,y\n12/31/2000,b\n"},
       "date,x,day\n03/01/2000,a,61\n",
       InputFault::headerDiffers},
      {"and the next goes on",
       paired,
       {"date,x\n03/01/2000,a\n", "date,x,y\n12/31/2000,b\n", "date,x\n01/01/2000,c\n"},
       "date,x,day\n03/01/2000,a,61\n01/01/2000,c,1\n",
       InputFault::none},
      {"a header that only starts the first",
       paired,
       {"date,x\n03/01/2000,a\n", "date,x2\n"},
       "date,x,day\n03/01/2000,a,61\n",
       InputFault::headerDiffers},
      {"an empty first input writes none",
       paired,
       {"", "date\n03/01/2000\n"},
       "date,day\n03/01/2000,61\n",
       InputFault::none},
      {"one byte-order mark",
       paired,
       {bom, bom + "date\n03/01/2000\n", bom + "date\n"},
       bom + "date,day\n03/01/2000,61\n",
       InputFault::none},
      {"too long to compare",
       paired,
       {"date\n", tooLong + "\n03/01/2000\n"},
       "date,day\n",
       InputFault::headerTooLongToCompare},
      {"a column named",
       named,
       {"x,date\n1,03/01/2000\n", "x,date\r\n2,12/31/2000\r\n"},
       "x,date,day\n1,03/01/2000,61\n2,12/31/2000,366\r\n",
       InputFault::none},
      {"a column named, in another place",
       named,
       {"x,date\n1,03/01/2000\n", "date,x\n12/31/2000,2\n"},
       "x,date,day\n1,03/01/2000,61\n",
       InputFault::headerDiffers},
      {"no column in the first: the next one's is written",
       named,
       {"x,y\n1,2\n", "x,date\n1,03/01/2000\n"},
       "x,date,day\n1,03/01/2000,61\n",
       InputFault::none},
      {"plain mode answers each",
       plain,
       {"date\n03/01/2000\n", "other\n12/31/2000\n"},
       "day\n61\nday\n366\n",
       InputFault::none},
  };
  for (const auto& c : cases) {
    ReadSetup setup;
    setup.settings = c.settings;
    Read expected = readOf(c.answers, "");
    expected.fault = c.fault;
    // Each input cut at the same place, which none may pass.
    std::size_t shortest = SIZE_MAX;
    for (const std::string& input : c.inputs) shortest = std::min(shortest, input.size());
    for (std::size_t cut = 0; cut <= std::min<std::size_t>(shortest, 24); ++cut) {
      ASSERT_EQ(readInputs(c.inputs, {cut}, setup), expected) << c.what << ", cut at " << cut;
    }
    setup.answerRoom = 40;
    ASSERT_EQ(readInputs(c.inputs, {}, setup), expected) << c.what << ", room for a few answers";
  }
}

const OutputFormat* outputFormat(const char* text) {
  static OutputFormat formats[16];
  static std::size_t used = 0;
  OutputFormat& format = formats[used++];
  EXPECT_EQ(compileOutputFormat(text, format).fault, OutputFault::none) << text;
  return &format;
}

// Each answer as the output format lays it out, in lines and in fields, in
// pair mode and with several fields, from the table of the days where the
// format writes the day alone and from each date where it writes more; a
// long answer has the room it needs.
TEST(ReadChunk, LaysOutEachAnswerAsTheOutputFormatSays) {
  static const DateFormat iso = formatOf("%Y-%m-%d");
  static constexpr DateField second[] = {{2, {}}};
  ReaderSettings ordinal;
  ordinal.output = outputFormat("%Y-%j");
  ReaderSettings padded;
  padded.output = outputFormat("%j");
  ReaderSettings wordy;
  wordy.output = outputFormat("day %-j");
  ReaderSettings isoToOrdinal = under(iso, "%Y-%m-%d");
  isoToOrdinal.output = ordinal.output;
  isoToOrdinal.pair = true;
  ReaderSettings names = fieldSettings(1, ',', true);
  names.moreFields = second;
  names.output = outputFormat("%-d %B %-Y");
  ReaderSettings longest;
  longest.output = outputFormat(
      "%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B"
      "%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B%B");
  std::string september;
  for (int i = 0; i < 80; ++i) september += "September";
  const SettingsCase cases[] = {
      {"the ordinal date", ordinal, "03/07/2023\n12/31/-1\n01/01/0009\nbad\n",
       "2023-066\n-0001-366\n0009-001\n\n", notADate(4, "\"bad\"", notTheForm)},
      {"many of them", ordinal, repeated("03/07/2023\n", 40), repeated("2023-066\n", 40), ""},
      {"the day in three digits", padded, repeated("01/09/2023\n12/31/2000\n", 20),
       repeated("009\n366\n", 20), ""},
      {"the day and words", wordy, repeated("01/09/2023\n12/31/2000\n", 20),
       repeated("day 9\nday 366\n", 20), ""},
      {"from ISO, paired", isoToOrdinal, "2023-03-07\r\n1900-02-29\n",
       "2023-03-07\t2023-066\r\n1900-02-29\t1900-060\n", ""},
      {"two fields, with names", names, "03/15/-44,09/02/1752\r\n",
       "15 March -44,2 September 1752\n", ""},
      {"a long answer", longest, "09/30/2000\n09/01/1\n", september + "\n" + september + "\n", ""},
  };
  for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(expectAtEveryCut(c));
}

// The ordinal date of every ISO text of the commonest shape, every month
// and day text from 00 to 99 in years of every leap residue and of the
// bounds of four digits, and of texts of other widths between them, off the
// commonest text's bytes and its table, is what the slow reading gives;
// plain and paired, in LF and CR LF.
TEST(ReadChunk, OrdinalDatesOffTheCommonestTextGiveWhatTheSlowOneGives) {
  static const DateFormat iso = formatOf("%Y-%m-%d");
  std::string lines;
  for (const char* year : {"1000", "1900", "2001", "2002", "2003", "9999", "0999", "12345"}) {
    for (int month = 0; month <= 99; ++month) {
      for (int day = 0; day <= 99; ++day) {
        char text[32];
        std::snprintf(text, sizeof text, "%s-%02d-%02d%s", year, month, day,
                      (month + day) % 7 == 0 ? "\r\n" : "\n");
        lines += text;
      }
    }
  }
  for (const bool pair : {false, true}) {
    ReaderSettings settings = under(iso, "%Y-%m-%d");
    settings.output = outputFormat("%Y-%j");
    settings.pair = pair;
    settings.quiet = true;
    ReadSetup setup;
    setup.settings = settings;
    const Read fast = readWhole(lines, setup);
    // The slow reading: one record at a time, each cut one byte into it.
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0, lf; (lf = lines.find('\n', at)) != std::string::npos; at = lf + 1) {
      if ((at / 11) % proofStride == 0) cuts.push_back(at + 1);
    }
    const Read slow = readInPieces(lines, cuts, setup);
    ASSERT_EQ(fast.rejected, slow.rejected) << pair;
    const std::vector<std::string> fastLines = [&] {
      std::vector<std::string> out;
      std::istringstream in(fast.answers);
      for (std::string line; std::getline(in, line);) out.push_back(line);
      return out;
    }();
    const std::vector<std::string> slowLines = [&] {
      std::vector<std::string> out;
      std::istringstream in(slow.answers);
      for (std::string line; std::getline(in, line);) out.push_back(line);
      return out;
    }();
    ASSERT_EQ(fastLines.size(), slowLines.size());
    for (std::size_t i = 0; i < fastLines.size(); ++i) {
      ASSERT_EQ(fastLines[i], slowLines[i]) << "line " << i + 1 << (pair ? ", paired" : "");
    }
    // Hand-checked: 1900 is a leap year, 2001 is not.
    EXPECT_NE(fast.answers.find(pair ? "1900-12-31\t1900-366\n" : "1900-366\n"), std::string::npos);
    EXPECT_EQ(fast.answers.find("2001-366"), std::string::npos);
    EXPECT_NE(fast.answers.find(pair ? "9999-03-01\t9999-060\n" : "9999-060\n"), std::string::npos);
  }
}

// Lines of ordinal dates, under formats whose commonest ordinal text is
// read off its bytes (yyyy-jjj and yyyyjjj, known in advance, and
// jjj/yyyy), give what the slow reading gives: every day text 000 to 999 in
// years of every leap residue and the bounds of four digits, every byte
// value in every place of the text and its line end, and texts of other
// widths; plain and paired, in LF and CR LF, answered as days and as dates
// from the tables after the year; and the same lines cut at every byte.
TEST(ReadChunk, OrdinalTextsGiveWhatTheSlowOneGives) {
  static const DateFormat formats[] = {formatOf("%Y-%j"), formatOf("%Y%j"), formatOf("%j/%Y")};
  const char* const shown[] = {"%Y-%j", "%Y%j", "%j/%Y"};
  static OutputFormat outputs[4];
  const char* const outputTexts[] = {"%F", "%Y %b %-d", "%-j", "%Y-%j"};
  for (std::size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(compileOutputFormat(outputTexts[i], outputs[i]).fault, OutputFault::none);
  }
  const auto textOf = [](std::size_t format, const std::string& year, const std::string& day) {
    return format == 0 ? year + "-" + day : format == 1 ? year + day : day + "/" + year;
  };
  for (std::size_t f = 0; f < 3; ++f) {
    std::string lines;
    std::size_t count = 0;
    const auto add = [&](const std::string& text) {
      lines += text;
      lines += count++ % 5 == 0 ? "\r\n" : "\n";
    };
    for (const char* year : {"1000", "1001", "1002", "1003", "1900", "2023", "2024", "9999"}) {
      for (int day = 0; day <= 999; ++day) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", day);
        add(textOf(f, year, digits));
      }
    }
    for (const char* year : {"0000", "0999", "10000", "-2024", "999", "+2024"}) {
      add(textOf(f, year, "060"));
    }
    for (const char* day : {"60", "0060", "-60", "6"}) add(textOf(f, "2024", day));
    // Every byte value in every place of a text and of its line end.
    const std::string base = textOf(f, "2024", "366") + "\r\n";
    for (std::size_t at = 0; at < base.size(); ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text = base;
        text[at] = static_cast<char>(byte);
        lines += text;
      }
    }
    std::vector<std::size_t> cuts;  // one byte into each line, where the stride says
    for (std::size_t at = 0, lf, n = 0; (lf = lines.find('\n', at)) != std::string::npos;
         at = lf + 1, ++n) {
      if (n % proofStride == 0) cuts.push_back(at + 1);
    }
    const OutputFormat* const answeredAs[] = {nullptr, &outputs[0], &outputs[1], &outputs[2],
                                              &outputs[3]};
    for (const OutputFormat* output : answeredAs) {
      for (const bool pair : {false, true}) {
        ReadSetup setup;
        setup.settings = under(formats[f], shown[f]);
        setup.settings.output = output;
        setup.settings.pair = pair;
        const Read fast = readWhole(lines, setup);
        const Read slow = readInPieces(lines, cuts, setup);
        const std::string what = std::string(shown[f]) + (output != nullptr ? " -o " : "") +
                                 (output != nullptr ? outputTexts[output - outputs] : "") +
                                 (pair ? ", paired" : "");
        ASSERT_EQ(fast.rejected, slow.rejected) << what;
        // Line by line, so that a failure shows the first that differs.
        const auto sameLines = [&what](const std::string& got, const std::string& expected) {
          std::istringstream gotIn(got);
          std::istringstream expectedIn(expected);
          std::size_t line = 0;
          for (std::string a, b; std::getline(expectedIn, b);) {
            ++line;
            ASSERT_TRUE(std::getline(gotIn, a)) << what << ", line " << line;
            ASSERT_EQ(a, b) << what << ", line " << line;
          }
          ASSERT_EQ(got.size(), expected.size()) << what;
        };
        sameLines(fast.messages, slow.messages);
        sameLines(fast.answers, slow.answers);
        if (HasFatalFailure()) return;
      }
    }
  }
  // Hand-checked: 1900 is a leap year here, 2023 is not; and the same few
  // lines cut at every byte.
  const std::string few = "2024-366\n1900-060\r\n2023-366\n2023-060\nx\n1001-365\n2023-066\n";
  ReadSetup setup;
  setup.settings = under(formats[0], shown[0]);
  setup.settings.output = &outputs[0];
  setup.settings.pair = true;
  const Read whole = readWhole(few, setup);
  EXPECT_EQ(whole.answers,
            "2024-366\t2024-12-31\n1900-060\t1900-02-29\r\n2023-366\t\n2023-060\t2023-03-01\n"
            "x\t\n1001-365\t1001-12-31\n2023-066\t2023-03-07\n");
  EXPECT_EQ(whole.rejected, 2u);
  for (std::size_t cut = 1; cut < few.size(); ++cut) {
    EXPECT_EQ(readInPieces(few, {cut}, setup), whole) << "cut at " << cut;
  }
}

// The fast readings of fields give what the slow reading gives, on every
// text of up to six bytes of quotes, delimiters, CR, LF and a plain byte:
// after a first field of the commonest date (read off its bytes), before a
// date in field 2, and as field 1 itself, with CSV quotes and without. Each
// is read once with bytes enough after it for a window, and once cut one
// byte into it, so that the slow reading takes it.
TEST(ReadChunk, FastFieldReadingsGiveWhatTheSlowOneGives) {
  // Over AVX2 where there is one, and over the build's own instruction set
  // where the proof is whole (in the sanitized suite it would take long).
  for (const bool avx2 : {true, false}) {
    if (!avx2 && proofStride != 1) continue;
    chooseAvx2ForRecords(avx2);
    const std::string alphabet = "\",x\r\n";
    std::vector<std::string> texts = {""};
    for (std::size_t size = 1, from = 0; size <= 6; ++size) {
      const std::size_t to = texts.size();
      for (std::size_t i = from; i < to; ++i) {
        for (const char c : alphabet) texts.push_back(texts[i] + c);
      }
      from = to;
    }
    std::string filler;
    for (int i = 0; i < 8; ++i) filler += "12/31/2000,\"a\"\n";
    std::size_t readFast = 0;
    for (const bool csv : {true, false}) {
      // Each shape also with the text past the first three blocks of a window.
      const std::string far(38, 'x');
      const struct {
        std::uint64_t field;
        std::string before;
        std::string after;
      } shapes[] = {{1, "03/01/2000,", ""},
                    {2, "", ",03/01/2000"},
                    {1, "", ""},
                    {1, "03/01/2000," + far + ",", ""},
                    {2, far + ",", ",03/01/2000"}};
      for (const auto& shape : shapes) {
        ReadSetup setup;  // small, as these records are, for a quick start
        setup.settings = fieldSettings(shape.field, ',', csv);
        setup.settings.maxLength = 40;
        setup.answerRoom = setup.messageRoom = 4096;
        for (std::size_t t = 0; t < texts.size(); t += proofStride) {
          const std::string& text = texts[t];
          const std::string record = shape.before + text + shape.after;
          const std::string input = record + "\n" + filler;
          // Pair mode shows the record's bytes as well; plain mode is read for
          // the shorter texts.
          for (const bool pair : {true, false}) {
            if (!pair && text.size() > 5) continue;
            setup.settings.pair = pair;
            const Read whole = readWhole(input, setup);
            const Read slow = readInPieces(input, {1}, setup);
            ASSERT_EQ(whole, slow) << "record \"" << record << "\", field " << shape.field
                                   << (csv ? ", CSV" : "") << (pair ? ", paired" : "");
            readFast += whole.answers.starts_with(pair ? record + ",61\n" : "61\n") ? 1 : 0;
          }
        }
      }
    }
    // The cases reach dates, not only records that are none.
    EXPECT_GT(readFast, 1000u / proofStride);
  }
  chooseAvx2ForRecords(true);
}

// A date after the first field, where it has the commonest text's size and
// shape, is read off its bytes: it gives what the slow reading gives on
// every byte value in every place of that text, in field 2 (a delimiter
// after it) and in the last field (the line end after it), with CSV quotes
// or without, with LF or CR LF, paired or not, and wherever the record is
// cut; and the days of a few dates, checked by hand.
TEST(ReadChunk, ReadsADateAfterTheFirstFieldOffItsBytes) {
  // Over AVX2 where there is one, and over the build's own instruction set
  // where the proof is whole (in the sanitized suite it would take long).
  for (const bool avx2 : {true, false}) {
    if (!avx2 && proofStride != 1) continue;
    chooseAvx2ForRecords(avx2);
    const struct {
      const char* what;
      std::uint64_t field;
      bool csv;
      std::string record;
      std::string answers;
    } days[] = {
        {"field 2", 2, true, "7,03/01/2000,x", "61\n"},
        {"field 2 without CSV", 2, false, "7,12/31/2000,x", "366\n"},
        {"a leap century", 2, true, "7,02/29/1900,x", "60\n"},
        {"no February 29", 2, true, "7,02/29/2001,x", "\n"},
        {"the lowest year of the shape", 2, true, "7,12/31/1000,x", "366\n"},
        {"in quotes", 2, true, "7,\"12/31/1999\",x", "365\n"},
        {"the last field", 3, true, "7,y,03/01/2000", "61\n"},
        {"month 13", 3, false, "7,y,13/01/2000", "\n"},
        {"day 32", 2, true, "7,01/32/2000,x", "\n"},
    };
    for (const auto& c : days) {
      ReadSetup setup;
      setup.settings = fieldSettings(c.field, ',', c.csv);
      setup.settings.quiet = true;
      std::string filler;
      for (int i = 0; i < 8; ++i) filler += "1,y,12/31/2000\n";
      const Read read = readWhole(c.record + "\n" + filler, setup);
      EXPECT_EQ(read.answers.substr(0, c.answers.size()), c.answers) << c.what;
    }
    const std::string date = "03/01/2000";
    for (const bool csv : {true, false}) {
      for (const std::uint64_t field : {std::uint64_t{2}, std::uint64_t{3}}) {
        for (const bool pair : {false, true}) {
          for (const char* const end : {"\n", "\r\n"}) {
            ReadSetup setup;
            setup.settings = fieldSettings(field, ',', csv);
            setup.settings.pair = pair;
            setup.answerRoom = setup.messageRoom = 8192;
            const auto recordOf = [&](const std::string& text) {
              return (field == 2 ? "7," + text + ",x" : "7,y," + text) + end;
            };
            std::string filler;
            for (int i = 0; i < 8; ++i) filler += recordOf("12/31/2000");
            // Each place of the text, and one past it: a byte more.
            for (std::size_t place = 0; place <= date.size(); ++place) {
              for (std::size_t value = place % proofStride; value < 256; value += proofStride) {
                std::string text = date;
                if (place == date.size()) text += ' ';
                text[place] = static_cast<char>(value);
                const std::string input = filler + recordOf(text) + filler;
                const Read whole = readWhole(input, setup);
                ASSERT_EQ(whole, readInPieces(input, {filler.size() + 1}, setup))
                    << "byte " << value << " in place " << place << ", field " << field
                    << (csv ? ", CSV" : "") << (pair ? ", paired" : "");
              }
            }
            // A byte fewer.
            const std::string input = filler + recordOf(date.substr(1)) + filler;
            ASSERT_EQ(readWhole(input, setup), readInPieces(input, {filler.size() + 1}, setup));
            // Cut anywhere in a record, the reading hands it over whole.
            const std::string cutInput = filler + recordOf(date) + filler;
            const Read whole = readWhole(cutInput, setup);
            for (std::size_t cut = filler.size(); cut <= 2 * filler.size(); ++cut) {
              ASSERT_EQ(whole, readInPieces(cutInput, {cut}, setup))
                  << "cut at " << cut << ", field " << field << (csv ? ", CSV" : "");
            }
          }
        }
      }
    }
  }
  chooseAvx2ForRecords(true);
}

// The readings of records take AVX2 where the processor has it, and the
// build's own set where they are told not to, as ORDIVEX_NO_AVX2 in the
// environment tells them at start.
TEST(ReadChunk, RecordReadingsTakeAvx2WhereThereIsOne) {
  chooseAvx2ForRecords(false);
  const std::string own(recordReadingSet());
  chooseAvx2ForRecords(true);
  const std::string chosen(recordReadingSet());
#if defined(ORDIVEX_AVX2)
  EXPECT_EQ(own, "SSE2");
  EXPECT_EQ(chosen, hasAvx2() ? "AVX2" : "SSE2");
#elif defined(ORDIVEX_NEON)
  EXPECT_EQ(own, "NEON");
  EXPECT_EQ(chosen, "NEON");
#else
  EXPECT_EQ(own, "portable");
  EXPECT_EQ(chosen, "portable");
#endif
}

// The rooms hold what the start of an input needs however full the inputs
// before it left them, as the program's are between two inputs from
// standard input: a long name of the answers' column, a header held back
// with it, the first two bytes of a byte-order mark passed on, and a
// message under a format whose bytes are escaped. Each second input is
// read after first inputs that leave the rooms at every level, in rooms as
// small as they may be, and gives what it gives read alone.
TEST(ReadChunk, RoomsHoldTheStartOfASecondInput) {
  const std::string name(300, 'n');
  ReaderSettings header;
  header.header = true;
  header.answerName = name;
  header.quiet = true;
  ReaderSettings pairedHeader = header;
  pairedHeader.pair = true;
  ReaderSettings held = fieldSettings(0, ',', true);
  held.header = true;
  held.column = "date";
  held.answerName = name;
  held.pair = true;
  held.quiet = true;
  ReaderSettings paired;
  paired.pair = true;
  paired.quiet = true;
  // A literal longer than a format shows, each of its bytes shown as \x01,
  // which a text misses: its message holds both the format and the literal
  // as long as they are shown.
  const std::string escapes(70, '\x01');
  const std::string formatText = "%d" + escapes + "%m-%Y";
  const DateFormat escaped = compiledFormat(formatText);
  char shown[longestShownFormat];
  const std::string_view shownFormat(
      shown, static_cast<std::size_t>(putShownFormat(shown, formatText) - shown));
  const std::string heldHeader = std::string(longestHeldHeader - 6, 'h') + ",date\n";
  const struct {
    const char* what;
    ReaderSettings settings;
    std::string firstStart;  // before the first input's line of L bytes
    std::size_t fromL;       // L from here to toL, in steps of `step`
    std::size_t toL;
    std::size_t step;
    std::size_t rooms;  // of answers, from 1 byte
    std::string second;
    std::string answers;       // of the second alone
    std::string laterAnswers;  // of the second after the first, where they differ: in
                               // pair mode its header is the first's, and not written
  } cases[] = {
      {"a long name", header, "date\n", 0, 320, 1, 3, "date\n03/01/2000\n", name + "\n61\n", ""},
      {"a long name, paired", pairedHeader, "date\n", 0, 320, 1, 3, "date\n03/01/2000\n",
       "date\t" + name + "\n03/01/2000\t61\n", "03/01/2000\t61\n"},
      {"a header held back", held, heldHeader, 65300, 65900, 3, 1, heldHeader + "x,03/01/2000\n",
       heldHeader.substr(0, heldHeader.size() - 1) + "," + name + "\nx,03/01/2000,61\n",
       "x,03/01/2000,61\n"},
      {"two bytes of a byte-order mark", paired, "", 0, 40, 1, 16,
       "\xef\xbb"
       "03/01/2000\n",
       "\xef\xbb"
       "03/01/2000\t\n",
       ""},
      {"a format shown escaped", under(escaped, shownFormat), "", 0, 8, 1, 1,
       "7" + escapes.substr(0, 30) + "\x02" + escapes.substr(0, 39) + "3-2000\n", "\n", ""},
  };
  for (const auto& c : cases) {
    const Read second = readWhole(c.second, {c.settings});
    ASSERT_TRUE(second.answers == c.answers) << c.what << ": " << second.answers.size() << " bytes";
    // The least rooms, and a few more bytes of answers where a line's
    // lengths alone may not reach every level.
    for (std::size_t room = 1; room <= c.rooms; ++room) {
      ReadSetup little;
      little.settings = c.settings;
      little.answerRoom = room;
      little.messageRoom = 1;
      for (std::size_t length = c.fromL; length <= c.toL; length += c.step) {
        const std::string first = c.firstStart + std::string(length, '7') + "\n";
        Read expected = readWhole(first, {c.settings});
        expected.answers += c.laterAnswers.empty() ? second.answers : c.laterAnswers;
        expected.messages += second.messages;
        expected.rejected += second.rejected;
        const Read read = readInputs({first, c.second}, {}, little);
        ASSERT_TRUE(read == expected)
            << c.what << ", after a line of " << length << " bytes, room " << room << ": "
            << read.answers.size() << " bytes answered, " << read.messages.size() << " of messages";
      }
    }
  }
}

// After a record or line the fast readings could not take, and the slow
// reading took instead, they come back: a look that finds something makes
// the next look after a miss come at once (LookSchedule), so that an odd
// record now and then costs a record or two read the slow way, not all
// those after it, and runs of the commonest lines are looked for again.
// Lines between lines longer than a window, and CSV records between records
// with a line break in quotes.
TEST(ReadChunk, FastReadingsComeBackAfterAMiss) {
  const std::string longLine = "01/01/" + std::string(40, '0') + "1\n";
  std::string lines;
  std::string records;
  for (int i = 0; i < 50; ++i) {
    lines += repeated("03/01/2000\n", 21) + longLine;
    records += repeated("03/01/2000,x\n", 21) + "03/01/2000,\"a\nb\"\n";
  }
  const struct {
    const char* what;
    ReaderSettings settings;
    const std::string& input;
  } cases[] = {
      {"lines", {}, lines},
      {"CSV records", fieldSettings(1, ',', true), records},
  };
  for (const auto& c : cases) {
    LineReader reader;
    reader.settings = c.settings;
    ASSERT_TRUE(reserveRoom(reader, 2));
    startInput(reader, "in");
    ASSERT_EQ(readChunk(reader, c.input), c.input.size()) << c.what;
    readEnd(reader);
    EXPECT_EQ(reader.counts.records, 50u * 22) << c.what;
    EXPECT_EQ(reader.counts.rejected, 0u) << c.what;
    // 20 of each 22 at least; the last are too near the end for a window.
    EXPECT_GE(reader.counts.fastRecords, 50u * 20 - 2) << c.what;
    // The last look for a run found one, and the next comes at once.
    EXPECT_EQ(reader.input.runLooks.wait, 0u) << c.what;
    EXPECT_EQ(reader.input.runLooks.waitLeft, 0u) << c.what;
  }
}

}  // namespace
