/* What the SQL extensions share: the day of a date given as three integers,
 * and the room for a reason, by the rules of <ordivex/ordivex.h>. */
#ifndef ORDIVEX_SQL_FUNCTIONS_H
#define ORDIVEX_SQL_FUNCTIONS_H

#include <stdint.h>
#include <stdio.h>

#include "ordivex/ordivex.h"

/* The room a reason takes on the stack; a longer one, which only a long
 * format gives, is asked for again in room of its size. */
enum { sqlReasonRoom = 256 };

/* The day of the year of the date year/month/day, 1 to 366; 0 where there
 * is no such date. Written as the date text mm/dd/year and judged as one.
 * sqlDayOfDate(2000, 3, 1) -> 61; (1900, 2, 29) -> 60; (2001, 2, 29) -> 0 */
static inline int sqlDayOfDate(int64_t year, int64_t month, int64_t day) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < -999999999 || year > 999999999) {
    return 0;
  }
  char text[24];
  const int size = snprintf(text, sizeof text, "%02d/%02d/%d", (int)month, (int)day, (int)year);
  return ordivexDayOfText(text, (size_t)size);
}

#endif
