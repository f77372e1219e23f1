#include "byte_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Each primitive of the machine's instruction set gives what its portable
// twin gives, on every byte value in every place of a block: the byte
// tests, the shapes (each place's bounds on either side of the byte), and
// the bytes stored back.
TEST(ByteClasses, PrimitivesGiveWhatTheirPortableTwinsGive) {
  LineShape shapes[3];
  for (std::size_t i = 0; i < blockSize; ++i) {
    shapes[0].lowest[i] = '0';
    shapes[0].highest[i] = '9';
    shapes[1].lowest[i] = shapes[1].highest[i] = static_cast<unsigned char>(0x80 + 7 * i);
    shapes[2].lowest[i] = 0;
    shapes[2].highest[i] = 255;
  }
  for (unsigned at = 0; at < blockSize; ++at) {
    for (int byte = 0; byte < 256; ++byte) {
      char bytes[blockSize];
      for (std::size_t i = 0; i < blockSize; ++i) bytes[i] = static_cast<char>(0x21 + 11 * i);
      bytes[at] = static_cast<char>(byte);
      const auto block = Simd::load(bytes);
      const auto twin = Portable::load(bytes);
      for (const char wanted : {'\n', ',', '"', '\0', '\xff', static_cast<char>(byte)}) {
        ASSERT_EQ(Simd::toMask(Simd::equal(block, wanted)),
                  Portable::toMask(Portable::equal(twin, wanted)))
            << "byte " << byte << " at " << at << ", wanted " << int{wanted};
      }
      for (const char lowest : {'0', '1'}) {
        ASSERT_EQ(Simd::toMask(Simd::digitsFrom(block, lowest)),
                  Portable::toMask(Portable::digitsFrom(twin, lowest)))
            << "byte " << byte << " at " << at;
      }
      for (const LineShape& shape : shapes) {
        ASSERT_EQ(Simd::toMask(Simd::inShape(block, shape)),
                  Portable::toMask(Portable::inShape(twin, shape)))
            << "byte " << byte << " at " << at;
      }
      const auto newline = Simd::equal(block, '\n');
      const auto digit = Simd::digitsFrom(block, '0');
      ASSERT_EQ(Simd::toMask(Simd::either(newline, digit)),
                Simd::toMask(newline) | Simd::toMask(digit));
      ASSERT_EQ(Simd::toMask(Simd::both(Simd::digitsFrom(block, '1'), digit)),
                Simd::toMask(Simd::digitsFrom(block, '1')));
      char stored[blockSize];
      Simd::store(stored, block);
      ASSERT_EQ(std::memcmp(stored, bytes, blockSize), 0);
      // Four masks at once, of tests in each place among others.
      const auto other = Simd::digitsFrom(block, '5');
      ASSERT_EQ(Simd::toMask64(newline, digit, other, newline),
                Portable::joinMasks(Simd::toMask(newline), Simd::toMask(digit), Simd::toMask(other),
                                    Simd::toMask(newline)));
      const auto same = Simd::equal(block, static_cast<char>(byte));
      ASSERT_EQ(Simd::toMask64(other, same, digit, same),
                Portable::joinMasks(Simd::toMask(other), Simd::toMask(same), Simd::toMask(digit),
                                    Simd::toMask(same)));
    }
  }
}

// The masks of every byte in every place of a block, the bits where the
// byte is, and of a window of two blocks.
TEST(ByteClasses, ClassifiesEveryByteInEveryPlace) {
  for (unsigned at = 0; at < blockSize; ++at) {
    for (int byte = 0; byte < 256; ++byte) {
      char block[blockSize];
      std::memset(block, 'x', sizeof block);
      block[at] = static_cast<char>(byte);
      const WindowMasks masks = classifyBlock<Portable>(block);
      ASSERT_EQ(classifyBlock(block), masks) << "byte " << byte << " at " << at;
      const std::uint32_t bit = std::uint32_t{1} << at;
      ASSERT_EQ(masks.lf, byte == '\n' ? bit : 0u) << byte;
      ASSERT_EQ(masks.digit, byte >= '0' && byte <= '9' ? bit : 0u) << byte;
      ASSERT_EQ(masks.nonZero, byte >= '1' && byte <= '9' ? bit : 0u) << byte;
    }
  }
  char window[windowSize];
  std::memset(window, '0', sizeof window);
  window[3] = '\n';
  window[blockSize + 2] = '\n';
  window[blockSize + 5] = '7';
  const std::uint32_t digits = ~((std::uint32_t{1} << 3) | (std::uint32_t{1} << 18));
  EXPECT_EQ(classifyWindow(window), (WindowMasks{0x0004'0008, digits, 0x0020'0000}));
}

// The masks of a record window with every byte value in every place, and
// with the delimiter being that value too, for each choice of classes: the
// machine's, AVX2's where the processor has it, and the portable twins'
// alike, and each bit where the byte is.
TEST(ByteClasses, ClassifiesRecordsByteByByte) {
  const RecordClasses choices[] = {RecordClasses::lineEnds, RecordClasses::lineEndsAndQuotes,
                                   RecordClasses::lineEndsAndDelimiters, RecordClasses::everything};
  for (const char delimiter : {',', '\t', '"', '\n', '\xef'}) {
    for (unsigned at = 0; at < recordWindowSize; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        char window[recordWindowSize];
        std::memset(window, 'x', sizeof window);
        window[at] = static_cast<char>(byte);
        for (const RecordClasses classes : choices) {
          const RecordMasks masks = classifyRecord<Portable>(window, delimiter, classes);
          ASSERT_EQ(classifyRecord(window, delimiter, classes), masks)
              << "byte " << byte << " at " << at << ", delimiter " << int{delimiter};
#if defined(ORDIVEX_AVX2)
          if (hasAvx2()) {
            ASSERT_EQ(classifyRecord<Avx2>(window, delimiter, classes), masks)
                << "AVX2: byte " << byte << " at " << at << ", delimiter " << int{delimiter};
          }
#endif
          const bool delimiters = classes == RecordClasses::lineEndsAndDelimiters ||
                                  classes == RecordClasses::everything;
          const bool quotes =
              classes == RecordClasses::lineEndsAndQuotes || classes == RecordClasses::everything;
          const std::uint64_t bit = std::uint64_t{1} << at;
          ASSERT_EQ(masks.lf, byte == '\n' ? bit : 0u) << byte;
          ASSERT_EQ(masks.delimiter, delimiters && static_cast<char>(byte) == delimiter ? bit : 0u)
              << byte;
          ASSERT_EQ(masks.quote, quotes && byte == '"' ? bit : 0u) << byte;
        }
      }
    }
  }
}

// AVX2's mask of a byte over a record window and its copy of a window,
// which the readings of records take where the processor has them: the
// portable twins' on every byte value in every place, for every byte looked
// for; the copy writes the window's bytes and none past them.
TEST(ByteClasses, Avx2GivesWhatThePortableTwinsGive) {
#if defined(ORDIVEX_AVX2)
  if (!hasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  for (unsigned at = 0; at < recordWindowSize; ++at) {
    for (int byte = 0; byte < 256; ++byte) {
      char window[recordWindowSize];
      std::memset(window, static_cast<char>(255 - byte), sizeof window);
      window[at] = static_cast<char>(byte);
      char copy[recordWindowSize + blockSize];
      char portableCopy[recordWindowSize + blockSize];
      std::memset(copy, '?', sizeof copy);
      std::memset(portableCopy, '?', sizeof portableCopy);
      Avx2::copyWindow(copy, window);
      copyRecordWindow<Portable>(portableCopy, window);
      ASSERT_EQ(std::string(copy, sizeof copy), std::string(portableCopy, sizeof portableCopy))
          << "copy: byte " << byte << " at " << at;
      ASSERT_EQ(std::string(copy, sizeof window), std::string(window, sizeof window));
      for (const char wanted : {static_cast<char>(byte), static_cast<char>(255 - byte), '\n'}) {
        std::uint64_t mask = 0;
        for (unsigned i = 0; i < recordWindowSize; ++i) {
          if (window[i] == wanted) mask |= std::uint64_t{1} << i;
        }
        ASSERT_EQ(Avx2::windowMask(window, wanted), mask) << "byte " << byte << " at " << at;
      }
    }
  }
#else
  GTEST_SKIP() << "not an x86-64 build with SIMD";
#endif
}

// The first of three byte values, from every start, with it in every place
// and nowhere.
TEST(ByteClasses, FindsTheFirstOfThreeBytes) {
  constexpr std::size_t size = 70;
  for (const char wanted : {'\n', ',', '"'}) {
    for (std::size_t at = 0; at <= size; ++at) {
      std::string bytes(size, '\x0b');
      if (at < size) bytes[at] = wanted;
      bytes += "\n,\"";  // past the end that findFirstOf is given
      for (std::size_t from = 0; from <= size; ++from) {
        const char* const begin = bytes.data();
        const char* found = findFirstOf(begin + from, begin + size, '\n', ',', '"');
        const std::size_t expected = at >= from ? at : size;
        ASSERT_EQ(static_cast<std::size_t>(found - begin), expected)
            << "at " << at << ", from " << from;
        found = findFirstOf<Portable>(begin + from, begin + size, '\n', ',', '"');
        ASSERT_EQ(static_cast<std::size_t>(found - begin), expected);
      }
    }
  }
}

// The count of a byte, from every start to every end of a buffer that
// holds it in a pattern, and the byte of value 255 (a negative char).
TEST(ByteClasses, CountsAByte) {
  std::string bytes;
  std::size_t lfs = 0;
  for (std::size_t i = 0; i < 200; ++i) {
    const bool lf = i % 7 == 0 || i % 11 == 3 || (i >= 64 && i < 80);
    bytes += lf ? '\n' : '\xff';
    lfs += lf;
  }
  EXPECT_EQ(countOf(bytes.data(), bytes.data() + bytes.size(), '\n'), lfs);
  EXPECT_EQ(countOf(bytes.data(), bytes.data() + bytes.size(), '\xff'), bytes.size() - lfs);
  for (std::size_t from = 0; from <= 140; from += 3) {
    for (std::size_t to = from; to <= bytes.size(); ++to) {
      const auto expected = static_cast<std::size_t>(
          std::count(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                     bytes.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
      ASSERT_EQ(countOf(bytes.data() + from, bytes.data() + to, '\n'), expected)
          << from << " " << to;
      ASSERT_EQ(countOf<Portable>(bytes.data() + from, bytes.data() + to, '\n'), expected);
    }
  }
}

// Inside quotes, from an opening quote up to its closing one: by hand for
// a few, and the short form equal to the long one on every pattern of 16
// quotes in every place and on a spread of wider ones.
TEST(ByteClasses, FindsTheBytesInsideQuotes) {
  const struct {
    std::uint64_t quotes;
    std::uint64_t inside;
  } cases[] = {
      {0, 0},
      {0b1001, 0b0111},
      {0b100, ~std::uint64_t{0b11}},  // no closing quote: all the rest
      {0b11'0110, 0b01'0010},         // "" after a closing quote opens again
      {std::uint64_t{1} << 63 | 1, ~(std::uint64_t{1} << 63)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(prefixXor(c.quotes), c.inside) << c.quotes;
    EXPECT_EQ(insideQuotes(c.quotes), c.inside) << c.quotes;
  }
  for (std::uint64_t pattern = 0; pattern < (1u << 16); ++pattern) {
    for (unsigned shift = 0; shift <= 48; shift += 8) {
      const std::uint64_t quotes = pattern << shift;
      ASSERT_EQ(insideQuotes(quotes), prefixXor(quotes)) << quotes;
    }
  }
  for (std::uint64_t state = 1, i = 0; i < 100000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    ASSERT_EQ(insideQuotes(state), prefixXor(state)) << state;
    const std::uint64_t sparse = state & (state >> 7) & (state >> 13);
    ASSERT_EQ(insideQuotes(sparse), prefixXor(sparse)) << sparse;
  }
}

}  // namespace
