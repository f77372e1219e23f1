/*
 * Checks, word for word, the reasons that putReason and putReasonAs give for texts that are no
 * dates. Both write into a buffer without being told its size and return the end of what they
 * wrote, so the helpers reasonFor and reasonAs size the buffer by the library's bounds and cut the
 * result to its length. The table tests first make sure that a text yields day 0 and then compare
 * its reason. The tests after them cover dates that leave the calendar in UTC, the length bounds
 * and a text of no bytes.
 */
#include "reason.h"

#include <gtest/gtest.h>

#include <string>

#include "date_format.h"
#include "date_text.h"

namespace {

using namespace std::string_literals;

std::string reasonFor(const std::string& text) {
  // putReason gets no size, so the buffer must hold the longest reason beforehand. The spare byte
  // lets a reason one byte over the bound still land inside the buffer, where the size check in
  // FitsItsBound sees it.
  std::string reason(longestReason + 1, '\0');
  // The end that putReason returns, less the start, is the length: 13 for "an empty line".
  // Shrinking keeps those bytes and drops the NULs behind them.
  reason.resize(static_cast<std::size_t>(putReason(reason.data(), text) - reason.data()));
  return reason;
}

// Each kind of text that is no date gets the reason of the first rule it
// breaks, in the order the date is judged: layout, year, month, day.
TEST(Reason, NamesTheFirstRuleTheTextBreaks) {
  const std::string notTheForm = "not of the form mm/dd/year, with two-digit month and day";
  const std::string yearNotDigits = "the year is not digits after an optional minus";
  const std::string beyond = "years run from -999999999 to 999999999";
  // The s suffix keeps the NUL in "03/01/2000\0", a text of 11 bytes; without it the string would
  // end before the NUL and be a date. In February only day 29 brings up the leap year:
  // "02/29/2001" is told that 2001 is none, while "02/30/0000002001" hears just of the 28 days.
  // Year -4 is no leap year because there is no year 0: -1 comes right before 1, so the leap years
  // go -1, -5, -9.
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
      {"02/29/-4",
       "-4 is not a leap year: February has 28 days; "
       "before year 1 the leap years are -1, -5, -9, ..."},
  };
  for (const auto& c : cases) {
    // A row that is a date after all has no reason to compare, so this assertion ends the test; a
    // wrong reason in the next check lets the other rows go on.
    ASSERT_EQ(dayOfText(c.text), 0) << c.text;
    EXPECT_EQ(reasonFor(c.text), c.reason) << "text \"" << c.text << "\"";
  }
}

// The reason under a format: the piece of it that the text breaks first,
// named with the format as the message shows it, or the calendar's rule.
std::string reasonAs(const std::string& text, const std::string& formatText) {
  DateFormat format;
  // An EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a function
  // that returns a string.
  EXPECT_EQ(compileFormat(formatText, format).fault, FormatFault::none) << formatText;
  char shown[longestShownFormat];
  // The view points into `shown`, so that array has to live until putReasonAs has returned.
  const std::string_view shownFormat(
      shown, static_cast<std::size_t>(putShownFormat(shown, formatText) - shown));
  std::string reason(longestReasonAs, '\0');
  // TextKind::field makes the message speak of a field, as in "an empty field", where putReason
  // says "an empty line".
  reason.resize(static_cast<std::size_t>(
      putReasonAs(reason.data(), text, format, shownFormat, TextKind::field) - reason.data()));
  return reason;
}

// The rows also fix which fault wins when a text has several. The calendar comes before the clock:
// "2023-02-29T24:00:00" is told of February's 28 days, not of the hour 24.
TEST(Reason, NamesThePieceOfTheFormatTheTextBreaks) {
  // Numeric fields that touch have fixed widths: "2023037" under %Y%m%d splits into 2023, 03 and
  // 7, so the day lacks a digit. Set apart by a separator, the day of the year takes one to three
  // digits, which makes "0066" too long under %Y-%j. A long format or literal is cut after 64
  // characters: the format of 8 + 70 characters shows its first 8 and 56 dots, the literal of 70
  // dots shows 64, each followed by "...".
  const struct {
    std::string text;
    std::string format;
    std::string reason;
  } cases[] = {
      {"", "%d.%m.%Y", "an empty field"},
      {"07.03.2023\0"s, "%d.%m.%Y", "a NUL byte in the field"},
      {"07/03/2023", "%d.%m.%Y", "not of the form %d.%m.%Y: no \".\" after the day"},
      {"x07.03.2023", "%d.%m.%Y", "not of the form %d.%m.%Y: the day is not one or two digits"},
      {"007.03.2023", "%d.%m.%Y", "not of the form %d.%m.%Y: the day is not one or two digits"},
      {"07.3x.2023", "%d.%m.%Y", "not of the form %d.%m.%Y: no \".\" after the month"},
      {"07.03.", "%d.%m.%Y",
       "not of the form %d.%m.%Y: the year is not digits after an optional minus"},
      {"07.03.2023 ", "%d.%m.%Y", "not of the form %d.%m.%Y: the text goes on after the year"},
      {"2023037", "%Y%m%d", "not of the form %Y%m%d: the day is not two digits"},
      {"203", "%Y%m%d", "not of the form %Y%m%d: the year is not four digits"},
      {"20230307", "%Y-%m-%d", "not of the form %Y-%m-%d: no \"-\" after the year"},
      {"T2023", "[%Y-%m-%d]", "not of the form [%Y-%m-%d]: no \"[\" at the start"},
      {"[2023-03-07", "[%Y-%m-%d]", "not of the form [%Y-%m-%d]: no \"]\" after the day"},
      {"[2023-03-07]x", "[%Y-%m-%d]", "not of the form [%Y-%m-%d]: the text goes on after \"]\""},
      {"Spt 7 2023", "%b %d %Y",
       "not of the form %b %d %Y: the month is not an English month's name"},
      {"Sept 7 2023", "%b %d %Y", "not of the form %b %d %Y: no \" \" after the month"},
      {"7 Marc 2023", "%d %B %Y", "not of the form %d %B %Y: no \" \" after the month"},
      {"7 Mrz 2023", "%d %B %Y",
       "not of the form %d %B %Y: the month is not an English month's name"},
      {"7 Marchx 2023", "%d %B %Y", "not of the form %d %B %Y: no \" \" after the month"},
      {"7 Marchb 2023", "%d %Ba %Y", "not of the form %d %Ba %Y: no \"a \" after the month"},
      // A literal quote, escaped as in the text shown; a format longer than
      // a message shows, cut as a text is.
      {"7x3\"2023", "%d\"%m\"%Y", "not of the form %d\\\"%m\\\"%Y: no \"\\\"\" after the day"},
      {"2023-03-07x", "%Y-%m-%d" + std::string(70, '.'),
       "not of the form %Y-%m-%d" + std::string(56, '.') + "...: no \"" + std::string(64, '.') +
           "...\" after the day"},
      {"2023-03-07\x1b\\x", "%Y-%m-%d\x1b\\",
       "not of the form %Y-%m-%d\\x1b\\\\: the text goes on after \"\\x1b\\\\\""},
      {"3/7/23", "%m/%d/%Y",
       "not of the form %m/%d/%Y: a year of two digits, whose century is unsaid: %Y takes four "
       "or more"},
      {"3/7/203", "%m/%d/%Y",
       "not of the form %m/%d/%Y: a year of three digits, whose century is unsaid: %Y takes four "
       "or more"},
      {"2023-03-07T14", "iso", "not of the form iso: no \":\" after the hour"},
      {"2023-03-07T1:30", "iso", "not of the form iso: the hour is not two digits"},
      {"2023-03-07T14:30:00.1234567890Z", "iso",
       "not of the form iso: the fraction of a second is not 1 to 9 digits"},
      {"2023-03-07x", "iso", "not of the form iso: the text goes on after the day"},
      {"2023-03-07T14:30:00+01:00 x", "iso",
       "not of the form iso: the text goes on after the zone"},
      {"2023-3-07", "iso", "not of the form iso: the month is not two digits"},
      {"-0044-03-15", "iso", "not of the form iso: the year is not four digits"},
      {"2023-03-07T14:30:00 UTC", "%FT%T%z",
       "not of the form %FT%T%z: the zone is not Z, +hh, +hhmm or +hh:mm (or -)"},
      {"Tux 07 Mar 2023", "%a %d %b %Y",
       "not of the form %a %d %b %Y: the weekday is not an English weekday's name"},
      {"2023-03-07 1:30 XM", "%F %I:%M %p", "not of the form %F %I:%M %p: no AM or PM"},
      {"x7.03.2023", "%e.%m.%Y",
       "not of the form %e.%m.%Y: the day is not one or two digits, or a space and one"},
      {"Mar7 2023", "%b %e %Y", "not of the form %b %e %Y: no \" \" after the month"},
      {"2023-03-07T24:00:00", "%FT%T", "the hour is 24: at most 23"},
      {"2023-03-07T14:60:00", "%FT%T", "the minute is 60: at most 59"},
      {"2023-03-07T14:30:61", "%FT%T", "the second is 61: at most 60"},
      {"2023-03-07 13:30 PM", "%F %I:%M %p", "the hour is 13: a 12-hour clock runs from 1 to 12"},
      {"2023-03-07T14:30:00+2400", "%FT%T%z", "the offset's hour is 24: at most 23"},
      {"2023-03-07T14:30:00+01:60", "%FT%T%z", "the offset's minute is 60: at most 59"},
      {"2023-02-29T24:00:00", "%FT%T", "2023 is not a leap year: February has 28 days"},
      {"0000-01-01", "%Y-%m-%d", "there is no year 0"},
      {"-0-01-01", "%Y-%m-%d", "there is no year 0"},
      {"1000000000-01-01", "%Y-%m-%d", "years run from -999999999 to 999999999"},
      {"2023-13-01", "%Y-%m-%d", "there is no month 13"},
      {"2023-0-01", "%Y-%m-%d", "there is no month 0"},
      {"2023-13-99", "%Y-%m-%d", "there is no month 13"},  // the month before the day
      {"2023-3-0", "%Y-%m-%d", "there is no day 0"},
      {"2023-03-00", "%Y-%m-%d", "there is no day 00"},
      {"2023-4-31", "%Y-%m-%d", "April has 30 days"},
      {"Feb 29 2023", "%b %d %Y", "2023 is not a leap year: February has 28 days"},
      {"-4-2-29", "%Y-%m-%d",
       "-4 is not a leap year: February has 28 days; before year 1 the leap years are -1, -5, "
       "-9, ..."},
      {"2023-366", "%Y-%j", "2023 is not a leap year: it has 365 days"},
      {"2024-367", "%Y-%j", "2024 has 366 days"},
      {"2023-000", "%Y-%j", "there is no day 000"},
      {"-2-366", "%Y-%j",
       "-2 is not a leap year: it has 365 days; before year 1 the leap years are -1, -5, -9, "
       "..."},
      {"2023-0066", "%Y-%j",
       "not of the form %Y-%j: the day of the year is not one to three digits"},
      {"202366", "%Y%j", "not of the form %Y%j: the day of the year is not three digits"},
      {"2023066x", "%Y%j", "not of the form %Y%j: the text goes on after the day of the year"},
  };
  for (const auto& c : cases) {
    DateFormat format;
    // Compiled here as well as in reasonAs, because dayOfTextAs needs the compiled format and
    // reasonAs keeps its own to itself.
    ASSERT_EQ(compileFormat(c.format, format).fault, FormatFault::none);
    // Day 0 means no date. A row that turns out to be a date ends the test before its reason is
    // asked for.
    ASSERT_EQ(dayOfTextAs(c.text, format), 0) << c.text;
    EXPECT_EQ(reasonAs(c.text, c.format), c.reason) << "\"" << c.text << "\" under " << c.format;
  }
}

// A date that leaves the calendar in UTC is no date, and says which way.
TEST(Reason, NamesADateThatLeavesTheCalendarInUtc) {
  DateFormat format;
  ASSERT_EQ(compileFormat("%Y-%m-%dT%H:%M%z", format).fault, FormatFault::none);
  // From here on a text is judged by the day its moment has in UTC, not by the day it is written
  // with.
  format.inUtc = true;
  // As written, these are the first and the last day of the calendar. 00:30 at offset +01:00 is
  // 23:30 UTC on the day before, in year -1000000000; 23:30 at -01:00 is 00:30 UTC on the day
  // after, in year 1000000000.
  for (const auto& [text, reason] : {std::pair{"-999999999-01-01T00:30+01:00",
                                               "in UTC the date lies before the year -999999999"},
                                     std::pair{"999999999-12-31T23:30-01:00",
                                               "in UTC the date lies after the year 999999999"}}) {
    ASSERT_EQ(dayOfTextAs(text, format), 0) << text;
    char out[longestReasonAs];
    // The format is shown as a mere "f", which the expected reasons do not contain: they name the
    // calendar's limit, not the form.
    EXPECT_EQ(
        std::string_view(out, static_cast<std::size_t>(
                                  putReasonAs(out, text, format, "f", TextKind::field) - out)),
        reason);
  }
}

// The helpers size their buffers by these bounds, so a reason longer than its bound would run past
// the end. The checks provoke long reasons and compare their lengths with the bound.
TEST(Reason, FitsItsBound) {
  // The year has ten characters, is no leap year and lies before year 1, so the reason holds the
  // longest year and also the added rule about -1, -5, -9.
  EXPECT_LE(reasonFor("02/29/-999999999").size(), longestReason);
  // The same for the day of the year: day 366 of a common year before year 1.
  EXPECT_LE(reasonAs("-999999998-366", "%Y-%j").size(), longestReasonAs);
  // The longest reasons under a format: a literal as long as a format may
  // be, every byte of it escaped, and a month's name missed.
  const std::string literal(250, '\x01');
  // "x" misses the literal at the very start, so the message has to show both the format and the
  // literal, with each byte \x01 written as four characters.
  EXPECT_LE(reasonAs("x", literal + "%Y%m%d").size(), longestReasonAs);
  EXPECT_LE(reasonAs("Spt 7 2023", "%b %d %Y").size(), longestReasonAs);
  EXPECT_LE(reasonAs("2023-03-07T14:30:00 UTC", literal + "%F%z").size(), longestReasonAs);
  EXPECT_LE(reasonAs("Tux", literal + "%a%F").size(), longestReasonAs);
}

// A text whose bytes are none, as a null pointer of size 0 views it, is empty.
TEST(Reason, TakesATextOfNoBytes) {
  // One buffer serves both calls: each view of it is compared before the next call writes over it.
  char reason[longestReasonAs];
  // A default string_view has a null data pointer and size 0, so the size has to decide before any
  // byte is read.
  EXPECT_EQ(std::string_view(
                reason, static_cast<std::size_t>(putReason(reason, std::string_view()) - reason)),
            "an empty line");
  DateFormat format;
  ASSERT_EQ(compileFormat("%Y-%m-%d", format).fault, FormatFault::none);
  // A format is passed, yet the reason does not name it: an empty text is reported as such, not as
  // a breach of the form.
  EXPECT_EQ(std::string_view(
                reason, static_cast<std::size_t>(putReasonAs(reason, std::string_view(), format,
                                                             "%Y-%m-%d", TextKind::field) -
                                                 reason)),
            "an empty field");
}

}  // namespace
