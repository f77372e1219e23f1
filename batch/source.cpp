#include "source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "output.h"

namespace {

// Whether a read of `fd` would return at once.
bool inputIsReady(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  return poll(&waiting, 1, 0) > 0;
}

// Reads up to `size` bytes of the input into `into`; before a read that
// could wait, the owner takes out what was answered. The bytes read, 0 at
// the end, or -1 with errno set when the input cannot be read on.
ssize_t readInput(Source& source, char* into, std::size_t size) {
  for (;;) {
    if (!source.alwaysReady && !inputIsReady(source.fd)) source.beforeWait(source.owner);
    const ssize_t got = read(source.fd, into, size);
    if (got >= 0) {
      source.bytesRead += static_cast<std::uint64_t>(got);
      return got;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      source.beforeWait(source.owner);
      if (awaitReady(source.fd, POLLIN)) continue;
    }
    return -1;
  }
}

Piece failedRead() {
  Piece piece;
  piece.end = SourceEnd::readFailed;
  piece.error = errno;
  return piece;
}

// One read of an input that is not compressed.
Piece plainPiece(Source& source) {
  const ssize_t got = readInput(source, source.buffer, readSize);
  if (got < 0) return failedRead();
  source.readEnded = got == 0;
  return {{source.buffer, static_cast<std::size_t>(got)},
          source.readEnded ? SourceEnd::end : SourceEnd::more};
}

// One decompression of what was read, after a read where all of it is
// decompressed: gzip members and zstd frames one after another, to the end
// of the input, which must be the end of one.
Piece decompressedPiece(Source& source) {
  Decompression& decoders = *source.decoders;
  if (source.readNext) {
    if (source.readEnded) return {{}, decoders.atEnd ? SourceEnd::end : SourceEnd::cutShort};
    const ssize_t got = readInput(source, source.buffer, readSize);
    if (got < 0) return failedRead();
    source.readEnded = got == 0;
    source.pending = {source.buffer, static_cast<std::size_t>(got)};
    source.readNext = false;
  }
  const Decompressed done = decompress(decoders, source.pending, source.plain, readSize);
  source.pending.remove_prefix(done.taken);
  Piece piece;
  piece.bytes = {source.plain, done.made};
  if (done.fault == DecompressionFault::corrupt) {
    piece.end = SourceEnd::corrupt;
    piece.reason = done.reason;
  } else if (done.fault == DecompressionFault::windowTooLarge) {
    piece.end = SourceEnd::windowTooLarge;
    piece.window = done.window;
  } else if (source.pending.empty() && done.made < readSize) {
    source.readNext = true;  // all that was read is made, and taken out
  } else if (done.taken == 0 && done.made == 0) {
    piece.end = SourceEnd::corrupt;  // no progress: data the decoder cannot read on
  }
  return piece;
}

// The first piece: reads until the first bytes tell whether the input is
// compressed; then those bytes, or what they decompress to.
Piece firstPiece(Source& source) {
  std::size_t have = 0;
  while (source.compression == Compression::undecided) {
    const ssize_t got = readInput(source, source.buffer + have, readSize - have);
    if (got < 0) return failedRead();
    source.readEnded = got == 0;
    have += static_cast<std::size_t>(got);
    source.compression = compressionOf({source.buffer, have}, source.readEnded);
  }
  const std::string_view first(source.buffer, have);
  if (source.compression == Compression::none) {
    return {first, source.readEnded ? SourceEnd::end : SourceEnd::more};
  }
  if (!canDecompress(source.compression)) return {{}, SourceEnd::notRead};
  if (!startDecompression(*source.decoders, source.compression)) return {{}, SourceEnd::noMemory};
  source.pending = first;
  return decompressedPiece(source);
}

}  // namespace

void startSource(Source& source, int fd, bool alwaysReady) {
  source.fd = fd;
  source.alwaysReady = alwaysReady;
  source.compression = Compression::undecided;
  source.pending = {};
  source.readNext = false;
  source.readEnded = false;
  source.bytesRead = 0;
}

Piece nextPiece(Source& source) {
  if (source.compression == Compression::undecided) return firstPiece(source);
  if (source.compression == Compression::none) return plainPiece(source);
  return decompressedPiece(source);
}

std::uint64_t bytesAfterTheEnd(const Source& source) {
  if (source.compression != Compression::gzip) return 0;
  return bytesAfterLastMember(*source.decoders);
}
