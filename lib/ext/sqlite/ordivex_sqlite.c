/* ordivex in SQLite: a loadable extension of deterministic functions.
 *
 *   .load ./ordivex                            (the sqlite3 shell)
 *   SELECT ordivex_day('03/01/2000');          -> 61
 *   SELECT ordivex_day('2023-03-07', '%Y-%m-%d');   -> 66
 *   SELECT ordivex_reason('02/30/2000');       -> February has 29 days
 *   SELECT ordivex_day_of_date(1900, 2, 29);   -> 60
 *
 * A text that is no date, and a NULL, give NULL; a format that is none is
 * an error of the statement, in the library's words. A format is compiled
 * once for a statement where it is the same on every row (kept as SQLite's
 * auxiliary data of the argument), and again only where it changes. */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <string.h>

#include "sql_functions.h"

/* The compiled format of argument `index` of this call: the one kept for
 * the statement, else compiled from the argument's text and kept; NULL,
 * with the error set, where it is none or memory lacks. SQLite keeps the
 * auxiliary data of an argument only where the argument is the same on
 * every row (a literal, a parameter, an expression of those); of any other
 * it drops it after the call, so that a kept format is always this row's. */
static const ordivexFormat *formatOf(sqlite3_context *context, sqlite3_value *value, int index) {
  const ordivexFormat *kept = sqlite3_get_auxdata(context, index);
  if (kept != NULL) return kept;
  const char *text = (const char *)sqlite3_value_text(value);
  const size_t size = (size_t)sqlite3_value_bytes(value);
  if (text == NULL) {
    sqlite3_result_error_nomem(context);
    return NULL;
  }
  if (memchr(text, 0, size) != NULL) {
    sqlite3_result_error(context, sqlFormatWithNul, -1);
    return NULL;
  }
  ordivexFormat *format = sqlite3_malloc64(sizeof *format);
  if (format == NULL) {
    sqlite3_result_error_nomem(context);
    return NULL;
  }
  if (ordivexFormatCompile(text, format) == ORDIVEX_NO_FORMAT) {
    char reason[sqlReasonRoom];
    ordivexReasonWith("", 0, format, reason, sizeof reason);
    sqlite3_free(format);
    sqlite3_result_error(context, reason, -1);
    return NULL;
  }
  sqlite3_set_auxdata(context, index, format, sqlite3_free);
  /* SQLite frees it at once where memory lacks: ask for it again. */
  kept = sqlite3_get_auxdata(context, index);
  if (kept == NULL) sqlite3_result_error_nomem(context);
  return kept;
}

/* ordivex_day(text[, format]): the day of the year, 1 to 366; NULL where
 * the text is no date or NULL, or the format NULL. */
static void dayFunction(sqlite3_context *context, int argc, sqlite3_value **argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return;
  }
  const char *text = (const char *)sqlite3_value_text(argv[0]);
  const size_t size = (size_t)sqlite3_value_bytes(argv[0]);
  if (text == NULL) {
    sqlite3_result_error_nomem(context);
    return;
  }
  int day = 0;
  if (argc == 1) {
    day = sqlDayOfText(text, size);
  } else {
    const ordivexFormat *format = formatOf(context, argv[1], 1);
    if (format == NULL) return;
    day = ordivexDayOfTextWith(text, size, format);
  }
  if (day > 0) sqlite3_result_int(context, day);
}

/* ordivex_reason(text[, format]): why the text is no date; NULL for a date,
 * and where the text or the format is NULL. */
static void reasonFunction(sqlite3_context *context, int argc, sqlite3_value **argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return;
  }
  const char *text = (const char *)sqlite3_value_text(argv[0]);
  const size_t size = (size_t)sqlite3_value_bytes(argv[0]);
  if (text == NULL) {
    sqlite3_result_error_nomem(context);
    return;
  }
  const ordivexFormat *format = NULL;
  if (argc == 2 && (format = formatOf(context, argv[1], 1)) == NULL) return;
  char reason[sqlReasonRoom];
  const size_t length = format == NULL
                            ? ordivexReason(text, size, reason, sizeof reason)
                            : ordivexReasonWith(text, size, format, reason, sizeof reason);
  if (length == 0) return;
  if (length < sizeof reason) {
    sqlite3_result_text(context, reason, (int)length, SQLITE_TRANSIENT);
    return;
  }
  char *whole = sqlite3_malloc64(length + 1);
  if (whole == NULL) {
    sqlite3_result_error_nomem(context);
    return;
  }
  if (format == NULL) {
    ordivexReason(text, size, whole, length + 1);
  } else {
    ordivexReasonWith(text, size, format, whole, length + 1);
  }
  sqlite3_result_text(context, whole, (int)length, sqlite3_free);
}

/* ordivex_day_of_date(year, month, day): the day of the year of that date;
 * NULL where there is none, or an argument is NULL or not an integer. */
static void dayOfDateFunction(sqlite3_context *context, int argc, sqlite3_value **argv) {
  sqlite3_int64 parts[3];
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_numeric_type(argv[i]) != SQLITE_INTEGER) return;
    parts[i] = sqlite3_value_int64(argv[i]);
  }
  const int day = sqlDayOfDate(parts[0], parts[1], parts[2]);
  if (day > 0) sqlite3_result_int(context, day);
}

#ifdef _WIN32
__declspec(dllexport)
#endif
    int sqlite3_ordivex_init(sqlite3 *db, char **error, const sqlite3_api_routines *api) {
  SQLITE_EXTENSION_INIT2(api);
  (void)error;
  /* The same arguments give the same answer, and no function has a side
   * effect: usable in an index, a generated column, a CHECK constraint and
   * a view, and from a schema that is not trusted. */
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  const struct {
    const char *name;
    int arguments;
    void (*function)(sqlite3_context *, int, sqlite3_value **);
  } functions[] = {
      {"ordivex_day", 1, dayFunction},
      {"ordivex_day", 2, dayFunction},
      {"ordivex_reason", 1, reasonFunction},
      {"ordivex_reason", 2, reasonFunction},
      {"ordivex_day_of_date", 3, dayOfDateFunction},
  };
  for (size_t i = 0; i < sizeof functions / sizeof functions[0]; ++i) {
    const int status = sqlite3_create_function(db, functions[i].name, functions[i].arguments, flags,
                                               NULL, functions[i].function, NULL, NULL);
    if (status != SQLITE_OK) return status;
  }
  return SQLITE_OK;
}
