/* What the SQL extensions share: the day of a date given as three integers
 * of any size, the room for a reason, and the word on a format that holds a
 * NUL, by the rules of <ordivex/ordivex.h>. */
#ifndef ORDIVEX_SQL_FUNCTIONS_H
#define ORDIVEX_SQL_FUNCTIONS_H

#include <stdint.h>

#include "ordivex/ordivex.h"

/* The room a reason takes on the stack; a longer one, which only a long
 * format gives, is asked for again in room of its size. */
enum { sqlReasonRoom = 256 };

/* Why a format text that holds a NUL byte is none: the library reads a
 * format up to its NUL, and would judge a format cut short. */
static const char sqlFormatWithNul[] = "not a format: a NUL byte within it";

/* The day of the year of the text of `size` bytes at `text`, 1 to 366, as
 * ordivexDayOfText judges it; 0 where it is no date.
 * sqlDayOfText("03/01/2000", 10) -> 61 */
static inline int sqlDayOfText(const char *text, size_t size) {
  return ordivexDayOfText(text, size);
}

/* The day of the year of the date year/month/day, 1 to 366; 0 where there
 * is no such date, numbers beyond 32 bits too.
 * sqlDayOfDate(2000, 3, 1) -> 61; (1900, 2, 29) -> 60; (2001, 2, 29) -> 0 */
static inline int sqlDayOfDate(int64_t year, int64_t month, int64_t day) {
  if (year < INT32_MIN || year > INT32_MAX || month < INT32_MIN || month > INT32_MAX ||
      day < INT32_MIN || day > INT32_MAX) {
    return 0;
  }
  return ordivexDayOfDate((int32_t)year, (int32_t)month, (int32_t)day);
}

#endif
