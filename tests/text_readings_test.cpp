#include "common_text.h"
#include "date_text_readings.h"
#include "format_readings.h"
#include "lines_in_windows.h"
#include "stamp_readings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "date_format.h"
#include "date_text.h"
#include "shared_cases.h"

namespace {

using namespace std::string_literals;

// Bytes that are no digit, each next to a digit or a slash in code, or a
// byte that a signed compare could take for one.
const std::string notDigits =
    "/:-+ \0\r\n\x7f\x80\xb0\xff"
    "a"s;

// The day the fast reading gives `text`, with the rest of its window filled
// with `filler`, which must not change it; a text that ends in the first
// block gets the same from that block's masks alone.
std::int32_t fastDay(const std::string& text, char filler) {
  char window[windowSize];
  std::memset(window, filler, sizeof window);
  std::memcpy(window, text.data(), text.size());
  const WindowMasks masks = classifyWindow(window);
  EXPECT_EQ(masks, classifyWindow<Portable>(window));
  const std::int32_t day = dayOfShortText(window, text.size(), masks);
  if (text.size() < blockSize) {
    EXPECT_EQ(dayOfShortText(window, text.size(), classifyBlock(window)), day) << text;
  }
  return day;
}

// The size of the line at the start of `block`, its LF included, when it is
// of the commonest shape of a date text: 11, or 12 with a CR before the LF;
// else 0.
std::size_t commonLineSize(const char* block) {
  if (hasShape(block, dateTextLayout.lineShapes[0])) return 11;
  if (hasShape(block, dateTextLayout.lineShapes[1])) return 12;
  return 0;
}

// A block that begins with `line`, 'x' after it, and `byte` put at `at`.
std::array<char, blockSize> blockWithByte(const std::string& line, std::size_t at, int byte) {
  std::array<char, blockSize> block;
  block.fill('x');
  std::memcpy(block.data(), line.data(), line.size());
  block[at] = static_cast<char>(byte);
  return block;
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
  for (const std::string base :
       {"2000", "-2001", "999999999", "-999999999", "0000000000000004", "-000000000000001"}) {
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
TEST(TextReadings, GivesWhatDayOfTextGivesOnItsWholeDomain) {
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
    for (const char* monthAndDay : {"01/01", "02/28", "02/29", "02/30", "03/01", "12/31", "00/01",
                                    "13/01", "01/00", "04/31"}) {
      texts.push_back(monthAndDay + "/"s + year);
    }
  }
  for (const char c : notDigits) {
    texts.push_back("03"s + c + "01/2000");
    texts.push_back("03/01"s + c + "2000");
    texts.push_back("03"s + c + "01" + c + "-0000000000004");
  }

  std::size_t dates = 0;
  for (std::size_t t = 0; t < texts.size(); t += proofStride) {
    const std::string& text = texts[t];
    if (text.size() < shortestFastText || text.size() > longestFastText) continue;
    const std::int32_t expected = dayOfText(text);
    for (const char filler : {'9', '0', '/', '\n'}) {
      ASSERT_EQ(fastDay(text, filler), expected)
          << "text \"" << text << "\" followed by '" << filler << "'";
    }
    dates += expected != 0 ? 1 : 0;
  }
  // The cases reach dates of every kind, not only texts that are none.
  EXPECT_GT(dates, 30000u / proofStride);
}

TEST(TextReadings, DayOfLineTextTakesEveryLength) {
  const struct {
    std::string text;
    std::int32_t day;
  } cases[] = {
      {"", 0},
      {"12/31", 0},
      {"01/01/", 0},
      {"01/01/1", 1},                    // 7 bytes: the shortest of the fast domain
      {"12/31/-000000000000001", 366},   // 22 bytes: the longest
      {"12/31/-0000000000000001", 366},  // 23 bytes: dayOfText again
      {"12/31/" + std::string(200, '0') + "1", 365},
      {"02/29/-0000000000000004", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayOfLineText(c.text), c.day) << "text \"" << c.text.substr(0, 40) << "\"";
  }
}

// The commonest shape takes exactly its bytes: every byte value in each place
// of a line that ends in LF, of one that ends in CR LF, and of the bytes
// after them, on the one path and byte by byte alike.
TEST(TextReadings, CommonShapeTakesExactlyItsBytes) {
  for (const std::string line : {"03/01/2000\n", "03/01/2000\r\n"}) {
    for (unsigned at = 0; at < blockSize; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        const std::array<char, blockSize> bytes = blockWithByte(line, at, byte);
        const char* const block = bytes.data();
        const bool digit = byte >= '0' && byte <= '9';
        std::size_t expected = line.size();  // the line, unless the byte breaks it
        if (at == 2 || at == 5) {
          if (byte != '/') expected = 0;
        } else if (at == 6) {
          if (!digit || byte == '0') expected = 0;
        } else if (at < 10) {
          if (!digit) expected = 0;
        } else if (at == 10 && line.size() == 11) {
          if (byte != '\n') expected = 0;
        } else if (at == 10) {
          expected = byte == '\r' ? 12 : byte == '\n' ? 11 : 0;
        } else if (at == 11 && line.size() == 12) {
          if (byte != '\n') expected = 0;
        }
        ASSERT_EQ(commonLineSize(block), expected)
            << "byte " << byte << " at " << at << " of a line of " << line.size();
        for (const LineShape& shape : dateTextLayout.lineShapes) {
          ASSERT_EQ(hasShape(block, shape), hasShape<Portable>(block, shape))
              << "byte " << byte << " at " << at;
        }
      }
    }
  }
}

// On its whole shape the commonest line gets what dayOfText gives: every
// month and day text 00 to 99, crossed with years that end in every two
// digits (every residue modulo 4, with either parity of the tens) after
// each first digit.
TEST(TextReadings, CommonTextGivesWhatDayOfTextGives) {
  std::vector<std::string> years;
  for (char first = '1'; first <= '9'; ++first) {
    for (char tens = '0'; tens <= '9'; ++tens) {
      for (char units = '0'; units <= '9'; ++units) {
        if (first == '1' || first == '9' || tens == units) {
          years.push_back({first, first == '9' ? '9' : '0', tens, units});
        }
      }
    }
  }
  std::size_t dates = 0;
  for (std::size_t y = 0; y < years.size(); y += proofStride) {
    const std::string& year = years[y];
    for (char monthTens = '0'; monthTens <= '9'; ++monthTens) {
      for (char monthUnits = '0'; monthUnits <= '9'; ++monthUnits) {
        for (char dayTens = '0'; dayTens <= '9'; ++dayTens) {
          for (char dayUnits = '0'; dayUnits <= '9'; ++dayUnits) {
            const std::string text =
                std::string{monthTens, monthUnits, '/', dayTens, dayUnits, '/'} + year;
            char block[blockSize];
            std::memset(block, '7', sizeof block);
            std::memcpy(block, text.data(), text.size());
            block[10] = '\n';
            ASSERT_EQ(commonLineSize(block), 11u) << text;
            const std::int32_t expected = dayOfText(text);
            ASSERT_EQ(dayOfCommonText(block, dateTextLayout), expected) << text;
            ASSERT_EQ(dayOfLineText(text), expected) << text;
            dates += expected != 0 ? 1 : 0;
          }
        }
      }
    }
  }
  // Every day of each of the 270 years: 200 years 10tu and 99tu, 25 of them
  // leap years, and 70 years d0tt, of which d000, d044 and d088 are.
  EXPECT_EQ(years.size(), 270u);
  if (proofStride == 1) {
    EXPECT_EQ(dates, 270u * 365 + 25 + 25 + 7 * 3);
  }
}

// Runs of the commonest lines: four with the same ending, and no run when a
// line of them is of another shape or ends otherwise.
TEST(TextReadings, FindsRunsOfTheCommonestLines) {
  const std::string lf = "03/01/2000\n";
  const std::string crlf = "12/31/1999\r\n";
  const struct {
    const char* what;
    std::string bytes;
    std::size_t lineSize;
  } cases[] = {
      {"four ending in LF", lf + lf + lf + lf, 11},
      {"four ending in CR LF", crlf + crlf + crlf + crlf, 12},
      {"no dates, but the shape", "02/30/2001\n13/01/1000\n00/00/9999\n99/99/1000\n", 11},
      {"the last ends otherwise", lf + lf + lf + crlf, 0},
      {"the first ends otherwise", crlf + lf + lf + lf, 0},
      {"the second ends otherwise", crlf + lf + crlf + crlf, 0},
      {"the third is shorter", lf + lf + "3/01/2000\n" + lf, 0},
      {"the fourth has a longer year", lf + lf + lf + "03/01/20000\n", 0},
      {"the second has a negative year", lf + "03/01/-200\n" + lf + lf, 0},
      {"the fourth has year 0", lf + lf + lf + "03/01/0000\n", 0},
  };
  for (const auto& c : cases) {
    std::string bytes = c.bytes;
    bytes.resize(commonRunBytes(dateTextLayout), '\n');
    EXPECT_EQ(commonRunLineSize(bytes.data(), dateTextLayout), c.lineSize) << c.what;
  }
  // Every byte value in every place of a run, which fits only where each of
  // its lines does on its own.
  for (const std::string& line : {lf, crlf}) {
    std::string run;
    for (std::size_t i = 0; i < commonRun; ++i) run += line;
    const std::size_t runBytes = commonRunBytes(dateTextLayout);
    run.resize(runBytes, 'x');
    for (std::size_t at = 0; at < runBytes; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string bytes = run;
        bytes[at] = static_cast<char>(byte);
        bool each = true;
        for (std::size_t i = 0; i < commonRun; ++i) {
          each &= commonLineSize(bytes.data() + i * line.size()) == line.size();
        }
        // A LF in place of the first CR makes lines of another size.
        const std::size_t lineSize = at == 10 && byte == '\n' ? 11 : line.size();
        if (lineSize != line.size()) each = false;
        ASSERT_EQ(commonRunLineSize(bytes.data(), dateTextLayout), each ? lineSize : 0)
            << "byte " << byte << " at " << at << " of lines of " << line.size();
        for (const std::size_t size : {std::size_t{11}, std::size_t{12}}) {
          const LineShape& shape = dateTextLayout.lineShapes[size - 11];
          ASSERT_EQ(allHaveShape(bytes.data(), commonRun, size, shape),
                    allHaveShape<Portable>(bytes.data(), commonRun, size, shape))
              << "byte " << byte << " at " << at;
        }
      }
    }
  }
}

// ---- Under a format ----

DateFormat compiledFormat(const std::string& text) {
  DateFormat format;
  EXPECT_EQ(compileFormat(text, format).fault, FormatFault::none) << text;
  return format;
}

// The day the readings under `format` give `text` where it lies, with the
// rest of its window filled with `filler`, which must not change it: the
// reading of any layout, and of three fields where the format has them,
// must agree, and so must the judge that chooses between them.
std::int32_t fastDayAs(const std::string& text, const DateFormat& format, char filler) {
  char window[windowSize];
  std::memset(window, filler, sizeof window);
  std::memcpy(window, text.data(), text.size());
  const WindowMasks masks = classifyWindow(window);
  const std::int32_t day = dayOfShortTextAs(window, text.size(), masks, format);
  const FormatReading reading = formatReadingOf(&format);
  if (reading.fields.valid && text.size() <= longestThreeFieldsText) {
    EXPECT_EQ(dayOfThreeFields(window, text.size(), masks, reading.fields), day) << text;
  }
  const FormatJudge<GivenFormat> judge{&reading};
  EXPECT_EQ(judge.dayOf<true>(window, text.size(), [&masks] { return masks; }), day) << text;
  return day;
}

// Month and day texts of none to four characters: every value of one and
// two digits that a month or a day can be near, more digits, and a
// non-digit before, after or in their place.
std::vector<std::string> shortFields() {
  std::vector<std::string> fields = {"", "123", "0123", "007"};
  for (int value = 0; value <= 9; ++value) fields.push_back(std::to_string(value));
  for (int value = 0; value <= 99; value += value < 13 || value >= 27 ? 1 : 14) {
    fields.push_back({static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)});
  }
  for (const char c : notDigits) {
    fields.push_back({c});
    fields.push_back({c, '1'});
    fields.push_back({'1', c});
  }
  return fields;
}

// The reading under a format gives what dayOfTextAs gives on its whole
// domain, for formats with one- and two-digit fields, fixed widths, and
// literals before, between and after: every month and day text crossed with
// years of each leap rule, every year crossed with months and days that
// its leap rule and bounds decide, and each literal byte broken. Whatever
// follows the text in its window changes nothing.
TEST(TextReadings, FormatReadingGivesWhatDayOfTextAsGives) {
  const std::vector<std::string> fields = shortFields();
  const std::vector<std::string> years = yearTexts();
  struct Layout {
    const char* format;
    std::string (*text)(const std::string& month, const std::string& day, const std::string& year);
  };
  const Layout layouts[] = {
      {"%m/%d/%Y", [](auto& m, auto& d, auto& y) { return m + "/" + d + "/" + y; }},
      {"%Y-%m-%d", [](auto& m, auto& d, auto& y) { return y + "-" + m + "-" + d; }},
      {"%d.%m.%Y", [](auto& m, auto& d, auto& y) { return d + "." + m + "." + y; }},
      {"%Y%m%d", [](auto& m, auto& d, auto& y) { return y + m + d; }},
      {"%d%m%Y", [](auto& m, auto& d, auto& y) { return d + m + y; }},
      {"(%m|%d|%Y)%%",
       [](auto& m, auto& d, auto& y) { return "(" + m + "|" + d + "|" + y + ")%"; }},
      {"%Y %m %d", [](auto& m, auto& d, auto& y) { return y + " " + m + " " + d; }},
      {"%m-%d-%Y", [](auto& m, auto& d, auto& y) { return m + "-" + d + "-" + y; }},
      {"%d/%m.%Y", [](auto& m, auto& d, auto& y) { return d + "/" + m + "." + y; }},
      {"%Y/%m/%d", [](auto& m, auto& d, auto& y) { return y + "/" + m + "/" + d; }},
  };
  std::size_t dates = 0;
  std::size_t another = 0;
  for (const Layout& layout : layouts) {
    const DateFormat format = compiledFormat(layout.format);
    // Tried after the layout before it, as -i given twice tries them.
    const DateFormat before = compiledFormat(
        (&layout == layouts ? layouts[std::size(layouts) - 1] : *(&layout - 1)).format);
    const FormatReading both[] = {formatReadingOf(&before), formatReadingOf(&format)};
    const AlternativesJudge inTurn{both, 2};
    std::vector<std::string> texts;
    for (const std::string& month : fields) {
      for (const std::string& day : fields) {
        for (const char* year : {"2000", "2001", "1900", "-1", "-4", "0", "1000000000"}) {
          texts.push_back(layout.text(month, day, year));
        }
      }
    }
    for (const std::string& year : years) {
      for (const auto& [month, day] : {std::pair{"1", "1"},
                                       {"02", "29"},
                                       {"2", "30"},
                                       {"03", "01"},
                                       {"12", "31"},
                                       {"13", "1"}}) {
        texts.push_back(layout.text(month, day, year));
      }
    }
    const std::string plain = layout.text("03", "01", "2000");
    for (std::size_t at = 0; at < plain.size(); ++at) {
      for (const char c : notDigits) {
        std::string broken = plain;
        broken[at] = c;
        texts.push_back(broken);
      }
    }
    for (std::size_t t = 0; t < texts.size(); t += proofStride) {
      const std::string& text = texts[t];
      if (text.size() > longestFastTextAs) continue;
      const std::int32_t expected = dayOfTextAs(text, format);
      for (const char filler : {'9', '-'}) {
        ASSERT_EQ(fastDayAs(text, format, filler), expected)
            << "\"" << text << "\" under " << layout.format << ", followed by '" << filler << "'";
      }
      const std::int32_t first = dayOfTextAs(text, before);
      for (const char filler : {'9', '-', '/'}) {
        char window[windowSize];
        std::memset(window, filler, sizeof window);
        std::memcpy(window, text.data(), text.size());
        const WindowMasks masks = classifyWindow(window);
        ASSERT_EQ(inTurn.dayOf<true>(window, text.size(), [&masks] { return masks; }),
                  first != 0 ? first : expected)
            << "\"" << text << "\" under " << layout.format << " after another, followed by '"
            << filler << "'";
      }
      another += first == 0 && expected != 0 ? 1 : 0;
      dates += expected != 0 ? 1 : 0;
    }
  }
  // The cases reach dates of every kind, not only texts that are none.
  EXPECT_GT(dates, 20000u / proofStride);
  EXPECT_GT(another, 10000u / proofStride);
}

// Timestamps under the format iso, read off the bytes of their date and the
// rest byte by byte, as the format known in advance and as a format given,
// as written and in UTC: the same as dayOfTextAs on dates of every kind
// crossed with every hour and minute near a bound, seconds, fractions and
// zones of every form, and a byte broken in each place of one.
TEST(TextReadings, IsoTimestampReadingGivesWhatDayOfTextAsGives) {
  DateFormat inUtc = compiledFormat("iso");
  inUtc.inUtc = true;
  const FormatReading utcReading = formatReadingOf(&inUtc);
  ASSERT_TRUE(utcReading.isoTime);
  std::vector<std::string> tails = {""};
  std::vector<std::string> twoDigits;
  for (int value = 0; value <= 99; ++value) {
    twoDigits.push_back({static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)});
  }
  for (const char* separator : {"T", "t", " ", "x", "TT"}) {
    for (const std::string& hour : twoDigits) {
      for (const char* minute : {"00", "30", "59", "60", "5", "5a", "99"}) {
        tails.push_back(separator + hour + ":" + minute);
      }
    }
    for (const char* hour : {"1", "a1", "123", ""}) {
      tails.push_back(separator + std::string(hour) + ":00");
    }
  }
  // The commonest times, "Thh:mm:ss" alone or with a zone of one letter,
  // read off the shape of their bytes, near every bound of it.
  for (const std::string& hour : twoDigits) {
    for (const char* minute : {"00", "59", "60", "5a"}) {
      for (const char* second : {":00", ":59", ":60", ":61", ":9", "x00"}) {
        for (const char* zone : {"", "Z", "z", "x", "ZZ", "+01"}) {
          tails.push_back("T" + hour + ":" + minute + second + zone);
        }
      }
    }
  }
  // The commonest times with milliseconds, "Thh:mm:ss.fff" and a zone, read
  // off the shape of their bytes, near every bound of it.
  for (const char* hour : {"00", "09", "19", "20", "23", "24", "29", "30", "99", "0a"}) {
    for (const char* minute : {"00", "59", "60"}) {
      for (const char* second : {":00", ":59", ":60", ":61"}) {
        for (const char* fraction : {".123", ".12", ",123", ".1a3", ".1234"}) {
          for (const char* zone : {"Z", "z", "x", "+01:00", "-01:00", "-23:59", "+24:00", "+01:60",
                                   "+0100", "*01:00", "+01x00", "+1a:00", "+01:0a", "+00:59"}) {
            tails.push_back(std::string("T") + hour + ":" + minute + second + fraction + zone);
          }
        }
      }
    }
  }
  for (const char* second : {"", ":00", ":59", ":60", ":61", ":5", ":5a", ":", "::00"}) {
    for (const char* fraction : {"", ".", ".1", ",123456789", ".1234567890", ".12a", ",", ".5.5"}) {
      for (const char* zone :
           {"",        "Z",      "z",       "x",     "+01",  "-01", "+0100", "-0130",
            "+01:00",  "+23:59", "-2400",   "+0060", "+01:", "+0",  "+012",  "+01:0",
            "+01:000", "Zx",     "+01:00x", "UTC",   "-",    "+"}) {
        tails.push_back("T14:30" + std::string(second) + fraction + zone);
      }
    }
  }
  // The hours and minutes that move the date in UTC, and those that do not.
  for (const std::string& hour : twoDigits) {
    if (hour > "24") break;
    for (const char* minute : {"00", "29", "30", "59"}) {
      for (const char* zone : {"+01:00", "-01:00", "+23:59", "-23:59", "+00:30", "-0030", "Z"}) {
        tails.push_back("T" + hour + ":" + minute + ":00" + zone);
      }
    }
  }
  std::vector<std::string> texts;
  for (const char* date : {"2023-03-07", "2024-02-29", "2023-02-29", "2023-13-01", "2023-01-01",
                           "2023-12-31", "2024-12-31", "1000-01-01", "9999-12-31", "0999-12-31",
                           "0000-01-01", "2023-3-07", "-2023-03-07"}) {
    for (const std::string& tail : tails) texts.push_back(date + tail);
  }
  const std::string plain = "2023-12-31T23:30:00.5-01:00";
  for (std::size_t at = 0; at < plain.size(); ++at) {
    for (const char c : notDigits + "0123456789") {
      std::string broken = plain;
      broken[at] = c;
      texts.push_back(broken);
    }
  }
  std::size_t dates = 0;
  std::size_t moved = 0;
  const FormatJudge<KnownFormat<isoTimestampReading>> known{};
  const FormatJudge<GivenFormat> given{&utcReading};
  const FormatJudge<KnownFormat<isoTimestampUtcReading>> knownInUtc{};
  for (std::size_t t = 0; t < texts.size(); t += proofStride) {
    const std::string& text = texts[t];
    const std::int32_t expected = dayOfTextAs(text, isoTimestampFormat);
    const std::int32_t expectedInUtc = dayOfTextAs(text, inUtc);
    ASSERT_EQ(dayOfLineText(text, known), expected) << "\"" << text << "\"";
    ASSERT_EQ(dayOfLineText(text, given), expectedInUtc) << "\"" << text << "\" in UTC";
    ASSERT_EQ(dayOfLineText(text, knownInUtc), expectedInUtc) << "\"" << text << "\" in UTC";
    if (text.size() <= longestFastTextAs) {
      for (const char filler : {'9', '-', ':'}) {
        char window[windowSize];
        std::memset(window, filler, sizeof window);
        std::memcpy(window, text.data(), text.size());
        const WindowMasks masks = classifyWindow(window);
        const auto masksOf = [&masks] { return masks; };
        ASSERT_EQ(known.dayOf<true>(window, text.size(), masksOf), expected)
            << "\"" << text << "\", followed by '" << filler << "'";
        ASSERT_EQ(given.dayOf<false>(window, text.size(), masksOf), expectedInUtc)
            << "\"" << text << "\" in UTC, followed by '" << filler << "'";
      }
    }
    dates += expected != 0 ? 1 : 0;
    moved += expected != 0 && expectedInUtc != expected ? 1 : 0;
  }
  // The cases reach dates, and dates that move in UTC.
  EXPECT_GT(dates, 5000u / proofStride);
  EXPECT_GT(moved, 500u / proofStride);
}

// The common shapes of a format's timestamps, read off their bytes
// (stampLineInWindow), give what dayOfTextAs gives on every text they take,
// as written and in UTC: every layout of each format with dates of every
// leap rule near their months' ends and the year's, crossed with hours and
// offsets near every bound, and every byte value in each place of a text of
// each layout; with LF and CR LF, and a line too long for the text. The
// texts each layout was made for are taken.
TEST(TextReadings, StampReadingGivesWhatDayOfTextAsGives) {
  const char* const formats[] = {"iso",
                                 "%Y-%m-%dT%H:%M:%S%z",
                                 "%Y-%m-%dT%H:%M:%S.%f%z",
                                 "%Y-%m-%d %H:%M:%S",
                                 "[%d/%m/%Y:%H:%M:%S %z]",
                                 "%Y%m%d%H%M%S"};
  const char* const years[] = {"1000", "2023", "2024", "9999"};
  const char* const months[] = {"00", "01", "02", "12", "13", "1x"};
  const char* const days[] = {"00", "01", "28", "29", "30", "31", "32"};
  const char* const hours[] = {"00", "19", "20", "23", "24", "29"};
  const char* const minutes[] = {"00", "30", "59"};
  const char* const offsets[] = {"+00:00", "+01:00", "-01:00", "+23:59", "-23:59",
                                 "+24:00", ",01:00", "+05:30", "-00:30", "+29:00"};
  for (const char* shown : formats) {
    const DateFormat written = compiledFormat(shown);
    const StampLayouts stamps = stampLayoutsOf(written);
    ASSERT_NE(stamps.count, 0u) << shown;
    for (const bool inUtc : {false, true}) {
      DateFormat format = written;
      format.inUtc = inUtc;
      for (std::size_t l = 0; l < stamps.count; ++l) {
        const StampLayout& layout = stamps.layouts[l];
        ASSERT_EQ(stamps.ofSize[layout.size], l + 1) << shown;
        // A text of the layout: its literal bytes, the lowest digit elsewhere.
        std::string base(layout.size, '0');
        for (std::size_t i = 0; i < layout.size; ++i) {
          base[i] = static_cast<char>(layout.shape[i / blockSize].lowest[i % blockSize]);
        }
        const auto with = [&layout](std::string text, const char* year, const char* month,
                                    const char* day, const char* hour, const char* minute,
                                    const char* offset) {
          text.replace(layout.yearAt, 4, year);
          text.replace(layout.monthAt, 2, month);
          text.replace(layout.dayAt, 2, day);
          if (layout.hourAt != StampLayout::none) text.replace(layout.hourAt, 2, hour);
          if (layout.minuteAt != StampLayout::none) text.replace(layout.minuteAt, 2, minute);
          if (layout.zone == StampZone::offset) text.replace(layout.zoneAt, 6, offset);
          return text;
        };
        std::vector<std::string> texts;
        for (const char* year : years) {
          for (const char* month : months) {
            for (const char* day : days) {
              for (const char* hour : hours) {
                for (const char* minute : minutes) {
                  for (const char* offset : offsets) {
                    texts.push_back(with(base, year, month, day, hour, minute, offset));
                    if (layout.zone != StampZone::offset) break;
                  }
                  if (layout.minuteAt == StampLayout::none) break;
                }
                if (layout.hourAt == StampLayout::none) break;
              }
            }
          }
        }
        const std::string plain = with(base, "2023", "12", "31", "23", "30", "-01:00");
        for (std::size_t at = 0; at < plain.size(); ++at) {
          for (int c = 0; c < 256; ++c) {
            std::string broken = plain;
            broken[at] = static_cast<char>(c);
            texts.push_back(broken);
          }
        }
        std::size_t dates = 0;  // texts of a day, and of those the ones taken
        std::size_t taken = 0;
        for (std::size_t t = 0; t < texts.size(); t += proofStride) {
          const std::string& text = texts[t];
          const bool date = dayOfTextAs(text, format) != 0;
          dates += date ? 1 : 0;
          for (const char* end : {"\n", "\r\n"}) {
            char window[windowSize + 1];
            std::memset(window, '7', sizeof window);
            std::memcpy(window, text.data(), text.size());
            std::memcpy(window + text.size(), end, std::strlen(end));
            // A LF in the text, a byte broken so, ends the line there.
            const std::size_t lf = std::string_view(window, windowSize).find('\n');
            const bool crlf = lf != 0 && window[lf - 1] == '\r';
            const std::string line(window, lf - crlf);
            for (const std::size_t maxLength : {layout.size - 1u, 1000u}) {
              const WindowLine found = stampLineInWindow(window, stamps, inUtc, maxLength);
              if (!found.found) continue;
              ASSERT_LE(line.size(), maxLength) << "\"" << line << "\" under " << shown;
              ASSERT_EQ(found.size, lf) << "\"" << line << "\" under " << shown;
              ASSERT_EQ(found.crlf, crlf) << "\"" << line << "\" under " << shown;
              ASSERT_EQ(found.day, dayOfTextAs(line, format))
                  << "\"" << line << "\" under " << shown << (inUtc ? " in UTC" : "");
              taken += date && line == text && end[0] == '\n' ? 1 : 0;
            }
          }
        }
        // The text the layout was made for is taken, and most of the others.
        const std::string own = with(base, "2023", "03", "07", "14", "30", "+01:00");
        const WindowLine found = stampLineInWindow(
            (own + "\n" + std::string(windowSize, '7')).data(), stamps, inUtc, own.size());
        EXPECT_TRUE(found.found && found.day == dayOfTextAs(own, format) && found.day != 0)
            << "\"" << own << "\" under " << shown;
        EXPECT_GT(4 * taken, 3 * dates) << shown << ", " << base;
      }
    }
  }
  // Formats whose texts have no common shapes of timestamps: a date alone,
  // whose commonest text is another's, and parts that no shape of digits
  // writes.
  for (const char* none :
       {"%Y-%m-%d", "%d %b %Y %H:%M", "%Y-%m-%d %I:%M %p", "%a %Y-%m-%dT%H:%M", "%e.%m.%Y %H:%M"}) {
    EXPECT_EQ(stampLayoutsOf(compiledFormat(none)).count, 0u) << none;
  }
}

// The commonest text of a format, where it has one, and the places of its
// fields; none where it names a month, where a literal digit follows a
// field that takes every digit there is, where a byte could be CSV's quote
// or no text, or where the text outgrows a block.
TEST(TextReadings, FindsTheCommonestTextOfAFormat) {
  const struct {
    const char* format;
    std::size_t size;  // 0: none
    std::size_t monthAt;
    std::size_t dayAt;
    std::size_t yearAt;
  } cases[] = {
      {"%Y-%m-%d", 10, 5, 8, 0},      {"%d.%m.%Y", 10, 3, 0, 6},   {"%Y%m%d", 8, 4, 6, 0},
      {"%m/%d/%Y", 10, 0, 3, 6},      {"[%d/%m/%Y]", 12, 4, 1, 7}, {"%Y-%m-%dT", 11, 5, 8, 0},
      {"%d %b %Y", 0, 0, 0, 0},       {"%Y-%m-%d\"", 0, 0, 0, 0},  {"%Y-%m-%d\t", 0, 0, 0, 0},
      {"%Y-%m-%dT00:00", 0, 0, 0, 0}, {"%m%d%Y0", 9, 0, 2, 4},  // %Y touches %d: four digits, then
                                                                // the literal
  };
  for (const auto& c : cases) {
    const CommonLayout layout = commonLayoutOf(compiledFormat(c.format));
    EXPECT_EQ(layout.size, c.size) << c.format;
    if (layout.size == 0) continue;
    EXPECT_EQ(layout.monthAt, c.monthAt) << c.format;
    EXPECT_EQ(layout.dayAt, c.dayAt) << c.format;
    EXPECT_EQ(layout.yearAt, c.yearAt) << c.format;
  }
  EXPECT_TRUE(sameLayout(commonLayoutOf(compiledFormat("%m/%d/%Y")), dateTextLayout));
  EXPECT_FALSE(sameLayout(commonLayoutOf(compiledFormat("%d/%m/%Y")), dateTextLayout));
  // Three fields between two literal bytes, and formats that have none.
  const ThreeFields dotted = threeFieldsOf(compiledFormat("%d.%m.%Y"));
  ASSERT_TRUE(dotted.valid);
  EXPECT_EQ(dotted.order[0], FormatPart::day);
  EXPECT_EQ(dotted.order[2], FormatPart::year);
  EXPECT_EQ(dotted.separators[1], '.');
  for (const char* none : {"%Y%m%d", "%d %b %Y", "[%d.%m.%Y]", "%d..%m.%Y", "%d.%m%Y"}) {
    EXPECT_FALSE(threeFieldsOf(compiledFormat(none)).valid) << none;
  }
  // The formats the readings know in advance are the ones the user writes.
  EXPECT_TRUE(sameFormat(compiledFormat("%Y-%m-%d"), isoFormat));
  EXPECT_FALSE(sameFormat(compiledFormat("%Y-%m-%d "), isoFormat));
  EXPECT_FALSE(sameFormat(compiledFormat("%Y/%m/%d"), isoFormat));
}

// The commonest shape of a format takes exactly its bytes: every byte value
// in each place of a line, against the shape written out by hand (N a
// digit but 0, D a digit, any other byte itself); and on its whole shape
// the day read off its bytes is what dayOfTextAs gives, for every month and
// day text 00 to 99 crossed with years that end in every two digits.
TEST(TextReadings, CommonTextOfAFormatGivesWhatDayOfTextAsGives) {
  const struct {
    const char* format;
    const char* shape;
    std::string (*text)(const std::string& month, const std::string& day, const std::string& year);
  } cases[] = {
      {"%Y-%m-%d", "NDDD-DD-DD", [](auto& m, auto& d, auto& y) { return y + "-" + m + "-" + d; }},
      {"%d.%m.%Y", "DD.DD.NDDD", [](auto& m, auto& d, auto& y) { return d + "." + m + "." + y; }},
      {"%Y%m%d", "NDDDDDDD", [](auto& m, auto& d, auto& y) { return y + m + d; }},
  };
  for (const auto& c : cases) {
    const CommonLayout layout = commonLayoutOf(compiledFormat(c.format));
    ASSERT_NE(layout.size, 0u) << c.format;
    const std::string line = c.text("03", "01", "2000") + "\n";
    const std::string shape = c.shape;
    for (std::size_t at = 0; at < blockSize; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        const std::array<char, blockSize> bytes = blockWithByte(line, at, byte);
        const char* const block = bytes.data();
        const bool digit = byte >= '0' && byte <= '9';
        bool expected = true;
        if (at < shape.size()) {
          expected = shape[at] == 'N'   ? digit && byte != '0'
                     : shape[at] == 'D' ? digit
                                        : byte == shape[at];
        } else if (at == shape.size()) {
          expected = byte == '\n';
        }
        ASSERT_EQ(hasShape(block, layout.lineShapes[0]), expected)
            << c.format << ": byte " << byte << " at " << at;
      }
    }
    const DateFormat format = compiledFormat(c.format);
    std::size_t dates = 0;
    for (const char* year : {"1000", "1996", "2000", "2001", "2002", "2003", "9999", "1910"}) {
      for (int month = 0; month <= 99; ++month) {
        for (int day = 0; day <= 99; ++day) {
          const auto two = [](int value) {
            return std::string{static_cast<char>('0' + value / 10),
                               static_cast<char>('0' + value % 10)};
          };
          const std::string text = c.text(two(month), two(day), year);
          char block[blockSize];
          std::memset(block, '7', sizeof block);
          std::memcpy(block, text.data(), text.size());
          ASSERT_TRUE(hasShape(block, layout.textShape)) << text;
          const std::int32_t expected = dayOfTextAs(text, format);
          ASSERT_EQ(dayOfCommonText(block, layout), expected) << text << " under " << c.format;
          dates += expected != 0 ? 1 : 0;
        }
      }
    }
    // 1000, 1996 and 2000 are leap years here; 1000 only in this calendar.
    EXPECT_EQ(dates, 8u * 365 + 3) << c.format;
  }
}

// Under formats tried in turn, a line is taken off one mask
// (lineAroundYearInTurn) by the first format of three fields that gives it
// a day where those before it give none, and what takeLineInWindow gives is
// what dayOfTextAs gives under the first format that gives a day: lists
// whose formats share a separator or not, put the year first or last, or
// start with a format of no three fields; months and days of none to three
// digits crossed with years of every residue, a leading zero, three and
// five digits and a sign, with LF and CR LF.
TEST(TextReadings, LineAroundYearInTurnGivesWhatTheFormatsInTurnGive) {
  const std::vector<std::vector<const char*>> lists = {
      {"%Y-%m-%d", "%d.%m.%Y", "%m/%d/%Y"},
      {"%m/%d/%Y", "%d/%m/%Y"},
      {"%d.%m.%Y", "%Y.%m.%d"},
      {"%d %b %Y", "%m/%d/%Y"},
      {"%m-%d-%Y", "%Y-%m-%d", "%d/%m/%Y"},
  };
  const char* const separators[] = {"/", ".", "-", " "};
  std::vector<std::string> fields = {"",   "123", "1",  "7",  "0",  "00", "01", "09",
                                     "12", "13",  "28", "29", "31", "32", "99"};
  std::vector<std::string> years = {"0999", "0000", "10000", "999", "-2000", "1000", "9999"};
  for (int year = 2000; year < 2004; ++year) years.push_back(std::to_string(year));
  std::vector<std::string> texts;
  for (const std::string& year : years) {
    for (const std::string& a : fields) {
      for (const std::string& b : fields) {
        for (const char* first : separators) {
          for (const char* second : separators) {
            texts.push_back(a + first + b + second + year);
            texts.push_back(year + first + a + second + b);
          }
        }
      }
    }
  }
  std::size_t quick = 0;
  for (const auto& list : lists) {
    std::vector<DateFormat> formats;
    for (const char* format : list) formats.push_back(compiledFormat(format));
    std::vector<FormatReading> readings;
    for (const DateFormat& format : formats) readings.push_back(formatReadingOf(&format));
    const AlternativesJudge judge{readings.data(), readings.size()};
    for (std::size_t t = 0; t < texts.size(); t += proofStride) {
      const std::string& text = texts[t];
      std::int32_t expected = 0;
      for (const DateFormat& format : formats) {
        if ((expected = dayOfTextAs(text, format)) != 0) break;
      }
      for (const char* end : {"\n", "\r\n"}) {
        char window[windowSize];
        std::memset(window, '7', sizeof window);
        const std::string line = text + end;
        std::memcpy(window, line.data(), line.size());
        const WindowLine inTurn =
            lineAroundYearInTurn(window, digitsOfBlock(window), readings.data(), readings.size());
        if (inTurn.found) {
          ++quick;
          ASSERT_EQ(inTurn.size, line.size() - 1) << text << " under " << list[0] << "...";
          ASSERT_EQ(inTurn.day, expected) << text << " under " << list[0] << "...";
        }
        WindowLine taken;
        ASSERT_TRUE(
            takeLineInWindow(window, judge, 1000,
                             [&taken](const WindowLine& found, std::size_t) { taken = found; }));
        ASSERT_EQ(taken.size, line.size() - 1) << text;
        ASSERT_EQ(taken.day, expected) << text << " under " << list[0] << "...";
      }
    }
  }
  EXPECT_GT(quick, 2000u / proofStride);
}

// A line of three fields around a four-digit year is found and judged as
// the long way finds and judges it, on every line it takes: month and day
// texts of one and two digits, and of none and three, crossed with years
// of every residue and a leading zero, either line end, and any byte in
// place of each of a few such lines'. It takes every line of that shape,
// and no line a byte breaks.
TEST(TextReadings, LineAroundYearGivesWhatDayOfTextAsGives) {
  const struct {
    const char* format;
    std::string (*line)(const std::string& month, const std::string& day, const std::string& year);
  } layouts[] = {
      {"%m/%d/%Y", [](auto& m, auto& d, auto& y) { return m + "/" + d + "/" + y; }},
      {"%d.%m.%Y", [](auto& m, auto& d, auto& y) { return d + "." + m + "." + y; }},
      {"%Y-%m-%d", [](auto& m, auto& d, auto& y) { return y + "-" + m + "-" + d; }},
      {"%Y/%d/%m", [](auto& m, auto& d, auto& y) { return y + "/" + d + "/" + m; }},
      {"%d/%m-%Y", [](auto& m, auto& d, auto& y) { return d + "/" + m + "-" + y; }},
  };
  std::vector<std::string> fields = {"", "123"};
  for (int value = 0; value <= 9; ++value) fields.push_back(std::to_string(value));
  for (int value = 0; value <= 99; ++value) {
    fields.push_back({static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)});
  }
  std::size_t taken = 0;
  for (const auto& layout : layouts) {
    const DateFormat format = compiledFormat(layout.format);
    const ThreeFields three = threeFieldsOf(format);
    ASSERT_TRUE(three.valid) << layout.format;
    // What the long way gives a line, with `filler` after it.
    const auto check = [&](const std::string& text, const std::string& end, char filler) {
      char window[windowSize];
      std::memset(window, filler, sizeof window);
      const std::string line = text + end;
      std::memcpy(window, line.data(), std::min(line.size(), sizeof window));
      const WindowLine quick = lineAroundYear(window, digitsOfBlock(window), three);
      if (!quick.found) return false;
      EXPECT_EQ(quick.size, text.size() + end.size() - 1) << text << " under " << layout.format;
      EXPECT_EQ(quick.crlf, end == "\r\n") << text;
      EXPECT_EQ(quick.day, dayOfTextAs(text, format)) << text << " under " << layout.format;
      return true;
    };
    std::vector<std::string> years = {"0999", "0000", "10000", "999", "-2000"};
    for (int year = 1996; year < 2004; ++year) years.push_back(std::to_string(year));
    for (const char* year : {"1000", "1900", "2100", "9999", "1910"}) years.push_back(year);
    for (std::size_t y = 0; y < years.size(); y += proofStride) {
      for (const std::string& month : fields) {
        for (const std::string& day : fields) {
          const std::string text = layout.line(month, day, years[y]);
          const bool shape = month.size() - 1 < 2 && day.size() - 1 < 2 && years[y].size() == 4 &&
                             years[y][0] != '0';
          for (const char* end : {"\n", "\r\n"}) {
            for (const char filler : {'7', '\n'}) {
              const bool found = check(text, end, filler);
              ASSERT_EQ(found, shape) << text << " under " << layout.format;
              taken += found;
            }
          }
        }
      }
    }
    // Any byte in place of each of the line's bytes, its CR and its LF.
    for (const std::string& text : {layout.line("3", "7", "2023"), layout.line("12", "31", "2024"),
                                    layout.line("02", "9", "1900")}) {
      for (const std::string end : {"\n", "\r\n"}) {
        const std::string line = text + end;
        for (std::size_t at = 0; at < line.size(); ++at) {
          for (int byte = 0; byte < 256; ++byte) {
            std::string broken = line;
            broken[at] = static_cast<char>(byte);
            const std::size_t lf = broken.find('\n');
            if (lf == std::string::npos) {
              EXPECT_FALSE(check(broken, "", '7')) << layout.format << ": byte " << byte;
              continue;
            }
            const bool cr = lf != 0 && broken[lf - 1] == '\r';
            check(broken.substr(0, lf - cr), cr ? "\r\n" : "\n", '7');
          }
        }
      }
    }
  }
  EXPECT_GT(taken, 100000u / proofStride);
  // Hand-checked: 1900 is a leap year here; February 29 of 2001 is no date.
  const ThreeFields us = threeFieldsOf(compiledFormat("%m/%d/%Y"));
  for (const auto& [line, size, day] : {std::tuple{"3/7/2023\n", 8u, 66},
                                        {"12/31/2024\r\n", 11u, 366},
                                        {"2/29/1900\n", 9u, 60},
                                        {"2/29/2001\n", 9u, 0}}) {
    char window[windowSize] = {};
    std::memcpy(window, line, std::strlen(line));
    const WindowLine quick = lineAroundYear(window, digitsOfBlock(window), us);
    EXPECT_TRUE(quick.found) << line;
    EXPECT_EQ(quick.size, size) << line;
    EXPECT_EQ(quick.day, day) << line;
  }
}

}  // namespace
