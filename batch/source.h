// Where the reader's bytes come from: an input read in reads of readSize
// bytes, and given as it is or as it decompresses, one piece at a time. A
// source reads an input's first bytes to tell whether it is compressed,
// and with what, then gives its bytes, or what they decompress to, up to
// the input's end or the fault that stops it; it never takes a failed read
// for the end, nor compressed data cut short for a whole one. Before a read
// that could wait, it calls on its owner to take out what was answered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "decompression.h"

// Input is read in reads of up to this size, into a buffer aligned to the
// page, as input opened with O_DIRECT needs; a compressed input is
// decompressed into pieces of the same size.
inline constexpr std::size_t readSize = 256 * 1024;

// What comes after a piece of an input.
enum class SourceEnd : std::uint8_t {
  more,            // another piece
  end,             // nothing: the input ended, as it should
  readFailed,      // a read failed (error)
  notRead,         // it is compressed with what this build does not read
  noMemory,        // there is no memory for the decoder it needs
  corrupt,         // compressed data that its compression does not make (reason)
  windowTooLarge,  // a zstd frame asks for a window over 2^zstdWindowLogMax bytes (window)
  cutShort,        // compressed data that ends inside a gzip member or a zstd frame
};

// A piece of an input: its bytes, which are answered first, and what comes
// after them.
struct Piece {
  std::string_view bytes;
  SourceEnd end = SourceEnd::more;
  int error = 0;                 // for a failed read, its errno
  const char* reason = nullptr;  // for corrupt data, the library's words, or nullptr
  std::uint64_t window = 0;      // for a window too large, its bytes; 0 where not told
};

// One input's source, and the memory it reads into, taken once for all the
// inputs. Between startSource and the piece that ends the input:
// `compression` is undecided until the first bytes tell; `pending` views
// bytes of `buffer` read and not yet decompressed; once `readEnded`, no read
// is made again.
struct Source {
  char* buffer = nullptr;                     // readSize bytes, aligned to the page
  char* plain = nullptr;                      // readSize bytes, for what they decompress to
  Decompression* decoders = nullptr;          // made when an input first needs one, kept
  void (*beforeWait)(void* owner) = nullptr;  // takes out what was answered
  void* owner = nullptr;

  int fd = -1;
  bool alwaysReady = false;  // a read of it never waits (a regular file)
  Compression compression = Compression::undecided;
  std::string_view pending;
  bool readNext = false;        // what was read is all decompressed: a read comes next
  bool readEnded = false;       // a read gave nothing: the input is read to its end
  std::uint64_t bytesRead = 0;  // of the input, before they are decompressed
};

// Begins the input open at `fd`, which is always ready to be read where
// `alwaysReady` (isAlwaysReady).
void startSource(Source& source, int fd, bool alwaysReady);

// The next piece of the input: what one read gives, or one decompression of
// what was read, and what comes after it. After a piece whose end is other
// than `more`, the input gives no more.
// "03/01/2000\n" at the end of a file -> its bytes, then end; a gzip member
// cut short -> what it decompresses to, then cutShort
Piece nextPiece(Source& source);

// At the end of the input: how many bytes after its last gzip member are
// not what gzip -dc takes there too, zeros alone; 0 where there are none.
std::uint64_t bytesAfterTheEnd(const Source& source);
