/* ordivex in DuckDB: a loadable extension on DuckDB's stable C extension
 * API, whose functions are consistent (the same arguments, the same answer).
 *
 *   SET allow_unsigned_extensions = true;   (or the option at the start)
 *   LOAD '/path/to/ordivex.duckdb_extension';
 *   SELECT ordivex_day('03/01/2000');                 -> 61
 *   SELECT ordivex_day('2023-03-07', '%Y-%m-%d');     -> 66
 *   SELECT ordivex_reason('02/30/2000');              -> February has 29 days
 *   SELECT ordivex_day_of_date(1900, 2, 29);          -> 60
 *
 * A text that is no date, and a NULL, give NULL; a format that is none is
 * an error of the statement, in the library's words. DuckDB hands a
 * function a chunk of rows at once (up to 2048); a format is compiled once a
 * chunk, and again only where it changes from a row to the next. (The bind
 * callback that would compile it once a statement is not in the stable C
 * API, v1.2.0.) */
#define DUCKDB_EXTENSION_NAME ordivex
#include "duckdb_extension.h"

#include <stdlib.h>
#include <string.h>

#include "sql_functions.h"

DUCKDB_EXTENSION_EXTERN

/* The bytes of a VARCHAR: inlined where it has up to 12. */
static const char *bytesOf(const duckdb_string_t *string) {
  return string->value.inlined.length <= sizeof string->value.inlined.inlined
             ? string->value.inlined.inlined
             : string->value.pointer.ptr;
}

/* The format a chunk last saw: its text, NUL-terminated, in room that
 * grows as longer ones come, to know it again, and the format compiled. */
typedef struct {
  char *text;
  size_t size;
  size_t room;
  bool compiled;
  ordivexFormat format;
} Format;

/* Makes `format` the one of these bytes, compiled; false, with the error of
 * the statement set, where it is none or memory lacks. */
static bool takeFormat(duckdb_function_info info, Format *format, const char *bytes, size_t size) {
  if (format->compiled && format->size == size && memcmp(format->text, bytes, size) == 0) {
    return true;
  }
  format->compiled = false;
  if (memchr(bytes, 0, size) != NULL) {
    duckdb_scalar_function_set_error(info, sqlFormatWithNul);
    return false;
  }
  if (size + 1 > format->room) {
    char *room = realloc(format->text, size + 1);
    if (room == NULL) {
      duckdb_scalar_function_set_error(info, "out of memory for a format");
      return false;
    }
    format->text = room;
    format->room = size + 1;
  }
  memcpy(format->text, bytes, size);
  format->text[size] = '\0';
  format->size = size;
  if (ordivexFormatCompile(format->text, &format->format) == ORDIVEX_NO_FORMAT) {
    char reason[sqlReasonRoom];
    ordivexReasonWith("", 0, &format->format, reason, sizeof reason);
    duckdb_scalar_function_set_error(info, reason);
    return false;
  }
  format->compiled = true;
  return true;
}

/* What a function answers for one row of text: a day, or a reason. */
typedef enum { answerDay, answerReason } Answer;

/* ordivex_day and ordivex_reason, with or without a format: each row's
 * answer, NULL where the text or the format is NULL, or there is no answer
 * (a date has no reason, a text that is no date no day). */
static void answerTexts(duckdb_function_info info, duckdb_data_chunk input, duckdb_vector output,
                        Answer answer) {
  const idx_t rows = duckdb_data_chunk_get_size(input);
  const bool withFormat = duckdb_data_chunk_get_column_count(input) == 2;
  duckdb_vector textVector = duckdb_data_chunk_get_vector(input, 0);
  const duckdb_string_t *texts = duckdb_vector_get_data(textVector);
  uint64_t *textValidity = duckdb_vector_get_validity(textVector);
  const duckdb_string_t *formats = NULL;
  uint64_t *formatValidity = NULL;
  if (withFormat) {
    duckdb_vector formatVector = duckdb_data_chunk_get_vector(input, 1);
    formats = duckdb_vector_get_data(formatVector);
    formatValidity = duckdb_vector_get_validity(formatVector);
  }
  duckdb_vector_ensure_validity_writable(output);
  uint64_t *validity = duckdb_vector_get_validity(output);
  int32_t *days = duckdb_vector_get_data(output);
  static const Format noFormat;
  Format format = noFormat;
  for (idx_t row = 0; row < rows; ++row) {
    if (!duckdb_validity_row_is_valid(textValidity, row) ||
        (withFormat && !duckdb_validity_row_is_valid(formatValidity, row))) {
      duckdb_validity_set_row_invalid(validity, row);
      continue;
    }
    const char *bytes = bytesOf(&texts[row]);
    const size_t size = texts[row].value.inlined.length;
    if (withFormat &&
        !takeFormat(info, &format, bytesOf(&formats[row]), formats[row].value.inlined.length)) {
      break;
    }
    if (answer == answerDay) {
      const int day = withFormat ? ordivexDayOfTextWith(bytes, size, &format.format)
                                 : ordivexDayOfText(bytes, size);
      if (day > 0) {
        days[row] = day;
      } else {
        duckdb_validity_set_row_invalid(validity, row);
      }
      continue;
    }
    char reason[sqlReasonRoom];
    const size_t length =
        withFormat ? ordivexReasonWith(bytes, size, &format.format, reason, sizeof reason)
                   : ordivexReason(bytes, size, reason, sizeof reason);
    if (length == 0) {
      duckdb_validity_set_row_invalid(validity, row);
    } else if (length < sizeof reason) {
      duckdb_vector_assign_string_element_len(output, row, reason, length);
    } else {
      char *whole = malloc(length + 1);
      if (whole == NULL) {
        duckdb_scalar_function_set_error(info, "out of memory for a reason");
        break;
      }
      if (withFormat) {
        ordivexReasonWith(bytes, size, &format.format, whole, length + 1);
      } else {
        ordivexReason(bytes, size, whole, length + 1);
      }
      duckdb_vector_assign_string_element_len(output, row, whole, length);
      free(whole);
    }
  }
  free(format.text);
}

static void dayFunction(duckdb_function_info info, duckdb_data_chunk input, duckdb_vector output) {
  answerTexts(info, input, output, answerDay);
}

static void reasonFunction(duckdb_function_info info, duckdb_data_chunk input,
                           duckdb_vector output) {
  answerTexts(info, input, output, answerReason);
}

/* ordivex_day_of_date(year, month, day), on BIGINTs: each row's day, NULL
 * where an argument is NULL or there is no such date. */
static void dayOfDateFunction(duckdb_function_info info, duckdb_data_chunk input,
                              duckdb_vector output) {
  (void)info;
  const idx_t rows = duckdb_data_chunk_get_size(input);
  const int64_t *parts[3];
  uint64_t *partValidity[3];
  for (idx_t i = 0; i < 3; ++i) {
    duckdb_vector vector = duckdb_data_chunk_get_vector(input, i);
    parts[i] = duckdb_vector_get_data(vector);
    partValidity[i] = duckdb_vector_get_validity(vector);
  }
  duckdb_vector_ensure_validity_writable(output);
  uint64_t *validity = duckdb_vector_get_validity(output);
  int32_t *days = duckdb_vector_get_data(output);
  for (idx_t row = 0; row < rows; ++row) {
    int day = 0;
    if (duckdb_validity_row_is_valid(partValidity[0], row) &&
        duckdb_validity_row_is_valid(partValidity[1], row) &&
        duckdb_validity_row_is_valid(partValidity[2], row)) {
      day = sqlDayOfDate(parts[0][row], parts[1][row], parts[2][row]);
    }
    if (day > 0) {
      days[row] = day;
    } else {
      duckdb_validity_set_row_invalid(validity, row);
    }
  }
}

/* One overload of a function: its parameters' types and its result's. */
static duckdb_scalar_function overload(const char *name, duckdb_type parameter, idx_t parameters,
                                       duckdb_type result, duckdb_scalar_function_t function) {
  duckdb_scalar_function scalar = duckdb_create_scalar_function();
  duckdb_scalar_function_set_name(scalar, name);
  duckdb_logical_type type = duckdb_create_logical_type(parameter);
  for (idx_t i = 0; i < parameters; ++i) duckdb_scalar_function_add_parameter(scalar, type);
  duckdb_destroy_logical_type(&type);
  type = duckdb_create_logical_type(result);
  duckdb_scalar_function_set_return_type(scalar, type);
  duckdb_destroy_logical_type(&type);
  duckdb_scalar_function_set_function(scalar, function);
  return scalar;
}

/* Registers the function `name` of these overloads; false, with the error
 * set, where DuckDB refuses it. */
static bool registerFunction(duckdb_connection connection, duckdb_extension_info info,
                             struct duckdb_extension_access *access, const char *name,
                             duckdb_scalar_function *overloads, idx_t count) {
  duckdb_scalar_function_set set = duckdb_create_scalar_function_set(name);
  bool added = true;
  for (idx_t i = 0; i < count; ++i) {
    added = duckdb_add_scalar_function_to_set(set, overloads[i]) == DuckDBSuccess && added;
    duckdb_destroy_scalar_function(&overloads[i]);
  }
  const bool registered =
      added && duckdb_register_scalar_function_set(connection, set) == DuckDBSuccess;
  duckdb_destroy_scalar_function_set(&set);
  if (!registered) access->set_error(info, "ordivex: a function could not be registered");
  return registered;
}

DUCKDB_EXTENSION_ENTRYPOINT(duckdb_connection connection, duckdb_extension_info info,
                            struct duckdb_extension_access *access) {
  duckdb_scalar_function days[] = {
      overload("ordivex_day", DUCKDB_TYPE_VARCHAR, 1, DUCKDB_TYPE_INTEGER, dayFunction),
      overload("ordivex_day", DUCKDB_TYPE_VARCHAR, 2, DUCKDB_TYPE_INTEGER, dayFunction),
  };
  duckdb_scalar_function reasons[] = {
      overload("ordivex_reason", DUCKDB_TYPE_VARCHAR, 1, DUCKDB_TYPE_VARCHAR, reasonFunction),
      overload("ordivex_reason", DUCKDB_TYPE_VARCHAR, 2, DUCKDB_TYPE_VARCHAR, reasonFunction),
  };
  duckdb_scalar_function daysOfDates[] = {
      overload("ordivex_day_of_date", DUCKDB_TYPE_BIGINT, 3, DUCKDB_TYPE_INTEGER,
               dayOfDateFunction),
  };
  return registerFunction(connection, info, access, "ordivex_day", days, 2) &&
         registerFunction(connection, info, access, "ordivex_reason", reasons, 2) &&
         registerFunction(connection, info, access, "ordivex_day_of_date", daysOfDates, 1);
}
