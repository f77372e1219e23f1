// Runs ordivex-batch as a child process: its answers against ordivex's, its
// handling of lines, files and options, and its exit status.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"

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

// The message for a line that is no date.
std::string notADate(const std::string& name, int line) {
  return "ordivex-batch: " + name + ":" + std::to_string(line) + ": not a date\n";
}

// A directory of its own for the files of one test, removed afterwards.
struct Scratch {
  std::string dir;
  Scratch() {
    char pattern[] = "/tmp/ordivex-batch-test-XXXXXX";
    dir = mkdtemp(pattern) != nullptr ? pattern : "";
  }
  ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string file(const std::string& name, const std::string& content) const {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
};

// Every text, as an argument to ordivex and as a line to ordivex-batch: the
// batch line is N where ordivex prints "\nDay N\n", and empty where it
// prints the usage text.
TEST(BatchCommandLine, AnswersEachLineAsTheOneDateProgramDoes) {
  const std::string texts[] = {
      "03/01/2000", "12/31/2000", "12/31/2001", "12/31/1900", "02/29/1900", "08/09/2000",
      "03/01/-1", "03/01/-2", "02/29/-5", "02/29/-4", "12/31/-0000001", "01/01/999999999",
      "01/01/-999999999", "01/01/0000000001", "12/31/" + std::string(131064, '0') + "4",
      "01/01/1000000000", "01/01/4294967297", "01/01/-4294967297", "02/29/2001",
      "04/31/2000", "00/01/2000", "13/01/2000", "01/00/2000", "01/01/0", "01/01/-0",
      "01/01/-", "01/01/", "12/31", "", "1/1/2000", "1/01/2000", "01-01-2000",
      "01x01/2000", "01/01x2000", "01/01/2000+", "01/1+/2000", "+1/01/2000", "01/01/+2000",
      " 03/01/2000", "03/01/2000 ", "03/01/20 00", "\xB0" "3/01/2000", "03/01/2\xB0" "00",
      "03/01/2000/", "03/01/--1", "03/01/1-",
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
  EXPECT_EQ(messages[0], "ordivex-batch: standard input:10: not a date");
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
       notADate("standard input", 1) + notADate("standard input", 3)},
      {"a NUL inside a line", "03/01/2000\0\n03/01/2000\n"s, "\n61\n",
       notADate("standard input", 1)},
      {"the longest line that can be a date", longest + "\r\n", "1\n", ""},
      {"a longer line", "0" + longest + "\n03/01/2000\n", "\n61\n",
       notADate("standard input", 1)},
      {"a line of 300000 bytes", std::string(300000, '7') + "\n03/01/2000", "\n61\n",
       notADate("standard input", 1)},
      {"terminal codes are not echoed", "\x1b]0;title\x07\n", "\n",
       notADate("standard input", 1)},
  };
  for (const auto& c : cases) {
    const Outcome o = runBatch({}, c.input);
    EXPECT_EQ(o.out, c.out) << c.what;
    EXPECT_EQ(o.err, c.err) << c.what;
    EXPECT_EQ(o.status, c.err.empty() ? 0 : 1) << c.what;
  }
}

// Large blocks are answered on two threads; lines, answers and the numbers
// in the messages stay in order.
TEST(BatchCommandLine, AnswersLargeInputsInOrder) {
  const struct {
    const char* line;
    const char* answer;
  } cycle[] = {{"03/01/2000", "61"}, {"bad", ""}, {"12/31/-1", "366"}, {"", ""},
               {"02/29/1900\r", "60"}, {"12/31/0000000000000000000000002001", "365"}};
  std::string input;
  std::string out;
  std::string err;
  for (std::size_t i = 0; i < 60000; ++i) {
    const auto& c = cycle[i % std::size(cycle)];
    input += c.line + "\n"s;
    out += c.answer + "\n"s;
    if (*c.answer == '\0') err += notADate("standard input", static_cast<int>(i) + 1);
  }
  const Outcome o = runBatch({}, input);
  EXPECT_EQ(o.out, out);
  EXPECT_EQ(o.err, err);
  EXPECT_EQ(o.status, 1);
}

TEST(BatchCommandLine, ReadsFilesInTurnAndGoesOnPastOnesItCannotRead) {
  const Scratch scratch;
  const std::string first = scratch.file("first", "03/01/2000\n12/31/1900");  // no last LF
  const std::string second = scratch.file("second", "bad\r\n02/29/-1\r\n");
  const std::string missing = scratch.dir + "/missing\x1b[2J";

  const Outcome files = runBatch({first, "-", second}, "12/31/2001\n");
  EXPECT_EQ(files.out, "61\n366\n365\n\n60\n");
  EXPECT_EQ(files.err, notADate(second, 1));
  EXPECT_EQ(files.status, 1);

  const Outcome unreadable = runBatch({first, missing, scratch.dir, "--", "-", first});
  EXPECT_EQ(unreadable.out, "61\n366\n61\n366\n");
  EXPECT_EQ(unreadable.err, "ordivex-batch: " + scratch.dir + "/missing?[2J: No such file or directory\n"
                            "ordivex-batch: " + scratch.dir + ": Is a directory\n");
  EXPECT_EQ(unreadable.status, 2);
}

TEST(BatchCommandLine, OptionsAndAFailedWrite) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* stdoutPath;
    int status;
    std::string outStart;
    std::string err;
  } cases[] = {
      {"help", {"--help"}, nullptr, 0, "Usage: ordivex-batch [FILE]...\n", ""},
      {"version", {"--version"}, nullptr, 0, "ordivex-batch 1.0.0\n", ""},
      {"an unknown option", {"-x"}, nullptr, 2, "",
       "ordivex-batch: unknown option -x (ordivex-batch --help lists the options)\n"},
      {"after --, a name", {"--", "-x"}, nullptr, 2, "",
       "ordivex-batch: -x: No such file or directory\n"},
      {"standard output full", {}, "/dev/full", 2, "",
       "ordivex-batch: write error: No space left on device\n"},
      {"help on a full standard output", {"--help"}, "/dev/full", 2, "",
       "ordivex-batch: write error: No space left on device\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = runBatch(c.args, "03/01/2000\n", c.stdoutPath);
    EXPECT_EQ(o.status, c.status) << c.what;
    EXPECT_TRUE(o.out.starts_with(c.outStart)) << c.what << ": " << o.out;
    EXPECT_EQ(o.err, c.err) << c.what;
  }
}

// As a coprocess: each answer comes out while the input is still open, a line
// may come in pieces, and an input set not to block makes it wait, not fail.
TEST(BatchCommandLine, AnswersBeforeTheEndOfItsInput) {
  int toBatch[2];
  int fromBatch[2];
  ASSERT_EQ(pipe2(toBatch, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(fromBatch, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(toBatch[0], F_SETFL, O_NONBLOCK), 0);
  std::signal(SIGPIPE, SIG_IGN);  // a program that ended early fails the test, not ends it
  const pid_t pid = spawnProgram(ORDIVEX_BATCH_PROGRAM, {}, toBatch[0], fromBatch[1], -1);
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
      ASSERT_EQ(poll(&ready, 1, 10000), 1) << "no answer to " << e.line;
      char buffer[16];
      const ssize_t got = read(fromBatch[0], buffer, sizeof buffer);
      ASSERT_GT(got, 0);
      answer.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(answer, e.answer);
  }
  close(toBatch[1]);
  int wstatus = 0;
  ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 1);
  close(fromBatch[0]);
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
  int wstatus = 0;
  pid_t ended = 0;
  for (int tries = 0; tries < 500 && (ended = waitpid(pid, &wstatus, WNOHANG)) == 0; ++tries) {
    usleep(10000);
  }
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &wstatus, 0);
  }
  close(master);
  EXPECT_EQ(ended, pid) << "still reading after the end of its input";
  EXPECT_EQ(readAll(out), "61\n366\n");
}

}  // namespace
