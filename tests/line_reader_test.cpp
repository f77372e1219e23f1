#include "line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace std::string_literals;

struct Read {
  std::string answers;
  std::string messages;
  std::uint64_t rejected = 0;
  bool operator==(const Read&) const = default;
};

void PrintTo(const Read& read, std::ostream* out) {
  *out << "answers \"" << read.answers << "\", messages \"" << read.messages
       << "\", rejected " << read.rejected;
}

struct ReadSetup {
  std::size_t maxLength = longestDateText;
  bool quiet = false;
  std::size_t answerRoom = 64 * 1024;  // where the reader is full
  std::size_t messageRoom = 64 * 1024;
};

// Reads `input` from an input named "in", in the pieces that `cuts` (rising
// positions) make, taking the output whenever the reader is full.
Read readInPieces(const std::string& input, const std::vector<std::size_t>& cuts,
                  const ReadSetup& setup = {}) {
  LineReader reader;
  reader.maxLength = setup.maxLength;
  EXPECT_TRUE(reserveRoom(reader, 2, setup.answerRoom, setup.messageRoom));
  reader.quiet = setup.quiet;
  startInput(reader, "in");
  Read read;
  const auto take = [&] {
    read.answers.append(reader.answers.get(), reader.answersSize);
    read.messages.append(reader.messages.get(), reader.messagesSize);
    reader.answersSize = reader.messagesSize = 0;
  };
  const auto offer = [&](std::string_view chunk) {
    while (!chunk.empty()) {
      if (readerIsFull(reader)) take();
      chunk.remove_prefix(readChunk(reader, chunk));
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
  take();
  read.rejected = reader.rejectedCount;
  return read;
}

Read readWhole(const std::string& input, const ReadSetup& setup = {}) {
  return readInPieces(input, {}, setup);
}

// The message for line `number` of the input "in", showing `shown`.
std::string notADate(int number, const std::string& shown) {
  return "ordivex-batch: in:" + std::to_string(number) + ": not a date: " + shown + "\n";
}

// A date whose year text is padded with zeros to make the line `size` bytes.
std::string paddedDate(std::size_t size) {
  return "01/01/" + std::string(size - 7, '0') + "1";
}

TEST(ReadChunk, AnswersEachLine) {
  const std::string far(300000, '7');
  const std::string farShown = "\"" + far.substr(0, 64) + "\"...";
  const struct {
    const char* what;
    std::string input;
    std::string answers;
    std::string messages;
  } cases[] = {
      {"nothing", "", "", ""},
      {"dates", "03/01/2000\n12/31/1900\n03/01/-1\n", "61\n366\n61\n", ""},
      {"no date", "02/29/2001\n1/1/2000\n12/31\n", "\n\n\n",
       notADate(1, "\"02/29/2001\"") + notADate(2, "\"1/1/2000\"") + notADate(3, "\"12/31\"")},
      {"empty lines", "\n\n03/01/2000\n\n", "\n\n61\n\n",
       notADate(1, "\"\"") + notADate(2, "\"\"") + notADate(4, "\"\"")},
      {"a last line without LF", "03/01/2000\n12/31/2000", "61\n366\n", ""},
      {"CR LF", "03/01/2000\r\n12/31/2000\r\n", "61\n366\n", ""},
      {"a last line ending in CR", "12/31/2000\r", "366\n", ""},
      {"one CR only is dropped", "03/01/2000\r\r\n", "\n", notADate(1, "\"03/01/2000\\r\"")},
      {"a CR inside a line", "03/01/\r2000\n", "\n", notADate(1, "\"03/01/\\r2000\"")},
      {"a lone CR", "\r\n", "\n", notADate(1, "\"\"")},
      {"a NUL inside a line", "03/01/2000\0\n"s, "\n", notADate(1, "\"03/01/2000\\x00\"")},
      {"the longest date line", paddedDate(longestDateText) + "\n", "1\n", ""},
      {"and with CR LF", paddedDate(longestDateText) + "\r\n", "1\n", ""},
      {"one byte longer", paddedDate(longestDateText + 1) + "\n03/01/2000\n", "\n61\n",
       notADate(1, "\"01/01/" + std::string(58, '0') + "\"...")},
      {"one byte longer, last", paddedDate(longestDateText + 1), "\n",
       notADate(1, "\"01/01/" + std::string(58, '0') + "\"...")},
      {"far longer", far + "\n\n03/01/2000", "\n\n61\n",
       notADate(1, farShown) + notADate(2, "\"\"")},
  };
  for (const auto& c : cases) {
    const Read read = readWhole(c.input);
    EXPECT_EQ(read.answers, c.answers) << c.what;
    EXPECT_EQ(read.messages, c.messages) << c.what;
    EXPECT_EQ(read.rejected, static_cast<std::uint64_t>(std::count(
                                 c.messages.begin(), c.messages.end(), '\n')))
        << c.what;
  }
}

TEST(ReadChunk, QuietCountsWithoutMessages) {
  ReadSetup quiet;
  quiet.quiet = true;
  EXPECT_EQ(readWhole("03/01/2000\nbad\n\n12/31/-1\n02/29/2001", quiet),
            (Read{"61\n\n\n366\n\n", "", 3}));
}

TEST(ReadChunk, JudgesLengthWithoutTheCarriageReturn) {
  ReadSetup tenBytes;
  tenBytes.maxLength = 10;
  const struct {
    std::string input;
    std::string answers;
  } cases[] = {
      {"03/01/2000\n", "61\n"},    // 10 bytes: as long as a line may be
      {"03/01/2000\r\n", "61\n"},  // the CR does not count
      {"03/01/02000\n", "\n"},     // 11 bytes
      {"03/01/02000\r\n", "\n"},
      {"03/01/0002000\r\n12/31/2000\n", "\n366\n"},
      {"03/01/0002000\r", "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readWhole(c.input, tenBytes).answers, c.answers) << c.input;
  }
}

// The same stream gives the same answers and messages however its chunks are
// cut, whether a long line is cut before, inside or after its limit, and
// however small the room for output is.
TEST(ReadChunk, OutputDoesNotDependOnWhereChunksAreCut) {
  const std::string input = "03/01/2000\r\n\n0\x00/01/2000\n12/31/-1\r03/01/0002000\n"
                            "12/31/1900\n"s +
                            std::string(70, '\x1b') + "\r\n03/01/0000001\r\n02/29/-5";
  for (const std::size_t maxLength : {std::size_t{10}, std::size_t{12}, longestDateText}) {
    ReadSetup setup;
    setup.maxLength = maxLength;
    const Read whole = readWhole(input, setup);
    ASSERT_EQ(std::count(whole.answers.begin(), whole.answers.end(), '\n'), 8);
    ReadSetup cramped = setup;
    cramped.answerRoom = 3;
    cramped.messageRoom = 1;
    for (std::size_t i = 0; i <= input.size(); ++i) {
      for (std::size_t j = i; j <= input.size(); ++j) {
        ASSERT_EQ(readInPieces(input, {i, j}, setup), whole)
            << "cut at " << i << " and " << j << ", lines of at most " << maxLength;
        ASSERT_EQ(readInPieces(input, {i, j}, cramped), whole)
            << "cut at " << i << " and " << j << ", little room";
      }
    }
  }
}

// The reader stops taking lines once its output is full, and never writes
// past the room it took.
TEST(ReadChunk, StopsWhenFull) {
  LineReader reader;
  ASSERT_TRUE(reserveRoom(reader, 2, 8, 64 * 1024));
  startInput(reader, "in");
  const std::string input = "03/01/2000\n12/31/2000\n12/31/1900\n01/01/2000\n";
  const std::size_t taken = readChunk(reader, input);
  EXPECT_EQ(taken, 33u);  // three lines: "61\n366\n366\n" is 11 bytes
  EXPECT_TRUE(readerIsFull(reader));
  EXPECT_EQ(std::string(reader.answers.get(), reader.answersSize), "61\n366\n366\n");
  EXPECT_LE(reader.answersSize, reader.answersCapacity);
  EXPECT_EQ(readChunk(reader, std::string_view(input).substr(taken)), 0u);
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
      answerBytes += reader.answersSize;
      reader.answersSize = reader.messagesSize = 0;
    }
    rest.remove_prefix(readChunk(reader, rest.substr(0, 1000)));
  }
  if (readerIsFull(reader)) reader.answersSize = reader.messagesSize = 0;
  readEnd(reader);
  const std::uint64_t after = allocations;
  EXPECT_EQ(after, before);
  EXPECT_EQ(reader.lineCount, 8003u);
  EXPECT_GT(answerBytes, 0u);
}

TEST(ReadChunk, DropLineForgetsTheUnfinishedLine) {
  LineReader reader;
  ASSERT_TRUE(reserveRoom(reader, 2));
  startInput(reader, "in");
  readChunk(reader, "03/01/2000\n02/2");
  dropLine(reader);
  readEnd(reader);
  EXPECT_EQ(std::string(reader.answers.get(), reader.answersSize), "61\n");
  EXPECT_EQ(reader.lineCount, 1u);
}

}  // namespace
