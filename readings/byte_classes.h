// The byte classes of the fast readings, the filter's and the library's:
// where the bytes of a block are a line end, a digit, a delimiter or a
// quote, whether a block has a line's shape, and where the next such byte
// is. The readings are written once, over whichever primitives they are
// given (byte_primitives.h, which holds every SIMD intrinsic of the
// program), and take those of the machine (`Simd`) unless told. The tests
// hold each primitive, and each reading, equal to its portable twin on
// every byte value in every place.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "byte_primitives.h"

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
#if defined(ORDIVEX_AVX2)
static_assert(recordWindowSize == 2 * 32, "Avx2 reads and copies a record window in two steps");
#endif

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

// Copies the recordWindowSize bytes at `from` to `to`: in one step where the
// machine copies a whole window at once, else a block at a time.
template <typename Isa = Simd>
[[gnu::always_inline]] inline void copyRecordWindow(char* to, const char* from) {
  if constexpr (requires { Isa::copyWindow(to, from); }) {
    Isa::copyWindow(to, from);
  } else {
    copyBlocks<recordWindowSize / blockSize, Isa>(to, from);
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
