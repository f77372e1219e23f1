#include "fast_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "date_text.h"

namespace {

using namespace std::string_literals;

// Bytes that are no digit, each next to a digit or a slash in code, or a
// byte that a signed compare could take for one.
const std::string notDigits = "/:-+ \0\r\n\x7f\x80\xb0\xff" "a"s;

// The day the fast reading gives `text`, with the rest of its window filled
// with `filler`, which must not change it; a text that ends in the first
// block gets the same from that block's masks alone.
std::int32_t fastDay(const std::string& text, char filler) {
  char window[windowSize];
  std::memset(window, filler, sizeof window);
  std::memcpy(window, text.data(), text.size());
  const WindowMasks masks = classifyWindow(window);
  WindowMasks portable = classifyBlockPortable(window);
  addSecondBlock(portable, classifyBlockPortable(window + blockSize));
  EXPECT_EQ(masks, portable);
  const std::int32_t day = dayOfShortText(window, text.size(), masks);
  if (text.size() < blockSize) {
    EXPECT_EQ(dayOfShortText(window, text.size(), classifyBlock(window)), day) << text;
  }
  return day;
}

// Two-character fields: every text 00 to 99, and a non-digit in each place.
std::vector<std::string> twoCharacterFields() {
  std::vector<std::string> fields;
  for (char tens = '0'; tens <= '9'; ++tens) {
    for (char units = '0'; units <= '9'; ++units) fields.push_back({tens, units});
  }
  for (const char c : notDigits) {
    for (const char digit : {'0', '1', '2', '3', '9'}) {
      fields.push_back({c, digit});
      fields.push_back({digit, c});
    }
  }
  return fields;
}

// Year texts of every length from 1 to 16 characters, both signs: zeros,
// leading zeros before a number, nines (the bound and past it), a one and
// zeros (one past the bound at ten digits), each ending in every two digits
// 00 to 99 (every residue modulo 4, with either parity of the tens); and a
// non-digit in each place of a few.
std::vector<std::string> yearTexts() {
  std::vector<std::string> years;
  for (const std::string sign : {"", "-"}) {
    for (std::size_t digits = 1; sign.size() + digits <= 16; ++digits) {
      const std::size_t lead = digits >= 2 ? digits - 2 : 0;
      const std::string prefixes[] = {std::string(lead, '0'), std::string(lead, '9'),
                                      lead == 0 ? "" : "1" + std::string(lead - 1, '0'),
                                      lead == 0 ? "" : std::string(lead - 1, '0') + "1"};
      for (const std::string& prefix : prefixes) {
        for (int end = 0; end < (digits >= 2 ? 100 : 10); ++end) {
          const std::string last = digits >= 2 ? std::string{static_cast<char>('0' + end / 10),
                                                             static_cast<char>('0' + end % 10)}
                                                : std::string{static_cast<char>('0' + end)};
          years.push_back(sign + prefix + last);
        }
      }
    }
  }
  for (const std::string base : {"2000", "-2001", "999999999", "-999999999", "0000000000000004",
                                 "-000000000000001"}) {
    for (std::size_t at = 0; at < base.size(); ++at) {
      for (const char c : notDigits) {
        std::string year = base;
        year[at] = c;
        years.push_back(year);
      }
    }
  }
  for (const char* year : {"-", "--1", "1-", "-1-", "+1"}) years.push_back(year);
  return years;
}

// The fast reading gives what dayOfText gives on its whole domain: every month
// and day field crossed with years of each kind of leap rule, every year
// crossed with the fields that its leap rule and bounds decide, and the
// separators broken. Whatever follows the text in its window changes nothing.
TEST(FastPath, GivesWhatDayOfTextGivesOnItsWholeDomain) {
  const std::vector<std::string> fields = twoCharacterFields();
  const std::vector<std::string> years = yearTexts();
  std::vector<std::string> texts;
  for (const std::string& month : fields) {
    for (const std::string& day : fields) {
      for (const char* year : {"2000", "2001", "1900", "-1", "-4", "-5", "1", "0"}) {
        texts.push_back(month + "/" + day + "/" + year);
      }
    }
  }
  for (const std::string& year : years) {
    for (const char* monthAndDay : {"01/01", "02/28", "02/29", "02/30", "03/01", "12/31",
                                    "00/01", "13/01", "01/00", "04/31"}) {
      texts.push_back(monthAndDay + "/"s + year);
    }
  }
  for (const char c : notDigits) {
    texts.push_back("03"s + c + "01/2000");
    texts.push_back("03/01"s + c + "2000");
    texts.push_back("03"s + c + "01" + c + "-0000000000004");
  }

  std::size_t dates = 0;
  for (const std::string& text : texts) {
    if (text.size() < shortestFastText || text.size() > longestFastText) continue;
    const std::int32_t expected = dayOfText(text);
    for (const char filler : {'9', '0', '/', '\n'}) {
      ASSERT_EQ(fastDay(text, filler), expected)
          << "text \"" << text << "\" followed by '" << filler << "'";
    }
    dates += expected != 0 ? 1 : 0;
  }
  // The cases reach dates of every kind, not only texts that are none.
  EXPECT_GT(dates, 30000u);
}

TEST(FastPath, DayOfLineTextTakesEveryLength) {
  const struct {
    std::string text;
    std::int32_t day;
  } cases[] = {
      {"", 0},
      {"12/31", 0},
      {"01/01/", 0},
      {"01/01/1", 1},                   // 7 bytes: the shortest of the fast domain
      {"12/31/-000000000000001", 366},  // 22 bytes: the longest
      {"12/31/-0000000000000001", 366},  // 23 bytes: dayOfText again
      {"12/31/" + std::string(200, '0') + "1", 365},
      {"02/29/-0000000000000004", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayOfLineText(c.text), c.day) << "text \"" << c.text.substr(0, 40) << "\"";
  }
}

// The masks of every byte in every place of a block, a block at once and
// byte by byte alike.
TEST(FastPath, ClassifiesEveryByteInEveryPlace) {
  for (unsigned at = 0; at < blockSize; ++at) {
    for (int byte = 0; byte < 256; ++byte) {
      char block[blockSize];
      std::memset(block, 'x', sizeof block);
      block[at] = static_cast<char>(byte);
      const WindowMasks masks = classifyBlockPortable(block);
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

// The first LF in every place of a block, and none, from every start.
TEST(FastPath, FindsTheFirstLineEnd) {
  constexpr std::size_t size = 70;
  for (std::size_t lf = 0; lf <= size; ++lf) {
    std::string block(size, '\x0b');  // a byte one above LF
    if (lf < size) block[lf] = '\n';
    block += "\n";  // past the end that findLineEnd is given
    for (std::size_t from = 0; from <= size; ++from) {
      const char* const found = findLineEnd(block.data() + from, block.data() + size);
      const std::size_t expected = lf >= from ? lf : size;
      ASSERT_EQ(static_cast<std::size_t>(found - block.data()), expected)
          << "LF at " << lf << ", from " << from;
    }
  }
}

}  // namespace
