#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

pid_t spawnProgram(const char* program, const std::vector<std::string>& args, int in,
                   int out, int err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int targets[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const int sources[] = {in, out, err};
  for (int i = 0; i < 3; ++i) {
    if (sources[i] >= 0) posix_spawn_file_actions_adddup2(&actions, sources[i], targets[i]);
  }
  // A test may ignore SIGPIPE; the programs start with it as a shell leaves it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program, &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    ADD_FAILURE() << "could not run " << program;
    return -1;
  }
  return pid;
}

bool isInSystemCall(pid_t pid, long number) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  return syscall >> first && first == std::to_string(number);
}

bool awaitSystemCall(pid_t pid, long number) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (isInSystemCall(pid, number)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

int openPseudoTerminal(int& terminal) {
  terminal = -1;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return -1;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
  if (name != nullptr) terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  return master;
}

std::FILE* fileHolding(const std::string& content) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  std::fwrite(content.data(), 1, content.size(), file);
  std::fflush(file);
  std::rewind(file);
  return file;
}

std::string readAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, n);
  }
  std::fclose(file);
  return text;
}

Outcome runProgram(const char* program, const std::vector<std::string>& args,
                   const Streams& streams) {
  std::FILE* in = fileHolding(streams.input);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (in == nullptr || out == nullptr || err == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return {};
  }
  const int inFd = streams.stdinPath != nullptr
                       ? open(streams.stdinPath, O_RDONLY | O_CLOEXEC)
                       : fileno(in);
  const int outFd = streams.stdoutPath != nullptr
                        ? open(streams.stdoutPath, O_WRONLY | O_CLOEXEC | streams.stdoutFlags)
                        : fileno(out);

  Outcome outcome;
  const pid_t pid = spawnProgram(program, args, inFd, outFd, fileno(err));
  if (streams.stdinPath != nullptr && inFd >= 0) close(inFd);
  if (streams.stdoutPath != nullptr && outFd >= 0) close(outFd);
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
    outcome.status = WEXITSTATUS(wstatus);
  }
  std::fclose(in);
  outcome.out = readAll(out);
  outcome.err = readAll(err);
  return outcome;
}
