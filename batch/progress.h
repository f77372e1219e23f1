// The progress line of a big input on a terminal, as zstd and pv show it:
// one line on standard error, drawn again a few times a second, erased
// before any message and at the end of the input.
//   ordivex-batch: big.csv: 512 MiB of 1024 MiB (50 %), 812 MiB/s, 0:01 left
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

// Whether a progress line is shown: where it helps (automatic), always
// (--progress), or never (--no-progress).
enum class ProgressChoice : std::uint8_t { automatic, always, never };

// An input of at least this many bytes (compressed or not, as it is read)
// shows its progress where the choice is automatic.
inline constexpr std::uint64_t progressFrom = std::uint64_t{64} << 20;

// How often the line is drawn again, at most.
inline constexpr long progressPeriodMs = 250;

// The progress of the input being read. Between startProgress and
// endProgress, `drawn` tells whether the line is on standard error now.
struct Progress {
  bool shown = false;      // this input shows the line
  bool drawn = false;      // the line is on standard error, to be erased
  std::string_view name;   // the input's name as messages show it
  std::uint64_t size = 0;  // its bytes, 0 where they are not known (a pipe)
  timespec started{};
  timespec lastDrawn{};
};

// Whether an input shows its progress under `choice`: always, never, or
// where standard error is a terminal that standard output is not, and the
// input is a regular file of at least progressFrom bytes (`size`, 0 where
// it is none).
bool showsProgress(ProgressChoice choice, bool errorIsTerminal, bool outputIsTerminal,
                   std::uint64_t size);

// Starts the progress of the input `name` of `size` bytes (0: not known);
// draws nothing unless `shown`.
void startProgress(Progress& progress, bool shown, std::string_view name, std::uint64_t size);

// After `bytesRead` bytes of the input: the line drawn again, where it is
// shown and progressPeriodMs have passed since it was last drawn (or it is
// not drawn now).
void tickProgress(Progress& progress, std::uint64_t bytesRead);

// Erases the line, where it is drawn: before a message, and at the end.
void eraseProgress(Progress& progress);

// The text of the line (no CR, no erasing) into `out`, `elapsedMs` after
// the start: its end.
// ("big.csv", 512 MiB, of 1024 MiB, 625 ms) ->
//   "ordivex-batch: big.csv: 512 MiB of 1024 MiB (50 %), 819 MiB/s, 0:01 left"
char* putProgress(char* out, std::string_view name, std::uint64_t bytesRead, std::uint64_t size,
                  std::uint64_t elapsedMs);
