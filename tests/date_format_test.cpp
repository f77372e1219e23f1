#include "date_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "date_text.h"

namespace {

DateFormat compiledFormat(const std::string& text) {
  DateFormat format;
  EXPECT_EQ(compileFormat(text, format).fault, FormatFault::none) << text;
  return format;
}

// A format is read once: its directives each once, the year, the month and
// the day all named, and directives that touch each other fixed in width.
TEST(CompileFormat, TakesTheDirectivesOfADateEachOnce) {
  const struct {
    std::string text;
    FormatFault fault;
    std::size_t at;
  } cases[] = {
      {"%m/%d/%Y", FormatFault::none, 0},
      {"%Y%m%d", FormatFault::none, 0},
      {"%d %B %Y, %%", FormatFault::none, 0},
      {"%b %d %Y", FormatFault::none, 0},
      {"%d/%m/%y", FormatFault::twoDigitYear, 6},
      {"%e/%m/%Y", FormatFault::unknownDirective, 0},
      {"%Y-%m-%d %H", FormatFault::unknownDirective, 9},
      {"%Y-%j", FormatFault::none, 0},
      {"%j/%Y", FormatFault::none, 0},
      {"%Y%j", FormatFault::none, 0},
      {"%j", FormatFault::noYear, 2},
      {"%Y-%j %d", FormatFault::dayOfYearAndMonth, 6},
      {"%m %Y-%j", FormatFault::dayOfYearAndMonth, 6},
      {"%Y-%j %b", FormatFault::dayOfYearAndMonth, 6},
      {"%Y-%j %j", FormatFault::twice, 6},
      {"%Y-%j0", FormatFault::digitAfterField, 3},
      {"%J", FormatFault::unknownDirective, 0},
      {"%Y-%m-%d%", FormatFault::lonePercent, 8},
      {"%m/%d", FormatFault::noYear, 5},
      {"", FormatFault::noYear, 0},
      {"%Y %%m %d", FormatFault::noMonth, 9},  // "%%m" is "%m" as it is
      {"%Y-%m", FormatFault::noDay, 5},
      {"%Y-%m-%d %m", FormatFault::twice, 9},
      {"%Y-%b-%d %B", FormatFault::twice, 9},
      {"%Y-%m-%d %Y", FormatFault::twice, 9},
      {"%d %Y-%m-%d", FormatFault::twice, 9},
      {"%d\n%m\n%Y", FormatFault::lineBreak, 2},
      {"%Y-%m-%d\r", FormatFault::lineBreak, 8},
      {"%d-%m1%Y", FormatFault::digitAfterField, 3},
      {"%Y0-%m-%d", FormatFault::digitAfterField, 0},
      {"%m/%d9/%Y", FormatFault::digitAfterField, 3},
      {"%Y%m1%d", FormatFault::none, 0},    // %m touches %Y: two digits, then the 1
      {"%B1 %d %Y", FormatFault::none, 0},  // a name ends where its letters do
      {"%d.%m.%Y%%0", FormatFault::none, 0},
      {"%Y%m%d" + std::string(250, 'x'), FormatFault::none, 0},
      {"%Y%m%d" + std::string(251, 'x'), FormatFault::tooLong, 256},
  };
  for (const auto& c : cases) {
    DateFormat format;
    const FormatCheck check = compileFormat(c.text, format);
    EXPECT_EQ(check.fault, c.fault) << c.text;
    if (c.fault != FormatFault::none) {
      EXPECT_EQ(check.at, c.at) << c.text;
    }
  }
  // "%%" is a literal byte, and literal bytes run together into one piece.
  const DateFormat percent = compiledFormat("%d%%.%m.%Y");
  ASSERT_EQ(percent.pieceCount, 5u);
  EXPECT_EQ(percent.literalOf(percent.pieces[1]), "%.");
  EXPECT_FALSE(percent.pieces[0].fixedWidth);
  const DateFormat touching = compiledFormat("%Y%m%d");
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(touching.pieces[i].fixedWidth) << i;
  const DateFormat ordinal = compiledFormat("%Y%j");
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(ordinal.pieces[i].fixedWidth) << i;
}

// Texts under formats: fields of one or two digits, directives that touch
// taking their fixed widths, month names in any case, every literal byte,
// and the calendar's rules as they are for every date text.
TEST(DayOfTextAs, ReadsTheFieldsWhereTheFormatPutsThem) {
  const struct {
    std::string format;
    std::string text;
    std::int32_t day;
  } cases[] = {
      {"%m/%d/%Y", "3/7/2023", 66},
      {"%m/%d/%Y", "03/07/2023", 66},
      {"%m/%d/%Y", "12/31/2000", 366},
      {"%m/%d/%Y", "003/07/2023", 0},  // three digits
      {"%m/%d/%Y", "3//2023", 0},
      {"%m/%d/%Y", "3/7/", 0},
      {"%m/%d/%Y", "3/7/2023 ", 0},
      {"%m/%d/%Y", "3/7/+2023", 0},
      {"%m/%d/%Y", "02/29/1900", 60},  // a leap year in this calendar
      {"%m/%d/%Y", "2/29/2001", 0},
      {"%m/%d/%Y", "3/1/-1", 61},
      {"%m/%d/%Y", "3/1/-4", 60},
      {"%m/%d/%Y", "1/1/0000000001", 1},
      {"%m/%d/%Y", "1/1/999999999", 1},
      {"%m/%d/%Y", "1/1/1000000000", 0},
      {"%Y-%m-%d", "2023-03-07", 66},
      {"%Y-%m-%d", "2023-3-7", 66},
      {"%Y-%m-%d", "-44-03-15", 74},  // -44 is no leap year: -45 is
      {"%Y-%m-%d", "0000-01-01", 0},  // no year 0
      {"%Y-%m-%d", "-0-01-01", 0},
      {"%Y-%m-%d", "2023-03-07T12:00", 0},
      {"%d.%m.%Y", "07.03.2023", 66},
      {"%d.%m.%Y", "7.3.2023", 66},
      {"%d.%m.%Y", "07/03/2023", 0},
      {"%d/%m/%Y", "01/03/2024", 61},  // March 1, not January 3
      {"%Y%m%d", "20230307", 66},
      {"%Y%m%d", "2023037", 0},  // each takes its fixed width
      {"%Y%m%d", "202303071", 0},
      {"%Y%m%d", "-00440315", 74},
      {"%d%m%Y", "07032023", 66},
      {"%b %d, %Y", "Mar 7, 2023", 66},
      {"%b %d, %Y", "mar 07, 2023", 66},
      {"%b %d, %Y", "MAR 7, 2023", 66},
      {"%b %d, %Y", "March 7, 2023", 0},
      {"%b %d, %Y", "Sep 31, 2023", 0},
      {"%d %B %Y", "7 March 2023", 66},
      {"%d %B %Y", "7 MARCH 2023", 66},
      {"%d %B %Y", "29 february 2000", 60},
      {"%d %B %Y", "7 Mar 2023", 0},
      {"%d %B %Y", "7 Marchx 2023", 0},
      {"%d %B %Y", "7 Marc 2023", 0},
      {"%d %Ba %Y", "7 Marcha 2023", 66},  // the name, then the literal
      {"%Bz%d %Y", "Marchz07 2023", 66},
      {"%Bz%d %Y", "MARCHZ7 2023", 0},  // a literal's case counts
      {"%BT%d %Y", "mayT7 2023", 127},
      {"%b%d %Y", "Mar7 2023", 0},  // %b touches %d: two digits
      {"%bch %d %Y", "March 7 2023", 66},
      {"%d%B%Y", "07March2023", 66},
      {"%d%B%Y", "7March2023", 0},  // %d touches %B: two digits
      {"[%Y/%m/%d] 100%%", "[2023/3/7] 100%", 66},
      {"[%Y/%m/%d] 100%%", "[2023/3/7] 100", 0},
      {"%Y-%j", "2023-066", 66},
      {"%Y-%j", "2023-66", 66},
      {"%Y-%j", "2023-6", 6},
      {"%Y-%j", "2023-0066", 0},  // at most three digits
      {"%Y-%j", "2023-365", 365},
      {"%Y-%j", "2023-366", 0},    // 2023 has 365 days
      {"%Y-%j", "1900-366", 366},  // a leap year in this calendar
      {"%Y-%j", "2024-366", 366},
      {"%Y-%j", "2023-000", 0},
      {"%Y-%j", "-1-366", 366},
      {"%Y-%j", "-0044-366", 0},
      {"%Y-%j", "-0045-366", 366},
      {"%Y-%j", "0000-001", 0},
      {"%Y-%j", "2023-", 0},
      {"%Y%j", "2023066", 66},
      {"%Y%j", "202366", 0},  // each takes its fixed width
      {"%Y%j", "-0044074", 74},
      {"A%Y%j.hdf", "A2023366.hdf", 0},
      {"A%Y%j.hdf", "A2024366.hdf", 366},
      {"%j/%Y", "60/1900", 60},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayOfTextAs(c.text, compiledFormat(c.format)), c.day)
        << "\"" << c.text << "\" under " << c.format;
  }
}

// Under "%m/%d/%Y" every text that the one-date program takes is taken, and
// given the same day: the month and day texts 00 to 99 with years of each
// leap rule, sign and bound.
TEST(DayOfTextAs, MonthDayYearTakesEveryDateTextAsTheOneDateProgram) {
  const DateFormat format = compiledFormat("%m/%d/%Y");
  std::size_t dates = 0;
  for (int month = 0; month <= 99; ++month) {
    for (int day = 0; day <= 99; ++day) {
      for (const char* year : {"2000", "2001", "1900", "-1", "-4", "4", "0", "999999999",
                               "1000000000", "-000000001"}) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d/%02d/%s", month, day, year);
        const std::int32_t expected = dayOfText(text);
        ASSERT_EQ(dayOfTextAs(text, format), expected) << text;
        dates += expected != 0 ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(dates, 366u * 5 + 365u * 3);
}

// The date of a text under a format: its year as written, and its month and
// day, from the text's or from its day of the year.
TEST(DateOfTextAs, GivesTheYearMonthAndDay) {
  const struct {
    std::string format;
    std::string text;
    CalendarDate date;
  } cases[] = {
      {"%Y-%m-%d", "-0044-03-15", {-44, 3, 15, 74}},
      {"%d %B %Y", "29 february 1900", {1900, 2, 29, 60}},
      {"%Y-%j", "2023-066", {2023, 3, 7, 66}},
      {"%Y-%j", "2023-059", {2023, 2, 28, 59}},
      {"%Y-%j", "2023-060", {2023, 3, 1, 60}},
      {"%Y-%j", "1900-060", {1900, 2, 29, 60}},
      {"%Y-%j", "-1-366", {-1, 12, 31, 366}},
      {"%Y-%j", "-2-365", {-2, 12, 31, 365}},
      {"%Y-%j", "2023-001", {2023, 1, 1, 1}},
      {"%Y-%j", "2023-366", {}},
  };
  for (const auto& c : cases) {
    const CalendarDate date = dateOfTextAs(c.text, compiledFormat(c.format));
    EXPECT_EQ(date.year, c.date.year) << c.text;
    EXPECT_EQ(date.month, c.date.month) << c.text;
    EXPECT_EQ(date.dayOfMonth, c.date.dayOfMonth) << c.text;
    EXPECT_EQ(date.dayOfYear, c.date.dayOfYear) << c.text;
  }
}

TEST(MonthOfName, TakesEnglishNamesInAnyCase) {
  EXPECT_EQ(monthOfName("jan", false), 1);
  EXPECT_EQ(monthOfName("DEC", false), 12);
  EXPECT_EQ(monthOfName("September", true), 9);
  EXPECT_EQ(monthOfName("MaY", true), 5);
  EXPECT_EQ(monthOfName("Sept", false), 0);
  EXPECT_EQ(monthOfName("Jan", true), 0);
  EXPECT_EQ(monthOfName("janu", false), 0);
  EXPECT_EQ(monthOfName("", true), 0);
  EXPECT_EQ(monthOfName("m\xc3\xa4rz", true), 0);
}

}  // namespace
