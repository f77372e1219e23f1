/* ordivex: the day of the year of a date, from 1 to 366, by the rules of
 * the ordivex(1) program and its filter ordivex-batch(1), for programs in C,
 * C++, or any language that calls C (Python's ctypes, R, Julia).
 *
 * The calendar is the Julian one: years from -999999999 to 999999999 with
 * no year 0 (-1 is the year before 1), and a leap year every fourth year
 * with no exception for century years, without a break across the start of
 * the count (..., -5, -1, 4, 8, ..., 1900, ...). Every function is pure:
 * it reads its arguments, writes only where it is told, keeps no state,
 * allocates nothing, and may be called from any thread. Texts are bytes
 * with a size; they need no NUL, and a NUL in one makes it no date.
 *
 * Link with -lordivex (pkg-config ordivex, or CMake's find_package(ordivex)
 * and the target ordivex::ordivex). See ordivex(3).
 */
#ifndef ORDIVEX_ORDIVEX_H
#define ORDIVEX_ORDIVEX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of the library, as ordivexVersion() gives it. */
#define ORDIVEX_VERSION_MAJOR 1
#define ORDIVEX_VERSION_MINOR 2
#define ORDIVEX_VERSION_PATCH 0

/* What the functions return where they cannot answer. A text that is no
 * date is no error: its day is 0, and its reason is told. The one error is
 * a format that is none, and a function that reads a format then returns
 * the value of its return type with every bit set, which no answer takes:
 * ORDIVEX_NO_FORMAT from ordivexDayOfTextAs (an int, -1) and
 * ORDIVEX_NO_FORMAT_LINES from ordivexDaysOfLinesAs (a size_t, SIZE_MAX);
 * ordivexReasonAs then tells why. A null text or format is an empty one,
 * and null bytes hold no lines. No function sets errno. */
#define ORDIVEX_NO_FORMAT (-1)
#define ORDIVEX_NO_FORMAT_LINES SIZE_MAX

/* The day of the year, 1 to 366, of the date text of `size` bytes at
 * `text`, judged as ordivex(1) judges its argument: mm/dd/year, the month
 * and the day two digits each; 0 when it is no date.
 * ordivexDayOfText("03/01/2000", 10) -> 61; ("02/29/2001", 10) -> 0 */
int ordivexDayOfText(const char *text, size_t size);

/* Why the text of `size` bytes at `text` is no date, in the words of
 * ordivex-batch's messages, written as snprintf writes: at most `room`
 * bytes at `out`, the last of them a NUL where `room` > 0; returns the size
 * of the whole reason without its NUL, so a return >= `room` means it was
 * cut. 0, and an empty text at `out`, for a date.
 * ordivexReason("02/30/2000", 10, out, 64) -> 20, "February has 29 days" */
size_t ordivexReason(const char *text, size_t size, char *out, size_t room);

/* The day of each line of the `size` bytes at `bytes`, in order, into
 * `days`, 0 where a line is no date: a line ends at a LF, one CR right
 * before that LF is no part of it, and a last line without a LF counts
 * (a CR at its end is then its own).
 * Writes at most `room` days and returns the number of lines, so that a
 * return above `room` means the rest were not answered. Reads in one pass,
 * with the fast readings of ordivex-batch.
 * ("03/01/2000\n12/31/-1\r\nx", 22, days, 8) -> 3, days 61, 366, 0 */
size_t ordivexDaysOfLines(const char *bytes, size_t size, uint16_t *days, size_t room);

/* The same under `format`, a NUL-terminated layout of the date as
 * ordivex-batch -i takes it (%Y, %m, %d, %b, %B, %%, or %Y and %j, the day
 * of the year; every other byte stands for itself).
 * ordivexDayOfTextAs returns ORDIVEX_NO_FORMAT, and ordivexDaysOfLinesAs
 * ORDIVEX_NO_FORMAT_LINES, where `format` is none; ordivexReasonAs then
 * tells why.
 * ordivexDayOfTextAs("2023-03-07", 10, "%Y-%m-%d") -> 66;
 * ordivexDayOfTextAs("3/7/2023", 8, "%m/%d/%Y") -> 66;
 * ordivexDayOfTextAs("07.03.23", 8, "%d.%m.%y") -> ORDIVEX_NO_FORMAT */
int ordivexDayOfTextAs(const char *text, size_t size, const char *format);
size_t ordivexReasonAs(const char *text, size_t size, const char *format, char *out, size_t room);
size_t ordivexDaysOfLinesAs(const char *bytes, size_t size, const char *format, uint16_t *days,
                            size_t room);

/* Which date is day `day` (1 to 366) of `year` (-999999999 to 999999999,
 * not 0): its month (1 to 12) into `*month` and its day of the month into
 * `*dayOfMonth`; returns 0, or -1 (every bit set, as the library's errors
 * are) where the year has no such day, and both are then 0. A null pointer
 * takes nothing, and the return still tells.
 * ordivexDateOfDay(2023, 66, &m, &d) -> 0, March 7; (1900, 366, ...) -> 0,
 * December 31; (2023, 366, ...) -> -1 */
int ordivexDateOfDay(int32_t year, int32_t day, int32_t *month, int32_t *dayOfMonth);

/* The version of the library: "1.2.0" */
const char *ordivexVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* ORDIVEX_ORDIVEX_H */
