#include "decompression.h"

#include <algorithm>
#include <climits>

#include "decoders.h"

namespace {

// The magic bytes of a compression: each byte between a lowest and a
// highest value, the rest of `bytes` where a byte has one value. None where
// both are empty.
struct Magic {
  std::string_view lowest;
  std::string_view highest;
};

// A compression: its name, as gzip -l and file name it, the command that
// writes what it holds, and the magic bytes an input of it starts with, of
// one or two kinds.
struct CompressionKind {
  Compression compression;
  std::string_view name;
  std::string_view command;
  Magic magics[2];
};

// The compressions an input's first bytes tell, each once: what
// compressionOf, nameOf and commandOf read.
constexpr CompressionKind compressions[] = {
    {Compression::gzip, "gzip", "gzip -dc", {{"\x1f\x8b", "\x1f\x8b"}}},
    // And a skippable frame, which may come first.
    {Compression::zstd,
     "zstd",
     "zstd -dc",
     {{"\x28\xb5\x2f\xfd", "\x28\xb5\x2f\xfd"}, {"\x50\x2a\x4d\x18", "\x5f\x2a\x4d\x18"}}},
    {Compression::xz,
     "xz",
     "xz -dc",
     {{std::string_view("\xfd"
                        "7zXZ\0",
                        6),
       std::string_view("\xfd"
                        "7zXZ\0",
                        6)}}},
    // "BZh", the block size, and the magic of a first block or of the end.
    {Compression::bzip2,
     "bzip2",
     "bzip2 -dc",
     {{"BZh1\x31\x41\x59\x26\x53\x59", "BZh9\x31\x41\x59\x26\x53\x59"},
      {"BZh1\x17\x72\x45\x38\x50\x90", "BZh9\x17\x72\x45\x38\x50\x90"}}},
    // And the legacy frame.
    {Compression::lz4,
     "lz4",
     "lz4 -dc",
     {{"\x04\x22\x4d\x18", "\x04\x22\x4d\x18"}, {"\x02\x21\x4c\x18", "\x02\x21\x4c\x18"}}},
};

// compressionOf reads no more than longestMagic bytes, and each magic's
// bytes have their bounds on either side.
constexpr bool magicsAreWellMade() {
  for (const CompressionKind& kind : compressions) {
    for (const Magic& magic : kind.magics) {
      if (magic.lowest.size() > longestMagic || magic.lowest.size() != magic.highest.size()) {
        return false;
      }
    }
  }
  return true;
}
static_assert(magicsAreWellMade());

// The row of a compression; nullptr for none, or undecided.
constexpr const CompressionKind* kindOf(Compression compression) {
  for (const CompressionKind& kind : compressions) {
    if (kind.compression == compression) return &kind;
  }
  return nullptr;
}

// How many of the first bytes of `start` fit the magic, up to its size.
std::size_t bytesThatFit(const Magic& magic, std::string_view start) {
  std::size_t fit = 0;
  while (fit < magic.lowest.size() && fit < start.size()) {
    const auto byte = static_cast<unsigned char>(start[fit]);
    if (byte < static_cast<unsigned char>(magic.lowest[fit]) ||
        byte > static_cast<unsigned char>(magic.highest[fit])) {
      break;
    }
    ++fit;
  }
  return fit;
}

}  // namespace

Compression compressionOf(std::string_view start, bool ended) {
  bool mayBe = false;
  for (const CompressionKind& kind : compressions) {
    for (const Magic& magic : kind.magics) {
      if (magic.lowest.empty()) continue;
      const std::size_t fit = bytesThatFit(magic, start);
      if (fit == magic.lowest.size()) return kind.compression;
      mayBe |= fit == start.size();
    }
  }
  return mayBe && !ended ? Compression::undecided : Compression::none;
}

std::string_view nameOf(Compression compression) {
  const CompressionKind* const kind = kindOf(compression);
  return kind != nullptr ? kind->name : "";
}

std::string_view commandOf(Compression compression) {
  const CompressionKind* const kind = kindOf(compression);
  return kind != nullptr ? kind->command : "cat";
}

bool canDecompress(Compression compression) {
#if defined(ORDIVEX_WITH_ISAL) || defined(ORDIVEX_WITH_ZLIB)
  if (compression == Compression::gzip) return true;
#endif
#if defined(ORDIVEX_WITH_ZSTD)
  if (compression == Compression::zstd) return true;
#endif
  (void)compression;
  return false;
}

std::string decodersText() {
  std::string text = "gzip: ";
#if defined(ORDIVEX_WITH_ISAL) || defined(ORDIVEX_WITH_ZLIB)
  text += gzipDecoderText();
#else
  text += "no";
#endif
  text += "; zstd: ";
#if defined(ORDIVEX_WITH_ZSTD)
  text += zstdDecoderText();
#else
  text += "no";
#endif
  return text;
}

bool startDecompression(Decompression& state, Compression compression) {
  state.compression = compression;
  state.atEnd = false;
  state.magicStarted = false;
  state.bytesAfter = 0;
  state.onlyZerosAfter = true;
#if defined(ORDIVEX_WITH_ISAL) || defined(ORDIVEX_WITH_ZLIB)
  if (compression == Compression::gzip) return startGzip(state);
#endif
#if defined(ORDIVEX_WITH_ZSTD)
  if (compression == Compression::zstd) return startZstd(state);
#endif
  return false;
}

Decompressed decompress(Decompression& state, std::string_view in, char* out, std::size_t room) {
  Decompressed done;
  in = in.substr(0, UINT_MAX);
  room = std::min<std::size_t>(room, UINT_MAX);
#if defined(ORDIVEX_WITH_ISAL) || defined(ORDIVEX_WITH_ZLIB)
  if (state.compression == Compression::gzip) return decompressGzip(state, in, out, room);
#endif
#if defined(ORDIVEX_WITH_ZSTD)
  if (state.compression == Compression::zstd) return decompressZstd(state, in, out, room);
#endif
  (void)state;
  (void)out;
  done.fault = DecompressionFault::corrupt;
  done.reason = "not read by this build";
  return done;
}

std::uint64_t bytesAfterLastMember(const Decompression& state) {
  if (state.magicStarted) return 1;  // 0x1f alone at the very end
  return state.onlyZerosAfter ? 0 : state.bytesAfter;
}

void endDecompression(Decompression& state) {
#if defined(ORDIVEX_WITH_ISAL) || defined(ORDIVEX_WITH_ZLIB)
  endGzip(state);
#endif
#if defined(ORDIVEX_WITH_ZSTD)
  endZstd(state);
#endif
  (void)state;
}
