// Runs the programs where the system works against them: an input that is
// their own output, writes that take nothing or cannot wait, a close that
// fails, a standard output closed from the start, little memory, input read
// around the page cache, a slow standard error, messages and answers in one
// file, and names that look like options or need escaping.
//
// Every child is bounded in time: a program that spins or waits forever is
// killed after childTimeLimit, and the test that ran it fails.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "shared_cases.h"

namespace {

// The message for a line that is no date; `line` is shown as it is, quoted.
std::string notADateShown(const std::string& name, std::size_t number, const std::string& line,
                          const std::string& reason) {
  return ::notADate(name, number, "\"" + line + "\"", reason);
}

// All that a descriptor holds for reading now, without waiting.
std::string drain(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// Compares `got` with `expected`; where they are long, names the first line
// that differs rather than printing megabytes (a program feeding on its own
// output writes without end until it is killed).
void expectSameText(const std::string& what, const std::string& got, const std::string& expected) {
  if (got == expected) return;
  if (got.size() + expected.size() <= 400) {
    ADD_FAILURE() << what << ": " << testing::PrintToString(got) << ", expected "
                  << testing::PrintToString(expected);
    return;
  }
  const auto at = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin());
  const std::size_t lineEnd = at == 0 ? std::string::npos : got.rfind('\n', at - 1);
  const std::size_t from = lineEnd == std::string::npos ? 0 : lineEnd + 1;
  const auto line = [from](const std::string& text) {
    const std::string rest = text.substr(std::min(from, text.size()), 300);
    return testing::PrintToString(rest.substr(0, rest.find('\n')));
  };
  const auto lineNumber =
      std::count(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(from), '\n') + 1;
  ADD_FAILURE() << what << " differs in line " << lineNumber << ": " << line(got) << ", expected "
                << line(expected) << " (" << got.size() << " bytes, expected " << expected.size()
                << ")";
}

// Checks how a run ended and what its standard output and error got.
void expectRan(const std::string& what, const Ran& ran, int status, const std::string& out,
               const std::string& err) {
  EXPECT_EQ(endingOf(ran.ending), "exit " + std::to_string(status)) << what;
  expectSameText(what + ", standard output", ran.out, out);
  expectSameText(what + ", standard error", ran.err, err);
}

// ---- Tracing with strace, which makes chosen system calls fail ----

// The leak check of AddressSanitizer does not work under ptrace.
std::string withoutLeakCheck() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + (options != nullptr ? options + std::string(":") : "") +
         "detect_leaks=0";
}

// Runs `program` with `args` under strace with `options` (which choose the
// calls to fail), reporting its calls to `log`.
Ran runTraced(const std::string& strace, const std::vector<std::string>& options,
              const char* program, const std::vector<std::string>& args, const Wiring& wiring,
              const std::string& log = "/dev/null") {
  std::vector<std::string> command{"-o", log, "-E", withoutLeakCheck()};
  command.insert(command.end(), options.begin(), options.end());
  command.push_back("--");
  const std::vector<std::string> traced = commandLine(program, args);
  command.insert(command.end(), traced.begin(), traced.end());
  return run(strace.c_str(), command, wiring);
}

// The path of an strace that can trace the test programs here and make
// their calls fail, or the reason there is none.
struct Tracer {
  std::string path;
  std::string missing;
};

const Tracer& tracer() {
  static const Tracer found = [] {
    Tracer t;
    t.path = programInPath("strace");
    if (t.path.empty()) {
      t.missing = "no strace here";
      return t;
    }
    Wiring wiring;
    const Ran probe = runTraced(t.path, {"-e", "inject=read:error=EAGAIN:when=65535"},
                                ORDIVEX_PROGRAM, {"03/01/2000"}, wiring);
    if (probe.ending.status != 0 || probe.out != "\nDay 61\n") {
      t.missing =
          "strace cannot trace or fail calls here (" + endingOf(probe.ending) + "): " + probe.err;
      t.path.clear();
    }
    return t;
  }();
  return found;
}

// ---- The tests ----

// Reading a pipe or FIFO that is also standard output, the program would
// feed on its own answers forever: such an input is refused, the ones
// before it answered, and a pipe that is not standard output read as any.
TEST(HostileSystem, RefusesAPipeOrFifoThatIsItsOwnOutput) {
  const Scratch scratch;
  const std::string g = scratch.file("g", "03/01/2000\n");
  const std::string fifo = scratch.dir + "/p";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  enum class Where { outputPipe, fifoBothWays, inputIsOutputPipe, inputAnotherPipe };
  const struct {
    const char* what;
    Where where;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"/dev/stdout, standard output a pipe",
       Where::outputPipe,
       {g, "/dev/stdout"},
       "61\n",
       "ordivex-batch: /dev/stdout: input file is output file\n",
       2},
      {"a FIFO, standard output opened on it for reading and writing",
       Where::fifoBothWays,
       {g, fifo},
       "61\n",
       "ordivex-batch: " + fifo + ": input file is output file\n",
       2},
      {"standard input, the pipe of standard output",
       Where::inputIsOutputPipe,
       {g, "-"},
       "61\n",
       "ordivex-batch: standard input: input file is output file\n",
       2},
      {"standard input, another pipe", Where::inputAnotherPipe, {g, "-"}, "61\n366\n", "", 0},
  };
  for (const auto& c : cases) {
    Wiring wiring;
    int fifoEnd = -1;
    int pipeEnds[2] = {-1, -1};
    if (c.where == Where::fifoBothWays) {
      fifoEnd = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(fifoEnd, 0) << c.what;
      wiring.out = fifoEnd;
    } else if (c.where != Where::outputPipe) {
      ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0) << c.what;
      wiring.in = pipeEnds[0];
      if (c.where == Where::inputIsOutputPipe) {
        wiring.out = pipeEnds[1];
      } else {
        ASSERT_EQ(write(pipeEnds[1], "12/31/2000\n", 11), 11);
        close(pipeEnds[1]);
        pipeEnds[1] = -1;
      }
    }
    Ran ran = run(ORDIVEX_BATCH_PROGRAM, c.args, wiring);
    if (fifoEnd >= 0) {
      ran.out = drain(fifoEnd);
      close(fifoEnd);
    }
    if (c.where == Where::inputIsOutputPipe) {
      close(pipeEnds[1]);
      ran.out = drain(pipeEnds[0]);
    }
    if (pipeEnds[0] >= 0) close(pipeEnds[0]);
    expectRan(c.what, ran, c.status, c.out, c.err);
  }
}

// The pipes it reads and writes are widened to 1 MiB, or to the most
// /proc/sys/fs/pipe-max-size allows where that is less, so that the writer
// and the reader of a pipe need not take turns every 64 KiB, the size a
// pipe is made with.
TEST(HostileSystem, WidensThePipesItReadsAndWrites) {
  std::size_t most = 1024 * 1024;
  if (std::ifstream limit("/proc/sys/fs/pipe-max-size"); limit) limit >> most;
  const int wanted = static_cast<int>(std::min<std::size_t>(1024 * 1024, most));
  int in[2];
  int out[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(in[0], F_GETPIPE_SZ), 64 * 1024);
  ASSERT_EQ(write(in[1], "03/01/2000\n", 11), 11);
  close(in[1]);
  Wiring wiring;
  wiring.in = in[0];
  wiring.out = out[1];
  Ran ran = run(ORDIVEX_BATCH_PROGRAM, {}, wiring);
  close(out[1]);
  ran.out = drain(out[0]);
  expectRan("standard input and output pipes", ran, 0, "61\n", "");
  const int inSize = fcntl(in[0], F_GETPIPE_SZ);
  const int outSize = fcntl(out[0], F_GETPIPE_SZ);
  close(in[0]);
  close(out[0]);
  // Past a user's share of pipe memory (pipe-user-pages-soft), the kernel
  // refuses any pipe more than its default, which the program then uses as
  // it is: this test's own ask is refused too.
  if (inSize != wanted || outSize != wanted) {
    int probe[2];
    ASSERT_EQ(pipe2(probe, O_CLOEXEC), 0);
    const bool refused = fcntl(probe[0], F_SETPIPE_SZ, wanted) < 0 && errno == EPERM;
    close(probe[0]);
    close(probe[1]);
    if (refused) GTEST_SKIP() << "this user may have no pipe larger than the default now";
  }
  EXPECT_EQ(inSize, wanted) << "standard input";
  EXPECT_EQ(outSize, wanted) << "standard output";
}

// A write that takes nothing would take nothing again: it is a full device,
// reported where it is standard output and dropped where it is standard
// error, never tried forever. strace makes every write to the file return 0.
TEST(HostileSystem, AWriteThatTakesNothingIsAFailure) {
  const Tracer& strace = tracer();
  if (strace.path.empty()) GTEST_SKIP() << strace.missing;
  const Scratch scratch;
  enum class Stream { out, err };
  const struct {
    const char* what;
    const char* program;
    std::vector<std::string> args;
    std::string input;
    Stream failing;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"ordivex-batch, standard output",
       ORDIVEX_BATCH_PROGRAM,
       {},
       "03/01/2000\n",
       Stream::out,
       "",
       "ordivex-batch: write error: No space left on device\n",
       2},
      {"ordivex-batch, standard error",
       ORDIVEX_BATCH_PROGRAM,
       {},
       "bad\n",
       Stream::err,
       "\n",
       "",
       1},
      {"ordivex, standard output",
       ORDIVEX_PROGRAM,
       {"03/01/2000"},
       "",
       Stream::out,
       "",
       "ordivex: write error: No space left on device\n",
       1},
  };
  for (const auto& c : cases) {
    const std::string path = scratch.file("written", "");
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Wiring wiring;
    wiring.input = c.input;
    (c.failing == Stream::out ? wiring.out : wiring.err) = fd;
    Ran ran =
        runTraced(strace.path,
                  {"-P", path, "-e", "trace=write,writev", "-e", "inject=write:retval=0:when=1+"},
                  c.program, c.args, wiring);
    close(fd);
    (c.failing == Stream::out ? ran.out : ran.err) = fileContent(path);
    expectRan(c.what, ran, c.status, c.out, c.err);
  }
}

// A regular file is always ready, so EAGAIN from it would come again at
// once: it is an error, not a reason to wait. strace makes the calls fail:
// every read of standard input after the first, every write of standard output.
TEST(HostileSystem, EagainFromARegularFileIsAnError) {
  const Tracer& strace = tracer();
  if (strace.path.empty()) GTEST_SKIP() << strace.missing;
  const Scratch scratch;
  // More than one read takes, so that lines are left unread and one is cut.
  const std::string dates = repeated("03/01/2000\n", 40000);
  enum class Stream { in, out };
  const struct {
    const char* what;
    Stream failing;
    const char* injection;
    std::string err;
  } cases[] = {
      {"reading standard input", Stream::in, "inject=read:error=EAGAIN:when=2+",
       "ordivex-batch: standard input: Resource temporarily unavailable; the unfinished "
       "record that starts on line "},
      {"writing standard output", Stream::out, "inject=write:error=EAGAIN:when=1+",
       "ordivex-batch: write error: Resource temporarily unavailable\n"},
  };
  for (const auto& c : cases) {
    const std::string path = scratch.file("file", c.failing == Stream::in ? dates : "");
    const std::string log = scratch.dir + "/calls";
    const int fd = open(path.c_str(), (c.failing == Stream::in ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Wiring wiring;
    (c.failing == Stream::in ? wiring.in : wiring.out) = fd;
    if (c.failing == Stream::out) wiring.input = "03/01/2000\n";
    Ran ran = runTraced(strace.path,
                        {"-P", path, "-e", c.failing == Stream::in ? "trace=read" : "trace=write",
                         "-e", c.injection},
                        ORDIVEX_BATCH_PROGRAM, {}, wiring, log);
    close(fd);
    std::string expectedOut;
    std::string expectedErr = c.err;
    if (c.failing == Stream::in) {
      // The lines whole in the first read are answered, the cut one is not.
      std::istringstream calls(fileContent(log));
      std::size_t firstRead = 0;
      for (std::string call; std::getline(calls, call);) {
        if (call.starts_with("read(0,")) {
          firstRead = std::strtoul(call.c_str() + call.rfind("= ") + 2, nullptr, 10);
          break;
        }
      }
      ASSERT_GT(firstRead, 0u) << "no read of standard input in the log of strace";
      const std::string firstBlock = dates.substr(0, firstRead);
      const auto lines = std::count(firstBlock.begin(), firstBlock.end(), '\n');
      expectedOut = repeated("61\n", static_cast<std::size_t>(lines));
      expectedErr += std::to_string(lines + 1) + " is not answered\n";
    } else {
      ran.out = fileContent(path);
    }
    expectRan(c.what, ran, 2, expectedOut, expectedErr);
  }
}

// Some file systems report a failed write only when the file is closed: both
// programs close standard output and report the failure, for every output.
TEST(HostileSystem, AFailedCloseOfStandardOutputIsReported) {
  const struct {
    const char* program;
    std::vector<std::string> args;
    std::string outStart;
    std::string err;
    int status;
  } cases[] = {
      {ORDIVEX_PROGRAM,
       {"03/01/2000"},
       "\nDay 61\n",
       "ordivex: write error: Input/output error\n",
       1},
      {ORDIVEX_PROGRAM,
       {"02/30/2000"},
       "\nUsage: ordivex mm/dd/[year]\n",
       "ordivex: write error: Input/output error\n",
       1},
      {ORDIVEX_PROGRAM,
       {},
       "\nUsage: ordivex mm/dd/[year]\n",
       "ordivex: write error: Input/output error\n",
       1},
      {ORDIVEX_BATCH_PROGRAM,
       {"--help"},
       "Usage: ordivex-batch [OPTION]... [FILE]...\n",
       "ordivex-batch: write error: Input/output error\n",
       2},
      {ORDIVEX_BATCH_PROGRAM,
       {"--version"},
       "ordivex-batch (ordivex) 1.2.0\n",
       "ordivex-batch: write error: Input/output error\n",
       2},
      {ORDIVEX_BATCH_PROGRAM, {}, "", "ordivex-batch: write error: Input/output error\n", 2},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.program) + (c.args.empty() ? "" : " " + c.args[0]);
    const std::optional<Outcome> o = runWithFailingClose(c.program, c.args);
    if (!o) GTEST_SKIP() << noFilterHere();
    EXPECT_EQ(o->status, c.status) << what;
    EXPECT_TRUE(o->out.starts_with(c.outStart)) << what << ": " << o->out;
    EXPECT_EQ(o->err, c.err) << what;
  }
}

// Standard output closed from the start: harmless while nothing is to be
// written, a write error as soon as something is, even when an input file
// has taken its descriptor.
TEST(HostileSystem, StandardOutputClosedFromTheStart) {
  const Scratch scratch;
  const std::string empty = scratch.file("empty", "");
  const std::string dates = scratch.file("dates", "03/01/2000\n");
  const std::string badDescriptor = "ordivex-batch: write error: Bad file descriptor\n";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    std::string err;
    int status;
  } cases[] = {
      {"standard input empty", {}, "", "", 0},
      {"an empty file", {empty}, "", "", 0},
      {"a date on standard input", {}, "03/01/2000\n", badDescriptor, 2},
      {"a file of dates", {dates}, "", badDescriptor, 2},
  };
  for (const auto& c : cases) {
    Wiring wiring;
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (c.input.empty()) wiring.in = devNull;
    wiring.input = c.input;
    wiring.out = closedStream;
    const Ran ran = run(ORDIVEX_BATCH_PROGRAM, c.args, wiring);
    close(devNull);
    expectRan(c.what, ran, c.status, "", c.err);
  }
}

// Whether a run ended as the program may end: with `answer` and status 0, or
// with status 1 and one line on standard error.
bool endedWell(const LimitedRun& r, const std::string& answer) {
  const bool oneLine = r.err.ends_with('\n') && std::count(r.err.begin(), r.err.end(), '\n') == 1;
  return (r.ending.status == 0 && r.out == answer && r.err.empty()) ||
         (r.ending.status == 1 && oneLine);
}

// The program judges its argument where it lies and allocates nothing, so
// that no lack of memory can end it by a signal. The argument is the longest
// there can be; under each limit the program is given, it ends well. At a
// limit too low for the C library to start at all, the usage run shows it:
// the same program with a string as long as the argument in its environment
// instead, which starts with as much on its stack and never looks at an argument.
TEST(HostileSystem, NoSignalOfItsOwnUnderAMemoryLimit) {
  if (underEmulator) {
    GTEST_SKIP() << "qemu-user passes no limit on the address space on to the host, where it "
                    "would bound qemu's own memory: no such limit reaches the program";
  }
  std::string argument = "03/01/" + std::string(131060, '0') + "2000";     // day 61
  std::string environment = "X=" + std::string(argument.size() - 1, '0');  // one byte more
  std::string program = ORDIVEX_UNSANITIZED_PROGRAM;
  char* const dateArgv[] = {program.data(), argument.data(), nullptr};
  char* const dateEnvp[] = {nullptr};
  char* const usageArgv[] = {program.data(), nullptr};
  char* const usageEnvp[] = {environment.data(), nullptr};
  const std::string usage = "\nUsage: ordivex mm/dd/[year]\n";
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out != nullptr && err != nullptr);
  // A program linked dynamically needs room for its libraries as well.
  const rlim_t highest = (ORDIVEX_UNSANITIZED_IS_STATIC ? 4 : 12) * rlim_t{1024};  // KiB
  const LimitedRun plenty = runUnderLimit(highest * 1024, usageArgv, usageEnvp, out, err);
  ASSERT_TRUE(plenty.started && endedWell(plenty, usage))
      << "the usage run under " << highest << " KiB: " << endingOf(plenty.ending) << ", "
      << plenty.err;

  int answered = 0;
  std::vector<std::string> failures;
  for (rlim_t kib = 600; kib <= highest; kib += 4) {
    const LimitedRun date = runUnderLimit(kib * 1024, dateArgv, dateEnvp, out, err);
    if (!date.started) continue;
    if (endedWell(date, "\nDay 61\n")) {
      answered += date.ending.status == 0 ? 1 : 0;
      continue;
    }
    const LimitedRun control = runUnderLimit(kib * 1024, usageArgv, usageEnvp, out, err);
    if (!control.started || !endedWell(control, usage)) continue;  // nothing starts here
    failures.push_back(std::to_string(kib) + " KiB: " + endingOf(date.ending) + ", out \"" +
                       date.out.substr(0, 40) + "\", err \"" + date.err.substr(0, 200) + "\"");
  }
  std::fclose(out);
  std::fclose(err);
  EXPECT_GT(answered, 0) << "no limit up to " << highest << " KiB let it answer";
  EXPECT_TRUE(failures.empty()) << failures.size() << " limits where the usage run ends well"
                                << " but the date run does not, the first: " << failures[0];
}

// Input opened with O_DIRECT bypasses the page cache and must be read into
// memory aligned as the device needs: every answer comes, from many pages.
TEST(HostileSystem, ReadsInputOpenedForDirectIo) {
  const struct {
    const char* line;
    const char* answer;
  } cycle[] = {
      {"03/01/2000", "61"}, {"12/31/1900", "366"}, {"02/29/-5", "60"}, {"07/04/1776", "186"}};
  std::string input;
  std::string expected;
  for (std::size_t i = 0; i < 30000; ++i) {
    input += cycle[i % std::size(cycle)].line + std::string("\n");
    expected += cycle[i % std::size(cycle)].answer + std::string("\n");
  }
  char cwd[PATH_MAX];
  const std::string here = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  int fd = -1;
  for (const std::string& dir : {here, std::string("/tmp"), std::string("/var/tmp")}) {
    std::string path = dir + "/ordivex-direct-XXXXXX";
    const int written = mkstemp(path.data());
    if (written < 0) continue;
    const bool whole =
        write(written, input.data(), input.size()) == static_cast<ssize_t>(input.size());
    close(written);
    if (whole) fd = open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    unlink(path.c_str());
    if (fd >= 0) break;
  }
  if (fd < 0) GTEST_SKIP() << "no directory here takes O_DIRECT";
  Wiring wiring;
  wiring.in = fd;
  const Ran ran = run(ORDIVEX_BATCH_PROGRAM, {}, wiring);
  close(fd);
  expectRan("O_DIRECT", ran, 0, expected, "");
}

// Standard error a pipe set not to block, read far slower than the messages
// come, and several times more of them than a pipe holds: each arrives whole
// and in order.
TEST(HostileSystem, WritesEveryMessageToASlowStandardErrorThatDoesNotBlock) {
  const struct {
    const char* line;
    const char* answer;
    const char* reason;
  } cycle[] = {{"bad", "", notTheForm.c_str()},
               {"03/01/2000", "61", nullptr},
               {"02/30/2000", "", "February has 29 days"}};
  std::string input;
  std::string out;
  std::string err;
  for (std::size_t i = 0; i < 6000; ++i) {
    const auto& c = cycle[i % std::size(cycle)];
    input += c.line + std::string("\n");
    out += c.answer + std::string("\n");
    if (c.reason != nullptr) err += notADateShown("standard input", i + 1, c.line, c.reason);
  }
  ASSERT_GT(err.size(), 300'000u);
  Wiring wiring;
  wiring.input = input;
  wiring.slowErr = true;
  const Ran ran = run(ORDIVEX_BATCH_PROGRAM, {}, wiring);
  expectRan("thousands of lines that are no date", ran, 1, out, err);
}

// With answers and messages in one file (2>&1), the message about an input
// that cannot be read comes after the answers to the inputs before it; and
// when standard output is full, the messages gathered so far still come
// before the write error.
TEST(HostileSystem, MessagesKeepTheirPlaceAmongTheAnswers) {
  const Scratch scratch;
  const std::string f1 = scratch.file("f1", "03/01/2000\n");
  const std::string f2 = scratch.file("f2", "12/31/2000\n");
  const std::string missing = scratch.dir + "/missing";
  enum class Input { file, directory };
  enum class Output { sharedWithErrors, full };
  const struct {
    const char* what;
    std::vector<std::string> args;
    Input input;
    Output output;
    std::string text;  // of the shared file, or of standard error
    int status;
  } cases[] = {
      {"2>&1, an input that does not exist",
       {f1, missing, f2},
       Input::file,
       Output::sharedWithErrors,
       "61\nordivex-batch: " + missing + ": No such file or directory\n366\n",
       2},
      {"2>&1, standard input a directory",
       {f1, "-", f2},
       Input::directory,
       Output::sharedWithErrors,
       "61\nordivex-batch: standard input: Is a directory\n366\n",
       2},
      {"standard output full",
       {},
       Input::file,
       Output::full,
       notADateShown("standard input", 1, "bad", notTheForm) +
           "ordivex-batch: write error: No space left on device\n",
       2},
  };
  for (const auto& c : cases) {
    Wiring wiring;
    wiring.input = "bad\n03/01/2000\n";
    const int directory = open(scratch.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (c.input == Input::directory) wiring.in = directory;
    std::FILE* shared = std::tmpfile();
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_TRUE(shared != nullptr && full >= 0 && directory >= 0);
    if (c.output == Output::sharedWithErrors) {
      wiring.out = fileno(shared);
      wiring.err = fileno(shared);
    } else {
      wiring.out = full;
    }
    Ran ran = run(ORDIVEX_BATCH_PROGRAM, c.args, wiring);
    close(directory);
    close(full);
    const std::string sharedText = readAll(shared);
    if (c.output == Output::sharedWithErrors) ran.err = sharedText;
    expectRan(c.what, ran, c.status, "", c.text);
  }
}

// An input whose name shows four times longer than it is (control bytes
// show as \xHH), with far more messages than one batch of them: each message
// has room for the shown name, and each comes right.
TEST(HostileSystem, MessagesAboutAnInputWithALongEscapedName) {
  const Scratch scratch;
  const std::string name = std::string(190, '\x01') + "-dates";  // 196 bytes
  const std::string shownName = scratch.dir + "/" + repeated("\\x01", 190) + "-dates";
  // Lines of two kinds: short ones, which the fast readings take, and ones
  // longer than their window, which the slow reading takes.
  const std::string badLines[] = {"bad", "bad " + std::string(40, '.')};
  std::string input;
  std::string out;
  std::string paired;
  std::string err;
  for (std::size_t i = 0; i < 3000; ++i) {
    const bool date = i % 3 == 1;
    const std::string& bad = badLines[i / 1500];
    input += (date ? "03/01/2000" : bad) + "\n";
    out += date ? "61\n" : "\n";
    paired += date ? "03/01/2000\t61\n" : bad + "\t\n";
    if (!date) err += notADateShown(shownName, i + 1, bad, notTheForm);
  }
  ASSERT_GT(err.size(), 20 * 64 * 1024u);
  const std::string path = scratch.file(name, input);
  const Ran ran = run(ORDIVEX_BATCH_PROGRAM, {path});
  expectRan("an input with a long escaped name", ran, 1, out, err);
  // In pair mode the room for messages counts the shown name too.
  const Ran pairRan = run(ORDIVEX_BATCH_PROGRAM, {"--pair", path});
  expectRan("the same, paired", pairRan, 1, paired, err);
}

// After "--" every argument is a file, "--" and "--pad" too.
TEST(HostileSystem, ReadsAFileNamedDoubleDash) {
  const Scratch scratch;
  scratch.file("--", "12/31/2000\n");
  scratch.file("--pad", "01/01/2000\n");
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--", "--"}, "366\n"},
      {{"--", "--", "--"}, "366\n366\n"},
      {{"--", "--", "-"}, "366\n61\n"},
      {{"--", "--pad"}, "1\n"},
  };
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(scratch.dir.c_str()), 0);
  for (const auto& c : cases) {
    Wiring wiring;
    wiring.input = "03/01/2000\n";
    const Ran ran = run(ORDIVEX_BATCH_PROGRAM, c.args, wiring);
    const std::string what = "ordivex-batch -- " + c.args.back();
    expectRan(what, ran, 0, c.out, "");
  }
  ASSERT_EQ(chdir(cwd), 0);
}

// Standard input a file already read to its end, while standard output
// appends to that same file: reading it cannot meet the output, so it is no
// reason to refuse.
TEST(HostileSystem, AnInputReadToItsEndMayBeTheOutputFile) {
  const Scratch scratch;
  const std::string other = scratch.file("other", "12/31/2000\n");
  const struct {
    std::vector<std::string> args;
    std::string content;  // of the file afterwards
  } cases[] = {
      {{}, "03/01/2000\n"},
      {{"-", other}, "03/01/2000\n366\n"},
  };
  for (const auto& c : cases) {
    const std::string file = scratch.file("f", "03/01/2000\n");
    const int in = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_TRUE(in >= 0 && out >= 0);
    ASSERT_EQ(lseek(in, 0, SEEK_END), 11);
    Wiring wiring;
    wiring.in = in;
    wiring.out = out;
    const Ran ran = run(ORDIVEX_BATCH_PROGRAM, c.args, wiring);
    close(in);
    close(out);
    const std::string what = std::to_string(c.args.size()) + " arguments";
    expectRan(what, ran, 0, "", "");
    expectSameText(what + ", the file", fileContent(file), c.content);
  }
}

// A write interrupted by a signal is made again, one the system refuses is
// not taken for written, and one that takes part of its bytes goes on with
// the rest: the answers and messages arrive whole, once. strace makes the
// first write of the file fail with EINTR, or the first writev of a message
// fail with EAGAIN, or return 20 without writing.
TEST(HostileSystem, WritesThatAreInterruptedRefusedOrShortAreFinished) {
  const Tracer& strace = tracer();
  if (strace.path.empty()) GTEST_SKIP() << strace.missing;
  const Scratch scratch;
  const std::string missing = scratch.dir + "/missing";
  const std::string message = "ordivex-batch: " + missing + ": No such file or directory\n";
  enum class Stream { out, err };
  const struct {
    const char* what;
    const char* program;
    std::vector<std::string> args;
    Stream traced;
    const char* injection;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"ordivex, an interrupted write",
       ORDIVEX_PROGRAM,
       {"03/01/2000"},
       Stream::out,
       "inject=write:error=EINTR:when=1",
       "\nDay 61\n",
       "",
       0},
      {"ordivex-batch, an interrupted write",
       ORDIVEX_BATCH_PROGRAM,
       {},
       Stream::out,
       "inject=write:error=EINTR:when=1",
       "61\n",
       "",
       0},
      {"a refused message",
       ORDIVEX_BATCH_PROGRAM,
       {missing},
       Stream::err,
       "inject=writev:error=EAGAIN:when=1",
       "",
       message,
       2},
      {"a short message",
       ORDIVEX_BATCH_PROGRAM,
       {missing},
       Stream::err,
       "inject=writev:retval=20:when=1",
       "",
       message.substr(20),
       2},
  };
  for (const auto& c : cases) {
    const std::string path = scratch.file("written", "");
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Wiring wiring;
    wiring.input = "03/01/2000\n";
    (c.traced == Stream::out ? wiring.out : wiring.err) = fd;
    Ran ran = runTraced(strace.path, {"-P", path, "-e", "trace=write,writev", "-e", c.injection},
                        c.program, c.args, wiring);
    close(fd);
    (c.traced == Stream::out ? ran.out : ran.err) = fileContent(path);
    expectRan(c.what, ran, c.status, c.out, c.err);
  }
}

// In pair mode a read error in the middle of a line leaves nothing of it
// where all of it is still held, and where a line longer than the room is
// out in part already, its bytes up to the error and no line end, so that
// the output is always what the whole input would have given up to there;
// at a line's boundary nothing is amiss. strace makes the second read of
// the first input fail with EIO, or the third after two of 256 KiB.
TEST(HostileSystem, APairedLineCutByAReadErrorLeavesNoLineEnd) {
  const Tracer& strace = tracer();
  if (strace.path.empty()) GTEST_SKIP() << strace.missing;
  const Scratch scratch;
  const std::string second = scratch.file("second", "12/31/2000\n");
  // The first two reads take 512 KiB of a longer line, more than the room.
  const std::string longLine(600000, '7');
  const std::string readFirst = longLine.substr(0, 2 * 256 * 1024 - 11);
  const std::string cut = "; the unfinished record that starts on line 2 ";
  const struct {
    const char* what;
    std::string first;
    std::string out;
    std::string after;    // the message after the error's name
    const char* failing;  // the read that fails
  } cases[] = {
      {"in the middle of a line", "03/01/2000\n03/0", "03/01/2000\t61\n12/31/2000\t366\n",
       cut + "is not answered", "2"},
      {"at a line's boundary", "03/01/2000\n", "03/01/2000\t61\n12/31/2000\t366\n", "", "2"},
      {"in a line out in part", "03/01/2000\n" + longLine,
       "03/01/2000\t61\n" + readFirst + "12/31/2000\t366\n",
       cut + "is written in part, without its answer or a line end", "3"},
  };
  for (const auto& c : cases) {
    const std::string first = scratch.file("first", c.first);
    Wiring wiring;
    const Ran ran = runTraced(strace.path,
                              {"-P", first, "-e", "trace=read", "-e",
                               std::string("inject=read:error=EIO:when=") + c.failing},
                              ORDIVEX_BATCH_PROGRAM, {"--pair", first, second}, wiring);
    expectRan(c.what, ran, 2, c.out,
              "ordivex-batch: " + first + ": Input/output error" + c.after + "\n");
  }
}

// In threads too, a read error ends the input with what was answered before
// the piece that failed, in order, and names the record it cut; the next
// input is read as ever. strace makes a read of a piece fail with EIO (the
// sixth of some thread's): which one, the threads' turns decide, so the
// answers are some of the first input's, all of them before the cut.
TEST(HostileSystem, AReadErrorInThreadsEndsTheInputWhereThePieceStarts) {
  const Tracer& strace = tracer();
  if (strace.path.empty()) GTEST_SKIP() << strace.missing;
  const Scratch scratch;
  std::string input;
  for (int i = 0; i < 400; ++i) input += "03/01/2000\n";
  const std::string first = scratch.file("first", input);
  const std::string second = scratch.file("second", "12/31/2000\n");
  setenv("ORDIVEX_PIECE_BYTES", "64", 1);
  Wiring wiring;
  const Ran ran =
      runTraced(strace.path,
                {"-f", "-P", first, "-e", "trace=pread64", "-e", "inject=pread64:error=EIO:when=6"},
                ORDIVEX_BATCH_PROGRAM, {"-j", "3", first, second}, wiring);
  unsetenv("ORDIVEX_PIECE_BYTES");
  EXPECT_EQ(ran.ending.status, 2) << ran.err;
  ASSERT_TRUE(ran.out.ends_with("366\n")) << ran.out;
  const std::size_t answered = (ran.out.size() - 4) / 3;
  ASSERT_LT(answered, 400u);
  std::string answers;
  for (std::size_t i = 0; i < answered; ++i) answers += "61\n";
  EXPECT_EQ(ran.out, answers + "366\n");
  // The failed piece starts at a multiple of 64 bytes: inside a record,
  // unless a record ends there.
  const std::string name = "ordivex-batch: " + first + ": Input/output error";
  const std::string cut = "; the unfinished record that starts on line " +
                          std::to_string(answered + 1) + " is not answered";
  EXPECT_EQ(ran.err, name + (answered * 11 % 64 == 0 ? "" : cut) + "\n");
}

// An input set not to block makes the program wait in poll; a poll that
// fails (here for lack of memory, as a seccomp filter makes every poll
// fail) ends the input with that error, and is not tried again forever.
TEST(HostileSystem, AFailingPollEndsTheInputWithItsError) {
  int fromTest[2];
  ASSERT_EQ(pipe2(fromTest, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(fromTest[0], F_SETFL, O_NONBLOCK), 0);
  ASSERT_EQ(write(fromTest[1], "03/01/2000\n", 11), 11);  // then nothing, the pipe kept open
  std::vector<FailingCall> failing = {{SYS_ppoll, ENOMEM}};
#ifdef SYS_poll
  failing.push_back({SYS_poll, ENOMEM});
#endif
  const std::optional<Outcome> o =
      runWithFailingCalls(ORDIVEX_BATCH_PROGRAM, {}, failing, fromTest[0]);
  close(fromTest[0]);
  close(fromTest[1]);
  if (!o) GTEST_SKIP() << noFilterHere();
  EXPECT_EQ(o->status, 2);
  EXPECT_EQ(o->out, "61\n");
  EXPECT_EQ(o->err, "ordivex-batch: standard input: Cannot allocate memory\n");
}

// Each input is closed once it is read: more inputs than the limit on open
// descriptors are all answered.
TEST(HostileSystem, ClosesEachInputOnceItIsRead) {
  const std::string shell = programInPath("sh");
  if (shell.empty()) GTEST_SKIP() << "no sh here to set the limit";
  const Scratch scratch;
  std::vector<std::string> inputs;
  std::string out;
  for (int i = 1; i <= 20; ++i) {
    inputs.push_back(
        scratch.file("dates" + std::to_string(i), "01/" + std::to_string(10 + i) + "/2000\n"));
    out += std::to_string(10 + i) + "\n";
  }
  std::vector<std::string> args = {"-c", "ulimit -n 16 && exec \"$@\"", "sh"};
  const std::vector<std::string> batch = commandLine(ORDIVEX_BATCH_PROGRAM, inputs);
  args.insert(args.end(), batch.begin(), batch.end());
  const Ran ran = run(shell.c_str(), args);
  expectRan("20 inputs under a limit of 16 descriptors", ran, 0, out, "");
}

}  // namespace
