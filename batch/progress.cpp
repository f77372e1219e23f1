/*
 * Draws one status line on standard error and redraws it in place while an input is read.
 * showsProgress makes the choice, startProgress records it with the start time and draws at once,
 * and each later tickProgress reads the clock and has putProgress lay out the text. The shared
 * Progress carries `drawn` between calls, so eraseProgress writes only when a line is there.
 */
#include "progress.h"

#include <unistd.h>

#include <charconv>
#include <memory>

#include "messages.h"
#include "output.h"

namespace {

constexpr std::uint64_t mebibyte = 1024 * 1024;

// The decimal digits of `value` after `out`.
char* putNumber(char* out, std::uint64_t value) { return std::to_chars(out, out + 20, value).ptr; }

// Milliseconds from `from` to `to`.
std::uint64_t millisecondsBetween(const timespec& from, const timespec& to) {
  // The nanosecond part may be negative: from 1.9 s to 2.1 s is 1000 - 800 = 200 ms.
  const long long ms = (static_cast<long long>(to.tv_sec) - from.tv_sec) * 1000 +
                       (static_cast<long long>(to.tv_nsec) - from.tv_nsec) / 1000000;
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

// The monotonic clock keeps rate and period right when the wall clock is set.
timespec now() {
  timespec at{};
  clock_gettime(CLOCK_MONOTONIC, &at);
  return at;
}

// Moves to the start of the line and erases it.
constexpr std::string_view eraseLine = "\r\x1b[K";

}  // namespace

bool showsProgress(ProgressChoice choice, bool errorIsTerminal, bool outputIsTerminal,
                   std::uint64_t size) {
  switch (choice) {
    case ProgressChoice::always: return true;
    case ProgressChoice::never: return false;
    case ProgressChoice::automatic: break;
  }
  // A size of 0, as for a pipe, fails the threshold here.
  return errorIsTerminal && !outputIsTerminal && size >= progressFrom;
}

char* putProgress(char* out, std::string_view name, std::uint64_t bytesRead, std::uint64_t size,
                  std::uint64_t elapsedMs) {
  out = put(put(put(out, programPrefix), name), ": ");
  out = put(putNumber(out, bytesRead / mebibyte), " MiB");
  if (size != 0) {
    out = put(putNumber(put(out, " of "), size / mebibyte), " MiB (");
    // An input that grew while being read stays at 100; fractions are cut, so 99.9 shows as 99.
    const double done = bytesRead >= size
                            ? 100
                            : 100.0 * static_cast<double>(bytesRead) / static_cast<double>(size);
    out = put(putNumber(out, static_cast<std::uint64_t>(done)), " %)");
  }
  // Without elapsed time the rate would divide by zero.
  if (elapsedMs == 0) return out;
  // Bytes a second, over the whole time so far.
  const auto rate = static_cast<std::uint64_t>(static_cast<double>(bytesRead) * 1000 /
                                               static_cast<double>(elapsedMs));
  out = put(putNumber(put(out, ", "), rate / mebibyte), " MiB/s");
  if (size != 0 && rate != 0 && bytesRead < size) {
    // Rounding up keeps 0:00 from showing while bytes remain; 65 seconds come out as 1:05.
    const std::uint64_t left = (size - bytesRead + rate - 1) / rate;  // seconds, rounded up
    out = putNumber(put(out, ", "), left / 60);
    out = put(out, left % 60 < 10 ? ":0" : ":");
    out = put(putNumber(out, left % 60), " left");
  }
  return out;
}

void startProgress(Progress& progress, bool shown, std::string_view name, std::uint64_t size) {
  progress.shown = shown;
  progress.drawn = false;
  progress.name = name;
  progress.size = size;
  if (!shown) return;
  progress.started = now();
  progress.lastDrawn = progress.started;
  tickProgress(progress, 0);
}

void tickProgress(Progress& progress, std::uint64_t bytesRead) {
  if (!progress.shown) return;
  const timespec at = now();
  const std::uint64_t sinceDrawn = millisecondsBetween(progress.lastDrawn, at);
  // After an erase `drawn` is false, so the next call redraws without waiting out the period.
  if (progress.drawn && sinceDrawn < static_cast<std::uint64_t>(progressPeriodMs)) return;
  progress.lastDrawn = at;
  // The name is cut to what a line holds; the numbers take 120 bytes at most.
  char line[4 + 512 + 160];
  char* out = put(line, "\r");
  out = putProgress(out, progress.name.substr(0, 512), bytesRead, progress.size,
                    millisecondsBetween(progress.started, at));
  // Clears what a longer earlier text left behind.
  out = put(out, "\x1b[K");
  // A line that cannot be written is no fault of the input's: nothing more.
  progress.drawn = writeAll(STDERR_FILENO, {line, static_cast<std::size_t>(out - line)});
}

void eraseProgress(Progress& progress) {
  if (!progress.drawn) return;
  writeAll(STDERR_FILENO, eraseLine);
  progress.drawn = false;
}
