// The library's functions, as a program calls them through <ordivex/ordivex.h>.

#include "ordivex/ordivex.h"

#include "date_format.h"
#include "date_text.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

int dayOf(const std::string& text) { return ordivexDayOfText(text.data(), text.size()); }

std::string reasonOf(const std::string& text) {
  char out[256];
  const std::size_t size = ordivexReason(text.data(), text.size(), out, sizeof out);
  EXPECT_EQ(std::strlen(out), size) << text;
  return out;
}

TEST(Library, JudgesATextAsTheOneDateProgram) {
  EXPECT_EQ(dayOf("03/01/2000"), 61);
  EXPECT_EQ(dayOf("12/31/-1"), 366);
  EXPECT_EQ(dayOf("02/29/1900"), 60);
  EXPECT_EQ(dayOf("02/29/2001"), 0);
  EXPECT_EQ(dayOf("3/1/2000"), 0);
  EXPECT_EQ(dayOf("03/01/2000\0"s), 0);
  EXPECT_EQ(dayOf(""), 0);
  EXPECT_EQ(ordivexDayOfText(nullptr, 0), 0);
  EXPECT_EQ(reasonOf("02/30/2000"), "February has 29 days");
  EXPECT_EQ(reasonOf("3/1/2000"), "not of the form mm/dd/year, with two-digit month and day");
  EXPECT_EQ(reasonOf(""), "an empty line");
  EXPECT_EQ(reasonOf("03/01/2000"), "");
  EXPECT_STREQ(ordivexVersion(), "1.2.0");
}

// A reason is written as snprintf writes: cut to the room, always ended by
// a NUL where there is room, and its whole size returned.
TEST(Library, WritesAReasonAsSnprintfDoes) {
  const std::string text = "02/30/2000";  // "February has 29 days", 20 bytes
  char out[32];
  for (std::size_t room = 0; room <= 22; ++room) {
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(ordivexReason(text.data(), text.size(), out, room), 20u) << room;
    if (room == 0) {
      EXPECT_EQ(out[0], 'x');
    } else {
      EXPECT_EQ(std::string(out), std::string("February has 29 days").substr(0, room - 1)) << room;
    }
    EXPECT_EQ(out[room], 'x') << "nothing past the room, " << room;
  }
  EXPECT_EQ(ordivexReason(text.data(), text.size(), nullptr, 0), 20u);
}

TEST(Library, JudgesATextUnderAFormat) {
  EXPECT_EQ(ordivexDayOfTextAs("2023-03-07", 10, "%Y-%m-%d"), 66);
  EXPECT_EQ(ordivexDayOfTextAs("3/7/2023", 8, "%m/%d/%Y"), 66);
  EXPECT_EQ(ordivexDayOfTextAs("0000-01-01", 10, "%Y-%m-%d"), 0);
  EXPECT_EQ(ordivexDayOfTextAs("07.03.23", 8, "%d.%m.%y"), -1);
  EXPECT_EQ(ordivexDayOfTextAs("07.03.2023", 10, nullptr), -1);
  char out[128];
  ordivexReasonAs("07/03/2023", 10, "%d.%m.%Y", out, sizeof out);
  EXPECT_STREQ(out, "not of the form %d.%m.%Y: no \".\" after the day");
  ordivexReasonAs("07.03.23", 8, "%d.%m.%y", out, sizeof out);
  EXPECT_STREQ(out, "not a format: %y is a year of two digits, whose century is unsaid; use %Y");
  EXPECT_EQ(ordivexReasonAs("2023-03-07", 10, "%Y-%m-%d", out, sizeof out), 0u);
  EXPECT_STREQ(out, "");
  ordivexReasonAs("2023-03-07", 10, nullptr, out, sizeof out);  // a null format is none
  EXPECT_STREQ(out, "not a format: no %Y");
  // A month's name, then a letter of the format; a format that would join
  // lines, or whose digit a field would take.
  EXPECT_EQ(ordivexDayOfTextAs("7 Marcha 2023", 13, "%d %Ba %Y"), 66);
  EXPECT_EQ(ordivexDayOfTextAs("13\n12\n2000", 10, "%d\n%m\n%Y"), -1);
  ordivexReasonAs("13\n12\n2000", 10, "%d\n%m\n%Y", out, sizeof out);
  EXPECT_STREQ(out, "not a format: a line feed or carriage return: a date lies within one line");
  EXPECT_EQ(ordivexDayOfTextAs("24-119999", 9, "%d-%m1%Y"), -1);
  // Timestamps, under their directives or "iso"; the date as written.
  EXPECT_EQ(ordivexDayOfTextAs("2023-01-01T00:30:00+01:00", 25, "iso"), 1);
  EXPECT_EQ(ordivexDayOfTextAs("2023-03-07 14:30:00.25Z", 23, "%F %T.%f%z"), 66);
  EXPECT_EQ(ordivexDayOfTextAs("2023-03-07 24:30:00Z", 20, "%F %T%z"), 0);
  EXPECT_EQ(ordivexDayOfTextAs("3/7/23", 6, "%m/%d/%Y"), 0);
  ordivexReasonAs("2023-03-07T24:30", 16, "iso", out, sizeof out);
  EXPECT_STREQ(out, "the hour is 24: at most 23");
}

// A compiled format: the same answers and reasons as the format's text
// gives the ...As calls, in a copy of it too, and a format that is none,
// or a value never compiled, answers as a format that is none.
TEST(Library, CompiledFormatsAnswerAsTheirText) {
  const char* const formats[] = {"%Y-%m-%d", "%m/%d/%Y",  "%d.%m.%Y",  "%Y%m%d",
                                 "%d %b %Y", "%B %d, %Y", "[%Y|%m|%d]"};
  const char* const texts[] = {
      "2023-03-07",        "2000-02-29", "2001-02-29",  "-1-12-31",   "0-01-01",
      "3/7/2023",          "03/07/2023", "12/31/-1",    "07.03.2023", "29.02.1900",
      "20230307",          "2023037",    "7 Mar 2023",  "07 mar -5",  "March 7, 2023",
      "May 31, 999999999", "[2023|3|7]", "[2023|3|7]x", "",           "2023-03-07\n",
      "1000000000-01-01",  "2023-3-7"};
  for (const char* format : formats) {
    ordivexFormat compiled;
    ASSERT_EQ(ordivexFormatCompile(format, &compiled), 0) << format;
    const ordivexFormat copy = compiled;
    for (const char* text : texts) {
      const std::size_t size = std::strlen(text);
      const int day = ordivexDayOfTextAs(text, size, format);
      EXPECT_EQ(ordivexDayOfTextWith(text, size, &compiled), day) << format << " " << text;
      EXPECT_EQ(ordivexDayOfTextWith(text, size, &copy), day) << format << " " << text;
      char as[256], with[256];
      const std::size_t asSize = ordivexReasonAs(text, size, format, as, sizeof as);
      EXPECT_EQ(ordivexReasonWith(text, size, &copy, with, sizeof with), asSize) << text;
      EXPECT_STREQ(with, as) << format << " " << text;
    }
  }
  ordivexFormat iso;
  ASSERT_EQ(ordivexFormatCompile("%Y-%m-%d", &iso), 0);
  EXPECT_EQ(ordivexDayOfTextWith("2023-03-07", 10, &iso), 66);
  EXPECT_EQ(ordivexDayOfTextWith("2000-12-31", 10, &iso), 366);
  EXPECT_EQ(ordivexDayOfTextWith(nullptr, 4, &iso), 0);
  EXPECT_EQ(ordivexFormatCompile("%Y-%m-%d", nullptr), 0);

  // Formats that are none: each call says so, and the reason tells why, as
  // ordivexReasonAs tells it, whatever was in the value before.
  for (const char* format : {"%d.%m.%y", "%m/%d", "%Y-%m-%d %m", "%d\n%m\n%Y", "%q%Y", "%",
                             static_cast<const char*>(nullptr)}) {
    ordivexFormat none = iso;
    EXPECT_EQ(ordivexFormatCompile(format, &none), ORDIVEX_NO_FORMAT) << format;
    EXPECT_EQ(ordivexFormatCompile(format, nullptr), ORDIVEX_NO_FORMAT) << format;
    EXPECT_EQ(ordivexDayOfTextWith("2023-03-07", 10, &none), ORDIVEX_NO_FORMAT) << format;
    std::uint16_t days[2] = {7, 7};
    EXPECT_EQ(ordivexDaysOfLinesWith("2023-03-07\n", 11, &none, days, 2), ORDIVEX_NO_FORMAT_LINES);
    EXPECT_EQ(days[0], 7);
    char as[256], with[256];
    const std::size_t asSize = ordivexReasonAs("2023-03-07", 10, format, as, sizeof as);
    EXPECT_EQ(ordivexReasonWith("2023-03-07", 10, &none, with, sizeof with), asSize);
    EXPECT_STREQ(with, as);
  }
  char out[128];
  ordivexFormat zeros = {};
  for (const ordivexFormat* none :
       {static_cast<const ordivexFormat*>(nullptr), static_cast<const ordivexFormat*>(&zeros)}) {
    EXPECT_EQ(ordivexDayOfTextWith("2023-03-07", 10, none), ORDIVEX_NO_FORMAT);
    EXPECT_EQ(ordivexDaysOfLinesWith("2023-03-07\n", 11, none, nullptr, 0),
              ORDIVEX_NO_FORMAT_LINES);
    ordivexReasonWith("2023-03-07", 10, none, out, sizeof out);
    EXPECT_STREQ(out, "not a format: no %Y");
  }
  ordivexFormat twice;
  ordivexFormatCompile("%Y-%m-%d %m", &twice);
  ordivexReasonWith("x", 1, &twice, out, sizeof out);
  EXPECT_STREQ(out, "not a format: %m names the month a second time");
  // A reason under a long format shows its first bytes.
  ordivexFormat longFormat;
  const std::string longText = "%Y-%m-%d" + std::string(100, 'x');
  ASSERT_EQ(ordivexFormatCompile(longText.c_str(), &longFormat), 0);
  char as[512], with[512];
  ordivexReasonAs("2023", 4, longText.c_str(), as, sizeof as);
  ordivexReasonWith("2023", 4, &longFormat, with, sizeof with);
  EXPECT_STREQ(with, as);
}

// Dates as numbers: the bounds of the calendar, no year 0, the leap years
// on both sides of it, and any int at all in each place.
TEST(Library, DayOfDateJudgesNumbers) {
  struct Case {
    std::int32_t year, month, day;
    int expected;
  };
  const Case cases[] = {
      {2000, 3, 1, 61},
      {2001, 3, 1, 60},
      {1900, 2, 29, 60},
      {2001, 2, 29, 0},
      {2000, 12, 31, 366},
      {1999, 12, 31, 365},
      {-1, 12, 31, 366},
      {-1, 2, 29, 60},
      {-5, 2, 29, 60},
      {-4, 2, 29, 0},
      {-2, 12, 31, 365},
      {4, 2, 29, 60},
      {1, 1, 1, 1},
      {0, 1, 1, 0},
      {0, 2, 29, 0},
      {999999999, 12, 31, 365},
      {1000000000, 1, 1, 0},
      {-999999999, 1, 1, 1},
      {-999999999, 12, 31, 365},
      {-999999997, 12, 31, 366},
      {-1000000000, 1, 1, 0},
      {2000, 0, 1, 0},
      {2000, 13, 1, 0},
      {2000, 4, 31, 0},
      {2000, 4, 30, 121},
      {2000, 1, 0, 0},
      {2000, 1, 32, 0},
      {2000, -1, 1, 0},
      {2000, 1, -1, 0},
      {INT32_MAX, 1, 1, 0},
      {INT32_MIN, 1, 1, 0},
      {2000, INT32_MIN, 1, 0},
      {2000, INT32_MAX, 1, 0},
      {2000, 1, INT32_MIN, 0},
      {2000, 1, INT32_MAX, 0},
      {2000, 2, 30, 0},
      {1904, 2, 29, 60},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ordivexDayOfDate(c.year, c.month, c.day), c.expected)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

// A null text is an empty one, whatever its size, in every call; a null
// buffer of lines has none, unless the format is none.
// Which date a day of a year is: each month's first and last days in a
// leap and a common year, before year 1 too, and the bounds; no date where
// the year has no such day, or is none.
TEST(Library, DateOfDayNamesTheMonthAndTheDay) {
  const struct {
    std::int32_t year;
    std::int32_t day;
    int status;
    std::int32_t month;
    std::int32_t dayOfMonth;
  } cases[] = {
      {2023, 1, 0, 1, 1},         {2023, 59, 0, 2, 28},      {2023, 60, 0, 3, 1},
      {2023, 66, 0, 3, 7},        {2023, 365, 0, 12, 31},    {2023, 366, -1, 0, 0},
      {2024, 60, 0, 2, 29},       {2024, 61, 0, 3, 1},       {2024, 366, 0, 12, 31},
      {1900, 60, 0, 2, 29},       {1900, 366, 0, 12, 31},    {-1, 60, 0, 2, 29},
      {-1, 366, 0, 12, 31},       {-2, 60, 0, 3, 1},         {-2, 366, -1, 0, 0},
      {-44, 74, 0, 3, 15},        {-45, 366, 0, 12, 31},     {2023, 0, -1, 0, 0},
      {2023, -1, -1, 0, 0},       {0, 1, -1, 0, 0},          {999999999, 365, 0, 12, 31},
      {999999999, 366, -1, 0, 0}, {1000000000, 1, -1, 0, 0}, {-999999999, 1, 0, 1, 1},
      {-1000000000, 1, -1, 0, 0}, {INT32_MIN, 1, -1, 0, 0},  {2023, INT32_MAX, -1, 0, 0},
  };
  for (const auto& c : cases) {
    std::int32_t month = 99;
    std::int32_t dayOfMonth = 99;
    EXPECT_EQ(ordivexDateOfDay(c.year, c.day, &month, &dayOfMonth), c.status)
        << c.year << " " << c.day;
    EXPECT_EQ(month, c.month) << c.year << " " << c.day;
    EXPECT_EQ(dayOfMonth, c.dayOfMonth) << c.year << " " << c.day;
  }
  EXPECT_EQ(ordivexDateOfDay(2023, 66, nullptr, nullptr), 0);
  EXPECT_EQ(ordivexDateOfDay(2023, 366, nullptr, nullptr), -1);
  // Every day of a common and a leap year, on each side of year 1: the
  // days follow one another, and each is the day its date text names.
  const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (const auto& [year, leap] : {std::pair{2023, false}, {2024, true}, {-1, true}, {-2, false}}) {
    std::int32_t day = 0;
    for (std::int32_t month = 1; month <= 12; ++month) {
      const int days = monthDays[month - 1] + (leap && month == 2 ? 1 : 0);
      for (std::int32_t dayOfMonth = 1; dayOfMonth <= days; ++dayOfMonth) {
        ++day;
        std::int32_t gotMonth = 0;
        std::int32_t gotDay = 0;
        ASSERT_EQ(ordivexDateOfDay(year, day, &gotMonth, &gotDay), 0) << year << " " << day;
        ASSERT_EQ(gotMonth, month) << year << " " << day;
        ASSERT_EQ(gotDay, dayOfMonth) << year << " " << day;
        char text[32];
        const int size = std::snprintf(text, sizeof text, "%d-%d-%d", year, month, dayOfMonth);
        ASSERT_EQ(ordivexDayOfTextAs(text, static_cast<std::size_t>(size), "%Y-%m-%d"), day);
      }
    }
    EXPECT_EQ(ordivexDateOfDay(year, day + 1, nullptr, nullptr), -1) << year;
  }
}

TEST(Library, TakesNullTextsAsEmptyOnes) {
  char out[64];
  std::uint16_t days[4] = {7, 7, 7, 7};
  for (const std::size_t size : {std::size_t{0}, std::size_t{5}}) {
    EXPECT_EQ(ordivexDayOfText(nullptr, size), 0) << size;
    EXPECT_EQ(ordivexReason(nullptr, size, out, sizeof out), 13u) << size;
    EXPECT_STREQ(out, "an empty line");
    EXPECT_EQ(ordivexDayOfTextAs(nullptr, size, "%Y-%m-%d"), 0) << size;
    EXPECT_EQ(ordivexReasonAs(nullptr, size, "%Y-%m-%d", out, sizeof out), 13u) << size;
    EXPECT_STREQ(out, "an empty line");
    EXPECT_EQ(ordivexDaysOfLines(nullptr, size, days, 4), 0u) << size;
    EXPECT_EQ(ordivexDaysOfLinesAs(nullptr, size, "%Y-%m-%d", days, 4), 0u) << size;
    EXPECT_EQ(ordivexDaysOfLinesAs(nullptr, size, "%y", days, 4), SIZE_MAX) << size;
  }
  EXPECT_EQ(ordivexDaysOfLinesAs("2000-03-01\n", 11, nullptr, days, 4), SIZE_MAX);
  EXPECT_EQ(days[0], 7);
  // A date's reason is empty, and written so.
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(ordivexReason("03/01/2000", 10, out, sizeof out), 0u);
  EXPECT_EQ(out[0], '\0');
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(ordivexReasonAs("2000-03-01", 10, "%Y-%m-%d", out, sizeof out), 0u);
  EXPECT_EQ(out[0], '\0');
}

// The lines of a buffer and the day that ordivexDayOfText, or
// ordivexDayOfTextAs under `format`, gives each: lines end at a LF, less a
// CR before it, and a last one without a LF counts.
std::vector<std::uint16_t> daysOneByOne(const std::string& bytes, const char* format) {
  std::vector<std::uint16_t> days;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t lf = bytes.find('\n', at);
    if (lf == std::string::npos) lf = bytes.size();
    std::size_t size = lf - at;
    if (lf < bytes.size() && size != 0 && bytes[lf - 1] == '\r') --size;
    const int day = format == nullptr ? ordivexDayOfText(bytes.data() + at, size)
                                      : ordivexDayOfTextAs(bytes.data() + at, size, format);
    days.push_back(static_cast<std::uint16_t>(day));
    at = lf + 1;
  }
  return days;
}

std::vector<std::uint16_t> daysOfLines(const std::string& bytes, const char* format,
                                       std::size_t size) {
  std::vector<std::uint16_t> days(bytes.size() + 1, 9999);
  const std::size_t lines =
      format == nullptr
          ? ordivexDaysOfLines(bytes.data(), size, days.data(), days.size())
          : ordivexDaysOfLinesAs(bytes.data(), size, format, days.data(), days.size());
  EXPECT_LE(lines, days.size());
  days.resize(lines);
  if (format != nullptr) {  // and so does the format compiled
    ordivexFormat compiled;
    EXPECT_EQ(ordivexFormatCompile(format, &compiled), 0);
    std::vector<std::uint16_t> with(bytes.size() + 1, 9999);
    with.resize(ordivexDaysOfLinesWith(bytes.data(), size, &compiled, with.data(), with.size()));
    EXPECT_EQ(with, days) << format;
  }
  return days;
}

// The lines of the fast readings' tests: months and days of every kind
// crossed with years of each leap rule, sign and bound, runs of the
// commonest text, CR LF, empty lines, and lines longer than a window;
// written as `format` lays them out (nullptr: mm/dd/year).
std::string manyLines(const char* format) {
  const std::string layout = format == nullptr ? "%m/%d/%Y" : format;
  const auto text = [&layout](const std::string& month, const std::string& day,
                              const std::string& year) {
    std::string out;
    for (std::size_t i = 0; i < layout.size(); ++i) {
      if (layout[i] != '%') {
        out += layout[i];
        continue;
      }
      const char letter = layout[++i];
      out += letter == 'Y' ? year : letter == 'd' ? day : month;
    }
    return out;
  };
  const bool names = layout.find("%b") != std::string::npos;
  const char* const months[] = {"00", "01", "02", "09", "12", "13", "1", "x1", ""};
  const char* const named[] = {"", "jan", "Feb", "SEP", "Dec", "Foo", "Ja", "x", ""};
  const char* const days[] = {"00", "01", "09", "29", "30", "31", "1", "x1", ""};
  const char* const years[] = {"2000",      "2001",       "1900",
                               "-1",        "-4",         "0",
                               "999999999", "1000000000", "0000000000000000000000002000"};
  std::string bytes;
  int count = 0;
  for (std::size_t m = 0; m < std::size(months); ++m) {
    for (const char* day : days) {
      for (const char* year : years) {
        bytes += text(names ? named[m] : months[m], day, year) + (++count % 3 == 0 ? "\r\n" : "\n");
      }
    }
  }
  for (int i = 0; i < 9; ++i) bytes += text(names ? "Feb" : "02", "29", "2024") + "\n";
  return bytes + "\n\r\n" + std::string(100, '7') + "\n" + text(names ? "Mar" : "03", "07", "2023");
}

// ordivexDaysOfLines gives what ordivexDayOfText gives line by line, and so
// does ordivexDaysOfLinesAs what ordivexDayOfTextAs gives: on many lines of
// every kind, and on every prefix of a buffer of runs, a line longer than a
// window, CR LF and a last line without LF, cut anywhere.
TEST(Library, DaysOfLinesGiveWhatTheTextsGiveAtEveryCut) {
  for (const char* format :
       {static_cast<const char*>(nullptr), "%m/%d/%Y", "%Y-%m-%d", "%Y %b %d"}) {
    const std::string bytes = manyLines(format);
    const std::vector<std::uint16_t> whole = daysOfLines(bytes, format, bytes.size());
    ASSERT_EQ(whole, daysOneByOne(bytes, format)) << (format ? format : "mm/dd/year");
    std::size_t dates = 0;
    for (const std::uint16_t day : whole) dates += day != 0 ? 1 : 0;
    EXPECT_GT(dates, 100u) << (format ? format : "mm/dd/year");
  }
  for (const char* format : {static_cast<const char*>(nullptr), "%Y-%m-%d"}) {
    const bool iso = format != nullptr;
    const std::string date = iso ? "2000-03-01" : "03/01/2000";
    std::string bytes;
    for (int i = 0; i < 6; ++i) bytes += date + "\n";
    // A line longer than a window, ending in CR LF: cut between them, its
    // CR is its own.
    const std::string longDate =
        iso ? "0000000000000000000000000000001-01-01" : "01/01/0000000000000000000000000000001";
    bytes += date + "\r\n" + date + "\r\n" + std::string(40, '0') + "\n\n" +
             (iso ? "-1-12-31\r\n" : "12/31/-1\r\n") + longDate + "\r\n";
    for (int i = 0; i < 5; ++i) bytes += date + "\r\n";
    bytes += date;
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      ASSERT_EQ(daysOfLines(bytes, format, cut), daysOneByOne(bytes.substr(0, cut), format))
          << "cut at " << cut << (iso ? ", ISO" : "");
    }
  }
}

// At most `room` days are written, and the number of lines is returned.
TEST(Library, DaysOfLinesWriteNoMoreThanTheRoom) {
  const std::string bytes = "03/01/2000\n12/31/-1\r\nx\n02/29/2000";
  std::uint16_t days[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(ordivexDaysOfLines(bytes.data(), bytes.size(), days, 2), 4u);
  EXPECT_EQ(days[0], 61);
  EXPECT_EQ(days[1], 366);
  EXPECT_EQ(days[2], 7);
  EXPECT_EQ(ordivexDaysOfLines(bytes.data(), bytes.size(), days, 6), 4u);
  EXPECT_EQ(days[2], 0);
  EXPECT_EQ(days[3], 60);
  EXPECT_EQ(days[4], 7);
  EXPECT_EQ(ordivexDaysOfLines(bytes.data(), 0, days, 6), 0u);
  EXPECT_EQ(ordivexDaysOfLines(nullptr, 0, nullptr, 0), 0u);
  EXPECT_EQ(ordivexDaysOfLines("\n", 1, days, 6), 1u);
  EXPECT_EQ(ordivexDaysOfLinesAs(bytes.data(), bytes.size(), "%y", days, 6), SIZE_MAX);
}

// The texts of manyLines, each line as one text with its CR, beside texts
// that hold a LF, a NUL or a CR, and the prefixes of a date with a long
// year at every size from 0 to past a window (every way a text is copied).
std::vector<std::string> manyTexts(const char* format) {
  const std::string lines = manyLines(format);
  std::vector<std::string> texts;
  for (std::size_t at = 0; at <= lines.size();) {
    std::size_t lf = lines.find('\n', at);
    if (lf == std::string::npos) lf = lines.size();
    texts.push_back(lines.substr(at, lf - at));
    at = lf + 1;
  }
  const std::string date = format == nullptr ? "03/01/2000" : texts.back();
  for (const std::string& odd : {date + "\n", date + "\r", "\n" + date, date + "\0"s, date + " "}) {
    texts.push_back(odd);
  }
  const std::string longDate = format == nullptr || std::strcmp(format, "%m/%d/%Y") == 0
                                   ? "12/31/-00000000000000000000000000000001"
                                   : "-00000000000000000000000000000001-12-31";
  for (std::size_t size = 0; size <= longDate.size(); ++size)
    texts.push_back(longDate.substr(0, size));
  for (std::size_t size = 0; size <= longDate.size(); ++size)
    texts.push_back(longDate.substr(longDate.size() - size));
  // Short texts last, where no window from them fits in the bytes.
  for (const std::string& last : {date, date.substr(0, 5), date, std::string(), date}) {
    texts.push_back(last);
  }
  return texts;
}

// What ordivexDayOfText, or ordivexDayOfTextAs under `format`, gives a text.
std::uint16_t dayOneByOne(const std::string& text, const char* format) {
  const int day = format == nullptr ? ordivexDayOfText(text.data(), text.size())
                                    : ordivexDayOfTextAs(text.data(), text.size(), format);
  return static_cast<std::uint16_t>(day);
}

// Bytes that end right before a page that cannot be read, so that a read
// past them stops the test in every build.
class GuardedBytes {
 public:
  explicit GuardedBytes(const std::string& bytes) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    size_ = (bytes.size() + page - 1) / page * page + page;
    void* const mapped =
        mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(mapped, MAP_FAILED);
    map_ = static_cast<char*>(mapped);
    EXPECT_EQ(mprotect(map_ + size_ - page, page, PROT_NONE), 0);
    data_ = map_ + size_ - page - bytes.size();
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
  }
  ~GuardedBytes() { munmap(map_, size_); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  const char* data() const { return data_; }

 private:
  char* map_ = nullptr;
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// The arrays of texts give what the texts give one by one: as pairs, each
// text in an allocation of its own size, and in Arrow's layout, in one
// buffer of the texts' bytes alone, with offsets of both widths, whole and
// as slices that start at every text near the end, where texts are read
// from a copy; the last bytes before a page that cannot be read, and each
// pair in an allocation of its own, so that a read past any text's bytes
// stops the test (the sanitized suite, for the pairs).
TEST(Library, ArraysOfTextsGiveWhatTheTextsGive) {
  for (const char* format :
       {static_cast<const char*>(nullptr), "%m/%d/%Y", "%Y-%m-%d", "%Y %b %d"}) {
    const std::string name = format != nullptr ? format : "mm/dd/year";
    const std::vector<std::string> texts = manyTexts(format);
    std::vector<std::uint16_t> expected;
    std::size_t dates = 0;
    for (const std::string& text : texts) {
      expected.push_back(dayOneByOne(text, format));
      dates += expected.back() != 0;
      // The library's one text, read from a copy in a window, gives what
      // the named functions give.
      const std::int32_t named =
          format == nullptr ? dayOfText(text) : dayOfTextAs(text, formatOf(format));
      ASSERT_EQ(expected.back(), named) << name << " " << text;
    }
    ASSERT_GT(dates, 50u) << name;
    ordivexFormat compiled;
    if (format != nullptr) {
      ASSERT_EQ(ordivexFormatCompile(format, &compiled), 0);
    }

    std::vector<std::unique_ptr<char[]>> owned;
    std::vector<ordivexText> pairs;
    for (const std::string& text : texts) {
      owned.emplace_back(new char[text.size()]);
      std::memcpy(owned.back().get(), text.data(), text.size());
      pairs.push_back({text.empty() ? nullptr : owned.back().get(), text.size()});
    }
    // The last texts each right before a page that cannot be read.
    std::vector<std::unique_ptr<GuardedBytes>> guards;
    for (std::size_t i = texts.size() - 8; i < texts.size(); ++i) {
      guards.push_back(std::make_unique<GuardedBytes>(texts[i]));
      pairs[i].bytes = guards.back()->data();
    }
    std::vector<std::uint16_t> days(texts.size(), 9999);
    const std::size_t found =
        format == nullptr
            ? ordivexDaysOfTexts(pairs.data(), pairs.size(), days.data())
            : ordivexDaysOfTextsWith(pairs.data(), pairs.size(), &compiled, days.data());
    EXPECT_EQ(days, expected) << name;
    EXPECT_EQ(found, dates) << name;

    std::string joined;
    std::vector<std::int32_t> offsets32{0};
    std::vector<std::int64_t> offsets64{0};
    for (const std::string& text : texts) {
      joined += text;
      offsets32.push_back(static_cast<std::int32_t>(joined.size()));
      offsets64.push_back(static_cast<std::int64_t>(joined.size()));
    }
    const GuardedBytes guarded(joined);
    const char* const data = guarded.data();
    for (std::size_t first = 0; first < texts.size(); first += first + 60 < texts.size() ? 97 : 1) {
      const std::size_t count = texts.size() - first;
      const std::vector<std::uint16_t> wanted(expected.begin() + static_cast<std::ptrdiff_t>(first),
                                              expected.end());
      std::vector<std::uint16_t> days32(count, 9999), days64(count, 9999);
      if (format == nullptr) {
        ordivexDaysOfArrow32(data, offsets32.data() + first, count, days32.data());
        ordivexDaysOfArrow64(data, offsets64.data() + first, count, days64.data());
      } else {
        ordivexDaysOfArrow32With(data, offsets32.data() + first, count, &compiled, days32.data());
        ordivexDaysOfArrow64With(data, offsets64.data() + first, count, &compiled, days64.data());
      }
      ASSERT_EQ(days32, wanted) << name << ", from text " << first;
      ASSERT_EQ(days64, wanted) << name << ", from text " << first;
    }
  }
}

// A text at every distance from the end of the bytes, from past a window's
// width to within it, the bytes ending before a page that cannot be read:
// one byte read past the end stops the test.
TEST(Library, ArrowTextsNearTheEndAreReadWithinTheBytes) {
  ordivexFormat iso;
  ASSERT_EQ(ordivexFormatCompile("%Y-%m-%d", &iso), 0);
  constexpr std::size_t size = 64;
  for (std::size_t at = 0; at + 8 <= size; ++at) {
    for (const bool us : {true, false}) {
      // Not of the commonest shape, so that the whole window is read.
      const std::string date = us ? "03/01/-1" : "2000-3-1";
      const std::string joined = std::string(at, 'x') + date + std::string(size - at - 8, 'x');
      const GuardedBytes guarded(joined);
      const auto ends = {std::size_t{0}, at, at + 8, size};
      std::vector<std::int32_t> offsets32(ends.begin(), ends.end());
      std::vector<std::int64_t> offsets64(ends.begin(), ends.end());
      std::uint16_t days[3] = {7, 7, 7};
      if (us) {
        EXPECT_EQ(ordivexDaysOfArrow32(guarded.data(), offsets32.data(), 3, days), 1u) << at;
        EXPECT_EQ(days[1], 61) << at;
        EXPECT_EQ(ordivexDaysOfArrow64(guarded.data(), offsets64.data(), 3, days), 1u) << at;
      } else {
        EXPECT_EQ(ordivexDaysOfArrow32With(guarded.data(), offsets32.data(), 3, &iso, days), 1u);
        EXPECT_EQ(days[1], 61) << at;
        EXPECT_EQ(ordivexDaysOfArrow64With(guarded.data(), offsets64.data(), 3, &iso, days), 1u);
      }
      EXPECT_EQ(days[1], 61) << at;
    }
  }
}

// Room for a text that ends right before a page that cannot be read, where
// each text is put in turn: a read past the text stops the test.
class TextBeforeAGuard {
 public:
  TextBeforeAGuard() {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* const mapped =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(mapped, MAP_FAILED);
    map_ = static_cast<char*>(mapped);
    EXPECT_EQ(mprotect(map_ + page_, page_, PROT_NONE), 0);
  }
  ~TextBeforeAGuard() { munmap(map_, 2 * page_); }
  TextBeforeAGuard(const TextBeforeAGuard&) = delete;
  TextBeforeAGuard& operator=(const TextBeforeAGuard&) = delete;
  const char* place(const std::string& text) {
    char* const at = map_ + page_ - text.size();
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    return at;
  }

 private:
  char* map_ = nullptr;
  std::size_t page_ = 0;
};

// A text handed alone that has the size of its format's commonest text is
// read off a block of its bytes: such texts give what the named functions
// give, under no format, the formats known in advance and formats given
// (one whose month and day lie as a date text's do, further on, one in
// another order, and one of eight bytes): every month and day of two digits
// from 00 to 19 and 00 to 39 crossed with years of every residue, and every
// byte value in every place of a leap day and of a last day of a year, each
// text right before a page that cannot be read.
TEST(Library, OneTextOfTheCommonestSizeGivesWhatTheNamedFunctionsGive) {
  enum class Order { monthDayYear, yearMonthDay, dayMonthYear };
  struct Case {
    const char* format;  // null: mm/dd/year
    const char* layout;  // printf's, of the three numbers in the order
    Order order;
  };
  const Case cases[] = {
      {nullptr, "%02d/%02d/%04d", Order::monthDayYear},
      {"%m/%d/%Y", "%02d/%02d/%04d", Order::monthDayYear},
      {"%Y-%m-%d", "%04d-%02d-%02d", Order::yearMonthDay},
      {"%d.%m.%Y", "%02d.%02d.%04d", Order::dayMonthYear},
      {"%Y/%m/%d", "%04d/%02d/%02d", Order::yearMonthDay},
      {"%d-%m-%Y", "%02d-%02d-%04d", Order::dayMonthYear},
      {"%Y%m%d", "%04d%02d%02d", Order::yearMonthDay},
  };
  TextBeforeAGuard guard;
  for (const Case& c : cases) {
    const std::string name = c.format != nullptr ? c.format : "mm/dd/year";
    ordivexFormat compiled;
    if (c.format != nullptr) {
      ASSERT_EQ(ordivexFormatCompile(c.format, &compiled), 0) << name;
    }
    const DateFormat format = c.format != nullptr ? formatOf(c.format) : DateFormat{};
    const auto textOf = [&c](int year, int month, int day) {
      char text[32];
      const int first = c.order == Order::yearMonthDay   ? year
                        : c.order == Order::dayMonthYear ? day
                                                         : month;
      const int second = c.order == Order::monthDayYear ? day : month;
      const int third = c.order == Order::yearMonthDay ? day : year;
      std::snprintf(text, sizeof text, c.layout, first, second, third);
      return std::string(text);
    };
    std::size_t dates = 0;
    const auto check = [&](const std::string& text) {
      const char* const at = guard.place(text);
      const int named = c.format == nullptr ? dayOfText(text) : dayOfTextAs(text, format);
      const int day = c.format == nullptr ? ordivexDayOfText(at, text.size())
                                          : ordivexDayOfTextWith(at, text.size(), &compiled);
      dates += day != 0;
      ASSERT_EQ(day, named) << name << " " << text;
    };
    for (const int year :
         {1000, 1003, 1600, 1899, 1900, 1902, 1904, 2000, 2001, 2023, 9996, 9999}) {
      for (int month = 0; month < 20; ++month) {
        for (int day = 0; day < 40; ++day) check(textOf(year, month, day));
      }
    }
    // 366 days in each of 1000, 1600, 1900 (a leap year here), 1904, 2000
    // and 9996, 365 in the others.
    EXPECT_EQ(dates, 6u * 366 + 6 * 365) << name;
    for (const std::string& base : {textOf(2000, 2, 29), textOf(1999, 12, 31)}) {
      for (std::size_t at = 0; at < base.size(); ++at) {
        for (int byte = 0; byte < 256; ++byte) {
          std::string text = base;
          text[at] = static_cast<char>(byte);
          check(text);
        }
      }
    }
  }
}

// The day of a date as numbers is the day of its text, on every month and
// day around those a year has, in years of every residue on both sides of
// the start of the count and at the bounds.
TEST(Library, DayOfDateIsTheDayOfItsText) {
  std::vector<std::int32_t> years, months, days;
  std::vector<std::uint16_t> expected;
  for (const std::int32_t year : {2000, 2001, 2002, 2003, 1900, 2100, 1, 4, -1, -2, -3, -4, -5,
                                  999999999, 999999996, -999999999, -999999997}) {
    for (std::int32_t month = -1; month <= 14; ++month) {
      for (std::int32_t day = -1; day <= 33; ++day) {
        char text[48];
        std::snprintf(text, sizeof text, "%02d/%02d/%d", month, day, year);
        const int named = dayOfText(text);
        ASSERT_EQ(ordivexDayOfDate(year, month, day), named) << text;
        years.push_back(year);
        months.push_back(month);
        days.push_back(day);
        expected.push_back(static_cast<std::uint16_t>(named));
      }
    }
  }
  std::vector<std::uint16_t> out(years.size(), 9999);
  ordivexDaysOfDates(years.data(), months.data(), days.data(), years.size(), out.data());
  EXPECT_EQ(out, expected);
}

// Arrow offsets that do not run upward within the bytes make no text, and
// nothing is read for them; null arrays hold nothing; a format that is none
// writes nothing.
TEST(Library, ArraysOfTextsTakeWhatTheyCannotRead) {
  const char* const data = "03/01/2000x12/31/-1";
  const std::int32_t offsets[] = {0, 10, 11, 19, 5, 19, -3, 2, 40, 19};
  std::uint16_t days[9];
  EXPECT_EQ(ordivexDaysOfArrow32(data, offsets, 9, days), 2u);
  const std::uint16_t expected[9] = {61, 0, 366, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(days, days + 9, expected));
  const std::int64_t wide[] = {0, 10, 11, 19, 5, 19, -3, 2, 40, 19};
  EXPECT_EQ(ordivexDaysOfArrow64(data, wide, 9, days), 2u);
  EXPECT_TRUE(std::equal(days, days + 9, expected));
  const std::int32_t bad[] = {0, 10, -1};  // the end before the texts
  EXPECT_EQ(ordivexDaysOfArrow32(data, bad, 2, days), 0u);
  const std::int32_t none[] = {0, 0, 0};
  days[0] = days[1] = 7;
  EXPECT_EQ(ordivexDaysOfArrow32(nullptr, none, 2, days), 0u);
  EXPECT_EQ(days[0], 0);
  days[0] = 7;
  EXPECT_EQ(ordivexDaysOfArrow32(nullptr, offsets, 2, days), 0u);  // no bytes behind them
  EXPECT_EQ(ordivexDaysOfArrow32(data, nullptr, 2, days), 0u);
  EXPECT_EQ(ordivexDaysOfArrow64(data, wide, 2, nullptr), 0u);
  EXPECT_EQ(ordivexDaysOfTexts(nullptr, 3, days), 0u);
  EXPECT_EQ(days[0], 7);
  const ordivexText pairs[] = {{"03/01/2000", 10}, {nullptr, 10}, {"12/31/-1", 8}};
  EXPECT_EQ(ordivexDaysOfTexts(pairs, 3, days), 2u);
  EXPECT_EQ(days[0], 61);
  EXPECT_EQ(days[1], 0);
  EXPECT_EQ(days[2], 366);
  EXPECT_EQ(ordivexDaysOfTexts(pairs, 0, nullptr), 0u);

  ordivexFormat twoDigits;
  ordivexFormatCompile("%d.%m.%y", &twoDigits);
  days[0] = 7;
  EXPECT_EQ(ordivexDaysOfTextsWith(pairs, 3, &twoDigits, days), ORDIVEX_NO_FORMAT_LINES);
  EXPECT_EQ(ordivexDaysOfArrow32With(data, offsets, 2, &twoDigits, days), ORDIVEX_NO_FORMAT_LINES);
  EXPECT_EQ(ordivexDaysOfArrow64With(data, wide, 2, nullptr, days), ORDIVEX_NO_FORMAT_LINES);
  EXPECT_EQ(ordivexDaysOfTextsWith(nullptr, 0, nullptr, nullptr), ORDIVEX_NO_FORMAT_LINES);
  EXPECT_EQ(days[0], 7);
}

// The array of dates gives what each date gives, and counts the dates.
TEST(Library, DaysOfDatesGiveWhatEachDateGives) {
  std::vector<std::int32_t> years, months, days;
  std::vector<std::uint16_t> expected;
  std::size_t dates = 0;
  for (const std::int32_t year : {2000, 2001, 1900, -1, -4, 0, 999999999, 1000000000, INT32_MIN}) {
    for (std::int32_t month = -1; month <= 14; ++month) {
      for (std::int32_t day = -1; day <= 33; ++day) {
        years.push_back(year);
        months.push_back(month);
        days.push_back(day);
        expected.push_back(static_cast<std::uint16_t>(ordivexDayOfDate(year, month, day)));
        dates += expected.back() != 0;
      }
    }
  }
  // 2000, 1900 and -1 are leap years, 2001, -4 and 999999999 common ones.
  ASSERT_EQ(dates, 3u * 366 + 3 * 365);
  std::vector<std::uint16_t> out(years.size(), 9999);
  EXPECT_EQ(ordivexDaysOfDates(years.data(), months.data(), days.data(), years.size(), out.data()),
            dates);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(ordivexDaysOfDates(nullptr, months.data(), days.data(), 3, out.data()), 0u);
}

// With no room, the lines are counted alone: the same count as when they
// are judged, on every cut of lines of every kind.
TEST(Library, DaysOfLinesWithNoRoomCountTheLines) {
  const std::string bytes = manyLines("%Y-%m-%d");
  for (std::size_t cut = 0; cut <= bytes.size(); cut += cut < 200 ? 1 : 37) {
    const std::size_t lines = daysOfLines(bytes, "%Y-%m-%d", cut).size();
    EXPECT_EQ(ordivexDaysOfLines(bytes.data(), cut, nullptr, 0), lines) << cut;
    EXPECT_EQ(ordivexDaysOfLinesAs(bytes.data(), cut, "%Y-%m-%d", nullptr, 0), lines) << cut;
  }
  ordivexFormat iso;
  ordivexFormatCompile("%Y-%m-%d", &iso);
  EXPECT_EQ(ordivexDaysOfLinesWith("a\nb\n\nc", 7, &iso, nullptr, 0), 4u);
  EXPECT_EQ(ordivexDaysOfLines("a\nb\n", 4, nullptr, 0), 2u);
  EXPECT_EQ(ordivexDaysOfLines("\r", 1, nullptr, 0), 1u);
  EXPECT_EQ(ordivexDaysOfLinesAs("x\n", 2, "%y", nullptr, 0), SIZE_MAX);
}

}  // namespace
