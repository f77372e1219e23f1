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

/* The library is built with every name of its own hidden but these
 * functions, so that a program or plugin that links its static archive
 * shows no other name of it. */
#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

/* The version of the library, as ordivexVersion() gives it. */
#define ORDIVEX_VERSION_MAJOR 1
#define ORDIVEX_VERSION_MINOR 2
#define ORDIVEX_VERSION_PATCH 0

/* What the functions return where they cannot answer. A text that is no
 * date is no error: its day is 0, and its reason is told; so is a date of
 * numbers that is none. The one error is a format that is none, and a
 * function that reads a format (its text, or an ordivexFormat) then writes
 * no day and returns the value of its return type with every bit set, which
 * no answer takes: ORDIVEX_NO_FORMAT from those that return an int (-1),
 * ORDIVEX_NO_FORMAT_LINES from those that return a size_t (SIZE_MAX);
 * ordivexReasonAs and ordivexReasonWith then tell why. A null text or
 * format is an empty one, null bytes hold no lines and null arrays no
 * texts or dates, whatever size is given with them. No function sets errno. */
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
 * with the fast readings of ordivex-batch; with `room` 0 (`days` may then
 * be null) it only counts the lines, off their LFs, in a fraction of the
 * time.
 * ("03/01/2000\n12/31/-1\r\nx", 22, days, 8) -> 3, days 61, 366, 0 */
size_t ordivexDaysOfLines(const char *bytes, size_t size, uint16_t *days, size_t room);

/* The same under `format`, a NUL-terminated layout of the date as
 * ordivex-batch -i takes it: the directives %Y %m %b %B %d %e %j %H %I %M
 * %S %f %z %p %a %A %T %F %% (%Y and %j, the day of the year, with no month
 * or day), or "iso"; every other byte stands for itself, a space for one or
 * more spaces or tabs. The time of day and the zone are read and checked;
 * the day is that of the date as written.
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

/* A format compiled once, to judge many texts under it: a value of fixed
 * size that the caller keeps, where it likes (on the stack, in a struct, in
 * an array), copies as bytes and throws away; it holds no pointer and owns
 * nothing, so there is nothing to free. Its bytes are the library's own.
 * A format compiled by this library serves only this library. */
typedef struct ordivexFormat {
  uint64_t opaque[160];
} ordivexFormat;

/* Compiles the NUL-terminated `format`, as ordivexDayOfTextAs takes it, into
 * `*out`: returns 0, or ORDIVEX_NO_FORMAT where it is none (a null format is
 * an empty one, which is none); `*out` is then a format that is none, under
 * which every call below answers as the ...As calls do under that format
 * (ordivexReasonWith tells why). A null `out` takes nothing, and the return
 * still tells. An ordivexFormat that ordivexFormatCompile never wrote, all
 * zeros for instance, is a format that is none.
 * ordivexFormatCompile("%Y-%m-%d", &iso) -> 0; ("%d.%m.%y", &f) -> -1 */
int ordivexFormatCompile(const char *format, ordivexFormat *out);

/* The ...As calls under a compiled format: the same answers, without
 * reading the format again. A null `format` is a format that is none.
 * ordivexDayOfTextWith("2023-03-07", 10, &iso) -> 66 */
int ordivexDayOfTextWith(const char *text, size_t size, const ordivexFormat *format);
size_t ordivexReasonWith(const char *text, size_t size, const ordivexFormat *format, char *out,
                         size_t room);
size_t ordivexDaysOfLinesWith(const char *bytes, size_t size, const ordivexFormat *format,
                              uint16_t *days, size_t room);

/* The day of the year, 1 to 366, of the date of these numbers, by the
 * calendar's rules and bounds (years -999999999 to 999999999, no year 0, -1
 * a leap year); 0 where there is no such date.
 * ordivexDayOfDate(2000, 3, 1) -> 61; (-1, 12, 31) -> 366; (0, 1, 1) -> 0 */
int ordivexDayOfDate(int32_t year, int32_t month, int32_t day);

/* A text of an array of texts: `size` bytes at `bytes`. */
typedef struct ordivexText {
  const char *bytes;
  size_t size;
} ordivexText;

/* The day of each of the `count` texts at `texts` into `days` (room for
 * `count`), as ordivexDayOfText gives it, 0 where a text is no date; returns
 * how many are dates. A text is judged whole, whatever bytes it holds: a LF
 * in one is one of its bytes (and so it is no date), not the end of a line.
 * Reads with the fast readings of ordivexDaysOfLines, each text from a copy,
 * so nothing past a text need be readable. A null `texts` or `days` holds
 * no texts: nothing is written, and 0 returned.
 * ({{"03/01/2000", 10}, {"x", 1}, {"12/31/-1", 8}}, 3, days) -> 2, days 61, 0, 366 */
size_t ordivexDaysOfTexts(const ordivexText *texts, size_t count, uint16_t *days);

/* The texts of an Arrow array of strings (Arrow's "utf8", with int32_t
 * offsets, and "large_utf8", int64_t): text i is the bytes from offsets[i]
 * to offsets[i + 1] of `data`, so `offsets` holds count + 1, and no byte
 * from offsets[count] on is read. The day of each into `days`, as
 * ordivexDaysOfTexts; a text whose offsets do not run upward from 0 to at
 * most offsets[count] is no date, and is not read. A null entry of the
 * array (its validity bitmap, which these calls do not read) is given the
 * day of its bytes, which Arrow leaves empty: 0. A null `data` holds no
 * bytes, and null `offsets` or `days` no texts.
 * ("03/01/2000x", {0, 10, 11}, 2, days) -> 1, days 61, 0 */
size_t ordivexDaysOfArrow32(const char *data, const int32_t *offsets, size_t count, uint16_t *days);
size_t ordivexDaysOfArrow64(const char *data, const int64_t *offsets, size_t count, uint16_t *days);

/* The same under a compiled format, as ordivexDayOfTextWith gives each day;
 * ORDIVEX_NO_FORMAT_LINES, and nothing written, where it is none. */
size_t ordivexDaysOfTextsWith(const ordivexText *texts, size_t count, const ordivexFormat *format,
                              uint16_t *days);
size_t ordivexDaysOfArrow32With(const char *data, const int32_t *offsets, size_t count,
                                const ordivexFormat *format, uint16_t *days);
size_t ordivexDaysOfArrow64With(const char *data, const int64_t *offsets, size_t count,
                                const ordivexFormat *format, uint16_t *days);

/* ordivexDayOfDate of each of `count` dates, the year, month and day of
 * date i at years[i], months[i] and days[i], into `out`; returns how many
 * are dates. Null arrays hold no dates.
 * ({2000, 0}, {3, 1}, {1, 1}, 2, out) -> 1, out 61, 0 */
size_t ordivexDaysOfDates(const int32_t *years, const int32_t *months, const int32_t *days,
                          size_t count, uint16_t *out);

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

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#ifdef __cplusplus
}
#endif

#endif /* ORDIVEX_ORDIVEX_H */
