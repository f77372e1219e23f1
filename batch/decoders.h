// The decoders behind decompression.cpp, each in a file of its own, where the build has it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "decompression.h"

// gzip, through ISA-L or zlib (gzip_decoder.cpp), where the build has either.

// Makes the gzip decoder, the first time, and starts it on a member, as
// startDecompression says.
bool startGzip(Decompression& state);

// Decompresses gzip members, as decompress says, `in` and `room` within
// UINT_MAX.
Decompressed decompressGzip(Decompression& state, std::string_view in, char* out, std::size_t room);

// Frees the gzip decoder.
void endGzip(Decompression& state);

// The gzip decoder, as --version names it: "yes (ISA-L 2.30.0)", "yes (zlib 1.2.13)"
std::string gzipDecoderText();

// zstd, through libzstd (zstd_decoder.cpp), where the build has it.

// Makes the zstd decoder, the first time, and starts it on a frame, as
// startDecompression says.
bool startZstd(Decompression& state);

// Decompresses zstd frames, as decompress says.
Decompressed decompressZstd(Decompression& state, std::string_view in, char* out, std::size_t room);

// Frees the zstd decoder.
void endZstd(Decompression& state);

// The zstd decoder, as --version names it: "yes (libzstd 1.5.4)"
std::string zstdDecoderText();
