// zstd frames decompressed through libzstd.
#include "decoders.h"

#if defined(ORDIVEX_WITH_ZSTD)
// For ZSTD_getFrameHeader, which tells the window a frame asks for.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>

bool startZstd(Decompression& state) {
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

Decompressed decompressZstd(Decompression& state, std::string_view in, char* out,
                            std::size_t room) {
  Decompressed done;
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

void endZstd(Decompression& state) {
  ZSTD_freeDStream(state.zstd);
  state.zstd = nullptr;
}

std::string zstdDecoderText() { return std::string("yes (libzstd ") + ZSTD_versionString() + ")"; }
#endif
