// Running a built program as a child process for the command-line tests.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

struct Outcome {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Where a child's standard streams go.
struct Streams {
  std::string input;                 // its standard input, from a file holding this,
  const char* stdinPath = nullptr;   // or this file
  const char* stdoutPath = nullptr;  // opened for its standard output, else captured,
  int stdoutFlags = 0;               // with these flags besides O_WRONLY
};

// The one way the tests start a program: every child leads a process group
// of its own and has a deadline, so that a program that spins or waits
// forever is killed with every process it started (a tracer's tracee, say)
// and fails the test that ran it, by name.

// Whether the tests run under an emulator, as those of a cross build do
// (CMAKE_CROSSCOMPILING_EMULATOR): the programs built with them are then for
// a machine that this one runs only through the emulator.
#ifdef ORDIVEX_EMULATOR
inline constexpr bool underEmulator = true;
#else
inline constexpr bool underEmulator = false;
#endif

// The words that start `program` with `args` here: the program and its
// arguments, after the emulator's command where the program is built for the
// machine of the tests and they run under an emulator. What a test hands
// another program to start (strace, sh) is these words.
std::vector<std::string> commandLine(const char* program, const std::vector<std::string>& args);

// A descriptor given as this to spawnProgram is closed in the child.
inline constexpr int closedStream = -2;

// How long a child may take before it is killed: far more than any run
// needs, so that only a program that spins or waits forever reaches it.
inline constexpr std::chrono::seconds childTimeLimit{10};

// Starts `program` with `args` (through the emulator where commandLine says
// so) and the descriptors given as its standard input, output and error; -1
// where the descriptor is not given (it is inherited), closedStream where it
// is closed. The child's process id, or -1.
pid_t spawnProgram(const char* program, const std::vector<std::string>& args, int in, int out,
                   int err);

// How a child process ended.
struct Ending {
  int status = -1;       // its exit status, or -1 when it did not exit
  int signal = 0;        // the signal that ended it, or 0
  bool overran = false;  // it was still running at its deadline and was killed
};

// Waits for the child `pid` until `deadline`; kills its whole group if it
// is still running then.
Ending awaitEnding(pid_t pid, std::chrono::steady_clock::time_point deadline);

// Waits for the child `pid` for childTimeLimit, and fails the test if it
// had to be killed.
Ending awaitProgram(pid_t pid);

// How a run ended, as the tests compare it: "exit 2", "signal 6", or
// "killed after 10 s" for a program that was still running.
std::string endingOf(const Ending& ending);

// A standard stream that the test reads through a pipe while the program runs.
inline constexpr int captured = -1;

// Where a run's standard streams go.
struct Wiring {
  std::string input;   // standard input is a file holding this,
  int in = -1;         // unless a descriptor (or closedStream) is given here
  int out = captured;  // a descriptor, closedStream, or captured
  int err = captured;
  bool slowErr = false;  // the pipe of standard error is set not to block and read slowly
};

struct Ran {
  Ending ending;
  std::string out;  // what the captured streams got
  std::string err;
};

// Runs `program` with `args`, reading its captured streams as they come,
// until it ends or childTimeLimit is over.
Ran run(const char* program, const std::vector<std::string>& args, const Wiring& wiring = {});

// The path of the program `name` on the PATH, or "" when there is none.
std::string programInPath(const char* name);

// A system call that a seccomp filter makes fail with `error`: every call
// of `number`, or only those whose first argument is `firstArgument`.
struct FailingCall {
  long number;
  int error;
  long firstArgument = -1;  // -1: any
};

// Runs `program` with `args` to its end, within childTimeLimit, with the
// calls `failing` failing, and standard input `in` (-1: /dev/null).
// Empty when the machine cannot set up the filter; noFilterHere says why.
std::optional<Outcome> runWithFailingCalls(const char* program,
                                           const std::vector<std::string>& args,
                                           const std::vector<FailingCall>& failing, int in = -1);

// Why runWithFailingCalls could not set up its filter, for a skipped test.
const char* noFilterHere();

// Runs `program` as runWithFailingCalls does, with the close of standard
// output failing with EIO, as some file systems report a failed write only then.
std::optional<Outcome> runWithFailingClose(const char* program,
                                           const std::vector<std::string>& args);

// Runs `program` with `args` to its end, or until childTimeLimit is over,
// its standard streams as `streams` says; those it captures go to
// temporary files, which no program fills to a halt.
Outcome runProgram(const char* program, const std::vector<std::string>& args,
                   const Streams& streams = {});

// Whether the process is inside the system call `number` (SYS_read, say),
// as the first field of /proc/PID/syscall tells. Under an emulator the
// process is the emulator, whose calls /proc numbers as the machine that
// runs it does: there, whether it sleeps inside any system call, which for a
// program waiting on input or output is the guest's read or write.
bool isInSystemCall(pid_t pid, long number);

// Waits up to five seconds until the process is inside the system call
// `number`; false if it never was.
bool awaitSystemCall(pid_t pid, long number);

// One run of a program under a limit on its address space.
struct LimitedRun {
  bool started = false;  // its exec succeeded
  Ending ending;
  std::string out;
  std::string err;
};

// Runs the program argv[0] with the arguments `argv` and the environment
// `envp`, its address space limited to `bytes`, its standard output and
// error into the files `out` and `err` (emptied first), in a process group
// of its own and with childTimeLimit, as every program the tests start. It
// is started by vfork, which borrows this process's memory until its exec:
// a copy of a sanitized process would take far longer than the run.
LimitedRun runUnderLimit(rlim_t bytes, char* const argv[], char* const envp[], std::FILE* out,
                         std::FILE* err);

// Opens a pseudo-terminal: its master side, or -1 when the machine has none;
// `terminal` is then its other side, or -1 if that could not be opened. Both
// are closed on exec.
int openPseudoTerminal(int& terminal);

// A temporary file that holds `content`, read from its start; nullptr if
// there is none to be had.
std::FILE* fileHolding(const std::string& content);

// What a stream opened by tmpfile holds, from its start; closes it.
std::string readAll(std::FILE* file);

// What the file at `path` holds; empty when it cannot be read.
std::string fileContent(const std::string& path);

// A directory of its own for the files of one test, removed afterwards. Its
// path has no symbolic link in it, as a descriptor's path shows it.
struct Scratch {
  std::string dir;
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  // Writes `content` to the file `name` in the directory; returns its path.
  std::string file(const std::string& name, const std::string& content) const;
};
