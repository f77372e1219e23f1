// The library's functions, as a program calls them through <ordivex/ordivex.h>.

#include "ordivex/ordivex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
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

}  // namespace
