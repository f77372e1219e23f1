#include "day_of_year.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "date_validation.h"

namespace {

TEST(DaysThisYear, CountsFromTheFirstOfJanuary) {
  const struct {
    std::int32_t day, month, year;
    std::int32_t expected;
  } cases[] = {
      {1, 1, 2000, 1},
      {1, 1, 2001, 1},
      {1, 1, 1, 1},
      {1, 1, -1, 1},
      {1, 1, 999999999, 1},
      {1, 1, -999999999, 1},
      {31, 1, 2001, 31},
      {29, 2, 2000, 60},
      {29, 2, 1900, 60},
      {29, 2, -1, 60},
      {29, 2, -5, 60},
      {28, 2, 2001, 59},
      {1, 3, 2000, 61},
      {1, 3, 2001, 60},
      {1, 3, -5, 61},
      {1, 3, -4, 60},
      {1, 3, -2, 60},
      {30, 4, 2001, 120},
      {30, 6, 2001, 181},
      {9, 8, 2000, 222},
      {30, 9, 2001, 273},
      {30, 11, 2001, 334},
      {30, 11, 2000, 335},
      {31, 12, 2000, 366},
      {31, 12, 1900, 366},
      {31, 12, 2100, 366},
      {31, 12, 4, 366},
      {31, 12, 2001, 365},
      {31, 12, 3, 365},
      {31, 12, 1, 365},
      {31, 12, 999999996, 366},
      {31, 12, 999999999, 365},
      {31, 12, -1, 366},
      {31, 12, -2, 365},
      {31, 12, -4, 365},
      {31, 12, -999999997, 366},
      {31, 12, -999999999, 365},
  };
  for (const auto& c : cases) {
    const std::int32_t got = c.year < 0 ? negativeDaysThisYear(c.day, c.month, c.year)
                                        : positiveDaysThisYear(c.day, c.month, c.year);
    EXPECT_EQ(got, c.expected) << c.month << "/" << c.day << "/" << c.year;
  }
}

// Walks every text mm/dd/year of whole years through validation and the day
// count as the program does: accepted dates number 1, 2, ... to the year's end.
TEST(DaysThisYear, WholeYearsRiseByOneFromOneToTheirLength) {
  const struct {
    const char* yearText;
    std::int32_t length;
  } years[] = {
      {"2000", 366}, {"1900", 366}, {"2100", 366}, {"2001", 365},
      {"4", 366},    {"3", 365},    {"1", 365},    {"0001", 365},
      {"-1", 366},   {"-2", 365},   {"-4", 365},   {"-5", 366},
      {"999999999", 365}, {"-999999997", 366}, {"-999999999", 365},
  };
  const char* const twoDigits[] = {"00", "01", "02", "03", "04", "05", "06", "07", "08",
                                   "09", "10", "11", "12", "13", "14", "15", "16", "17",
                                   "18", "19", "20", "21", "22", "23", "24", "25", "26",
                                   "27", "28", "29", "30", "31", "32"};
  for (const auto& y : years) {
    std::int32_t previous = 0;
    for (int m = 0; m <= 13; ++m) {
      for (const char* d : twoDigits) {
        const std::string monthText = twoDigits[m];
        const std::string text = monthText + "/" + d + "/" + y.yearText;
        if (!isADate(text)) continue;
        const std::int32_t got = dayOfDateText(text);
        ASSERT_EQ(got, previous + 1) << text;
        previous = got;
      }
    }
    EXPECT_EQ(previous, y.length) << "year " << y.yearText;
  }
}

}  // namespace
