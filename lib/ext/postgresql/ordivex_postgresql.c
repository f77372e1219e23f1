/* ordivex in PostgreSQL: the C functions of the extension ordivex, which
 * ordivex--VERSION.sql declares IMMUTABLE STRICT PARALLEL SAFE.
 *
 *   CREATE EXTENSION ordivex;
 *   SELECT ordivex_day('03/01/2000');                 -> 61
 *   SELECT ordivex_day('2023-03-07', '%Y-%m-%d');     -> 66
 *   SELECT ordivex_reason('02/30/2000');              -> February has 29 days
 *   SELECT ordivex_day_of_date(1900, 2, 29);          -> 60
 *
 * A text that is no date gives NULL; a format that is none is an error of
 * the statement, in the library's words. A format is compiled once for a
 * call site (kept as fn_extra, in the memory of the call site's FmgrInfo),
 * and again only where it changes from a row to the next. A text holds no
 * NUL in PostgreSQL. */
#include "postgres.h"

#include "fmgr.h"
#include "utils/builtins.h"

#include "sql_functions.h"

PG_MODULE_MAGIC;

/* The format a call site last saw, compiled: its text, to know it again,
 * and the compiled format. */
typedef struct {
  ordivexFormat compiled;
  size_t size;
  char text[FLEXIBLE_ARRAY_MEMBER];
} Format;

/* The compiled format of argument 1 of this call: the one kept for the call
 * site where it is the same text, else compiled and kept. A format that is
 * none raises the error of the statement. */
static const ordivexFormat *formatOf(FunctionCallInfo fcinfo) {
  const text *argument = PG_GETARG_TEXT_PP(1);
  const char *bytes = VARDATA_ANY(argument);
  const size_t size = VARSIZE_ANY_EXHDR(argument);
  Format *kept = (Format *)fcinfo->flinfo->fn_extra;
  Format *format;
  if (kept != NULL && kept->size == size && memcmp(kept->text, bytes, size) == 0) {
    return &kept->compiled;
  }
  format = MemoryContextAlloc(fcinfo->flinfo->fn_mcxt, offsetof(Format, text) + size + 1);
  format->size = size;
  memcpy(format->text, bytes, size);
  format->text[size] = '\0';
  if (ordivexFormatCompile(format->text, &format->compiled) == ORDIVEX_NO_FORMAT) {
    char reason[sqlReasonRoom];
    ordivexReasonWith("", 0, &format->compiled, reason, sizeof reason);
    pfree(format);
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE), errmsg("%s", reason)));
  }
  if (kept != NULL) pfree(kept);
  fcinfo->flinfo->fn_extra = format;
  return &format->compiled;
}

/* The day of the year of the text, under the format where the call has
 * one; NULL where the text is no date. */
static Datum day(FunctionCallInfo fcinfo, bool withFormat) {
  const text *argument = PG_GETARG_TEXT_PP(0);
  const char *bytes = VARDATA_ANY(argument);
  const size_t size = VARSIZE_ANY_EXHDR(argument);
  const int answer =
      withFormat ? ordivexDayOfTextWith(bytes, size, formatOf(fcinfo)) : sqlDayOfText(bytes, size);
  if (answer <= 0) PG_RETURN_NULL();
  PG_RETURN_INT32(answer);
}

/* Why the text is no date, under the format where the call has one; NULL
 * for a date. */
static Datum reason(FunctionCallInfo fcinfo, bool withFormat) {
  const text *argument = PG_GETARG_TEXT_PP(0);
  const char *bytes = VARDATA_ANY(argument);
  const size_t size = VARSIZE_ANY_EXHDR(argument);
  const ordivexFormat *format = withFormat ? formatOf(fcinfo) : NULL;
  char room[sqlReasonRoom];
  const size_t length = format == NULL ? ordivexReason(bytes, size, room, sizeof room)
                                       : ordivexReasonWith(bytes, size, format, room, sizeof room);
  char *whole;
  if (length == 0) PG_RETURN_NULL();
  if (length < sizeof room) PG_RETURN_TEXT_P(cstring_to_text_with_len(room, (int)length));
  whole = palloc(length + 1);
  if (format == NULL) {
    ordivexReason(bytes, size, whole, length + 1);
  } else {
    ordivexReasonWith(bytes, size, format, whole, length + 1);
  }
  PG_RETURN_TEXT_P(cstring_to_text_with_len(whole, (int)length));
}

PG_FUNCTION_INFO_V1(ordivex_day_text);
Datum ordivex_day_text(PG_FUNCTION_ARGS) { return day(fcinfo, false); }

PG_FUNCTION_INFO_V1(ordivex_day_text_format);
Datum ordivex_day_text_format(PG_FUNCTION_ARGS) { return day(fcinfo, true); }

PG_FUNCTION_INFO_V1(ordivex_reason_text);
Datum ordivex_reason_text(PG_FUNCTION_ARGS) { return reason(fcinfo, false); }

PG_FUNCTION_INFO_V1(ordivex_reason_text_format);
Datum ordivex_reason_text_format(PG_FUNCTION_ARGS) { return reason(fcinfo, true); }

PG_FUNCTION_INFO_V1(ordivex_day_of_date);
Datum ordivex_day_of_date(PG_FUNCTION_ARGS) {
  const int answer = sqlDayOfDate(PG_GETARG_INT32(0), PG_GETARG_INT32(1), PG_GETARG_INT32(2));
  if (answer <= 0) PG_RETURN_NULL();
  PG_RETURN_INT32(answer);
}
