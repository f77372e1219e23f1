#include "output_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An output format's directives: each that the format knows, "%-" before a
// number alone, and no byte that would break a line.
TEST(CompileOutputFormat, TakesTheDirectivesOfAnAnswer) {
  const struct {
    std::string text;
    OutputFault fault;
    std::size_t at;
  } cases[] = {
      {"%Y-%j", OutputFault::none, 0},
      {"%-j %-Y %-m %-d", OutputFault::none, 0},
      {"%b %B %F %% %j%j", OutputFault::none, 0},
      {"", OutputFault::none, 0},
      {"%Y-%q", OutputFault::unknownDirective, 3},
      {"%y", OutputFault::unknownDirective, 0},
      {"%-b", OutputFault::unknownDirective, 0},
      {"%-F", OutputFault::unknownDirective, 0},
      {"%-%", OutputFault::unknownDirective, 0},
      {"%--j", OutputFault::unknownDirective, 0},
      {"%j%", OutputFault::lonePercent, 2},
      {"%j%-", OutputFault::lonePercent, 2},
      {"%j\n", OutputFault::lineBreak, 2},
      {"\r%j", OutputFault::lineBreak, 0},
      {std::string(256, 'x'), OutputFault::none, 0},
      {std::string(257, 'x'), OutputFault::tooLong, 256},
  };
  for (const auto& c : cases) {
    OutputFormat format;
    const OutputCheck check = compileOutputFormat(c.text, format);
    EXPECT_EQ(check.fault, c.fault) << c.text;
    EXPECT_EQ(check.at, c.at) << c.text;
  }
}

std::string written(const std::string& text, const CalendarDate& date) {
  OutputFormat format;
  EXPECT_EQ(compileOutputFormat(text, format).fault, OutputFault::none) << text;
  char out[4 * longestOutputFormat];
  const char* const end = putDate(out, format, date);
  EXPECT_LE(static_cast<std::size_t>(end - out), longestOutputOf(format)) << text;
  return std::string(static_cast<const char*>(out), end);
}

// Each directive on dates whose fields are one, two and three digits, in
// years of every width and sign: the year as this calendar numbers it, in
// at least four digits as date +%Y writes it.
TEST(PutDate, WritesEachDirective) {
  const CalendarDate march7{2023, 3, 7, 66};
  const CalendarDate idesOfMarch{-44, 3, 15, 74};
  const CalendarDate lastOf1900{1900, 12, 31, 366};
  const CalendarDate farthest{-999'999'999, 9, 30, 273};
  const struct {
    const char* text;
    CalendarDate date;
    std::string expected;
  } cases[] = {
      {"%Y-%j", march7, "2023-066"},
      {"%Y%j", march7, "2023066"},
      {"%-j", march7, "66"},
      {"%j", {9, 1, 5, 5}, "005"},
      {"%-j", {9, 1, 5, 5}, "5"},
      {"%F", march7, "2023-03-07"},
      {"%m/%d/%Y", march7, "03/07/2023"},
      {"%-m/%-d/%-Y", march7, "3/7/2023"},
      {"%d %b %Y", march7, "07 Mar 2023"},
      {"%B", march7, "March"},
      {"%B", farthest, "September"},
      {"%b", lastOf1900, "Dec"},
      {"%j %F", lastOf1900, "366 1900-12-31"},
      {"%Y", idesOfMarch, "-0044"},
      {"%-Y", idesOfMarch, "-44"},
      {"%F", idesOfMarch, "-0044-03-15"},
      {"%Y", {9, 1, 5, 5}, "0009"},
      {"%-Y", {9, 1, 5, 5}, "9"},
      {"%Y", {123456789, 1, 1, 1}, "123456789"},
      {"%F", farthest, "-999999999-09-30"},
      {"%-Y-%-m-%-d", {-1, 12, 31, 366}, "-1-12-31"},
      {"day %% %j.", march7, "day % 066."},
      {"", march7, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.text, c.date), c.expected) << c.text;
}

// Whether a format writes the day alone, as a table of the days can hold.
TEST(WritesDayAlone, OnlyTheDayOfTheYearAndLiterals) {
  const struct {
    const char* text;
    bool alone;
  } cases[] = {{"%j", true},     {"%-j", true}, {"day %j%%", true}, {"", true},
               {"%Y-%j", false}, {"%F", false}, {"%b", false},      {"%-d", false}};
  for (const auto& c : cases) {
    OutputFormat format;
    ASSERT_EQ(compileOutputFormat(c.text, format).fault, OutputFault::none);
    EXPECT_EQ(writesDayAlone(format), c.alone) << c.text;
  }
}

// A year of four digits first, then only what depends on the date within
// its year: what the readings write after such a year from a table.
TEST(WritesYearThenDateOfYear, TheYearFirstAndNoOtherYear) {
  const struct {
    const char* text;
    bool yearFirst;
    std::size_t afterYear;  // where yearFirst
  } cases[] = {{"%F", true, 6},          {"%Y-%j", true, 4},  {"%Y %B %-d", true, 13},
               {"%F %b", true, 10},      {"%Y", true, 0},     {"%-Y-%j", false, 0},
               {"%Y/%Y", false, 0},      {"%j %Y", false, 0}, {"%F%F", false, 0},
               {"%Y-%m-%d%F", false, 0}, {"", false, 0}};
  for (const auto& c : cases) {
    OutputFormat format;
    ASSERT_EQ(compileOutputFormat(c.text, format).fault, OutputFault::none);
    EXPECT_EQ(writesYearThenDateOfYear(format), c.yearFirst) << c.text;
    if (c.yearFirst) {
      EXPECT_EQ(longestAfterYear(format), c.afterYear) << c.text;
    }
  }
}

}  // namespace
