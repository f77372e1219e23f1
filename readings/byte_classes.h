// The byte classes of the fast readings, the filter's and the library's:
// where the bytes of a block are a line end, a digit, a delimiter or a
// quote, whether a block has a line's shape, and where the next such byte
// is. Every SIMD intrinsic of the program lives here, in one struct of a few
// primitives for each instruction set (SSE2 on x86-64, NEON on aarch64)
// beside their portable twins, which do the same a byte at a time; the
// readings are written once, over whichever primitives they are given, and
// take those of the machine (`Simd`) unless told. The tests hold each
// primitive, and each reading, equal to its portable twin on every byte
// value in every place. A build with ORDIVEX_PORTABLE defined (the
// `portable` preset) uses the twins alone.
#pragma once

#include <bit>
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

// ---- Line ends and digits ----

// Where the bytes of a block (or of two, the second shifted up by blockSize)
// are a LF, a digit, or a digit other than '0': bit i for byte i.
struct WindowMasks {
  std::uint32_t lf = 0;
  std::uint32_t digit = 0;
  std::uint32_t nonZero = 0;
  bool operator==(const WindowMasks&) const = default;
};

// The masks of the blockSize bytes at `block`.
// "03/01/2000\n..." -> lf bit 10, digit bits 0,1,3,4,6-9, nonZero bits 1,4,6
template <typename Isa = Simd>
inline WindowMasks classifyBlock(const char* block) {
  const auto bytes = Isa::load(block);
  return {Isa::toMask(Isa::equal(bytes, '\n')), Isa::toMask(Isa::digitsFrom(bytes, '0')),
          Isa::toMask(Isa::digitsFrom(bytes, '1'))};
}

// The mask of the digits among the blockSize bytes at `block`.
// "3/7/2023\n..." -> bits 0, 2 and 4 to 7
template <typename Isa = Simd>
inline std::uint32_t digitsOfBlock(const char* block) {
  return Isa::toMask(Isa::digitsFrom(Isa::load(block), '0'));
}

// Adds the masks of the second block of a window to those of the first.
inline void addSecondBlock(WindowMasks& masks, const WindowMasks& second) {
  masks.lf |= second.lf << blockSize;
  masks.digit |= second.digit << blockSize;
  masks.nonZero |= second.nonZero << blockSize;
}

// The bytes read at once from the start of a line, in two blocks. A line
// found inside the window (its LF at 0 to 31) is judged from it.
inline constexpr std::size_t windowSize = 2 * blockSize;

// The masks of the two blocks at `window`.
template <typename Isa = Simd>
inline WindowMasks classifyWindow(const char* window) {
  WindowMasks masks = classifyBlock<Isa>(window);
  addSecondBlock(masks, classifyBlock<Isa>(window + blockSize));
  return masks;
}

// The first of the bytes `a`, `b` and `c` in [from, end), or end: a block a
// step, then byte by byte.
template <typename Isa = Simd>
inline const char* findFirstOf(const char* from, const char* end, char a, char b, char c) {
  for (; end - from >= static_cast<std::ptrdiff_t>(blockSize); from += blockSize) {
    const auto bytes = Isa::load(from);
    const auto found =
        Isa::either(Isa::either(Isa::equal(bytes, a), Isa::equal(bytes, b)), Isa::equal(bytes, c));
    if (const std::uint32_t bits = Isa::toMask(found); bits != 0) {
      return from + std::countr_zero(bits);
    }
  }
  while (from != end && *from != a && *from != b && *from != c) ++from;
  return from;
}

// The bits set in `bits`, counted in a few steps of arithmetic: the
// standard popcount is a call into the compiler's runtime where the
// processor has no instruction for it (x86-64 before POPCNT), and the
// library loads nothing but the C library. 0b1011 -> 3
constexpr std::size_t bitsSet(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555;
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0f;
  return static_cast<std::size_t>((bits * 0x0101010101010101) >> 56);
}
static_assert(bitsSet(0) == 0 && bitsSet(0b1011) == 3 && bitsSet(~std::uint64_t{0}) == 64 &&
              bitsSet(std::uint64_t{1} << 63 | 1) == 2);

// How many bytes of [from, end) are `byte`: four blocks a step, then byte
// by byte. ("a\nb\n", '\n') -> 2
template <typename Isa = Simd>
inline std::size_t countOf(const char* from, const char* end, char byte) {
  std::size_t count = 0;
  for (; end - from >= static_cast<std::ptrdiff_t>(4 * blockSize); from += 4 * blockSize) {
    const auto at = [from, byte](std::size_t block) {
      return Isa::equal(Isa::load(from + block * blockSize), byte);
    };
    count += bitsSet(Isa::toMask64(at(0), at(1), at(2), at(3)));
  }
  for (; from != end; ++from) count += *from == byte;
  return count;
}

// ---- Shapes: each byte of a block between a lowest and a highest value ----

// Whether the blockSize bytes at `block` have the shape.
template <typename Isa = Simd>
inline bool hasShape(const char* block, const LineShape& shape) {
  return Isa::toMask(Isa::inShape(Isa::load(block), shape)) == 0xffff;
}

// Whether `count` blocks (at least one), `stride` bytes apart from `bytes`
// on, all have the shape, with one mask for all of them.
template <typename Isa = Simd>
inline bool allHaveShape(const char* bytes, std::size_t count, std::size_t stride,
                         const LineShape& shape) {
  auto all = Isa::inShape(Isa::load(bytes), shape);
  for (std::size_t i = 1; i < count; ++i) {
    all = Isa::both(all, Isa::inShape(Isa::load(bytes + i * stride), shape));
  }
  return Isa::toMask(all) == 0xffff;
}

// ---- Records: line ends, delimiters and quotes over four blocks ----

// The bytes of a record window: a record that ends inside it is read off
// its masks.
inline constexpr std::size_t recordWindowSize = 4 * blockSize;

// Where the bytes of a record window are a LF, the delimiter or a double
// quote: bit i for byte i.
struct RecordMasks {
  std::uint64_t lf = 0;
  std::uint64_t delimiter = 0;
  std::uint64_t quote = 0;
  bool operator==(const RecordMasks&) const = default;
};

// Which masks of a record window a reading needs; the others stay 0.
enum class RecordClasses : std::uint8_t {
  lineEnds,               // LFs alone
  lineEndsAndQuotes,      // LFs and quotes
  lineEndsAndDelimiters,  // LFs and delimiters
  everything,             // LFs, delimiters and quotes
};

// Adds to `masks` those of the blocks `first` to `last` - 1 of the record
// window at `bytes`, the classes asked for.
template <typename Isa = Simd>
inline void classifyRecordBlocks(RecordMasks& masks, const char* bytes, char delimiter,
                                 RecordClasses classes, unsigned first, unsigned last) {
  const bool delimiters =
      classes == RecordClasses::lineEndsAndDelimiters || classes == RecordClasses::everything;
  const bool quotes =
      classes == RecordClasses::lineEndsAndQuotes || classes == RecordClasses::everything;
  for (unsigned i = first; i < last; ++i) {
    const auto block = Isa::load(bytes + i * blockSize);
    const unsigned shift = i * blockSize;
    masks.lf |= std::uint64_t{Isa::toMask(Isa::equal(block, '\n'))} << shift;
    if (delimiters)
      masks.delimiter |= std::uint64_t{Isa::toMask(Isa::equal(block, delimiter))} << shift;
    if (quotes) masks.quote |= std::uint64_t{Isa::toMask(Isa::equal(block, '"'))} << shift;
  }
}

// The masks of the recordWindowSize bytes at `bytes`, the classes asked for:
// four blocks at a time where the machine makes their masks at once. ("03/01/2000,\"a\"\n...", ',',
// everything) -> lf bit 14, delimiter bit 10, quote bits 11, 13
template <typename Isa = Simd>
[[gnu::always_inline]] inline RecordMasks classifyRecord(const char* bytes, char delimiter,
                                                         RecordClasses classes) {
  if constexpr (requires { Isa::windowMask(bytes, delimiter); }) {
    // The whole window a byte at once.
    RecordMasks masks;
    masks.lf = Isa::windowMask(bytes, '\n');
    if (classes == RecordClasses::lineEndsAndDelimiters || classes == RecordClasses::everything) {
      masks.delimiter = Isa::windowMask(bytes, delimiter);
    }
    if (classes == RecordClasses::lineEndsAndQuotes || classes == RecordClasses::everything) {
      masks.quote = Isa::windowMask(bytes, '"');
    }
    return masks;
  } else if constexpr (!Isa::masksFourAtOnce) {
    RecordMasks masks;
    classifyRecordBlocks<Isa>(masks, bytes, delimiter, classes, 0, recordWindowSize / blockSize);
    return masks;
  }
  const bool delimiters =
      classes == RecordClasses::lineEndsAndDelimiters || classes == RecordClasses::everything;
  const bool quotes =
      classes == RecordClasses::lineEndsAndQuotes || classes == RecordClasses::everything;
  const auto b0 = Isa::load(bytes);
  const auto b1 = Isa::load(bytes + blockSize);
  const auto b2 = Isa::load(bytes + 2 * blockSize);
  const auto b3 = Isa::load(bytes + 3 * blockSize);
  const auto maskOf = [&](char byte) {
    return Isa::toMask64(Isa::equal(b0, byte), Isa::equal(b1, byte), Isa::equal(b2, byte),
                         Isa::equal(b3, byte));
  };
  RecordMasks masks;
  masks.lf = maskOf('\n');
  if (delimiters) masks.delimiter = maskOf(delimiter);
  if (quotes) masks.quote = maskOf('"');
  return masks;
}

// Copies `count` blocks from `from` to `to`.
template <std::size_t count, typename Isa = Simd>
inline void copyBlocks(char* to, const char* from) {
  for (std::size_t i = 0; i < count * blockSize; i += blockSize) {
    Isa::store(to + i, Isa::load(from + i));
  }
}

// Bit i set where an odd number of the bits 0 to i of `bits` are set: for
// the quotes of a record, the bytes from an opening quote up to its closing
// one. 0b1001 -> 0b0111
constexpr std::uint64_t prefixXor(std::uint64_t bits) {
  bits ^= bits << 1;
  bits ^= bits << 2;
  bits ^= bits << 4;
  bits ^= bits << 8;
  bits ^= bits << 16;
  return bits ^ bits << 32;
}
static_assert(prefixXor(0b1001) == 0b0111);
static_assert(prefixXor(std::uint64_t{1} << 63) == std::uint64_t{1} << 63);

// The same as prefixXor for the quotes of a record, in a few steps where
// there are two at most, as in most records: the bits from the first quote
// up to the second are the second's bit less the first's (and with one
// quote, all bits from it on, which is 0 less its bit). 0b1001 -> 0b0111
constexpr std::uint64_t insideQuotes(std::uint64_t quotes) {
  const std::uint64_t rest = quotes & (quotes - 1);  // all but the first
  if ((rest & (rest - 1)) == 0) return rest - (quotes & (0 - quotes));
  return prefixXor(quotes);
}
static_assert(insideQuotes(0) == 0 && insideQuotes(0b1001) == 0b0111 &&
              insideQuotes(0b100) == ~std::uint64_t{0b11} &&
              insideQuotes(0b110110) == prefixXor(0b110110));
