// Running a built program as a child process for the command-line tests.
#pragma once

#include <sys/types.h>

#include <cstdio>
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

// Starts `program` with `args` and the descriptors given as its standard input,
// output and error; -1 where the descriptor is not given (it is inherited).
// The child's process id, or -1.
pid_t spawnProgram(const char* program, const std::vector<std::string>& args, int in,
                   int out, int err);

// Runs `program` with `args` to its end.
Outcome runProgram(const char* program, const std::vector<std::string>& args,
                   const Streams& streams = {});

// Whether the process is inside the system call `number` (SYS_read, say),
// as the first field of /proc/PID/syscall tells.
bool isInSystemCall(pid_t pid, long number);

// Waits up to five seconds until the process is inside the system call
// `number`; false if it never was.
bool awaitSystemCall(pid_t pid, long number);

// Opens a pseudo-terminal: its master side, or -1 when the machine has none;
// `terminal` is then its other side, or -1 if that could not be opened. Both
// are closed on exec.
int openPseudoTerminal(int& terminal);

// A temporary file that holds `content`, read from its start; nullptr if
// there is none to be had.
std::FILE* fileHolding(const std::string& content);

// What a stream opened by tmpfile holds, from its start; closes it.
std::string readAll(std::FILE* file);
