#include "line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct Read {
  std::string answers;
  std::vector<std::uint64_t> rejected;
  bool operator==(const Read&) const = default;
};

// Reads `input` in the pieces that `cuts` (rising positions) make.
Read readInPieces(const std::string& input, const std::vector<std::size_t>& cuts,
                  std::size_t maxLength = longestDateText) {
  LineReader reader;
  reader.maxLength = maxLength;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    readChunk(reader, std::string_view(input).substr(from, cut - from));
    from = cut;
  }
  readChunk(reader, std::string_view(input).substr(from));
  readEnd(reader);
  return {reader.answers, reader.rejected};
}

Read readWhole(const std::string& input, std::size_t maxLength = longestDateText) {
  return readInPieces(input, {}, maxLength);
}

// A date whose year text is padded with zeros to make the line `size` bytes.
std::string paddedDate(std::size_t size) {
  return "01/01/" + std::string(size - 7, '0') + "1";
}

TEST(ReadChunk, AnswersEachLine) {
  const struct {
    const char* what;
    std::string input;
    std::string answers;
    std::vector<std::uint64_t> rejected;
  } cases[] = {
      {"nothing", "", "", {}},
      {"dates", "03/01/2000\n12/31/1900\n03/01/-1\n", "61\n366\n61\n", {}},
      {"no date", "02/29/2001\n1/1/2000\n12/31\n", "\n\n\n", {1, 2, 3}},
      {"empty lines", "\n\n03/01/2000\n\n", "\n\n61\n\n", {1, 2, 4}},
      {"a last line without LF", "03/01/2000\n12/31/2000", "61\n366\n", {}},
      {"CR LF", "03/01/2000\r\n12/31/2000\r\n", "61\n366\n", {}},
      {"a last line ending in CR", "12/31/2000\r", "366\n", {}},
      {"one CR only is dropped", "03/01/2000\r\r\n", "\n", {1}},
      {"a CR inside a line", "03/01/\r2000\n", "\n", {1}},
      {"a lone CR", "\r\n", "\n", {1}},
      {"a NUL inside a line", "03/01/2000\0\n03/01/20\00000\n"s, "\n\n", {1, 2}},
      {"a NUL on its own", "\0"s, "\n", {1}},
      {"the longest date line", paddedDate(longestDateText) + "\n", "1\n", {}},
      {"and with CR LF", paddedDate(longestDateText) + "\r\n", "1\n", {}},
      {"one byte longer", paddedDate(longestDateText + 1) + "\n03/01/2000\n", "\n61\n", {1}},
      {"one byte longer, last", paddedDate(longestDateText + 1), "\n", {1}},
      {"far longer", std::string(300000, '7') + "\n\n03/01/2000", "\n\n61\n", {1, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readWhole(c.input), (Read{c.answers, c.rejected})) << c.what;
  }
}

TEST(ReadChunk, JudgesLengthWithoutTheCarriageReturn) {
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
    EXPECT_EQ(readWhole(c.input, 10).answers, c.answers) << c.input;
  }
}

// The same stream gives the same answers however its chunks are cut, whether
// a long line is cut before, inside or after its limit.
TEST(ReadChunk, AnswersDoNotDependOnWhereChunksAreCut) {
  const std::string input = "03/01/2000\r\n\n0\x00/01/2000\n12/31/-1\r03/01/0002000\n"
                            "12/31/1900\n03/01/0000001\r\n02/29/-5"s;
  for (const std::size_t maxLength : {std::size_t{10}, std::size_t{12}, longestDateText}) {
    const Read whole = readWhole(input, maxLength);
    ASSERT_EQ(std::count(whole.answers.begin(), whole.answers.end(), '\n'), 7);
    for (std::size_t i = 0; i <= input.size(); ++i) {
      for (std::size_t j = i; j <= input.size(); ++j) {
        ASSERT_EQ(readInPieces(input, {i, j}, maxLength), whole)
            << "cut at " << i << " and " << j << ", lines of at most " << maxLength;
      }
    }
  }
}

TEST(LineStartAfterMiddle, CutsJustAfterAnLf) {
  const struct {
    std::string chunk;
    std::size_t cut;
  } cases[] = {
      {"", 0},
      {"\n", 1},  // nothing would be left after it
      {"no lf", 5},
      {"1\n22\n333\n", 5},
      {"ab\ncd", 3},
      {"\nabcdef", 7},  // the only LF comes before the middle
      {"abcdef\n", 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lineStartAfterMiddle(c.chunk), c.cut) << c.chunk;
  }
}

// A chunk answered in two parts by two readers, then joined, reads as the
// chunk answered by one.
TEST(JoinReaders, ReadsAsOneReader) {
  const std::string input = "03/01/2000\nbad\n12/31/1900\r\n\n02/29/-5\n0000000000000000x\n"
                            "12/31/-1\n03/01/0002000\n12/31/2000\n"s;
  for (const std::size_t maxLength : {std::size_t{10}, longestDateText}) {
    const Read whole = readWhole(input, maxLength);
    for (std::size_t from = 0; from <= input.size(); ++from) {
      for (std::size_t to = from; to <= input.size(); ++to) {
        // The stream in three chunks; the middle one is answered in two parts.
        LineReader reader;
        LineReader later;
        reader.maxLength = later.maxLength = maxLength;
        const std::string_view view(input);
        readChunk(reader, view.substr(0, from));
        const std::string_view middle = view.substr(from, to - from);
        const std::size_t cut = lineStartAfterMiddle(middle);
        readChunk(reader, middle.substr(0, cut));
        if (cut < middle.size()) {  // reader has reached a line start
          readChunk(later, middle.substr(cut));
          joinReaders(reader, later);
        }
        readChunk(reader, view.substr(to));
        readEnd(reader);
        ASSERT_EQ((Read{reader.answers, reader.rejected}), whole)
            << "middle chunk " << from << " to " << to << ", cut at " << from + cut;
        EXPECT_TRUE(later.answers.empty() && later.rejected.empty() && later.lineCount == 0);
      }
    }
  }
}

}  // namespace
