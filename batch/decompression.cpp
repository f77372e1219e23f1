#include "decompression.h"

#include <algorithm>
#include <climits>
#include <new>

#if defined(ORDIVEX_WITH_ISAL)
#include <isa-l.h>
#include <isa-l/igzip_lib.h>

#include <string>
#elif defined(ORDIVEX_WITH_ZLIB)
#include <zlib.h>
#endif
#if defined(ORDIVEX_WITH_ZSTD)
// For ZSTD_getFrameHeader, which tells the window a frame asks for.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>
#endif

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

#if defined(ORDIVEX_WITH_ISAL) || defined(ORDIVEX_WITH_ZLIB)
constexpr unsigned char gzipMagic[] = {0x1f, 0x8b};

// Counts `size` bytes at `bytes` after the last gzip member.
void countBytesAfter(Decompression& state, const unsigned char* bytes, std::size_t size) {
  state.bytesAfter += size;
  if (!std::all_of(bytes, bytes + size, [](unsigned char byte) { return byte == 0; })) {
    state.onlyZerosAfter = false;
  }
}

// After a gzip member, with bytes at hand in `stream` (zlib's z_stream or
// ISA-L's inflate_state, whose next_in and avail_in are named alike):
// whether they start another one, which is then begun by `restart`, a
// function that starts the decoder on a member anew and, where it is given
// the byte held, has it read that byte first. The first byte of a magic
// alone is taken and held (magicStarted) until the next tells.
template <typename Stream, typename Restart>
bool startsAnotherMember(Decompression& state, Stream& stream, Restart restart) {
  if (state.bytesAfter != 0) return false;
  const bool held = state.magicStarted;
  if (!held && stream.next_in[0] != gzipMagic[0]) return false;
  if (!held && stream.avail_in == 1) {
    state.magicStarted = true;
    ++stream.next_in;
    --stream.avail_in;
    return true;
  }
  state.magicStarted = false;
  if (stream.next_in[held ? 0 : 1] != gzipMagic[1]) {
    if (held) countBytesAfter(state, gzipMagic, 1);
    return false;
  }
  restart(held);
  return true;
}
#endif

#if defined(ORDIVEX_WITH_ISAL)
// ISA-L's faults in words, as zlib has them where it has the same one.
const char* isalReason(int result) {
  switch (result) {
    case ISAL_INVALID_BLOCK: return "invalid block";
    case ISAL_INVALID_SYMBOL: return "invalid code";
    case ISAL_INVALID_LOOKBACK: return "invalid distance too far back";
    case ISAL_INVALID_WRAPPER: return "incorrect header check";
    case ISAL_UNSUPPORTED_METHOD: return "unknown compression method";
    case ISAL_INCORRECT_CHECKSUM: return "incorrect data check";
    case ISAL_NEED_DICT: return "a member that needs a dictionary";
    default: return "corrupt data";
  }
}

// Starts ISA-L's decoder on a gzip member, its header, its data and its
// trailer's CRC-32 and length, each checked.
void startIsalMember(inflate_state& isal) {
  isal_inflate_reset(&isal);
  isal.crc_flag = ISAL_GZIP;
}

// Decompresses gzip members through ISA-L, as decompress says.
Decompressed isalDecompress(Decompression& state, std::string_view in, char* out,
                            std::size_t room) {
  Decompressed done;
  inflate_state& isal = *state.isal;
  isal.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(in.data()));
  isal.avail_in = static_cast<uint32_t>(in.size());
  isal.next_out = reinterpret_cast<uint8_t*>(out);
  isal.avail_out = static_cast<uint32_t>(room);
  const auto restart = [&isal](bool held) {
    startIsalMember(isal);
    if (!held) return;
    // The member starts with the byte held: ISA-L reads it first, into the
    // header it keeps until it is whole.
    uint8_t* const next = isal.next_in;
    const uint32_t available = isal.avail_in;
    isal.next_in = const_cast<uint8_t*>(gzipMagic);
    isal.avail_in = 1;
    isal_inflate(&isal);
    isal.next_in = next;
    isal.avail_in = available;
  };
  for (;;) {
    if (state.atEnd) {
      if (isal.avail_in == 0) break;
      if (!startsAnotherMember(state, isal, restart)) {
        countBytesAfter(state, isal.next_in, isal.avail_in);
        isal.next_in += isal.avail_in;
        isal.avail_in = 0;
        break;
      }
      if (state.magicStarted) break;
      state.atEnd = false;
    }
    const uint32_t inBefore = isal.avail_in;
    const uint32_t outBefore = isal.avail_out;
    const int result = isal_inflate(&isal);
    if (result != ISAL_DECOMP_OK) {
      done.fault = DecompressionFault::corrupt;
      done.reason = isalReason(result);
      break;
    }
    if (isal.block_state == ISAL_BLOCK_FINISH) {
      state.atEnd = true;  // the trailer checked; what is left of `in` is given back
    } else if (isal.avail_in == 0 || isal.avail_out == 0 ||
               (isal.avail_in == inBefore && isal.avail_out == outBefore)) {
      break;  // no more input, no more room, or nothing more it can do with them
    }
  }
  done.taken = in.size() - isal.avail_in;
  done.made = room - isal.avail_out;
  return done;
}
#endif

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
#if defined(ORDIVEX_WITH_ISAL)
  text += "yes (ISA-L " + std::to_string(ISAL_MAJOR_VERSION) + "." +
          std::to_string(ISAL_MINOR_VERSION) + "." + std::to_string(ISAL_PATCH_VERSION) + ")";
#elif defined(ORDIVEX_WITH_ZLIB)
  text += std::string("yes (zlib ") + zlibVersion() + ")";
#else
  text += "no";
#endif
  text += "; zstd: ";
#if defined(ORDIVEX_WITH_ZSTD)
  text += std::string("yes (libzstd ") + ZSTD_versionString() + ")";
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
#if defined(ORDIVEX_WITH_ISAL)
  if (compression == Compression::gzip) {
    if (state.isal == nullptr) {
      state.isal = new (std::nothrow) inflate_state{};
      if (state.isal == nullptr) return false;
      isal_inflate_init(state.isal);
    }
    startIsalMember(*state.isal);
    return true;
  }
#elif defined(ORDIVEX_WITH_ZLIB)
  if (compression == Compression::gzip) {
    if (state.zlib != nullptr) return inflateReset(state.zlib) == Z_OK;
    state.zlib = new (std::nothrow) z_stream{};
    // 16 more window bits than the most: gzip's wrapping, and no other.
    if (state.zlib == nullptr || inflateInit2(state.zlib, 16 + MAX_WBITS) != Z_OK) {
      delete state.zlib;
      state.zlib = nullptr;
      return false;
    }
    return true;
  }
#endif
#if defined(ORDIVEX_WITH_ZSTD)
  if (compression == Compression::zstd) {
    if (state.zstd == nullptr) {
      state.zstd = ZSTD_createDStream();
      if (state.zstd == nullptr ||
          ZSTD_isError(ZSTD_DCtx_setParameter(state.zstd, ZSTD_d_windowLogMax, zstdWindowLogMax))) {
        ZSTD_freeDStream(state.zstd);
        state.zstd = nullptr;
        return false;
      }
    }
    return !ZSTD_isError(ZSTD_DCtx_reset(state.zstd, ZSTD_reset_session_only));
  }
#endif
  return false;
}

Decompressed decompress(Decompression& state, std::string_view in, char* out, std::size_t room) {
  Decompressed done;
  in = in.substr(0, UINT_MAX);
  room = std::min<std::size_t>(room, UINT_MAX);
#if defined(ORDIVEX_WITH_ISAL)
  if (state.compression == Compression::gzip) return isalDecompress(state, in, out, room);
#elif defined(ORDIVEX_WITH_ZLIB)
  if (state.compression == Compression::gzip) {
    z_stream& z = *state.zlib;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = static_cast<uInt>(room);
    for (;;) {
      if (state.atEnd) {
        // Another member may follow the one that ended; bytes that begin
        // none are counted, up to the end of the input.
        if (z.avail_in == 0) break;
        const auto restart = [&z](bool held) {
          inflateReset(&z);
          if (!held) return;
          // The member starts with the byte held: zlib reads it first.
          Bytef* const next = z.next_in;
          const uInt available = z.avail_in;
          z.next_in = const_cast<Bytef*>(gzipMagic);
          z.avail_in = 1;
          inflate(&z, Z_NO_FLUSH);
          z.next_in = next;
          z.avail_in = available;
        };
        if (!startsAnotherMember(state, z, restart)) {
          countBytesAfter(state, z.next_in, z.avail_in);
          z.next_in += z.avail_in;
          z.avail_in = 0;
          break;
        }
        if (state.magicStarted) break;  // the next input tells
        state.atEnd = false;
      }
      const int result = inflate(&z, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        state.atEnd = true;
      } else if (result == Z_BUF_ERROR ||
                 (result == Z_OK && (z.avail_in == 0 || z.avail_out == 0))) {
        break;  // no more input, or no more room
      } else if (result != Z_OK) {
        done.fault = DecompressionFault::corrupt;
        done.reason = z.msg != nullptr ? z.msg : "corrupt data";
        break;
      }
    }
    done.taken = in.size() - z.avail_in;
    done.made = room - z.avail_out;
    return done;
  }
#endif
#if defined(ORDIVEX_WITH_ZSTD)
  if (state.compression == Compression::zstd) {
    // A frame made whole and all of it made leaves nothing to take out.
    if (in.empty() && state.atEnd) return done;
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    ZSTD_outBuffer output{out, room, 0};
    for (;;) {
      const std::size_t result = ZSTD_decompressStream(state.zstd, &output, &input);
      if (ZSTD_isError(result)) {
        if (ZSTD_getErrorCode(result) == ZSTD_error_frameParameter_windowTooLarge) {
          // The frame that asks for it starts here, unless its header came
          // in more than one piece.
          done.fault = DecompressionFault::windowTooLarge;
          ZSTD_frameHeader header;
          if (ZSTD_getFrameHeader(&header, in.data() + input.pos, in.size() - input.pos) == 0) {
            done.window = header.windowSize;
          }
        } else {
          done.fault = DecompressionFault::corrupt;
          done.reason = ZSTD_getErrorName(result);
        }
        break;
      }
      // 0 once a frame is whole and all of it made; another may follow.
      state.atEnd = result == 0;
      if (output.pos == output.size || input.pos == input.size) break;
    }
    done.taken = input.pos;
    done.made = output.pos;
    return done;
  }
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
#if defined(ORDIVEX_WITH_ISAL)
  delete state.isal;
  state.isal = nullptr;
#elif defined(ORDIVEX_WITH_ZLIB)
  if (state.zlib != nullptr) inflateEnd(state.zlib);
  delete state.zlib;
  state.zlib = nullptr;
#endif
#if defined(ORDIVEX_WITH_ZSTD)
  ZSTD_freeDStream(state.zstd);
  state.zstd = nullptr;
#endif
  (void)state;
}
