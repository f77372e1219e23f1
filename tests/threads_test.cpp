// Runs ordivex-batch in threads over regular files, its pieces cut small
// (ORDIVEX_PIECE_BYTES), against the same run in one thread: the answers,
// the messages and the status must be the same to the byte, wherever the
// cuts fall, LFs inside CSV quotes among them.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

using namespace std::string_literals;

// Sets ORDIVEX_PIECE_BYTES for the programs started while it lives: the
// size of the pieces, or that and the size of the first ("40,7").
struct PieceBytes {
  explicit PieceBytes(const std::string& sizes) { setenv("ORDIVEX_PIECE_BYTES", sizes.c_str(), 1); }
  ~PieceBytes() { unsetenv("ORDIVEX_PIECE_BYTES"); }
  PieceBytes(const PieceBytes&) = delete;
  PieceBytes& operator=(const PieceBytes&) = delete;
};

Outcome runBatch(const std::vector<std::string>& args) {
  return runProgram(ORDIVEX_BATCH_PROGRAM, args);
}

// Runs `args` in one thread, then in three with pieces of each size of
// `pieceSizes`, and expects the same of each; `what` names the case.
void expectAsOneThread(const std::string& what, const std::vector<std::string>& args,
                       const std::vector<std::string>& pieceSizes) {
  std::vector<std::string> one = {"-j", "1"};
  one.insert(one.end(), args.begin(), args.end());
  const Outcome expected = runBatch(one);
  for (const std::string& size : pieceSizes) {
    const PieceBytes pieces(size);
    std::vector<std::string> three = {"--threads=3"};
    three.insert(three.end(), args.begin(), args.end());
    const Outcome got = runBatch(three);
    EXPECT_EQ(got.out, expected.out) << what << ", pieces of " << size;
    EXPECT_EQ(got.err, expected.err) << what << ", pieces of " << size;
    EXPECT_EQ(got.status, expected.status) << what << ", pieces of " << size;
  }
}

// Each case's input, as a file, with the options, in pieces of a few bytes
// (mostly judged between them, where a piece holds one LF or none) and of a
// few records.
TEST(Threads, GiveWhatOneThreadGivesOnLines) {
  const Scratch scratch;
  const std::string dates = scratch.file(
      "dates.txt", "03/01/2000\n12/31\n02/29/1900\r\nx\n\n01/01/0001\n12/31/-1\n02/30/2000");
  const std::string bom = scratch.file("bom.txt",
                                       "\xef\xbb\xbf"
                                       "03/01/2000\n12/31/-1\n");
  const std::string tsv = scratch.file("two.tsv", "a\t03/01/2000\tb\n\t\t\nc\t12/31/-1\n");
  const std::string long_ =
      scratch.file("long.txt", "03/01/2000\n" + std::string(300, '7') + "\n12/31/-1\n");
  const std::string empty = scratch.file("empty.txt", "");
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"bad dates, CR LF, no last LF", {dates}},
      {"padded pairs", {"--pad", "-p", dates}},
      {"a byte-order mark", {bom}},
      {"a byte-order mark, paired", {"-p", bom}},
      {"several fields", {"-f", "2", "-f", "1,3", "-p", tsv}},
      {"a line longer than the pieces", {long_}},
      {"a format and an output format", {"-i", "%m/%d/%Y", "-o", "%Y-%j", dates}},
      {"quiet", {"-q", dates}},
      {"several inputs, each counted from line 1", {dates, empty, bom, dates}},
  };
  for (const auto& c : cases) expectAsOneThread(c.what, c.args, {"7", "40"});
}

TEST(Threads, GiveWhatOneThreadGivesOnCsv) {
  const Scratch scratch;
  const std::string sheet = scratch.file("sheet.csv",
                                         "\xef\xbb\xbfid,\"order date\",note\r\n"
                                         "1,03/01/2000,\"two\r\nlines\"\r\n"
                                         "2,\"02/29/1900\",\"a \"\"quote\"\"\"\r\n"
                                         "3,13/01/2000,\r\n"
                                         "4,,\"\"\r\n"
                                         "5,\"12/31/-1\",\"x\ny\nz\"\r\n");
  const std::string export_ = scratch.file(
      "export.csv",
      "ordered,shipped\n03/01/2000,\\N\n\\N,12/31/1999\n,\n02/29/2000,02/30/2000\n\"a\nb\",1\n");
  const std::string open = scratch.file("open.csv", "03/01/2000\n\"12/31/-1\nnever closed\n");
  const std::string header = scratch.file("header.csv", "date\n");
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"header and pair, a named column", {"--csv", "--header", "-f", "order date", "-p", sheet}},
      {"a named column alone", {"--csv", "--header", "-f", "order date", sheet}},
      {"quoted LFs, field 2", {"--csv", "-f", "2", sheet}},
      {"several columns, --null",
       {"--csv", "--header", "--null=\\N", "--null=", "-f", "ordered,shipped", "-p", export_}},
      {"quotes open at the end", {"--csv", "-p", open}},
      {"quotes open at the end, answers alone", {"--csv", open}},
      {"a header alone", {"--csv", "--header", "-f", "date", "-p", header}},
      {"one header for several inputs",
       {"--csv", "--header", "-f", "date", "-p", header, sheet, header}},
  };
  for (const auto& c : cases) expectAsOneThread(c.what, c.args, {"7", "40"});
}

// Random CSV records whose quoted fields hold LFs, CRs, delimiters and
// quotes, next to fields with a quote inside them, which is a byte there;
// no LF at the end.
std::string randomCsv() {
  std::mt19937 random(20261220);
  const auto pick = [&random](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  const char* const dates[] = {"03/01/2000", "12/31/-1", "02/29/1900", "02/30/2000", "1/1/1"};
  const char* const odd[] = {"x\"y", "\"\"", "\"a\"b", "a\rb", "", "\"\"\"\""};
  std::string input;
  for (int record = 0; record < 24; ++record) {
    const std::size_t fields = 1 + pick(3);
    for (std::size_t f = 0; f < fields; ++f) {
      if (f > 0) input += ',';
      switch (pick(4)) {
        case 0: input += dates[pick(std::size(dates))]; break;
        case 1: input += "\""s + dates[pick(std::size(dates))] + "\""; break;
        case 2: {
          input += '"';
          for (std::size_t n = pick(7); n > 0; --n) input += "ab,\n\r \"\""[pick(8)];
          if (input.back() == '"' && input[input.size() - 2] != '"') input += '"';
          input += '"';
          break;
        }
        default: input += odd[pick(std::size(odd))];
      }
    }
    input += pick(3) == 0 ? "\r\n" : "\n";
  }
  input.pop_back();
  return input;
}

// A piece's records start after its first LF. Pieces of 48 bytes, after a
// first one that makes a piece start at a LF (1 to 48 bytes): every LF of
// `input`, inside quotes or not, is the first of a piece once, and a record
// is shorter than a piece, so that the piece holds the record after it.
std::vector<std::string> piecesCutAtEveryLf(const std::string& input) {
  constexpr std::size_t size = 48;
  std::vector<std::string> sizes;
  for (std::size_t at = 0; at < input.rfind('\n'); ++at) {
    if (input[at] != '\n') continue;
    EXPECT_LT(input.find('\n', at + 1), at + size) << at;
    const std::string sized =
        std::to_string(size) + "," + std::to_string((at + size - 1) % size + 1);
    if (std::find(sizes.begin(), sizes.end(), sized) == sizes.end()) sizes.push_back(sized);
  }
  return sizes;
}

TEST(Threads, RandomCsvWithQuotedLineEndsAtEveryCut) {
  const Scratch scratch;
  const std::string input = randomCsv();
  const std::string file = scratch.file("random.csv", input);
  expectAsOneThread("--csv -f 2", {"--csv", "-f", "2", file}, piecesCutAtEveryLf(input));
}

TEST(Threads, RandomCsvInPairsWithQuotedLineEndsAtEveryCut) {
  const Scratch scratch;
  const std::string input = randomCsv();
  const std::string file = scratch.file("random.csv", input);
  expectAsOneThread("--csv -f 1,3 -p", {"--csv", "-f", "1,3", "-p", "--null=", file},
                    piecesCutAtEveryLf(input));
}

// A piece whose messages outgrow its room waits until it is the oldest in
// flight and they go out, as many times as it fills it.
TEST(Threads, WaitWhileAPieceOutgrowsItsRoom) {
  const Scratch scratch;
  std::string input;
  for (int i = 0; i < 30000; ++i) input += i % 5 == 0 ? "03/01/2000\n" : "x\n";
  const std::string file = scratch.file("mostly-bad.txt", input);
  expectAsOneThread("messages", {file}, {"8192"});
  expectAsOneThread("messages, paired", {"-p", file}, {"8192"});
}

// Where standard output and standard error are one file, the messages keep
// the places among the answers that one thread gives them.
TEST(Threads, KeepTheOrderOfAnswersAndMessagesInOneFile) {
  const Scratch scratch;
  std::string input;
  for (int i = 0; i < 3000; ++i) input += i % 7 == 0 ? "bad\n" : "03/01/2000\n";
  const std::string dates = scratch.file("dates.txt", input);
  const auto both = [&](const std::string& name, const std::vector<std::string>& args) {
    const std::string path = scratch.dir + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Wiring wiring;
    wiring.out = fd;
    wiring.err = fd;
    const Ran ran = run(ORDIVEX_BATCH_PROGRAM, args, wiring);
    close(fd);
    EXPECT_EQ(ran.ending.status, 1) << name;
    return fileContent(path);
  };
  const PieceBytes pieces("64");
  const std::string one = both("one", {"-j", "1", dates});
  EXPECT_EQ(both("three", {"-j", "3", dates}), one);
  EXPECT_NE(one.find("61\nordivex-batch: " + dates + ":1"), std::string::npos)
      << one.substr(0, 200);
}

// A failed write stops at once, in threads too: status 2 and one line.
TEST(Threads, StopAtAFailedWrite) {
  const Scratch scratch;
  std::string input;
  for (int i = 0; i < 20000; ++i) input += "03/01/2000\n";
  const std::string dates = scratch.file("dates.txt", input);
  const PieceBytes pieces("1000");
  Streams streams;
  streams.stdoutPath = "/dev/full";
  const Outcome o = runProgram(ORDIVEX_BATCH_PROGRAM, {"-j", "4", dates}, streams);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "ordivex-batch: write error: No space left on device\n");
}

TEST(Threads, TakeACountOfThreadsFromOneOn) {
  const struct {
    const char* value;
    const char* message;
  } cases[] = {
      {"0", "invalid number of threads '0': at least 1"},
      {"257", "invalid number of threads '257': at most 256"},
      {"99999999999999999999999",
       "invalid number of threads '99999999999999999999999': at most 256"},
      {"two", "invalid number of threads 'two'"},
      {"-1", "invalid number of threads '-1'"},
      {"", "invalid number of threads ''"},
  };
  for (const auto& c : cases) {
    for (const std::string& option : {"-j"s, "--threads"s}) {
      const Outcome o = runBatch({option, c.value});
      EXPECT_EQ(o.status, 2) << option << " " << c.value;
      EXPECT_EQ(o.err, "ordivex-batch: "s + c.message +
                           "\nTry 'ordivex-batch --help' for more information.\n")
          << option << " " << c.value;
    }
  }
}

}  // namespace
