// The primitives of the byte classes: a struct of them per instruction set.
//
// Every SIMD intrinsic of the program lives here, in one struct of a few
// primitives for each instruction set (SSE2 on x86-64, AVX2 beside it,
// NEON on aarch64) beside their portable twins, which do the same a byte at
// a time; `Simd` names those of the machine. A build with ORDIVEX_PORTABLE
// defined (the `portable` preset) uses the twins alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(ORDIVEX_PORTABLE)
#define ORDIVEX_SSE2 1
#include <emmintrin.h>
#if defined(__x86_64__)
#define ORDIVEX_AVX2 1
#include <immintrin.h>
#endif
#elif defined(__ARM_NEON) && !defined(ORDIVEX_PORTABLE)
#define ORDIVEX_NEON 1
#include <arm_neon.h>
#endif

// The bytes classified at once: one SSE2 or NEON register.
inline constexpr std::size_t blockSize = 16;

// The lowest and the highest byte allowed in each place of a block.
struct LineShape {
  alignas(16) unsigned char lowest[blockSize];
  alignas(16) unsigned char highest[blockSize];
};

// ---- The primitives: a block of bytes, and a few operations on it ----
//
// A block is the 16 bytes loaded from memory, or the result of a test on
// each of them: 0xff where it holds, 0 where not. toMask gives bit i for
// byte i of such a result.

// Byte by byte, on every machine.
struct Portable {
  struct Block {
    unsigned char bytes[blockSize];
  };
  template <typename Test>
  static Block each(const Block& block, Test test) {
    Block result;
    for (std::size_t i = 0; i < blockSize; ++i)
      result.bytes[i] = test(i, block.bytes[i]) ? 0xff : 0;
    return result;
  }
  static Block load(const char* from) {
    Block block;
    std::memcpy(block.bytes, from, blockSize);
    return block;
  }
  static void store(char* to, const Block& block) { std::memcpy(to, block.bytes, blockSize); }
  // Where a byte is `byte`.
  static Block equal(const Block& block, char byte) {
    return each(block, [byte](std::size_t, unsigned char c) {
      return c == static_cast<unsigned char>(byte);
    });
  }
  // Where a byte lies from `lowest` to '9': the digits, or those but '0'.
  static Block digitsFrom(const Block& block, char lowest) {
    return each(block, [lowest](std::size_t, unsigned char c) {
      return c >= static_cast<unsigned char>(lowest) && c <= '9';
    });
  }
  // Where a byte lies between the lowest and the highest its place allows.
  static Block inShape(const Block& block, const LineShape& shape) {
    return each(block, [&shape](std::size_t i, unsigned char c) {
      return c >= shape.lowest[i] && c <= shape.highest[i];
    });
  }
  static Block both(const Block& a, const Block& b) {
    return each(a, [&b](std::size_t i, unsigned char c) { return (c & b.bytes[i]) != 0; });
  }
  static Block either(const Block& a, const Block& b) {
    return each(a, [&b](std::size_t i, unsigned char c) { return (c | b.bytes[i]) != 0; });
  }
  static std::uint32_t toMask(const Block& block) {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < blockSize; ++i) mask |= (std::uint32_t{block.bytes[i]} >> 7) << i;
    return mask;
  }
  static std::uint64_t toMask64(const Block& a, const Block& b, const Block& c, const Block& d) {
    return joinMasks(toMask(a), toMask(b), toMask(c), toMask(d));
  }
  // Whether toMask64 costs less than four toMask: it does not here.
  static constexpr bool masksFourAtOnce = false;
  // The masks of four blocks as one: the first in the lowest bits.
  static std::uint64_t joinMasks(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                 std::uint32_t d) {
    return std::uint64_t{a} | std::uint64_t{b} << 16 | std::uint64_t{c} << 32 |
           std::uint64_t{d} << 48;
  }
};

#if defined(ORDIVEX_SSE2)
// SSE2, which every x86-64 processor has.
struct Sse2 {
  using Block = __m128i;
  static Block load(const char* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  }
  static void store(char* to, Block block) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), block);
  }
  static Block equal(Block block, char byte) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(byte)); }
  // Each byte moved down by `lowest` + 128 (modulo 256): the bytes from
  // `lowest` to '9' become the lowest signed bytes, below -128 + their count.
  static Block digitsFrom(Block block, char lowest) {
    const __m128i moved = _mm_sub_epi8(block, _mm_set1_epi8(static_cast<char>(lowest + 128)));
    return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + ('9' + 1 - lowest))));
  }
  // Each byte held between its lowest and highest is itself.
  static Block inShape(Block block, const LineShape& shape) {
    const __m128i lowest = _mm_load_si128(reinterpret_cast<const __m128i*>(shape.lowest));
    const __m128i highest = _mm_load_si128(reinterpret_cast<const __m128i*>(shape.highest));
    return _mm_cmpeq_epi8(_mm_max_epu8(_mm_min_epu8(block, highest), lowest), block);
  }
  static Block both(Block a, Block b) { return _mm_and_si128(a, b); }
  static Block either(Block a, Block b) { return _mm_or_si128(a, b); }
  static std::uint32_t toMask(Block block) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(block));
  }
  static std::uint64_t toMask64(Block a, Block b, Block c, Block d) {
    return Portable::joinMasks(toMask(a), toMask(b), toMask(c), toMask(d));
  }
  static constexpr bool masksFourAtOnce = false;
};
using Simd = Sse2;

#if defined(ORDIVEX_AVX2)
// AVX2, which not every x86-64 processor has: SSE2's primitives, and the
// mask of a byte over a record window in two steps of 32 bytes. Its own
// functions are compiled for AVX2 alone (gnu::target), and so are the
// readings of records built on it (window_readings.cpp), chosen at run
// time only where the processor has AVX2 (hasAvx2). They are not
// always_inline: a reading for AVX2 inlines them, and a call from any
// other code stays a call.
struct Avx2 : Sse2 {
  // The mask of `byte` over the recordWindowSize bytes at `bytes`.
  [[gnu::target("avx2")]] static std::uint64_t windowMask(const char* bytes, char byte) {
    const __m256i wanted = _mm256_set1_epi8(byte);
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
    const auto lowMask =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
    const auto highMask =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
    return std::uint64_t{lowMask} | std::uint64_t{highMask} << 32;
  }
  // Copies the recordWindowSize bytes at `from` to `to`, in two steps of
  // 32 bytes.
  [[gnu::target("avx2")]] static void copyWindow(char* to, const char* from) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), high);
  }
  static constexpr bool masksFourAtOnce = true;
};

// Whether this processor has AVX2.
inline bool hasAvx2() { return __builtin_cpu_supports("avx2") != 0; }
#endif
#elif defined(ORDIVEX_NEON)
// NEON, which every aarch64 processor has.
struct Neon {
  using Block = uint8x16_t;
  static Block load(const char* from) {
    return vld1q_u8(reinterpret_cast<const std::uint8_t*>(from));
  }
  static void store(char* to, Block block) { vst1q_u8(reinterpret_cast<std::uint8_t*>(to), block); }
  static Block equal(Block block, char byte) {
    return vceqq_u8(block, vdupq_n_u8(static_cast<std::uint8_t>(byte)));
  }
  static Block digitsFrom(Block block, char lowest) {
    return vandq_u8(vcgeq_u8(block, vdupq_n_u8(static_cast<std::uint8_t>(lowest))),
                    vcleq_u8(block, vdupq_n_u8('9')));
  }
  static Block inShape(Block block, const LineShape& shape) {
    return vandq_u8(vcgeq_u8(block, vld1q_u8(shape.lowest)),
                    vcleq_u8(block, vld1q_u8(shape.highest)));
  }
  static Block both(Block a, Block b) { return vandq_u8(a, b); }
  static Block either(Block a, Block b) { return vorrq_u8(a, b); }
  // NEON has no byte mask of its own: each byte keeps the bit of its place
  // in its half, and each half's bits are added across it.
  static std::uint32_t toMask(Block block) {
    const uint8x16_t bits = vandq_u8(block, vld1q_u8(places));
    const std::uint32_t low = vaddv_u8(vget_low_u8(bits));
    const std::uint32_t high = vaddv_u8(vget_high_u8(bits));
    return low | high << 8;
  }
  // Four masks in a few steps: each byte keeps the bit of its place, and
  // neighbouring bytes are added pairwise three times, which leaves the
  // bits of each block's bytes together, the first block lowest.
  static std::uint64_t toMask64(Block a, Block b, Block c, Block d) {
    const uint8x16_t bits = vld1q_u8(places);
    const uint8x16_t ab = vpaddq_u8(vandq_u8(a, bits), vandq_u8(b, bits));
    const uint8x16_t cd = vpaddq_u8(vandq_u8(c, bits), vandq_u8(d, bits));
    const uint8x16_t all = vpaddq_u8(vpaddq_u8(ab, cd), vpaddq_u8(ab, cd));
    return vgetq_lane_u64(vreinterpretq_u64_u8(all), 0);
  }
  static constexpr bool masksFourAtOnce = true;

 private:
  static constexpr std::uint8_t places[blockSize] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                     1, 2, 4, 8, 16, 32, 64, 128};
};
using Simd = Neon;
#else
using Simd = Portable;
#endif
