// Compressed inputs: what an input's first bytes say it is compressed with,
// and gzip (zlib) and zstd (libzstd) streams decompressed as they come, in
// constant memory. A build without one of those libraries knows its magic
// bytes still, and names the command that reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class Compression : std::uint8_t {
  undecided,  // the bytes so far begin some magic bytes, and more may come
  none,
  gzip,
  zstd,
  xz,
  bzip2,
  lz4,
};

// The most bytes compressionOf reads from an input's start.
inline constexpr std::size_t longestMagic = 10;

// What an input that starts with `start` is compressed with: undecided while
// `start` is the beginning of some magic bytes and the input has not
// `ended`. "\x1f\x8b\x08..." -> gzip; "03/01/2000\n" -> none; "\x1f" -> undecided,
// or none where the input ended there
Compression compressionOf(std::string_view start, bool ended);

// The name of a compression as gzip -l and file name it: gzip -> "gzip"
std::string_view nameOf(Compression compression);

// Whether this build reads the compression itself (gzip and zstd, where it
// was built with zlib and libzstd).
bool canDecompress(Compression compression);

// The decoders this build has, as --version names them:
// "gzip: yes (zlib 1.2.13); zstd: no"
std::string decodersText();

struct z_stream_s;   // zlib's z_stream
struct ZSTD_DCtx_s;  // libzstd's ZSTD_DStream

// The state of one compressed input, and the decoders, which are made the
// first time an input needs one and then kept for the others.
struct Decompression {
  Compression compression = Compression::none;
  z_stream_s* zlib = nullptr;
  ZSTD_DCtx_s* zstd = nullptr;
  bool atEnd = false;  // between gzip members or zstd frames: the input may end here
};

// What decompress did: the bytes of input it took, those it made, and why
// it cannot go on, or nullptr.
struct Decompressed {
  std::size_t taken = 0;
  std::size_t made = 0;
  const char* fault = nullptr;  // the library's reason: "invalid block type"
};

// Starts decompressing an input compressed with `compression` (which
// canDecompress); false when the memory for its decoder is not to be had.
bool startDecompression(Decompression& state, Compression compression);

// Decompresses bytes of `in` into `out` (`room` bytes), as many as fit:
// gzip members and zstd frames one after another. More may be made from
// the same input while `made` == `room`.
Decompressed decompress(Decompression& state, std::string_view in, char* out, std::size_t room);

// Frees the decoders.
void endDecompression(Decompression& state);
