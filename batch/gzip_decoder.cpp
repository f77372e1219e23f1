// gzip members decompressed through ISA-L, or zlib where the build has no ISA-L.
#include "decoders.h"

#if defined(ORDIVEX_WITH_ISAL) || defined(ORDIVEX_WITH_ZLIB)
#include <algorithm>
#include <new>
#include <string>

#if defined(ORDIVEX_WITH_ISAL)
#include <isa-l.h>
#include <isa-l/igzip_lib.h>
#else
#include <zlib.h>
#endif

namespace {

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

bool startGzip(Decompression& state) {
#if defined(ORDIVEX_WITH_ISAL)
  if (state.isal == nullptr) {
    state.isal = new (std::nothrow) inflate_state{};
    if (state.isal == nullptr) return false;
    isal_inflate_init(state.isal);
  }
  startIsalMember(*state.isal);
  return true;
#else
  if (state.zlib != nullptr) return inflateReset(state.zlib) == Z_OK;
  state.zlib = new (std::nothrow) z_stream{};
  // 16 more window bits than the most: gzip's wrapping, and no other.
  if (state.zlib == nullptr || inflateInit2(state.zlib, 16 + MAX_WBITS) != Z_OK) {
    delete state.zlib;
    state.zlib = nullptr;
    return false;
  }
  return true;
#endif
}

Decompressed decompressGzip(Decompression& state, std::string_view in, char* out,
                            std::size_t room) {
#if defined(ORDIVEX_WITH_ISAL)
  return isalDecompress(state, in, out, room);
#else
  Decompressed done;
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
    } else if (result == Z_BUF_ERROR || (result == Z_OK && (z.avail_in == 0 || z.avail_out == 0))) {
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
#endif
}

void endGzip(Decompression& state) {
#if defined(ORDIVEX_WITH_ISAL)
  delete state.isal;
  state.isal = nullptr;
#else
  if (state.zlib != nullptr) inflateEnd(state.zlib);
  delete state.zlib;
  state.zlib = nullptr;
#endif
}

std::string gzipDecoderText() {
#if defined(ORDIVEX_WITH_ISAL)
  return "yes (ISA-L " + std::to_string(ISAL_MAJOR_VERSION) + "." +
         std::to_string(ISAL_MINOR_VERSION) + "." + std::to_string(ISAL_PATCH_VERSION) + ")";
#else
  return std::string("yes (zlib ") + zlibVersion() + ")";
#endif
}
#endif
