// Compressed inputs: what an input's first bytes say it is compressed with,
// and gzip (ISA-L, or zlib where the build has no ISA-L) and zstd (libzstd)
// streams decompressed as they come, in constant memory. A build without one of those libraries
// knows its magic bytes still, and names the command that reads it.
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

// The command that writes what an input of the compression holds, for a
// message that names it: xz -> "xz -dc"; none -> "cat"
std::string_view commandOf(Compression compression);

// Whether this build reads the compression itself (gzip and zstd, where it
// was built with ISA-L or zlib, and libzstd).
bool canDecompress(Compression compression);

// The decoders this build has, as --version names them:
// "gzip: yes (ISA-L 2.30.0); zstd: no", "gzip: yes (zlib 1.2.13); zstd: no"
std::string decodersText();

struct z_stream_s;     // zlib's z_stream
struct inflate_state;  // ISA-L's
struct ZSTD_DCtx_s;    // libzstd's ZSTD_DStream

// The largest window a zstd frame may ask its decoder to hold: 128 MiB, as
// zstd -d takes without --long.
inline constexpr unsigned zstdWindowLogMax = 27;

// The state of one compressed input, and the decoders, which are made the
// first time an input needs one and then kept for the others.
struct Decompression {
  Compression compression = Compression::none;
  z_stream_s* zlib = nullptr;
  inflate_state* isal = nullptr;
  ZSTD_DCtx_s* zstd = nullptr;
  bool atEnd = false;  // between gzip members or zstd frames: the input may end here
  // After the last gzip member, bytes that begin no other: how many, and
  // whether all of them are zeros, as tar and dd pad a file. A first byte
  // of a member's magic, alone at the end of what was given, is held until
  // the next byte tells.
  bool magicStarted = false;
  std::uint64_t bytesAfter = 0;
  bool onlyZerosAfter = true;
};

// Why decompress cannot go on.
enum class DecompressionFault : std::uint8_t {
  none,
  corrupt,         // the data is not what the compression makes: `reason` says how
  windowTooLarge,  // a zstd frame asks for a window over 2^zstdWindowLogMax bytes
};

// What decompress did: the bytes of input it took, those it made, and why
// it cannot go on.
struct Decompressed {
  std::size_t taken = 0;
  std::size_t made = 0;
  DecompressionFault fault = DecompressionFault::none;
  const char* reason = nullptr;  // for corrupt data, the library's: "invalid block type"
  std::uint64_t window = 0;      // for a window too large, its bytes; 0 where the
                                 // frame's header was not at hand to tell
};

// Starts decompressing an input compressed with `compression` (which
// canDecompress), with a decoder made anew or reset; false when the memory
// for it is not to be had.
bool startDecompression(Decompression& state, Compression compression);

// Decompresses bytes of `in` into `out` (`room` bytes), as many as fit:
// gzip members and zstd frames one after another, and after the last gzip
// member any bytes that begin no other, which are counted (bytesAfter).
// More may be made from the same input while `made` == `room`.
Decompressed decompress(Decompression& state, std::string_view in, char* out, std::size_t room);

// At the end of a gzip input: how many bytes after its last member are not
// what gzip -dc takes there too, zeros alone; 0 where there are none.
// After a member and "\0\0\0": 0; after a member and "abc": 3
std::uint64_t bytesAfterLastMember(const Decompression& state);

// Frees the decoders.
void endDecompression(Decompression& state);
