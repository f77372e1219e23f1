/*
 * Runs programs as child processes for the tests, feeds their standard input, collects what they
 * write and how they end, and kills those that overrun a deadline. Most starts go through
 * commandLine and posix_spawn; the runs with failing system calls or limited memory fork by
 * themselves, since they must change the child before its exec. Every child gets a process group
 * of its own, so that a kill reaches its descendants too. The runs here all finish in awaitEnding,
 * which reaps the child, so a pid may be awaited only once. Output is read from pipes while the
 * program runs, or from temporary files after it has ended.
 */
#include "run_program.h"

#include <elf.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

#ifdef ORDIVEX_EMULATOR
// The emulator's command, as CMake has it.
const char* const emulatorWords[] = {ORDIVEX_EMULATOR};

// The machine that the ELF file at `path` is built for (its e_machine), or
// EM_NONE when it is no ELF file or cannot be read.
unsigned machineOf(const char* path) {
  // These 20 bytes lie alike in 32-bit and 64-bit ELF files: 16 of e_ident, then two of e_type and
  // two of e_machine.
  unsigned char header[EI_NIDENT + 4];  // e_ident, e_type, e_machine
  std::ifstream file(path, std::ios::binary);
  // A file shorter than the header fails the read and counts as no ELF file, as a script does by
  // its first bytes.
  if (!file.read(reinterpret_cast<char*>(header), sizeof header) ||
      std::memcmp(header, ELFMAG, SELFMAG) != 0) {
    return EM_NONE;
  }
  const unsigned first = header[EI_NIDENT + 2];
  const unsigned second = header[EI_NIDENT + 3];
  // e_machine is stored in the file's own byte order, whatever the order of this machine. For
  // x86-64, number 62, a little-endian file holds 3e 00, and 0x00 << 8 | 0x3e gives 62.
  return header[EI_DATA] == ELFDATA2MSB ? first << 8 | second : second << 8 | first;
}
#endif

// Starts `program` as the leader of a new process group and returns its pid, or -1 after reporting
// a test failure. A descriptor of 0 or more becomes the child's stream, closedStream closes it,
// and another negative value leaves the stream as the child inherits it.
pid_t spawnInGroup(const char* program, const std::vector<std::string>& args, int in, int out,
                   int err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int targets[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const int sources[] = {in, out, err};
  // The child carries these actions out in order, so a source that is itself 0, 1 or 2 may already
  // have been replaced: with out 5 and err 1, standard error also goes to 5. The copies made by
  // dup2 survive the exec even where their sources are close-on-exec.
  for (int i = 0; i < 3; ++i) {
    if (sources[i] >= 0) posix_spawn_file_actions_adddup2(&actions, sources[i], targets[i]);
    if (sources[i] == closedStream) posix_spawn_file_actions_addclose(&actions, targets[i]);
  }
  // A test may ignore SIGPIPE; the programs start with it as a shell leaves it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
  // Group 0 stands for the child's own pid, which is what lets awaitEnding kill the whole group by
  // -pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  // Without these flags posix_spawn ignores the signal set and the group stored in the attributes.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  const std::vector<std::string> words = commandLine(program, args);
  std::vector<char*> argv;
  // argv only points into the strings of `words`, which must therefore stay unchanged until
  // posix_spawn has returned.
  for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // argv[0] rather than `program`, because commandLine may have put the emulator in front. The
  // result is an error number, not -1 with errno.
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    ADD_FAILURE() << "could not run " << program;
    return -1;
  }
  return pid;
}

// Waits until the child `pid` has ended or `deadline` has come: true if it ended.
bool awaitEndOrDeadline(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  using namespace std::chrono;
#ifdef SYS_pidfd_open
  // A pidfd becomes readable when its process ends, so poll can wait without polling in steps and
  // without reaping the child. A kernel that lacks the call returns -1, and the loop further down
  // takes over.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd ended{pidfd, POLLIN, 0};
    int ready = 0;
    do {
      // The time left is computed anew after each interruption, so signals do not stretch the
      // wait. It is held at 0 or more because poll takes a negative timeout as endless.
      const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
      ready = poll(&ended, 1, static_cast<int>(std::max<long long>(left, 0)));
    } while (ready < 0 && errno == EINTR);
    close(pidfd);
    return ready > 0;
  }
#endif
  siginfo_t info{};
  // The pauses grow from 100 microseconds by doubling, 200, 400 and so on to 12800, and then stay
  // at 20000: short runs are noticed quickly, long ones cost little.
  for (auto pause = microseconds(100);; pause = std::min(pause * 2, microseconds(20000))) {
    // With WNOHANG, waitid also returns 0 while the child still runs; only si_pid tells the two
    // apart, so it is cleared before each look.
    info.si_pid = 0;
    // WNOWAIT leaves the ended child to be reaped, so that waitpid in awaitEnding can still fetch
    // its status.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      return true;
    }
    // The deadline is checked after the look, so a child that has ended counts as ended even when
    // the deadline is already past.
    if (steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
  }
}

}  // namespace

// Builds the words to execute: the program and its arguments, with the emulator's command in front
// where the program needs it.
std::vector<std::string> commandLine(const char* program, const std::vector<std::string>& args) {
  std::vector<std::string> words;
#ifdef ORDIVEX_EMULATOR
  // Under the emulator, /proc/self/exe is the test program itself; a program
  // built for its machine cannot be started here but through the emulator,
  // while the machine's own programs (strace, sh) start as they are.
  static const unsigned testsMachine = machineOf("/proc/self/exe");
  // Without the test for EM_NONE, an unreadable /proc/self/exe would match every program that is
  // no ELF file, and scripts would be handed to the emulator.
  if (testsMachine != EM_NONE && machineOf(program) == testsMachine) {
    words.assign(std::begin(emulatorWords), std::end(emulatorWords));
  }
#endif
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// The caller owns the returned pid and has to reap it, through awaitEnding or awaitProgram; -1
// means the failure is already reported.
pid_t spawnProgram(const char* program, const std::vector<std::string>& args, int in, int out,
                   int err) {
  return spawnInGroup(program, args, in, out, err);
}

Ending awaitEnding(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  Ending ending;
  // A start that failed leaves nothing to wait for. The check also keeps 0 and -1 from kill and
  // waitpid, where they would mean the tests' own group or any child.
  if (pid <= 0) return ending;
  if (!awaitEndOrDeadline(pid, deadline)) {
    ending.overran = true;
    // The negative pid addresses the whole group, so helpers that the program started die with it.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);  // in case it has not made its group yet
  }
  int wstatus = 0;
  pid_t waited = -1;
  // A signal to the test may interrupt waitpid; only then is it called again. After an overrun
  // this wait is short, as SIGKILL cannot be ignored.
  while ((waited = waitpid(pid, &wstatus, 0)) < 0 && errno == EINTR) {
  }
  if (waited != pid) {
    ADD_FAILURE() << "could not wait for process " << pid;
    return ending;
  }
  // Exit and death by signal exclude each other, so one of the two fields keeps the value that
  // Ending starts with.
  if (WIFEXITED(wstatus)) ending.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) ending.signal = WTERMSIG(wstatus);
  return ending;
}

// Like awaitEnding, but an overrun fails the test. The time limit counts from this call, not from
// the program's start.
Ending awaitProgram(pid_t pid) {
  const Ending ending = awaitEnding(pid, std::chrono::steady_clock::now() + childTimeLimit);
  if (ending.overran) {
    ADD_FAILURE() << "a program still running after " << childTimeLimit.count() << " s: killed";
  }
  return ending;
}

// The overrun is asked first, since a program killed for it also carries the signal that killed
// it.
std::string endingOf(const Ending& ending) {
  if (ending.overran) {
    return "killed after " + std::to_string(childTimeLimit.count()) + " s";
  }
  if (ending.signal != 0) return "signal " + std::to_string(ending.signal);
  return "exit " + std::to_string(ending.status);
}

// The most of a captured stream that is kept: far more than any run writes.
constexpr std::size_t keptBytes = 16 << 20;

// Runs `program` with `args` in a process group of its own, reading its
// captured streams as they come, and kills the group when it is not done
// within childTimeLimit.
Ran run(const char* program, const std::vector<std::string>& args, const Wiring& wiring) {
  Ran ran;
  // One deadline covers both the reading and the final wait, so the two together cannot exceed the
  // limit.
  const auto deadline = std::chrono::steady_clock::now() + childTimeLimit;
  // An `in` of -1 asks for wiring.input as the standard input; other values go on to spawnProgram
  // as they are.
  std::FILE* input = wiring.in == -1 ? fileHolding(wiring.input) : nullptr;
  const bool capture[2] = {wiring.out == captured, wiring.err == captured};
  int pipes[2][2] = {{-1, -1}, {-1, -1}};
  for (int i = 0; i < 2; ++i) {
    // Close-on-exec keeps the extra pipe ends out of the child, which gets only the copies made
    // for its streams.
    if (capture[i] && pipe2(pipes[i], O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe";
      return ran;
    }
  }
  // The flag belongs to the open pipe, not to one descriptor, so the program's standard error is
  // non-blocking too: once the pipe is full, its writes fail with EAGAIN instead of waiting.
  if (wiring.slowErr && capture[1]) fcntl(pipes[1][1], F_SETFL, O_NONBLOCK);
  if (wiring.in == -1 && input == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return ran;
  }
  const pid_t pid =
      spawnProgram(program, args, input != nullptr ? fileno(input) : wiring.in,
                   capture[0] ? pipes[0][1] : wiring.out, capture[1] ? pipes[1][1] : wiring.err);
  if (input != nullptr) std::fclose(input);
  for (int i = 0; i < 2; ++i) {
    // While this process held a write end, read would never report the end of the stream.
    if (capture[i]) close(pipes[i][1]);
  }
  std::string* const texts[2] = {&ran.out, &ran.err};
  while (pid > 0) {
    pollfd waiting[2];
    int stream[2];
    nfds_t count = 0;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i][0] >= 0) {
        waiting[count] = {pipes[i][0], POLLIN, 0};
        stream[count++] = i;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    // Ends when both streams are finished or the time is up; awaitEnding then deals with a program
    // that is still running.
    if (count == 0 || left <= 0) break;
    const int ready = poll(waiting, count, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    for (nfds_t k = 0; k < count; ++k) {
      // Not just POLLIN counts: a writer that has gone shows as POLLHUP, and read then returns the
      // remaining bytes or 0.
      if (waiting[k].revents == 0) continue;
      const int i = stream[k];
      if (wiring.slowErr && i == 1) usleep(1000);  // far slower than the program writes
      char buffer[4096];
      const ssize_t got = read(pipes[i][0], buffer, sizeof buffer);
      // The size is checked before the append, so up to 4095 bytes more than keptBytes can be
      // kept. Later bytes are read and dropped, which keeps the program from blocking on a full
      // pipe.
      if (got > 0) {
        // A program feeding on its own output writes without end: enough is kept to show it.
        if (texts[i]->size() < keptBytes) texts[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(pipes[i][0]);
        // -1 takes the stream out of the next poll and out of the cleanup after the loop.
        pipes[i][0] = -1;
      }
    }
  }
  ran.ending = awaitEnding(pid, deadline);
  for (int i = 0; i < 2; ++i) {
    if (pipes[i][0] >= 0) close(pipes[i][0]);
  }
  return ran;
}

// Returns the first executable `name` along PATH, or an empty string.
std::string programInPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  // "/usr/bin:/bin" has 13 characters: the first colon is at 8, the second part runs from 9 to the
  // end, and `from` becomes 14, which ends the loop.
  for (std::size_t from = 0; from <= dirs.size();) {
    std::size_t colon = dirs.find(':', from);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string candidate = dirs.substr(from, colon - from) + "/" + name;
    // An empty entry of PATH is skipped; its candidate would be the name in the root directory.
    if (colon > from && access(candidate.c_str(), X_OK) == 0) return candidate;
    from = colon + 1;
  }
  return "";
}

bool isInSystemCall(pid_t pid, long number) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::ifstream syscall(process + "/syscall");
  std::string first;
  // Nothing can be read once the process is gone, or where the kernel does not grant the file.
  if (!(syscall >> first)) return false;
  // The first word is the number of the call the process is blocked in, or "running". Under the
  // emulator that number is the host's, so there it is enough that the process sleeps.
  if (!underEmulator) return first == std::to_string(number);
  // The state follows the command's name, which ends at the last ')'.
  const std::string stat = fileContent(process + "/stat");
  const std::size_t nameEnd = stat.rfind(')');
  // In "12 (sh) S 1" the last ')' is followed by the state S, for sleeping.
  return first != "running" && nameEnd != std::string::npos && stat.compare(nameEnd, 3, ") S") == 0;
}

// Looks up to 1000 times with 5 ms between, about 5 seconds in all; the caller has to handle
// false.
bool awaitSystemCall(pid_t pid, long number) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (isInSystemCall(pid, number)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Returns the master side and sets `terminal` to the other side. Either can be -1, so the caller
// checks both, and closes both.
int openPseudoTerminal(int& terminal) {
  terminal = -1;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return -1;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  // The other side can be opened only after grantpt and unlockpt have succeeded.
  const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
  if (name != nullptr) terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  return master;
}

std::FILE* fileHolding(const std::string& content) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  std::fwrite(content.data(), 1, content.size(), file);
  // A child reads through the descriptor, not through this FILE: the bytes must have left the
  // buffer and the shared offset must be back at 0.
  std::fflush(file);
  std::rewind(file);
  return file;
}

// Takes the file over: it is closed here, and a temporary file is gone with that. The rewind is
// needed because the child's writes moved the shared offset.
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

// Temporary files take the output, so nothing has to be read while the program runs and no pipe
// can fill up. With stdoutPath set, the output goes there and Outcome's `out` stays empty.
Outcome runProgram(const char* program, const std::vector<std::string>& args,
                   const Streams& streams) {
  std::FILE* in = fileHolding(streams.input);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (in == nullptr || out == nullptr || err == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return {};
  }
  const int inFd =
      streams.stdinPath != nullptr ? open(streams.stdinPath, O_RDONLY | O_CLOEXEC) : fileno(in);
  const int outFd = streams.stdoutPath != nullptr
                        ? open(streams.stdoutPath, O_WRONLY | O_CLOEXEC | streams.stdoutFlags)
                        : fileno(out);

  Outcome outcome;
  const pid_t pid = spawnProgram(program, args, inFd, outFd, fileno(err));
  // Only descriptors opened here are closed; those from fileno belong to their FILE and are closed
  // with it.
  if (streams.stdinPath != nullptr && inFd >= 0) close(inFd);
  if (streams.stdoutPath != nullptr && outFd >= 0) close(outFd);
  if (pid > 0) outcome.status = awaitProgram(pid).status;
  std::fclose(in);
  outcome.out = readAll(out);
  outcome.err = readAll(err);
  return outcome;
}

// Runs `program` under a seccomp filter that makes the listed system calls fail with the given
// errors. No value means that no filter could be set up, which a test should tell apart from a
// failed run.
std::optional<Outcome> runWithFailingCalls(const char* program,
                                           const std::vector<std::string>& args,
                                           const std::vector<FailingCall>& failing, int in) {
  if (underEmulator) return std::nullopt;  // see noFilterHere
#if defined(__x86_64__)
  constexpr unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr unsigned arch = AUDIT_ARCH_AARCH64;
#else
  return std::nullopt;  // no filter written for this machine
  constexpr unsigned arch = 0;
#endif
  // Each failing call: load its number, and where it matches, its first
  // argument; every other call goes through.
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  for (const FailingCall& call : failing) {
    // The error number travels in the low 16 bits of the filter's answer: EIO, which is 5, gives
    // 0x00050005.
    const std::uint32_t fail =
        SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(call.error) & SECCOMP_RET_DATA);
    // The number is loaded anew for each entry, since the entry before may have left an argument
    // in the accumulator.
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    // A negative firstArgument fails the call whatever its arguments. The jump then skips one
    // instruction, the return, when the number differs.
    if (call.firstArgument < 0) {
      filter.push_back(
          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call.number), 0, 1));
      filter.push_back(BPF_STMT(BPF_RET | BPF_K, fail));
    } else {
      // Another number skips three instructions, the load, the comparison and the return, and so
      // lands on the next entry. The load takes 32 bits, the low half of the argument on a
      // little-endian machine, which is enough for a descriptor.
      filter.push_back(
          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call.number), 0, 3));
      filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
      filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K,
                                static_cast<std::uint32_t>(call.firstArgument), 0, 1));
      filter.push_back(BPF_STMT(BPF_RET | BPF_K, fail));
    }
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filterProgram{static_cast<unsigned short>(filter.size()), filter.data()};
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int input = in >= 0 ? in : open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out == nullptr || err == nullptr || input < 0) {
    ADD_FAILURE() << "no temporary file or /dev/null";
    return Outcome{};
  }
  // Built before the fork, because the child must not allocate memory between fork and exec.
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The filter is set up in the child, between fork and exec: only calls
  // that are safe there, and a status of its own when one fails.
  constexpr int noFilter = 99;
  const auto deadline = std::chrono::steady_clock::now() + childTimeLimit;
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    // The order matters: without PR_SET_NO_NEW_PRIVS an unprivileged process may not install a
    // filter, and the filter comes last so that it cannot fail the calls that prepare the child.
    if (dup2(input, STDIN_FILENO) < 0 || dup2(fileno(out), STDOUT_FILENO) < 0 ||
        dup2(fileno(err), STDERR_FILENO) < 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filterProgram) != 0) {
      _exit(noFilter);
    }
    execv(program, argv.data());
    _exit(127);
  }
  if (in < 0) close(input);
  // Parent and child both set the group, so it exists whichever of them runs first.
  if (pid > 0) setpgid(pid, pid);
  const Ending ending = awaitEnding(pid, deadline);
  Outcome outcome;
  outcome.status = ending.status;
  outcome.out = readAll(out);
  outcome.err = readAll(err);
  if (pid < 0) ADD_FAILURE() << "could not fork";
  if (ending.overran) {
    ADD_FAILURE() << program << " still running after " << childTimeLimit.count() << " s: killed";
  }
  // Status 99 with nothing on standard error means the setup failed; a program that itself exits
  // with 99 after a message is still reported.
  if (ending.status == noFilter && outcome.err.empty()) return std::nullopt;
  return outcome;
}

const char* noFilterHere() {
  return underEmulator ? "qemu-user refuses a seccomp filter, and the calls one would see are "
                         "qemu's own, numbered as the machine that runs it numbers them"
                       : "no seccomp filter can be set up here";
}

std::optional<Outcome> runWithFailingClose(const char* program,
                                           const std::vector<std::string>& args) {
  // Only close(1) fails; closing other descriptors works as usual. The filter answers in place of
  // the kernel's close, so descriptor 1 in fact stays open.
  return runWithFailingCalls(program, args, {{SYS_close, EIO, STDOUT_FILENO}});
}

// A file that cannot be read gives an empty string, just as an empty one does.
std::string fileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Scratch::Scratch() {
  char pattern[] = "/tmp/ordivex-test-XXXXXX";
  char resolved[PATH_MAX];
  // mkdtemp writes the unique name into `pattern`, and realpath resolves symbolic links, so `dir`
  // is the path by which the system itself knows the directory.
  if (mkdtemp(pattern) != nullptr && realpath(pattern, resolved) != nullptr) dir = resolved;
  if (dir.empty()) ADD_FAILURE() << "no scratch directory";
}

Scratch::~Scratch() {
  std::error_code ignored;
  // The overload with an error code does not throw for a file that cannot be removed, as a
  // destructor must not.
  if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

std::string Scratch::file(const std::string& name, const std::string& content) const {
  const std::string path = dir + "/" + name;
  // The unnamed stream is closed at the end of this statement, so the content is in the file
  // before its path is returned.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

LimitedRun runUnderLimit(rlim_t bytes, char* const argv[], char* const envp[], std::FILE* out,
                         std::FILE* err) {
  LimitedRun result;
  for (std::FILE* file : {out, err}) {
    // ftruncate leaves the offset where it was: after a run of 100 bytes, the next would write
    // from byte 100 on, behind a gap of zeros.
    if (ftruncate(fileno(file), 0) != 0 || lseek(fileno(file), 0, SEEK_SET) != 0) {
      ADD_FAILURE() << "could not empty a temporary file";
    }
  }
  const int outFd = fileno(out);
  const int errFd = fileno(err);
  // The hard limit equals the soft one, so an unprivileged program cannot raise it again.
  const rlimit limit{bytes, bytes};
  const auto deadline = std::chrono::steady_clock::now() + childTimeLimit;
  // The child borrows this process's memory until its exec (a copy of a
  // sanitized process would take far longer than the run), and leaves here
  // why the exec failed, if it did.
  volatile int execError = 0;
  const pid_t pid = vfork();
  if (pid == 0) {
    setpgid(0, 0);
    if (dup2(outFd, STDOUT_FILENO) >= 0 && dup2(errFd, STDERR_FILENO) >= 0 &&
        setrlimit(RLIMIT_AS, &limit) == 0) {
      execve(argv[0], argv, envp);
    }
    // Reached when the exec or a step before it failed. _exit rather than exit, which would run
    // the parent's exit handlers in the memory the two share.
    execError = errno;
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "could not start a process";
    return result;
  }
  setpgid(pid, pid);
  // vfork holds the parent until the child's exec or exit, so execError has its final value here.
  result.started = execError == 0;
  result.ending = awaitEnding(pid, deadline);
  for (auto [fd, text] : {std::pair{outFd, &result.out}, std::pair{errFd, &result.err}}) {
    char buffer[4096];
    // pread goes by the count of bytes already taken and leaves the shared offset alone. The files
    // stay open, so the caller can use them for another run.
    for (ssize_t got;
         (got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(text->size()))) > 0;) {
      text->append(buffer, static_cast<std::size_t>(got));
    }
  }
  return result;
}
