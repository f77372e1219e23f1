// Pipes sized for the filter's load: a pipe of the default 64 KiB makes its
// writer and its reader take turns every 64 KiB, which costs more than the
// answers themselves on a busy machine.
#pragma once

#include <cstddef>

// The size the filter asks for a pipe it reads or writes: 1 MiB.
inline constexpr std::size_t wantedPipeSize = 1024 * 1024;

// Where `fd` is a pipe or a FIFO, asks the kernel to make it wantedPipeSize
// bytes, or as many as /proc/sys/fs/pipe-max-size allows where that is
// less; a pipe already that large, and a refusal, leave it as it is.
// The size the pipe then has; 0 where `fd` is no pipe.
// a pipe of 64 KiB -> 1048576; a regular file -> 0
std::size_t widenPipe(int fd);
