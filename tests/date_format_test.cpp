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
      {"%Y-%m-%d %q", FormatFault::unknownDirective, 9},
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
      // The time of day and the zone.
      {"%Y-%m-%dT%H:%M:%S%z", FormatFault::none, 0},
      {"%FT%T.%f%z", FormatFault::none, 0},
      {"iso", FormatFault::none, 0},
      {"%a, %e %b %Y %I:%M %p", FormatFault::none, 0},
      {"%Y-%m-%dT%H:%M:%S%Z", FormatFault::zoneName, 17},
      {"%F %H:%M %H", FormatFault::twice, 9},
      {"%F %T %M", FormatFault::twice, 6},
      {"%F %a %A", FormatFault::twice, 6},
      {"%F %d", FormatFault::twice, 3},
      {"%F %e", FormatFault::twice, 3},
      {"%F %I:%M", FormatFault::halfOfDayAlone, 8},
      {"%F %H:%M %p", FormatFault::halfOfDayAlone, 11},
      {"%T", FormatFault::noYear, 2},
      {"%Y %m %H", FormatFault::noDay, 8},
      {"%F %f1", FormatFault::digitAfterField, 3},  // %f reads every digit there is
      {"%F%z%H", FormatFault::digitAfterField, 4},
      {"%F %z0", FormatFault::digitAfterField, 3},
      {"%F%H%M", FormatFault::none, 0},  // touching: two digits each
      {"%Y-%m-%d %k", FormatFault::unknownDirective, 9},
      {"ISO", FormatFault::noYear, 3},  // the name is "iso" alone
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
  // Ten directives and a literal before, between and after them.
  const DateFormat most = compiledFormat("<%a %Y-%m-%d %I:%M:%S.%f %p %z>");
  EXPECT_EQ(most.pieceCount, mostFormatPieces);
  EXPECT_EQ(dayOfTextAs("<Tue 2023-03-07 02:30:00.5 pm +01:00>", most), 66);
  // Spaces in a row are one literal space, which takes spaces and tabs.
  const DateFormat spaces = compiledFormat("%b  %d %Y");
  EXPECT_EQ(spaces.literalOf(spaces.pieces[1]), " ");
  EXPECT_TRUE(spaces.pieces[1].blanks);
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
      {"%Y-%m-%d", "23-03-07", 0},  // a year of no sign takes four digits or more
      {"%Y-%m-%d", "023-03-07", 0},
      {"%Y-%m-%d", "0023-03-07", 66},
      {"%Y-%m-%d", "-23-03-07", 66},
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
      {"%b %d, %Y", "March 7, 2023", 66},  // %b and %B each take either form
      {"%b %d, %Y", "Sep 31, 2023", 0},
      {"%d %B %Y", "7 March 2023", 66},
      {"%d %B %Y", "7 MARCH 2023", 66},
      {"%d %B %Y", "29 february 2000", 60},
      {"%d %B %Y", "7 Mar 2023", 66},
      {"%d %B %Y", "7 Marc 2023", 0},
      {"%d %B %Y", "7 Sept 2023", 0},
      {"%d %B %Y", "7 Marchx 2023", 0},
      {"%d %B %Y", "7 Marc 2023", 0},
      {"%d %Ba %Y", "7 Marcha 2023", 66},  // the name, then the literal
      {"%Bz%d %Y", "Marchz07 2023", 66},
      {"%Bz%d %Y", "MARCHZ7 2023", 0},  // a literal's case counts
      {"%BT%d %Y", "mayT7 2023", 127},
      {"%b%d %Y", "Mar7 2023", 0},        // %b touches %d: two digits
      {"%bch %d %Y", "March 7 2023", 0},  // the whole name is read: no backtracking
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

// Timestamps as logs and databases write them: the date of each, its time
// of day and zone read and checked.
TEST(DayOfTextAs, ReadsTheTimeOfDayAndTheZone) {
  const struct {
    std::string format;
    std::string text;
    std::int32_t day;
  } cases[] = {
      {"%Y-%m-%dT%H:%M:%S%z", "2023-03-07T14:30:00Z", 66},
      {"%Y-%m-%dT%H:%M:%S.%f%z", "2023-03-04T08:29:47.780+00:00", 63},
      {"%Y-%m-%d %H:%M:%S,%f", "2023-03-07 02:36:15,356", 66},
      {"%F %T.%f%z", "2024-01-02 09:00:00.25+01", 2},
      {"[%d/%b/%Y:%H:%M:%S %z", "[04/Mar/2023:05:33:26 +0530", 63},
      {"%FT%T", "2023-03-07T23:59:59", 66},
      {"%FT%T", "2023-03-07T0:0:0", 66},     // one digit each
      {"%FT%T", "2023-03-07T23:59:60", 66},  // a leap second
      {"%FT%T", "2023-03-07T24:00:00", 0},
      {"%FT%T", "2023-03-07T23:60:00", 0},
      {"%FT%T", "2023-03-07T23:59:61", 0},
      {"%FT%T", "2023-03-07T007:00:00", 0},
      {"%FT%T", "2023-03-07T14:30", 0},
      {"%FT%T", "2023-02-29T14:30:00", 0},     // the date is judged as ever
      {"%Y%m%d%H%M%S", "20230307143000", 66},  // touching: two digits each
      {"%Y%m%d%H%M%S", "2023030714300", 0},
      {"%FT%T.%f", "2023-03-07T14:30:00.123456789", 66},
      {"%FT%T.%f", "2023-03-07T14:30:00.1234567890", 0},
      {"%FT%T.%f", "2023-03-07T14:30:00.", 0},
      {"%FT%T%z", "2023-03-07T14:30:00z", 66},
      {"%FT%T%z", "2023-03-07T14:30:00-08", 66},
      {"%FT%T%z", "2023-03-07T14:30:00-0800", 66},
      {"%FT%T%z", "2023-03-07T14:30:00+23:59", 66},
      {"%FT%T%z", "2023-03-07T14:30:00+8", 0},
      {"%FT%T%z", "2023-03-07T14:30:00+08:0", 0},
      {"%FT%T%z", "2023-03-07T14:30:00+080", 0},
      {"%FT%T%z", "2023-03-07T14:30:00+2400", 0},
      {"%FT%T%z", "2023-03-07T14:30:00+0060", 0},
      {"%FT%T%z", "2023-03-07T14:30:00UTC", 0},
      {"%F %I:%M %p", "2023-03-07 12:30 am", 66},
      {"%F %I:%M %p", "2023-03-07 1:30 PM", 66},
      {"%F %I:%M %p", "2023-03-07 13:30 PM", 0},
      {"%F %I:%M %p", "2023-03-07 0:30 AM", 0},
      {"%F %I:%M %p", "2023-03-07 1:30 XM", 0},
      // The weekday is read, not checked against the date.
      {"%a, %d %b %Y %T %z", "Tue, 07 Mar 2023 14:30:00 +0000", 66},
      {"%a, %d %b %Y %T %z", "Mon, 07 Mar 2023 14:30:00 +0000", 66},
      {"%A, %d %b %Y %T %z", "TUESDAY, 07 Mar 2023 14:30:00 +0000", 66},
      {"%a, %d %b %Y %T %z", "Tux, 07 Mar 2023 14:30:00 +0000", 0},
      // A space takes one or more spaces or tabs; %e a space before one digit.
      {"%b %e %Y %T", "Mar  7 2023 14:30:00", 66},
      {"%b %e %Y %T", "Mar\t7  2023   14:30:00", 66},
      {"%b %e %Y %T", "Mar 17 2023 14:30:00", 76},
      {"%b %e %Y %T", "Mar7 2023 14:30:00", 0},
      {"%e.%m.%Y", " 7.03.2023", 66},
      {"%e.%m.%Y", "07.03.2023", 66},
      {"%e.%m.%Y", "  7.03.2023", 0},
      {"%e%m%Y", " 7032023", 66},
      // ISO 8601 and RFC 3339.
      {"iso", "2023-03-07", 66},
      {"iso", "2023-03-07T14:30", 66},
      {"iso", "2023-03-07t14:30:00z", 66},
      {"iso", "2023-03-07 14:30:00,5+05:30", 66},
      {"iso", "2023-03-07T14:30:00.123456789-0800", 66},
      {"iso", "2023-03-07T14:30:60+01", 66},
      {"iso", "2023-03-07T14:30:00.1234567890Z", 0},
      {"iso", "2023-03-07T14:30:00.Z", 0},
      {"iso", "2023-03-07T14", 0},
      {"iso", "2023-03-07T14:3", 0},
      {"iso", "2023-03-07T14:30:00+01:00:00", 0},
      {"iso", "2023-03-07Z", 0},
      {"iso", "2023-03-07T", 0},
      {"iso", "2023-03-07T25:00", 0},
      {"iso", "2023-3-7", 0},
      {"iso", "20230307", 0},
      {"iso", "0000-01-01", 0},
      {"iso", "-0044-03-15", 0},
      {"iso", "12023-03-07", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayOfTextAs(c.text, compiledFormat(c.format)), c.day)
        << "\"" << c.text << "\" under " << c.format;
  }
}

// In UTC a date moves a day back or on where its time less its offset
// leaves the day: across a month's end, a year's, the start of the count
// (no year 0), and out of the calendar's bounds, which is no date.
TEST(DayOfTextAs, InUtcTakesTheTimeLessItsOffset) {
  const struct {
    std::string format;
    std::string text;
    std::int32_t day;
    std::int32_t asWritten;
  } cases[] = {
      {"iso", "2023-03-07T14:30:00Z", 66, 66},
      {"iso", "2023-03-07T14:30:00", 66, 66},  // no offset: in UTC
      {"iso", "2023-03-07", 66, 66},
      {"iso", "2023-03-07T00:00:00+00:01", 65, 66},
      {"iso", "2023-03-07T00:01:00+00:01", 66, 66},
      {"iso", "2023-03-07T23:59:59-00:01", 67, 66},
      {"iso", "2023-03-07T23:58:59-00:01", 66, 66},
      {"iso", "2023-03-01T00:30:00+01:00", 59, 60},  // February's end
      {"iso", "2024-03-01T00:30:00+01:00", 60, 61},  // February 29
      {"iso", "2023-01-01T00:30:00+01:00", 365, 1},  // of 2022
      {"iso", "2025-01-01T00:30:00+01:00", 366, 1},  // of 2024
      {"iso", "2023-12-31T23:30:00-01:00", 1, 365},
      {"iso", "2024-12-31T23:30:00-0100", 1, 366},
      {"iso", "2023-06-30T20:00:00-0400", 182, 181},
      {"iso", "2023-07-01T03:00:00+05:30", 181, 182},
      {"iso", "0001-01-01T00:30:00+01:00", 366, 1},          // of -1, a leap year
      {"%Y-%m-%dT%H:%M%z", "-1-12-31T23:30-01:00", 1, 366},  // of 1
      {"%Y-%m-%dT%H:%M%z", "-2-12-31T23:30-01:00", 1, 365},  // of -1
      {"%Y-%m-%dT%H:%M%z", "-999999999-01-01T00:30+01:00", 0, 1},
      {"%Y-%m-%dT%H:%M%z", "-999999999-01-01T01:30+01:00", 1, 1},
      {"%Y-%m-%dT%H:%M%z", "999999999-12-31T23:30-01:00", 0, 365},
      {"%Y-%m-%dT%H:%M%z", "999999999-12-31T23:30+01:00", 365, 365},
      {"%F %I:%M %p %z", "2023-03-07 12:30 AM +01:00", 65, 66},
      {"%F %I:%M %p %z", "2023-03-07 12:30 PM +01:00", 66, 66},
      {"%F %I:%M %p %z", "2023-03-07 11:30 PM -01:00", 67, 66},
      {"%F %I:%M %p %z", "2023-03-07 11:30 AM -13:00", 67, 66},
      {"%F%z", "2023-03-07+01", 65, 66},  // no time: midnight
      {"iso", "2023-03-07T24:00:00Z", 0, 0},
  };
  for (const auto& c : cases) {
    DateFormat format = compiledFormat(c.format);
    EXPECT_EQ(dayOfTextAs(c.text, format), c.asWritten)
        << "\"" << c.text << "\" under " << c.format;
    format.inUtc = true;
    EXPECT_EQ(dayOfTextAs(c.text, format), c.day)
        << "\"" << c.text << "\" in UTC under " << c.format;
  }
}

// Under "%m/%d/%Y" every text that the one-date program takes is taken, and
// given the same day, but for years of no sign of fewer than four digits:
// the month and day texts 00 to 99 with years of each leap rule, sign and
// bound.
TEST(DayOfTextAs, MonthDayYearTakesEveryDateTextAsTheOneDateProgram) {
  const DateFormat format = compiledFormat("%m/%d/%Y");
  std::size_t dates = 0;
  for (int month = 0; month <= 99; ++month) {
    for (int day = 0; day <= 99; ++day) {
      for (const char* year : {"2000", "2001", "1900", "-1", "-4", "0004", "0000", "999999999",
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

TEST(MonthOfName, TakesEnglishNamesShortOrWholeInAnyCase) {
  EXPECT_EQ(monthOfName("jan"), 1);
  EXPECT_EQ(monthOfName("DEC"), 12);
  EXPECT_EQ(monthOfName("September"), 9);
  EXPECT_EQ(monthOfName("MaY"), 5);
  EXPECT_EQ(monthOfName("Sept"), 0);
  EXPECT_EQ(monthOfName("janu"), 0);
  EXPECT_EQ(monthOfName(""), 0);
  EXPECT_EQ(monthOfName("m\xc3\xa4rz"), 0);
}

}  // namespace
