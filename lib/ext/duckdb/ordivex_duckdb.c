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

/* Whether `format` is the one of these bytes, compiled. */
static bool formatIs(const Format *format, const char *bytes, size_t size) {
  return format->compiled && format->size == size && memcmp(format->text, bytes, size) == 0;
}

/* Makes `format` the one of these bytes, compiled; false, with the error of
 * the statement set, where it is none or memory lacks. */
static bool takeFormat(duckdb_function_info info, Format *format, const char *bytes, size_t size) {
  if (formatIs(format, bytes, size)) return true;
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

/* The columns of a chunk of texts, and of formats where the call has them,
 * and the answers' column. */
typedef struct {
  idx_t rows;
  bool withFormat;
  const duckdb_string_t *texts;
  uint64_t *textValidity;
  const duckdb_string_t *formats;
  uint64_t *formatValidity;
  uint64_t *validity;
} Chunk;

static Chunk chunkOf(duckdb_data_chunk input, duckdb_vector output) {
  Chunk chunk = {duckdb_data_chunk_get_size(input),
                 duckdb_data_chunk_get_column_count(input) == 2,
                 NULL,
                 NULL,
                 NULL,
                 NULL,
                 NULL};
  duckdb_vector texts = duckdb_data_chunk_get_vector(input, 0);
  chunk.texts = duckdb_vector_get_data(texts);
  chunk.textValidity = duckdb_vector_get_validity(texts);
  if (chunk.withFormat) {
    duckdb_vector formats = duckdb_data_chunk_get_vector(input, 1);
    chunk.formats = duckdb_vector_get_data(formats);
    chunk.formatValidity = duckdb_vector_get_validity(formats);
  }
  duckdb_vector_ensure_validity_writable(output);
  chunk.validity = duckdb_vector_get_validity(output);
  return chunk;
}

/* Whether row `row` of a column is not NULL, as duckdb_validity_row_is_valid
 * tells it, read here without a call a row: a mask of a bit a row, the
 * first in the lowest bit of its word, or none where every row is valid. */
static bool isValid(const uint64_t *validity, idx_t row) {
  return validity == NULL || (validity[row / 64] >> (row % 64) & 1) != 0;
}

/* Whether row `row` has a text, and a format where the call has them. */
static bool answers(const Chunk *chunk, idx_t row) {
  return isValid(chunk->textValidity, row) &&
         (!chunk->withFormat || isValid(chunk->formatValidity, row));
}

/* The texts of a run of rows under one format, answered at once by the
 * library's call of an array of texts: up to batchRows, from row `first`. */
enum { batchRows = 256 };
typedef struct {
  ordivexText texts[batchRows];
  size_t count;
  idx_t first;
} Batch;

/* The days of the rows of `batch` into the answers' column, NULL where a row
 * is no date; the batch is then empty, and starts at the row after it. */
static void answerBatch(Batch *batch, const Format *format, const Chunk *chunk, int32_t *days) {
  uint16_t answers[batchRows];
  if (format == NULL) {
    ordivexDaysOfTexts(batch->texts, batch->count, answers);
  } else if (ordivexDaysOfTextsWith(batch->texts, batch->count, &format->format, answers) ==
             ORDIVEX_NO_FORMAT_LINES) {
    /* Rows without a format before the first that has one: no days. */
    memset(answers, 0, sizeof answers);
  }
  for (size_t i = 0; i < batch->count; ++i) {
    if (answers[i] > 0) {
      days[batch->first + i] = answers[i];
    } else {
      duckdb_validity_set_row_invalid(chunk->validity, batch->first + i);
    }
  }
  batch->first += batch->count;
  batch->count = 0;
}

/* ordivex_day(text[, format]): each row's day, NULL where the text or the
 * format is NULL or the text is no date. The rows go to the library in
 * batches, each under one format: a row whose format differs from the one
 * before it starts a batch. A row without a text is an empty one in its
 * batch, whose day, 0, is NULL. */
static void dayFunction(duckdb_function_info info, duckdb_data_chunk input, duckdb_vector output) {
  const Chunk chunk = chunkOf(input, output);
  int32_t *days = duckdb_vector_get_data(output);
  static const Format noFormat;
  Format format = noFormat;
  Batch batch;
  batch.count = 0;
  batch.first = 0;
  for (idx_t row = 0; row < chunk.rows; ++row) {
    const bool answered = answers(&chunk, row);
    if (answered && chunk.withFormat) {
      const char *bytes = bytesOf(&chunk.formats[row]);
      const size_t size = chunk.formats[row].value.inlined.length;
      if (!formatIs(&format, bytes, size)) {
        if (batch.count > 0) answerBatch(&batch, &format, &chunk, days);
        if (!takeFormat(info, &format, bytes, size)) break;
      }
    }
    ordivexText *text = &batch.texts[batch.count++];
    text->bytes = answered ? bytesOf(&chunk.texts[row]) : NULL;
    text->size = answered ? chunk.texts[row].value.inlined.length : 0;
    if (batch.count == batchRows) {
      answerBatch(&batch, chunk.withFormat ? &format : NULL, &chunk, days);
    }
  }
  if (batch.count > 0) answerBatch(&batch, chunk.withFormat ? &format : NULL, &chunk, days);
  free(format.text);
}

/* ordivex_reason(text[, format]): each row's reason, NULL where the text or
 * the format is NULL, or the text is a date. */
static void reasonFunction(duckdb_function_info info, duckdb_data_chunk input,
                           duckdb_vector output) {
  const Chunk chunk = chunkOf(input, output);
  static const Format noFormat;
  Format format = noFormat;
  for (idx_t row = 0; row < chunk.rows; ++row) {
    if (!answers(&chunk, row)) {
      duckdb_validity_set_row_invalid(chunk.validity, row);
      continue;
    }
    const char *bytes = bytesOf(&chunk.texts[row]);
    const size_t size = chunk.texts[row].value.inlined.length;
    if (chunk.withFormat && !takeFormat(info, &format, bytesOf(&chunk.formats[row]),
                                        chunk.formats[row].value.inlined.length)) {
      break;
    }
    char reason[sqlReasonRoom];
    const size_t length =
        chunk.withFormat ? ordivexReasonWith(bytes, size, &format.format, reason, sizeof reason)
                         : ordivexReason(bytes, size, reason, sizeof reason);
    if (length == 0) {
      duckdb_validity_set_row_invalid(chunk.validity, row);
    } else if (length < sizeof reason) {
      duckdb_vector_assign_string_element_len(output, row, reason, length);
    } else {
      char *whole = malloc(length + 1);
      if (whole == NULL) {
        duckdb_scalar_function_set_error(info, "out of memory for a reason");
        break;
      }
      if (chunk.withFormat) {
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
    if (isValid(partValidity[0], row) && isValid(partValidity[1], row) &&
        isValid(partValidity[2], row)) {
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
