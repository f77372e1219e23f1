#include "reason.h"

#include <gtest/gtest.h>

#include <string>

#include "date_text.h"

namespace {

using namespace std::string_literals;

std::string reasonFor(const std::string& text) {
  std::string reason(longestReason + 1, '\0');
  reason.resize(static_cast<std::size_t>(putReason(reason.data(), text) - reason.data()));
  return reason;
}

// Each kind of text that is no date gets the reason of the first rule it
// breaks, in the order the date is judged: layout, year, month, day.
TEST(Reason, NamesTheFirstRuleTheTextBreaks) {
  const std::string notTheForm = "not of the form mm/dd/year, with two-digit month and day";
  const std::string yearNotDigits = "the year is not digits after an optional minus";
  const std::string beyond = "years run from -999999999 to 999999999";
  const struct {
    std::string text;
    std::string reason;
  } cases[] = {
      {"", "an empty line"},
      {"03/01/2000\0"s, "a NUL byte in the line"},
      {"\0"s, "a NUL byte in the line"},
      {"12/31", notTheForm},
      {"01/01/", notTheForm},
      {"3/01/2000", notTheForm},
      {"03/1/2000", notTheForm},
      {"03-01-2000", notTheForm},
      {"03/01/x", yearNotDigits},
      {"03/01/-", yearNotDigits},
      {"03/01/+1", yearNotDigits},
      {"03/01/1-", yearNotDigits},
      {"03/01/2000 ", yearNotDigits},
      {"13/01/x", yearNotDigits},  // the year is judged before the month
      {"03/01/0", "there is no year 0"},
      {"03/01/-0000", "there is no year 0"},
      {"03/01/1000000000", beyond},
      {"03/01/-1000000000", beyond},
      {"03/01/4294967297", beyond},
      {"00/01/2000", "there is no month 00"},
      {"13/01/2000", "there is no month 13"},
      {"1a/01/2000", "the month is not two digits"},
      {"+1/01/2000", "the month is not two digits"},
      {"13/99/2000", "there is no month 13"},  // the month before the day
      {"01/0x/2000", "the day is not two digits"},
      {"01/00/2000", "there is no day 00"},
      {"04/31/2000", "April has 30 days"},
      {"01/32/2000", "January has 31 days"},
      {"02/30/2000", "February has 29 days"},
      {"02/29/2001", "2001 is not a leap year: February has 28 days"},
      {"02/30/0000002001", "February has 28 days"},
      {"02/31/-4", "February has 28 days"},
      {"02/29/-4", "-4 is not a leap year: February has 28 days; "
                   "before year 1 the leap years are -1, -5, -9, ..."},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(dayOfText(c.text), 0) << c.text;
    EXPECT_EQ(reasonFor(c.text), c.reason) << "text \"" << c.text << "\"";
  }
}

TEST(Reason, FitsItsBound) {
  EXPECT_LE(reasonFor("02/29/-999999999").size(), longestReason);
}

}  // namespace
