// Runs ordivex-batch as a child process: its answers against ordivex's, its
// handling of lines, files and options, its messages, its exit status, and
// how it stands up to slow, failing and odd inputs and outputs.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "shared_cases.h"

namespace {

using namespace std::string_literals;

Outcome runBatch(const std::vector<std::string>& args, const std::string& input = "",
                 const char* stdoutPath = nullptr) {
  Streams streams;
  streams.input = input;
  streams.stdoutPath = stdoutPath;
  return runProgram(ORDIVEX_BATCH_PROGRAM, args, streams);
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1) {
    lines.push_back(text.substr(from, lf - from));
  }
  return lines;
}

// Names the first line where `got` differs from `expected`, if any.
void expectSameLines(const char* what, const std::vector<std::string>& got,
                     const std::vector<std::string>& expected) {
  if (got == expected) return;
  const auto index = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin());
  const auto line = [index](const std::vector<std::string>& lines) {
    return index < lines.size() ? "\"" + lines[index] + "\"" : "nothing";
  };
  ADD_FAILURE() << what << " " << index + 1 << " differs: " << line(got) << " (of " << got.size()
                << "), expected " << line(expected) << " (of " << expected.size() << ")";
}

// Every text, as an argument to ordivex and as a line to ordivex-batch: the
// batch line is N where ordivex prints "\nDay N\n", and empty where it
// prints the usage text.
TEST(BatchCommandLine, AnswersEachLineAsTheOneDateProgramDoes) {
  const std::string texts[] = {
      "03/01/2000",
      "12/31/2000",
      "12/31/2001",
      "12/31/1900",
      "02/29/1900",
      "08/09/2000",
      "03/01/-1",
      "03/01/-2",
      "02/29/-5",
      "02/29/-4",
      "12/31/-0000001",
      "01/01/999999999",
      "01/01/-999999999",
      "01/01/0000000001",
      "12/31/" + std::string(131064, '0') + "4",
      "01/01/1000000000",
      "01/01/4294967297",
      "01/01/-4294967297",
      "02/29/2001",
      "04/31/2000",
      "00/01/2000",
      "13/01/2000",
      "01/00/2000",
      "01/01/0",
      "01/01/-0",
      "01/01/-",
      "01/01/",
      "12/31",
      "",
      "1/1/2000",
      "1/01/2000",
      "01-01-2000",
      "01x01/2000",
      "01/01x2000",
      "01/01/2000+",
      "01/1+/2000",
      "+1/01/2000",
      "01/01/+2000",
      " 03/01/2000",
      "03/01/2000 ",
      "03/01/20 00",
      "\xB0"
      "3/01/2000",
      "03/01/2\xB0"
      "00",
      "03/01/2000/",
      "03/01/--1",
      "03/01/1-",
  };
  std::string input;
  std::vector<std::string> expected;
  for (const auto& text : texts) {
    input += text + "\n";
    const Outcome one = runProgram(ORDIVEX_PROGRAM, {text});
    const bool isADay = one.out.starts_with("\nDay ");
    expected.push_back(isADay ? one.out.substr(5, one.out.size() - 6) : "");
    ASSERT_TRUE(isADay || one.out == "\nUsage: ordivex mm/dd/[year]\n") << text.substr(0, 20);
  }
  const Outcome batch = runBatch({}, input);
  const std::vector<std::string> answers = splitLines(batch.out);
  ASSERT_EQ(answers.size(), std::size(texts));
  int rejected = 0;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i], expected[i]) << "line " << i + 1 << ": " << texts[i].substr(0, 20);
    rejected += expected[i].empty() ? 1 : 0;
  }
  EXPECT_EQ(batch.status, 1);
  const std::vector<std::string> messages = splitLines(batch.err);
  ASSERT_EQ(messages.size(), static_cast<std::size_t>(rejected));
  EXPECT_EQ(messages[0],
            "ordivex-batch: standard input:10: not a date: \"02/29/-4\" (-4 is not a leap year: "
            "February has 28 days; before year 1 the leap years are -1, -5, -9, ...)");
}

TEST(BatchCommandLine, TakesLinesAsTheyCome) {
  const std::string longest = "01/01/" + std::string(131064, '0') + "1";  // 131071 bytes
  const struct {
    const char* what;
    std::string input;
    std::string out;
    std::string err;
  } cases[] = {
      {"no input", "", "", ""},
      {"CR LF", "03/01/2000\r\n12/31/2000\r\n", "61\n366\n", ""},
      {"a last line without LF", "03/01/2000\n12/31/2000", "61\n366\n", ""},
      {"empty lines", "\n03/01/2000\n\n", "\n61\n\n",
       notADate("standard input", 1, "\"\"", "an empty line") +
           notADate("standard input", 3, "\"\"", "an empty line")},
      {"the longest line that can be a date", longest + "\r\n", "1\n", ""},
      {"a longer line", "0" + longest + "\n03/01/2000\n", "\n61\n",
       notADate("standard input", 1, "\"001/01/" + std::string(57, '0') + "\"...",
                "longer than 131071 bytes")},
  };
  for (const auto& c : cases) {
    const Outcome o = runBatch({}, c.input);
    EXPECT_EQ(o.out, c.out) << c.what;
    EXPECT_EQ(o.err, c.err) << c.what;
    EXPECT_EQ(o.status, c.err.empty() ? 0 : 1) << c.what;
  }
}

// A message shows the line it rejects, quoted, with every byte that is not
// printable ASCII, and '"' and '\', escaped, and at most 64 bytes of it.
TEST(BatchCommandLine, MessagesShowTheLineEscaped) {
  const std::string sixtyFour(64, '7');
  std::string sixtyFourQuotes;
  for (int i = 0; i < 64; ++i) sixtyFourQuotes += "\\\"";
  const struct {
    const char* what;
    std::string line;
    std::string shown;
    std::string reason = notTheForm;
  } cases[] = {
      {"a plain line", "02/29/2001", "\"02/29/2001\"",
       "2001 is not a leap year: February has 28 days"},
      {"a byte-order mark",
       "\xef\xbb\xbf"
       "03/01/2000",
       "\"\\xef\\xbb\\xbf03/01/2000\""},
      {"control bytes", "\x1b]0;title\x07", "\"\\x1b]0;title\\x07\""},
      {"tab, CR and DEL", "\t03/01/2000\r\r\x7f", "\"\\t03/01/2000\\r\\r\\x7f\""},
      {"quote and backslash", "\"03\\01\"", "\"\\\"03\\\\01\\\"\""},
      {"a NUL", "03/01/2000\0"s, "\"03/01/2000\\x00\"", "a NUL byte in the line"},
      {"64 bytes", sixtyFour, "\"" + sixtyFour + "\""},
      {"more than 64 bytes", sixtyFour + "\x1b", "\"" + sixtyFour + "\"..."},
      {"escapes within the 64", std::string(63, '7') + "\x1b\x1b",
       "\"" + std::string(63, '7') + "\\x1b\"..."},
      {"too long to be a date", std::string(300000, '"'), "\"" + sixtyFourQuotes + "\"...",
       "longer than 131071 bytes"},
      {"the edges of printable ASCII", "\x1f ~\x7f", "\"\\x1f ~\\x7f\""},
  };
  for (const auto& c : cases) {
    const Outcome o = runBatch({}, "03/01/2000\n" + c.line + "\n");
    EXPECT_EQ(o.out, "61\n\n") << c.what;
    EXPECT_EQ(o.err, notADate("standard input", 2, c.shown, c.reason)) << c.what;
    EXPECT_EQ(o.status, 1) << c.what;
  }
}

// Quiet: no message for the lines that are no date; the answers and the exit
// status stay, and so do the messages about inputs and writes.
TEST(BatchCommandLine, QuietNamesNoLine) {
  const std::string input = "03/01/2000\nbad\n\n12/31/-1\n";
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* stdoutPath;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"-q", {"-q"}, nullptr, "61\n\n\n366\n", "", 1},
      {"--quiet", {"--quiet"}, nullptr, "61\n\n\n366\n", "", 1},
      {"after a name", {"-", "--quiet"}, nullptr, "61\n\n\n366\n", "", 1},
      {"an unreadable input",
       {"-q", "/nonexistent", "-"},
       nullptr,
       "61\n\n\n366\n",
       "ordivex-batch: /nonexistent: No such file or directory\n",
       2},
      {"a failed write",
       {"-q"},
       "/dev/full",
       "",
       "ordivex-batch: write error: No space left on device\n",
       2},
      {"after --, a name",
       {"--", "-q"},
       nullptr,
       "",
       "ordivex-batch: -q: No such file or directory\n",
       2},
  };
  for (const auto& c : cases) {
    const Outcome o = runBatch(c.args, input, c.stdoutPath);
    EXPECT_EQ(o.out, c.out) << c.what;
    EXPECT_EQ(o.err, c.err) << c.what;
    EXPECT_EQ(o.status, c.status) << c.what;
  }
}

// The answer's form: plain, three digits, after its line and a tab, or
// both; at the widths where the number of digits changes.
TEST(BatchCommandLine, WritesAnswersInTheFormAsked) {
  const std::string widths = "01/09/2001\n01/10/2001\n04/09/2001\n04/10/2001\n12/31/2000\n";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    int status;
  } cases[] = {
      {"plain", {}, widths, "9\n10\n99\n100\n366\n", 0},
      {"padded", {"--pad"}, widths, "009\n010\n099\n100\n366\n", 0},
      {"paired",
       {"--pair"},
       widths,
       "01/09/2001\t9\n01/10/2001\t10\n04/09/2001\t99\n04/10/2001\t100\n12/31/2000\t366\n",
       0},
      {"paired and padded",
       {"-p", "--pad"},
       widths,
       "01/09/2001\t009\n01/10/2001\t010\n04/09/2001\t099\n04/10/2001\t100\n"
       "12/31/2000\t366\n",
       0},
      {"paired, CR LF kept and no date",
       {"-qp"},
       "03/01/2000\r\nbad\r\n\r\n",
       "03/01/2000\t61\r\nbad\t\r\n\t\r\n",
       1},
      {"plain, CR LF not kept", {"-q"}, "03/01/2000\r\nbad\r\n", "61\n\n", 1},
      {"paired, a last line without LF",
       {"-pq"},
       "01/01/2000\n12/31/2000\r",
       "01/01/2000\t1\n12/31/2000\t366\r\n",
       0},
      {"paired, bytes passed on as they are",
       {"--quiet", "--pair"},
       "\x1b[2J\0\xff\t\r\r\n"s,
       "\x1b[2J\0\xff\t\r\t\r\n"s,
       1},
      {"paired, a CR inside a line kept", {"-qp"}, "03/01\r/2000\n", "03/01\r/2000\t\n", 1},
      // Lines of 31 bytes, the longest the reading off windows takes, each
      // paired in 35: more than the program's room for output holds.
      {"paired, many of the longest lines read off windows",
       {"-p"},
       repeated("12/31/000000000000000000002000\n", 9000),
       repeated("12/31/000000000000000000002000\t366\n", 9000),
       0},
  };
  for (const auto& c : cases) {
    const Outcome o = runBatch(c.args, c.input);
    EXPECT_EQ(o.out, c.out) << c.what;
    EXPECT_EQ(o.err, "") << c.what;
    EXPECT_EQ(o.status, c.status) << c.what;
  }
}

// Pair mode changes only standard output: the messages and the exit status
// are those of plain mode, and a line far longer than the program's buffers
// streams through whole.
TEST(BatchCommandLine, PairModeKeepsMessagesAndStreamsLongLines) {
  const std::string longLine(3'000'000, '7');
  const std::string input = "03/01/2000\n02/30/2000\n" + longLine + "\n" + longLine;
  const Outcome paired = runBatch({"--pair"}, input);
  const Outcome plain = runBatch({}, input);
  EXPECT_EQ(paired.out, "03/01/2000\t61\n02/30/2000\t\n" + longLine + "\t\n" + longLine + "\t\n");
  EXPECT_EQ(paired.err, plain.err);
  EXPECT_EQ(paired.err, notADate("standard input", 2, "\"02/30/2000\"", "February has 29 days") +
                            notADate("standard input", 3, "\"" + longLine.substr(0, 64) + "\"...",
                                     "longer than 131071 bytes") +
                            notADate("standard input", 4, "\"" + longLine.substr(0, 64) + "\"...",
                                     "longer than 131071 bytes"));
  EXPECT_EQ(paired.status, 1);
}

// Many blocks of input and output: lines, answers and the numbers in the
// messages stay in order. A difference is named by its first line.
TEST(BatchCommandLine, AnswersLargeInputsInOrder) {
  const struct {
    const char* line;
    const char* answer;
    const char* reason;
  } cycle[] = {{"03/01/2000", "61", ""},   {"bad", "", notTheForm.c_str()},
               {"12/31/-1", "366", ""},    {"", "", "an empty line"},
               {"02/29/1900\r", "60", ""}, {"12/31/0000000000000000000000002001", "365", ""}};
  std::string input;
  std::vector<std::string> out;
  std::vector<std::string> err;
  for (std::size_t i = 0; i < 60000; ++i) {
    const auto& c = cycle[i % std::size(cycle)];
    input += c.line + "\n"s;
    out.push_back(c.answer);
    if (*c.answer == '\0') {
      const std::string message =
          notADate("standard input", i + 1, "\""s + c.line + "\"", c.reason);
      err.push_back(message.substr(0, message.size() - 1));
    }
  }
  const Outcome o = runBatch({}, input);
  EXPECT_EQ(o.status, 1);
  expectSameLines("answer", splitLines(o.out), out);
  expectSameLines("message", splitLines(o.err), err);
}

TEST(BatchCommandLine, ReadsInputsInTurnAndGoesOnPastOnesItCannotRead) {
  const Scratch scratch;
  const std::string first = scratch.file("first", "03/01/2000\n12/31/1900");  // no last LF
  const std::string second = scratch.file("second", "bad\r\n02/29/-1\r\n");
  const std::string marked = scratch.file("marked",
                                          "\xef\xbb\xbf"
                                          "03/01/2000\n");
  const std::string missing = scratch.dir + "/missing\x1b[2J\x7f";
  const std::string shownMissing = scratch.dir + "/missing\\x1b[2J\\x7f";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"files and standard input",
       {first, "-", second},
       "12/31/2001\n",
       "61\n366\n365\n\n60\n",
       notADate(second, 1, "\"bad\"", notTheForm),
       1},
      {"standard input twice", {"-", first, "-"}, "03/01/2000\n", "61\n61\n366\n", "", 0},
      {"a byte-order mark at the start of each", {marked, marked}, "", "61\n61\n", "", 0},
      {"unreadable inputs",
       {first, missing, scratch.dir, "--", "-", first},
       "",
       "61\n366\n61\n366\n",
       "ordivex-batch: " + shownMissing +
           ": No such file or directory\n"
           "ordivex-batch: " +
           scratch.dir + ": Is a directory\n",
       2},
      {"2 after 1",
       {"-", "/nonexistent"},
       "bad\n",
       "\n",
       notADate("standard input", 1, "\"bad\"", notTheForm) +
           "ordivex-batch: /nonexistent: No such file or directory\n",
       2},
      {"1 after 2",
       {"/nonexistent", "-"},
       "bad\n",
       "\n",
       "ordivex-batch: /nonexistent: No such file or directory\n" +
           notADate("standard input", 1, "\"bad\"", notTheForm),
       2},
  };
  for (const auto& c : cases) {
    const Outcome o = runBatch(c.args, c.input);
    EXPECT_EQ(o.out, c.out) << c.what;
    EXPECT_EQ(o.err, c.err) << c.what;
    EXPECT_EQ(o.status, c.status) << c.what;
  }
}

// Reading an input that standard output appends to would never end; a file
// that standard output has just emptied is harmless.
TEST(BatchCommandLine, RefusesToReadItsOwnOutput) {
  const Scratch scratch;
  const std::string dates = "03/01/2000\n\n";
  const std::string file = scratch.file("f", dates);
  const std::string other = scratch.file("other", "12/31/2000\n");
  Streams appended;
  appended.stdoutPath = file.c_str();
  appended.stdoutFlags = O_APPEND;
  Outcome o = runProgram(ORDIVEX_BATCH_PROGRAM, {other, file, other}, appended);
  EXPECT_EQ(o.err, "ordivex-batch: " + file + ": input file is output file\n");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(fileContent(file), dates + "366\n366\n");

  scratch.file("f", dates);
  Streams throughStandardInput = appended;
  throughStandardInput.stdinPath = file.c_str();
  o = runProgram(ORDIVEX_BATCH_PROGRAM, {}, throughStandardInput);
  EXPECT_EQ(o.err, "ordivex-batch: standard input: input file is output file\n");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(fileContent(file), dates);

  Streams emptied;
  emptied.stdoutPath = file.c_str();
  emptied.stdoutFlags = O_TRUNC;
  o = runProgram(ORDIVEX_BATCH_PROGRAM, {file}, emptied);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(fileContent(file), "");
}

// Standard output a pipe set not to block, read slowly: the program waits
// for room and goes on after short writes, so every answer arrives.
TEST(BatchCommandLine, WaitsForASlowReader) {
  constexpr std::size_t count = 200000;
  std::string input;
  for (std::size_t i = 0; i < count; ++i) input += i % 2 == 0 ? "03/01/2000\n" : "12/31/2000\n";
  std::FILE* in = fileHolding(input);
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(in != nullptr && err != nullptr);
  int fromBatch[2];
  ASSERT_EQ(pipe2(fromBatch, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(fromBatch[1], F_SETFL, O_NONBLOCK), 0);
  const pid_t pid = spawnProgram(ORDIVEX_BATCH_PROGRAM, {}, fileno(in), fromBatch[1], fileno(err));
  close(fromBatch[1]);
  ASSERT_GT(pid, 0);
  std::string out;
  char buffer[4096];
  for (int reads = 0;; ++reads) {
    if (reads % 8 == 0) usleep(2000);  // slower than the program writes
    const ssize_t got = read(fromBatch[0], buffer, sizeof buffer);
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  close(fromBatch[0]);
  EXPECT_EQ(awaitProgram(pid).status, 0);
  EXPECT_EQ(readAll(err), "");
  std::fclose(in);
  const std::vector<std::string> answers = splitLines(out);
  ASSERT_EQ(answers.size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_EQ(answers[i], i % 2 == 0 ? "61" : "366") << "answer " << i + 1;
  }
}

// A reader of standard output that goes away ends the program quietly, as
// it ends other filters: by SIGPIPE, with nothing on standard error.
TEST(BatchCommandLine, EndsQuietlyWhenItsReaderGoesAway) {
  std::signal(SIGPIPE, SIG_IGN);  // the test itself goes on
  std::string input;
  for (int i = 0; i < 100000; ++i) input += "03/01/2000\n";
  std::FILE* in = fileHolding(input);
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(in != nullptr && err != nullptr);
  int fromBatch[2];
  ASSERT_EQ(pipe2(fromBatch, O_CLOEXEC), 0);
  close(fromBatch[0]);
  const pid_t pid = spawnProgram(ORDIVEX_BATCH_PROGRAM, {}, fileno(in), fromBatch[1], fileno(err));
  close(fromBatch[1]);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(awaitProgram(pid).signal, SIGPIPE);
  EXPECT_EQ(readAll(err), "");
  std::fclose(in);
}

// As a coprocess: each answer comes out while the input is still open, a line
// may come in pieces, and an input set not to block makes it wait, not fail.
TEST(BatchCommandLine, AnswersBeforeTheEndOfItsInput) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that ended early fails the test, not ends it
  const struct {
    bool blocking;
    bool pair;
  } modes[] = {{true, false}, {false, false}, {true, true}};
  for (const auto [blocking, pair] : modes) {
    int toBatch[2];
    int fromBatch[2];
    ASSERT_EQ(pipe2(toBatch, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(fromBatch, O_CLOEXEC), 0);
    if (!blocking) {
      ASSERT_EQ(fcntl(toBatch[0], F_SETFL, O_NONBLOCK), 0);
    }
    const std::vector<std::string> args =
        pair ? std::vector<std::string>{"--pair"} : std::vector<std::string>{};
    const pid_t pid = spawnProgram(ORDIVEX_BATCH_PROGRAM, args, toBatch[0], fromBatch[1], -1);
    close(toBatch[0]);
    close(fromBatch[1]);
    ASSERT_GT(pid, 0);
    const struct {
      std::string line;
      std::string answer;
    } exchanges[] = {{"03/01/2000\n", "61\n"}, {"no date\n", "\n"}, {"12/31/-1\n", "366\n"}};
    for (const auto& e : exchanges) {
      // The line in two writes, the second after the program has read the first.
      const std::size_t half = e.line.size() / 2;
      ASSERT_EQ(write(toBatch[1], e.line.data(), half), static_cast<ssize_t>(half));
      usleep(20000);
      ASSERT_EQ(write(toBatch[1], e.line.data() + half, e.line.size() - half),
                static_cast<ssize_t>(e.line.size() - half));
      std::string answer;
      while (!answer.ends_with('\n')) {
        pollfd ready{fromBatch[0], POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 5000), 1)
            << "no answer to " << e.line << (blocking ? "on a blocking pipe" : "");
        char buffer[16];
        const ssize_t got = read(fromBatch[0], buffer, sizeof buffer);
        ASSERT_GT(got, 0);
        answer.append(buffer, static_cast<std::size_t>(got));
      }
      EXPECT_EQ(answer, pair ? e.line.substr(0, e.line.size() - 1) + "\t" + e.answer : e.answer);
    }
    close(toBatch[1]);
    EXPECT_EQ(awaitProgram(pid).status, 1);
    close(fromBatch[0]);
  }
}

// Opening a FIFO waits until something opens it for writing: the answers to
// the inputs before it are out by then.
TEST(BatchCommandLine, AnswersBeforeOpeningAFifo) {
  const Scratch scratch;
  const std::string file = scratch.file("dates", "03/01/2000\n");
  const std::string fifo = scratch.dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int fromBatch[2];
  ASSERT_EQ(pipe2(fromBatch, O_CLOEXEC), 0);
  const pid_t pid = spawnProgram(ORDIVEX_BATCH_PROGRAM, {file, fifo}, -1, fromBatch[1], -1);
  close(fromBatch[1]);
  ASSERT_GT(pid, 0);
  pollfd ready{fromBatch[0], POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 5000), 1) << "no answer while the FIFO has no writer";
  const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "12/31/2000\n", 11), 11);
  close(writer);
  EXPECT_EQ(awaitProgram(pid).status, 0);
  char buffer[64];
  const ssize_t got = read(fromBatch[0], buffer, sizeof buffer);
  close(fromBatch[0]);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), "61\n366\n");
}

// Runs ordivex-batch with `args` on a pipe that gets `parts` one at a time,
// each once the program has read everything before it and waits in a read.
Outcome runOnPartsOfInput(const std::vector<std::string>& parts,
                          const std::vector<std::string>& args = {}) {
  Outcome outcome;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  int toBatch[2];
  if (out == nullptr || err == nullptr || pipe2(toBatch, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe or temporary file";
    return outcome;
  }
  const pid_t pid = spawnProgram(ORDIVEX_BATCH_PROGRAM, args, toBatch[0], fileno(out), fileno(err));
  close(toBatch[0]);
  for (const std::string& part : parts) {
    if (write(toBatch[1], part.data(), part.size()) != static_cast<ssize_t>(part.size())) {
      ADD_FAILURE() << "could not write to the program";
    }
    int unread = 0;
    for (int tries = 0; tries < 1000 && ioctl(toBatch[1], FIONREAD, &unread) == 0 && unread > 0;
         ++tries) {
      usleep(5000);
    }
    EXPECT_TRUE(unread == 0 && awaitSystemCall(pid, SYS_read)) << "the program did not read";
  }
  close(toBatch[1]);
  outcome.status = awaitProgram(pid).status;
  outcome.out = readAll(out);
  outcome.err = readAll(err);
  return outcome;
}

// A CR is dropped only when the LF follows it, even if a read ends between them.
TEST(BatchCommandLine, ACarriageReturnAtTheEndOfARead) {
  const struct {
    std::vector<std::string> parts;
    std::string out;
    int status;
  } cases[] = {
      {{"12/31/2000\r", "5\n"}, "\n", 1},
      {{"03/01/2000\r", "\r\n"}, "\n", 1},
      {{"03/01/2000\r", "\n"}, "61\n", 0},
      {{"03/01/2000\r"}, "61\n", 0},
  };
  for (const auto& c : cases) {
    const Outcome o = runOnPartsOfInput(c.parts);
    EXPECT_EQ(o.out, c.out) << c.parts[0];
    EXPECT_EQ(o.status, c.status) << c.parts[0];
  }
}

// Runs ordivex-batch with `args` on a TCP connection whose peer sends `sent`
// and then resets it.
Outcome runOnResetConnection(const std::string& sent, const std::vector<std::string>& args) {
  Outcome outcome;
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  const int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const linger reset{1, 0};  // closing now sends a reset
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ADD_FAILURE() << "no connection on the loopback";
    return outcome;
  }
  const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  pollfd hungUp{connection, POLLRDHUP, 0};
  if (connection < 0 ||
      write(peer, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size()) ||
      setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset) != 0 || close(peer) != 0 ||
      poll(&hungUp, 1, 5000) != 1) {
    ADD_FAILURE() << "no reset connection";
    return outcome;
  }
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return outcome;
  }
  const pid_t pid = spawnProgram(ORDIVEX_BATCH_PROGRAM, args, connection, fileno(out), fileno(err));
  close(connection);
  close(listener);
  outcome.status = awaitProgram(pid).status;
  outcome.out = readAll(out);
  outcome.err = readAll(err);
  return outcome;
}

// Standard input a TCP connection that its peer resets after sending two
// dates and part of a third: the two are answered, the part is dropped and
// named, in pair mode too, and the reset is an error, not the end of the input.
TEST(BatchCommandLine, AReadErrorIsNotTheEnd) {
  for (const bool pair : {false, true}) {
    std::vector<std::string> args = {"-", "-"};
    if (pair) args.push_back("--pair");
    const Outcome o = runOnResetConnection("03/01/2000\n12/31/2000\n02/2", args);
    EXPECT_EQ(o.status, 2) << pair;
    EXPECT_EQ(o.out, pair ? "03/01/2000\t61\n12/31/2000\t366\n" : "61\n366\n");
    EXPECT_EQ(o.err,
              "ordivex-batch: standard input: Connection reset by peer; the unfinished "
              "record that starts on line 3 is not answered\n");
  }
}

// A terminal signals the end of input once, with ^D at the start of a line;
// the program must end there, even when it read other bytes just before.
TEST(BatchCommandLine, EndsWhereATerminalsInputEnds) {
  int terminal = -1;
  const int master = openPseudoTerminal(terminal);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminals here";
  std::FILE* out = std::tmpfile();
  ASSERT_TRUE(terminal >= 0 && out != nullptr);
  const pid_t pid = spawnProgram(ORDIVEX_BATCH_PROGRAM, {}, terminal, fileno(out), -1);
  close(terminal);
  ASSERT_GT(pid, 0);
  // A line, a line ended by ^D instead of LF, then ^D alone: the end.
  const std::string typed = "03/01/2000\n12/31/2000\x04\x04";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  const Ending ending =
      awaitEnding(pid, std::chrono::steady_clock::now() + std::chrono::seconds(5));
  close(master);
  EXPECT_FALSE(ending.overran) << "still reading after the end of its input";
  EXPECT_EQ(readAll(out), "61\n366\n");
}

// Options as GNU tools take them: long ones with "=" or the next argument,
// unambiguous abbreviations, short ones with their values joined or apart,
// joined with each other, after the names of the inputs, and "--".
TEST(BatchCommandLine, TakesOptionsAsGnuToolsDo) {
  const Scratch scratch;
  const std::string file = scratch.file("f.csv", "x,03/01/2000\n");
  const std::string quoteDelimited = scratch.file("quote", "a\"03/01/2000\n");
  const std::string input = "x,12/31/2000\n01/01/2000,y\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{"--field=2", "--delimiter=,"}, "366\n\n", 1},
      {{"--field", "2", "--delimiter", ","}, "366\n\n", 1},
      {{"-f2", "-d,"}, "366\n\n", 1},
      {{"-f", "2", "-d", ","}, "366\n\n", 1},
      {{"--fi=2", "--del=,", "--qu", "--pai"}, "x,12/31/2000,366\n01/01/2000,y,\n", 1},
      {{"-qpf2", "-d,"}, "x,12/31/2000,366\n01/01/2000,y,\n", 1},
      {{"-d,", "-", "-f", "2"}, "366\n\n", 1},
      {{file, "-f2", "-d,"}, "61\n", 0},
      {{"--csv", "-f2"}, "366\n\n", 1},
      {{"--csv", "-d", ";", "-f2"}, "\n\n", 1},         // no field 2 at ';'
      {{"-d,"}, "\n1\n", 1},                            // field 1
      {{"-p"}, "x,12/31/2000\t\n01/01/2000,y\t\n", 1},  // the whole line, as before
      {{"--header", "--csv", "-f2", "--pad"}, "day\n\n", 1},
      {{"--header", "--csv", "--pad"}, "day\n001\n", 0},
      {{"-f2", "-d,", "--", file}, "61\n", 0},
      {{"-d", "\"", "-f", "2", quoteDelimited}, "61\n", 0},  // a quote is a byte without --csv
      // Without --header no name is written, so a delimiter in "day" will do.
      {{"-d", "y", "-f", "2"}, "\n\n", 1},
      {{"-d", "d", "-f", "2", "--csv"}, "\n\n", 1},
      {{"-d", "a", "-f", "2", "-p"}, "x,12/31/2000a\n01/01/2000,ya\n", 1},
  };
  for (const auto& c : cases) {
    const Outcome o = runBatch(c.args, input);
    std::string what;
    for (const auto& arg : c.args) what += arg + " ";
    EXPECT_EQ(o.out, c.out) << what;
    EXPECT_EQ(o.status, c.status) << what;
  }
}

// The day of a date column of a CSV file as it comes from a spreadsheet: a
// byte-order mark, a header, CR LF, quoted fields holding the delimiter and
// quotes, a record over two lines, and a date that is none.
TEST(BatchCommandLine, AddsTheDayOfACsvColumn) {
  const std::string input =
      "\xef\xbb\xbf"
      "date,store,amount\r\n"
      "05/24/2060,\"Store 46, Main St\",904.99\r\n"
      "02/29/1900,\"The \"\"Corner\"\" Shop\",12.00\r\n"
      "02/30/2000,Kiosk,1.50\r\n"
      "12/31/-1,\"Two\r\nlines\",3\r\n";
  const Outcome o = runBatch({"--csv", "--header", "--pair"}, input);
  EXPECT_EQ(o.out,
            "\xef\xbb\xbf"
            "date,store,amount,day\r\n"
            "05/24/2060,\"Store 46, Main St\",904.99,145\r\n"
            "02/29/1900,\"The \"\"Corner\"\" Shop\",12.00,60\r\n"
            "02/30/2000,Kiosk,1.50,\r\n"
            "12/31/-1,\"Two\r\nlines\",3,366\r\n");
  EXPECT_EQ(o.err, notADate("standard input", 4, "\"02/30/2000\"", "February has 29 days"));
  EXPECT_EQ(o.status, 1);
  const Outcome column = runBatch({"--csv", "-f", "3", "--header", "-q"}, input);
  EXPECT_EQ(column.out, "day\n\n\n\n\n");
}

// A fixture of tests/fixtures, by its path.
std::string fixture(const std::string& name) { return ORDIVEX_FIXTURES "/" + name; }

// The rows of tests/fixtures/sheet.csv, as a spreadsheet exports them: a
// byte-order mark, CR LF, one-digit months and days, a record over two
// lines, and a date that is none.
const std::string sheetAnswers = "day\n66\n359\n\n1\n";
std::string sheetMessage(const std::string& name) {
  return notADate(name, 4, "\"2/29/2023\"", "2023 is not a leap year: February has 28 days");
}

// A spreadsheet's export, its date column named, under the format of its
// dates: each row with its answer and its own line end.
TEST(BatchCommandLine, AddsTheDayOfANamedColumnOfASpreadsheetExport) {
  const std::string sheet = fixture("sheet.csv");
  const Outcome o = runBatch({"--csv", "--header", "-i", "%m/%d/%Y", "-f", "order_date", "--pair",
                              "--name", "day of year", sheet});
  EXPECT_EQ(o.out,
            "\xef\xbb\xbf"
            "order_date,store,amount,day of year\r\n"
            "3/7/2023,\"Store 46, Main St\",904.99,66\r\n"
            "12/25/2023,Kiosk,1.50,359\r\n"
            "2/29/2023,\"Two\r\nlines\",2.00,\r\n"
            "1/1/2024,Kiosk,3.00,1\r\n");
  EXPECT_EQ(o.err, sheetMessage(sheet));
  EXPECT_EQ(o.status, 1);
  // Without -i a date is read as ordivex reads it.
  const Outcome plain = runBatch({"--csv", "--header", "-q", "-f", "1", sheet});
  EXPECT_EQ(plain.out, "day\n\n359\n\n\n");  // 12/25/2023 alone has two-digit fields
  // Names that CSV must quote: for the delimiter, for a quote alone, for a CR.
  const struct {
    std::string name;
    std::string written;
  } names[] = {
      {"day, \"of year\"", "\"day, \"\"of year\"\"\""},
      {"day \"of year\"", "\"day \"\"of year\"\"\""},
      {"day\r", "\"day\r\""},
  };
  for (const auto& n : names) {
    const Outcome quoted = runBatch({"--csv", "--header", "-qf", "1", "--name", n.name}, "date\n");
    EXPECT_EQ(quoted.out, n.written + "\n") << n.name;
  }
}

// Timestamps of a log and a database export: the date of each, as written
// or in UTC, whichever order -i and --utc come in; formats tried in turn;
// a bad FORMAT among several named; no more than 16 of them.
TEST(BatchCommandLine, ReadsTheDatesOfTimestamps) {
  const std::string log =
      "2023-03-07T14:30:00Z GET /\n"
      "2023-01-01T00:30:00+01:00 GET /a\n"
      "2023-12-31T23:30:00.25-01:00 GET /b\n"
      "2023-03-07 02:36:15,356 POST /c\n"
      "7/3/2023 GET /d\n";
  const Outcome asWritten = runBatch({"-d", " ", "-f", "1", "-i", "iso", "-q"}, log);
  EXPECT_EQ(asWritten.out, "66\n1\n365\n66\n\n");  // the fourth's time is a field on
  EXPECT_EQ(asWritten.status, 1);
  for (const auto& args :
       {std::vector<std::string>{"--utc", "-d", " ", "-f1", "-i", "iso", "-q"},
        std::vector<std::string>{"-d", " ", "-f1", "-i", "iso", "-q", "--utc"}}) {
    const Outcome utc = runBatch(args, log);
    EXPECT_EQ(utc.out, "66\n365\n1\n66\n\n") << args[0];
  }
  const Outcome tried =
      runBatch({"-p", "-i", "iso", "-i", "%Y-%m-%d %H:%M:%S,%f", "-i", "%d/%m/%Y %a"},
               "2023-03-07 02:36:15,356\n2023-03-07\n7/3/2023 Tue\n7/3/23 Tue\n");
  EXPECT_EQ(tried.out,
            "2023-03-07 02:36:15,356\t66\n2023-03-07\t66\n7/3/2023 Tue\t66\n7/3/23 Tue\t\n");
  EXPECT_EQ(tried.err,
            "ordivex-batch: standard input:4: not a date: \"7/3/23 Tue\" (not of the form %d/%m/%Y "
            "%a: a year of two digits, whose century is unsaid: %Y takes four or more)\n");
  EXPECT_EQ(tried.status, 1);
  const Outcome bad = runBatch({"-i", "iso", "-i", "%Y-%m-%d %Z"}, "2023-03-07\n");
  EXPECT_EQ(bad.err,
            "ordivex-batch: invalid format '%Y-%m-%d %Z': %Z names a zone, and many zones share a "
            "name; use %z, an offset\nTry 'ordivex-batch --help' for more information.\n");
  EXPECT_EQ(bad.status, 2);
  std::vector<std::string> many;
  for (int i = 0; i < 16; ++i) many.insert(many.end(), {"-i", "iso"});
  EXPECT_EQ(runBatch(many, "2023-03-07\n").out, "66\n");
  many.insert(many.end(), {"-i", "%F"});
  const Outcome tooMany = runBatch(many, "2023-03-07\n");
  EXPECT_EQ(
      tooMany.err,
      "ordivex-batch: invalid format '%F': at most 16 formats\nTry 'ordivex-batch --help' for "
      "more information.\n");
  EXPECT_EQ(tooMany.status, 2);
}

// A database's export with two date columns and NULLs: both answered in
// one pass, a NULL answered empty and named nowhere, a date that is none
// named with its field.
TEST(BatchCommandLine, AnswersEveryDateColumnOfADatabaseExport) {
  const std::string sqlite =
      "id,order_date,ship_date\n"
      "1,2023-03-07,2023-03-09\n"
      "2,2023-12-25,\n"
      "3,2023-02-29,\"\"\n";
  const Outcome o = runBatch(
      {"--csv", "--header", "-i", "%Y-%m-%d", "--null=", "-f", "order_date,ship_date", "--pair"},
      sqlite);
  EXPECT_EQ(o.out,
            "id,order_date,ship_date,order_date_day,ship_date_day\n"
            "1,2023-03-07,2023-03-09,66,68\n"
            "2,2023-12-25,,359,\n"
            "3,2023-02-29,\"\",,\n");
  EXPECT_EQ(o.err,
            "ordivex-batch: standard input:4: field order_date: not a date: "
            "\"2023-02-29\" (2023 is not a leap year: February has 28 days)\n"
            "ordivex-batch: standard input:4: field ship_date: not a date: \"\" (an "
            "empty field)\n");
  EXPECT_EQ(o.status, 1);
  // PostgreSQL's text format: TAB, and \N for NULL; fields by number, each
  // -f adding one, and the answers' columns named.
  const std::string postgres = "1\t2023-03-07\t\\N\n2\t\\N\t2023-12-31\n";
  const Outcome numbered =
      runBatch({"-i", "%Y-%m-%d", "--null", "\\N", "-f", "3", "-f", "2", "--pair"}, postgres);
  EXPECT_EQ(numbered.out, "1\t2023-03-07\t\\N\t\t66\n2\t\\N\t2023-12-31\t365\t\n");
  EXPECT_EQ(numbered.err, "");
  EXPECT_EQ(numbered.status, 0);
  const Outcome renamed = runBatch({"--header", "-i", "%Y-%m-%d", "--null", "\\N", "-f", "2,3",
                                    "--name", "ordered", "--name", "shipped"},
                                   "id\to\ts\n" + postgres);
  EXPECT_EQ(renamed.out, "ordered\tshipped\n66\t\n\t365\n");
  EXPECT_EQ(renamed.status, 0);
  const Outcome byNumber = runBatch({"--csv", "--header", "-f", "2,3", "-q"}, "a,b,c\n");
  EXPECT_EQ(byNumber.out, "2_day,3_day\n");
}

// A glob of exports in pair mode makes one CSV file: one header, the
// first's; an input whose header differs is named and not answered, status
// 2, and the next goes on.
TEST(BatchCommandLine, WritesOneHeaderForAGlobOfExports) {
  const std::string dir = testing::TempDir();
  const std::string names[] = {dir + "/jan.csv", dir + "/feb.csv", dir + "/odd.csv",
                               dir + "/mar.csv"};
  std::ofstream(names[0]) << "\xef\xbb\xbf"
                             "date,amount\r\n01/31/2023,1\r\n";
  std::ofstream(names[1]) << "\xef\xbb\xbf"
                             "date,amount\r\n02/28/2023,2\r\n";
  std::ofstream(names[2]) << "date,total\n03/01/2023,3\n";
  std::ofstream(names[3]) << "date,amount\n03/31/2023,4\n";
  const Outcome o =
      runBatch({"--csv", "--header", "--pair", names[0], names[1], names[2], names[3]});
  EXPECT_EQ(o.out,
            "\xef\xbb\xbf"
            "date,amount,day\r\n01/31/2023,1,31\r\n02/28/2023,2,59\r\n03/31/2023,4,90\n");
  EXPECT_EQ(o.err, "ordivex-batch: " + names[2] + ": its header differs from the first input's\n");
  EXPECT_EQ(o.status, 2);
}

// Ordinal dates both ways: every day of common and leap years, before
// year 1 too, from %Y-%j to %F and back, in plain and pair mode. The dates
// are checked against a walk through the months written here.
TEST(BatchCommandLine, ReadsAndWritesOrdinalDatesOnEveryDayOfTheYear) {
  const struct {
    int year;
    bool leap;
  } years[] = {{2023, false}, {2024, true}, {1900, true}, {-1, true}, {-2, false}, {-45, true}};
  const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::string ordinal;
  std::string iso;
  std::string paired;
  for (const auto& y : years) {
    int day = 0;
    for (int month = 1; month <= 12; ++month) {
      const int days = monthDays[month - 1] + (month == 2 && y.leap ? 1 : 0);
      for (int dayOfMonth = 1; dayOfMonth <= days; ++dayOfMonth) {
        ++day;
        const char* const sign = y.year < 0 ? "-" : "";
        char text[64];
        std::snprintf(text, sizeof text, "%s%04d-%03d\n", sign, std::abs(y.year), day);
        ordinal += text;
        char date[64];
        std::snprintf(date, sizeof date, "%s%04d-%02d-%02d", sign, std::abs(y.year), month,
                      dayOfMonth);
        iso += date + "\n"s;
        paired += std::string(text, std::strlen(text) - 1) + "\t" + date + "\n";
      }
    }
    ASSERT_EQ(day, y.leap ? 366 : 365) << y.year;
  }
  const Outcome toIso = runBatch({"-i", "%Y-%j", "-o", "%F"}, ordinal);
  expectSameLines("line", splitLines(toIso.out), splitLines(iso));
  EXPECT_EQ(toIso.status, 0);
  const Outcome back = runBatch({"-i", "%Y-%m-%d", "-o", "%Y-%j"}, iso);
  expectSameLines("line", splitLines(back.out), splitLines(ordinal));
  EXPECT_EQ(back.status, 0);
  const Outcome pair = runBatch({"-p", "-i", "%Y-%j", "-o", "%F"}, ordinal);
  expectSameLines("line", splitLines(pair.out), splitLines(paired));
  // A day past its year's end is no date; fixed widths where %Y and %j touch.
  const Outcome past = runBatch({"-i", "%Y-%j", "-o", "%m/%d/%Y"}, "2023-366\n1900-366\n");
  EXPECT_EQ(past.out, "\n12/31/1900\n");
  EXPECT_EQ(past.err, notADate("standard input", 1, "\"2023-366\"",
                               "2023 is not a leap year: it has 365 days"));
  EXPECT_EQ(past.status, 1);
  const Outcome touching = runBatch({"-i", "A%Y%j", "-o", "%F"}, "A2023066\nA202366\n");
  EXPECT_EQ(touching.out, "2023-03-07\n\n");
}

// Each input's header gives the column's place; an input whose header has
// no such column is named, none of its records answered, status 2, and the
// inputs after it are read.
TEST(BatchCommandLine, FindsTheNamedColumnInEachInputsHeader) {
  const std::string dir = testing::TempDir();
  const std::string first = dir + "/first.csv";
  const std::string second = dir + "/second.csv";
  const std::string without = dir + "/without.csv";
  std::ofstream(first) << "date,x\n03/01/2000,a\n";
  std::ofstream(second) << "x,\"date\"\nb,12/31/2000\n";
  std::ofstream(without) << "x,y\n1,03/01/2000\n";
  const Outcome o = runBatch({"--csv", "--header", "-f", "date", first, without, second});
  EXPECT_EQ(o.out, "day\n61\nday\n366\n");
  EXPECT_EQ(o.err, "ordivex-batch: " + without + ": no column named 'date' in the header\n");
  EXPECT_EQ(o.status, 2);
  const Outcome odd = runBatch({"--header", "-f", "\x1b[2J"}, "x\n");
  EXPECT_EQ(odd.err, "ordivex-batch: standard input: no column named '\\x1b[2J' in the header\n");
}

// Compressed input is read as it streams, from a file or a pipe: gzip and
// zstd, members and frames one after another, its lines counted as
// decompressed; one cut short or corrupt is answered up to where it
// breaks, then named with the library's reason; one compressed otherwise is
// named with the command that reads it.
TEST(BatchCommandLine, ReadsCompressedInputAsItStreams) {
  const std::vector<std::string> options = {"--csv",    "--header", "-i",
                                            "%m/%d/%Y", "-f",       "order_date"};
  const struct {
    const char* name;
    bool fromPipe;
    bool needs;  // the library it needs is in this build
    std::string answers;
    std::string message;  // after that of line 4, where there is one
    int status;
  } cases[] = {
      {"sheet.csv.gz", false, ORDIVEX_READS_GZIP, sheetAnswers, "", 1},
      {"sheet.csv.gz", true, ORDIVEX_READS_GZIP, sheetAnswers, "", 1},
      {"sheet.csv.zst", false, ORDIVEX_READS_ZSTD, sheetAnswers, "", 1},
      {"sheet.csv.zst", true, ORDIVEX_READS_ZSTD, sheetAnswers, "", 1},
      {"members.csv.gz", false, ORDIVEX_READS_GZIP, sheetAnswers, "", 1},
      {"frames.csv.zst", true, ORDIVEX_READS_ZSTD, sheetAnswers, "", 1},
      {"cut.csv.gz", false, ORDIVEX_READS_GZIP, sheetAnswers,
       "gzip data cut short: unexpected end of file", 2},
      {"cut.csv.zst", true, ORDIVEX_READS_ZSTD, sheetAnswers,
       "zstd data cut short: unexpected end of file", 2},
      {"corrupt.csv.gz", false, ORDIVEX_READS_GZIP, sheetAnswers,
       "corrupt gzip data: incorrect data check", 2},
      {"corrupt.csv.zst", false, ORDIVEX_READS_ZSTD, "",
       "corrupt zstd data: Restored data doesn't match checksum", 2},
      {"sheet.csv.xz", false, true, "",
       "compressed with xz, which ordivex-batch does not read; read it with: xz -dc NAME | "
       "ordivex-batch ...",
       2},
      {"sheet.csv.bz2", true, true, "",
       "compressed with bzip2, which ordivex-batch does not read; read it with: bzip2 -dc | "
       "ordivex-batch ...",
       2},
      {"sheet.csv.lz4", false, true, "",
       "compressed with lz4, which ordivex-batch does not read; read it with: lz4 -dc NAME | "
       "ordivex-batch ...",
       2},
      // Each other magic of the compressions: zstd's skippable frames of
      // the range's ends, bzip2's smallest block size and its empty stream,
      // lz4's legacy frame.
      {"skip-first.csv.zst", true, ORDIVEX_READS_ZSTD, sheetAnswers, "", 1},
      {"skip-last.csv.zst", false, ORDIVEX_READS_ZSTD, sheetAnswers, "", 1},
      {"sheet-1.csv.bz2", false, true, "",
       "compressed with bzip2, which ordivex-batch does not read; read it with: bzip2 -dc NAME | "
       "ordivex-batch ...",
       2},
      {"empty.bz2", true, true, "",
       "compressed with bzip2, which ordivex-batch does not read; read it with: bzip2 -dc | "
       "ordivex-batch ...",
       2},
      {"legacy.csv.lz4", true, true, "",
       "compressed with lz4, which ordivex-batch does not read; read it with: lz4 -dc | "
       "ordivex-batch ...",
       2},
      // A window larger than the decoder takes: the command that reads it.
      {"window.csv.zst", false, ORDIVEX_READS_ZSTD, "",
       "zstd data with a window of 256 MiB, over the 128 MiB ordivex-batch takes; read it "
       "with: zstd -dc --long=31 NAME | ordivex-batch ...",
       2},
  };
  std::string unread;  // the cases whose decoder this build lacks
  for (const auto& c : cases) {
    if (!c.needs) {
      unread += std::string(unread.empty() ? "" : ", ") + c.name;
      continue;
    }
    const std::string path = fixture(c.name);
    std::vector<std::string> args = options;
    Streams streams;
    if (c.fromPipe) {
      std::ifstream file(path, std::ios::binary);
      streams.input.assign(std::istreambuf_iterator<char>(file), {});
    } else {
      args.push_back(path);
    }
    const Outcome o = runProgram(ORDIVEX_BATCH_PROGRAM, args, streams);
    const std::string shown = c.fromPipe ? "standard input" : path;
    std::string message = c.message;
    if (const std::size_t at = message.find("NAME"); at != std::string::npos) {
      message.replace(at, 4, path);
    }
    std::string err = c.answers.empty() ? "" : sheetMessage(shown);
    if (!message.empty()) err += "ordivex-batch: " + shown + ": " + message + "\n";
    const std::string what = std::string(c.name) + (c.fromPipe ? " from a pipe" : "");
    EXPECT_EQ(o.out, c.answers) << what;
    EXPECT_EQ(o.err, err) << what;
    EXPECT_EQ(o.status, c.status) << what;
  }
  if (!unread.empty()) {
    GTEST_SKIP() << "built without zlib or libzstd (Debian zlib1g-dev, libzstd-dev): " << unread
                 << " not read";
  }
}

// A pseudo-terminal in raw mode, its bytes passed on as they are: what a
// program writes to `terminal` is read from `controller`.
struct PseudoTerminal {
  int controller = -1;
  int terminal = -1;
  PseudoTerminal() {
    controller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) return;
    terminal = open(ptsname(controller), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (terminal >= 0 && tcgetattr(terminal, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(terminal, TCSANOW, &raw);
    }
    fcntl(controller, F_SETFL, O_NONBLOCK);
  }
  ~PseudoTerminal() {
    if (terminal >= 0) close(terminal);
    if (controller >= 0) close(controller);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  // What was written to the terminal so far.
  std::string written() const {
    std::string bytes;
    char chunk[4096];
    for (ssize_t got; (got = read(controller, chunk, sizeof chunk)) > 0;) {
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
  }
};

// The progress line: on a terminal that is standard error and not standard
// output, for a regular file of 64 MiB or more, drawn at the start, erased
// before a message and at the end; --progress shows it anywhere, and
// --no-progress nowhere. A script that sends standard error to a file or a
// pipe sees nothing new.
TEST(BatchCommandLine, ShowsProgressOnATerminal) {
  const Scratch scratch;
  // A file of 64 MiB, read in no time: a header without the column named,
  // after which the input is read no more, then holes.
  const std::string big = scratch.file("big", "x,y\n");
  ASSERT_EQ(truncate(big.c_str(), 64 * 1024 * 1024), 0);
  const std::string small = scratch.file("small", "03/01/2000\n");
  const std::vector<std::string> noColumn = {"--csv", "--header", "-f", "date", big};
  const std::string message = "ordivex-batch: " + big + ": no column named 'date' in the header\n";
  const std::string erase = "\r\x1b[K";
  const std::string start = "\rordivex-batch: " + big + ": 0 MiB of 64 MiB (0 %)\x1b[K";
  enum class Where { terminal, both, pipe };
  const auto with = [&](std::vector<std::string> args, const std::string& option) {
    args.insert(args.begin(), option);
    return args;
  };
  const struct {
    const char* what;
    std::vector<std::string> args;
    Where err;
    std::string starts;  // what standard error starts with
    std::string ends;    // and ends with
  } cases[] = {
      {"a big file: erased before the message", noColumn, Where::terminal, start + erase + message,
       message},
      {"--no-progress", with(noColumn, "--no-progress"), Where::terminal, message, message},
      {"a small file", {"-q", small}, Where::terminal, "", ""},
      {"standard error a pipe", noColumn, Where::pipe, message, message},
      {"standard output the same terminal", noColumn, Where::both, message, message},
      {"--progress, standard error a pipe",
       {"--progress", small},
       Where::pipe,
       "\rordivex-batch: " + small + ": 0 MiB of 0 MiB (0 %)\x1b[K",
       erase},
  };
  for (const auto& c : cases) {
    PseudoTerminal pty;
    ASSERT_GE(pty.terminal, 0) << "no pseudo-terminal here";
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    Wiring wiring;
    wiring.out = c.err == Where::both ? pty.terminal : devNull;
    if (c.err != Where::pipe) wiring.err = pty.terminal;
    const Ran ran = run(ORDIVEX_BATCH_PROGRAM, c.args, wiring);
    close(devNull);
    const std::string err = c.err == Where::pipe ? ran.err : pty.written();
    EXPECT_TRUE(err.starts_with(c.starts) && err.ends_with(c.ends)) << c.what << ": " << err;
    if (c.starts == c.ends) {
      EXPECT_EQ(err, c.starts) << c.what;
    }
  }
  // From a pipe, the messages so far go out before a read that waits: the
  // line is erased first, and drawn again after them.
  const Outcome o = runOnPartsOfInput({"bad\n", "03/01/2000\n"}, {"--progress"});
  EXPECT_EQ(o.out, "\n61\n");
  const std::string drawn = "\rordivex-batch: standard input: 0 MiB";
  EXPECT_TRUE(o.err.starts_with(drawn + "\x1b[K" + erase +
                                "ordivex-batch: standard input:1: "
                                "not a date: \"bad\""))
      << o.err;
  EXPECT_NE(o.err.find(")\n" + drawn), std::string::npos) << o.err;
  EXPECT_TRUE(o.err.ends_with(erase)) << o.err;
  EXPECT_EQ(o.status, 1);
}

// Compressed inputs at their edges: a broken one followed by a sound one of
// the same compression, which a decoder made anew would read whole; more
// than one read of it decompressed; zeros after the last gzip member, which
// pad it as gzip -dc takes them, and any other bytes there, named once every
// record before them is answered; a stream cut inside a header held back,
// and one whose header lacks the column with corrupt data after it, neither
// leaving any of it; and from a pipe, magic bytes that come in two reads
// and a record that waits for the rest of its bytes in vain.
TEST(BatchCommandLine, ReadsCompressedInputToItsEdges) {
  if (!ORDIVEX_READS_GZIP) GTEST_SKIP() << "built without zlib";
  const std::vector<std::string> options = {"--csv",    "--header", "-i",
                                            "%m/%d/%Y", "-f",       "order_date"};
  const std::string gz = fileContent(fixture("sheet.csv.gz"));
  const std::string corrupt = fixture("corrupt.csv.gz");
  const std::string cut = fixture("cut.csv.zst");
  const std::string stdinMessage = sheetMessage("standard input");
  const std::string cutHeader =
      "ordivex-batch: standard input: gzip data cut short: unexpected end of file; the "
      "unfinished record that starts on line ";
  const struct {
    const char* what;
    std::vector<std::string> args;  // after the options
    std::string input;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"a corrupt gzip input, then a sound one",
       {corrupt, fixture("sheet.csv.gz")},
       "",
       sheetAnswers + sheetAnswers,
       sheetMessage(corrupt) + "ordivex-batch: " + corrupt +
           ": corrupt gzip data: incorrect data check\n" + sheetMessage(fixture("sheet.csv.gz")),
       2},
      {"a zstd input cut short, then a sound one",
       {cut, fixture("sheet.csv.zst")},
       "",
       sheetAnswers + sheetAnswers,
       sheetMessage(cut) + "ordivex-batch: " + cut +
           ": zstd data cut short: unexpected end of file\n" +
           sheetMessage(fixture("sheet.csv.zst")),
       2},
      {"more than a read, decompressed",
       {fixture("many.csv.zst")},
       "",
       "day\n" + repeated("66\n", 34000),
       "",
       0},
      {"zeros after the last member",
       {"-"},
       gz + std::string(1024, '\0'),
       sheetAnswers,
       stdinMessage,
       1},
      {"other bytes after it",
       {"-"},
       gz + "garbage\n",
       sheetAnswers,
       stdinMessage + "ordivex-batch: standard input: 8 bytes after the last gzip member\n",
       2},
      {"zeros, then another byte",
       {"-"},
       gz + std::string(3, '\0') + "x",
       sheetAnswers,
       stdinMessage + "ordivex-batch: standard input: 4 bytes after the last gzip member\n",
       2},
      {"the first byte of a magic alone",
       {"-"},
       gz + "\x1f",
       sheetAnswers,
       stdinMessage + "ordivex-batch: standard input: 1 byte after the last gzip member\n",
       2},
      {"a magic's first byte, then another",
       {"-"},
       gz + "\x1f\x1f",
       sheetAnswers,
       stdinMessage + "ordivex-batch: standard input: 2 bytes after the last gzip member\n",
       2},
      {"a member of a method other than deflate",
       {"-"},
       gz.substr(0, 2) + "\x07" + gz.substr(3),
       "",
       "ordivex-batch: standard input: corrupt gzip data: unknown compression method\n",
       2},
      {"a header held back, cut short",
       {"-p", "-f", "amount", "-"},
       gz.substr(0, 30),
       "",
       cutHeader + "1 is not answered\n",
       2},
      {"a header that named its column, cut short",
       {"-p", "-"},
       gz.substr(0, 30),
       "\xef\xbb\xbf",
       cutHeader + "1 is not answered\n",
       2},
      {"no such column, and corrupt data after the header",
       {"-f", "nosuch", corrupt},
       "",
       "",
       "ordivex-batch: " + corrupt + ": no column named 'nosuch' in the header\n",
       2},
  };
  for (const auto& c : cases) {
    if (!ORDIVEX_READS_ZSTD && c.args[0].ends_with(".zst")) {
      std::cout << "built without libzstd: " << c.what << " skipped\n";
      continue;
    }
    std::vector<std::string> args = options;
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = runBatch(args, c.input);
    EXPECT_TRUE(o.out == c.out) << c.what << ": " << o.out.size() << " bytes out";
    EXPECT_EQ(o.err, c.err) << c.what;
    EXPECT_EQ(o.status, c.status) << c.what;
  }
  // From a pipe, each part once the program waits for more.
  const std::string members = fileContent(fixture("members.csv.gz"));
  const std::size_t second = members.find("\x1f\x8b", 1);
  ASSERT_NE(second, std::string::npos);
  const struct {
    const char* what;
    std::vector<std::string> parts;
    std::vector<std::string> args;  // after the options
    std::string out;
    std::string err;
    int status;
  } piped[] = {
      {"a magic in two reads", {gz.substr(0, 1), gz.substr(1)}, {}, sheetAnswers, stdinMessage, 1},
      {"the next member's magic in two reads",
       {members.substr(0, second + 1), members.substr(second + 1)},
       {},
       sheetAnswers,
       stdinMessage,
       1},
      {"a record in pair mode cut after a wait",
       {gz.substr(0, 80)},
       {"-p"},
       "\xef\xbb\xbf"
       "order_date,store,amount,day\r\n3/7/2023,\"Store 46, Main St\",904.99,66\r\n",
       cutHeader + "3 is not answered\n",
       2},
  };
  for (const auto& c : piped) {
    std::vector<std::string> args = options;
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = runOnPartsOfInput(c.parts, args);
    EXPECT_EQ(o.out, c.out) << c.what;
    EXPECT_EQ(o.err, c.err) << c.what;
    EXPECT_EQ(o.status, c.status) << c.what;
  }
}

// An input compressed with what this build does not read is named with the
// command that reads it, the name a word of the shell: quoted where it needs
// it, and after "./" where it starts with a '-'.
TEST(BatchCommandLine, NamesTheCommandThatReadsACompressedInput) {
  const Scratch scratch;
  const std::string xz = fileContent(fixture("sheet.csv.xz"));
  const std::string quoted = scratch.file("it's.csv.xz", xz);
  const std::string dashed = scratch.file("a-b.csv.xz", xz);
  scratch.file("-x.csv.xz", xz);
  const std::string shell = programInPath("sh");
  const auto message = [](const std::string& name, const std::string& word) {
    return "ordivex-batch: " + name +
           ": compressed with xz, which ordivex-batch does not read; "
           "read it with: xz -dc " +
           word + " | ordivex-batch ...\n";
  };
  const std::string quotedWord = "'" + scratch.dir + "/it'\\''s.csv.xz'";
  Outcome o = runBatch({quoted, dashed});
  EXPECT_EQ(o.err, message(quoted, quotedWord) + message(dashed, dashed));
  EXPECT_EQ(o.status, 2);
  if (shell.empty()) GTEST_SKIP() << "no sh here to run it in the scratch directory";
  std::vector<std::string> args = {"-c", "cd \"$1\" && shift && exec \"$@\"", "sh", scratch.dir};
  const std::vector<std::string> batch = commandLine(ORDIVEX_BATCH_PROGRAM, {"--", "-x.csv.xz"});
  args.insert(args.end(), batch.begin(), batch.end());
  const Ran ran = run(shell.c_str(), args);
  EXPECT_EQ(ran.err, message("-x.csv.xz", "./-x.csv.xz"));
  EXPECT_EQ(ran.ending.status, 2);
}

// A line longer than a date may be is no date, and the line after it is
// judged on its own, also where a line ends past the block the program read
// (it reads a file 256 KiB at a time): here a CR LF date cut by each read.
TEST(BatchCommandLine, JudgesEachLineAfterALongOneOnItsOwn) {
  const Scratch scratch;
  std::string input = std::string(200000, '7') + "\n";
  std::vector<std::string> answers = {""};
  while (input.size() < 3 * 256 * 1024) {
    input += "03/01/2000\r\n";
    answers.push_back("61");
  }
  ASSERT_NE((256 * 1024 - 200001) % 12, 0u) << "a date must be cut by the first read";
  const Outcome o = runBatch({"-q", scratch.file("long", input)});
  EXPECT_EQ(o.status, 1);
  expectSameLines("answer", splitLines(o.out), answers);
}

}  // namespace

// Formats tried in turn with -o: each answer is the date that the format
// which gave the day read, in runs of the first format's commonest text
// too, as written and paired.
TEST(BatchCommandLine, WritesTheDateThatTheFormatTriedInTurnRead) {
  std::string input;
  std::string expected;
  for (int i = 0; i < 12; ++i) {
    input += "07.03.2023\n";
    expected += "07.03.2023\t2023-066 2023-03-07\n";
  }
  input += "2023-066\n3/7/-44\n31.12.1900\n";
  expected +=
      "2023-066\t2023-066 2023-03-07\n3/7/-44\t-0044-066 -0044-03-07\n"
      "31.12.1900\t1900-366 1900-12-31\n";
  const std::vector<std::string> formats = {"-i", "%d.%m.%Y", "-i", "%Y-%j",
                                            "-i", "%m/%d/%Y", "-o", "%Y-%j %F"};
  std::vector<std::string> paired = formats;
  paired.push_back("-p");
  const Outcome pair = runBatch(paired, input);
  EXPECT_EQ(pair.out, expected);
  EXPECT_EQ(pair.status, 0);
  const Outcome plain = runBatch(formats, "2023-066\n07.03.2023\n");
  EXPECT_EQ(plain.out, "2023-066 2023-03-07\n2023-066 2023-03-07\n");
}
