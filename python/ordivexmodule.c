/* The Python module ordivex: the days of the year of texts and of dates as
 * numbers, for NumPy arrays, pandas Series, lists and single texts, on
 * libordivex, which is linked in. The work on an array runs with the GIL
 * released; errors are Python exceptions with the library's reason.
 *
 *   >>> ordivex.days(["03/01/2000", "12/31/-1", "x"])
 *   array([ 61, 366,   0], dtype=uint16)
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <math.h>
#include <numpy/arrayobject.h>
#include <ordivex/ordivex.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* ---- Formats ---- */

/* A format as a call was given it: none (the library's mm/dd/year), or
 * compiled. */
typedef struct {
  int given;
  ordivexFormat compiled;
} Format;

/* The last format compiled, and its text, so that calls of one format in a
 * loop compile it once; read and written under the GIL. */
static PyObject *lastFormatText = NULL;
static ordivexFormat lastFormat;

/* Reads `format` (None, str or bytes) into `out`; 0, or -1 with an
 * exception set: TypeError for another type, ValueError with the library's
 * reason for a text that is no format. */
static int formatOf(PyObject *format, Format *out) {
  out->given = 0;
  if (format == NULL || format == Py_None) return 0;
  const char *text = NULL;
  Py_ssize_t size = 0;
  if (PyUnicode_Check(format)) {
    text = PyUnicode_AsUTF8AndSize(format, &size);
    if (text == NULL) return -1;
  } else if (PyBytes_Check(format)) {
    text = PyBytes_AS_STRING(format);
    size = PyBytes_GET_SIZE(format);
  } else {
    PyErr_Format(PyExc_TypeError, "format must be str, bytes or None, not %.100s",
                 Py_TYPE(format)->tp_name);
    return -1;
  }
  if (memchr(text, '\0', (size_t)size) != NULL) {
    PyErr_SetString(PyExc_ValueError, "not a format: it holds a NUL");
    return -1;
  }
  out->given = 1;
  if (lastFormatText != NULL && Py_TYPE(lastFormatText) == Py_TYPE(format) &&
      PyObject_RichCompareBool(lastFormatText, format, Py_EQ) == 1) {
    out->compiled = lastFormat;
    return 0;
  }
  if (ordivexFormatCompile(text, &out->compiled) != 0) {
    char reason[512];
    ordivexReasonWith(NULL, 0, &out->compiled, reason, sizeof reason);
    PyErr_SetString(PyExc_ValueError, reason);
    return -1;
  }
  Py_INCREF(format);
  Py_XSETREF(lastFormatText, format);
  lastFormat = out->compiled;
  return 0;
}

/* ---- Texts ---- */

/* Whether `item` stands for a missing value: None, a float NaN, pandas' NA
 * or NaT. */
static int isMissing(PyObject *item) {
  if (item == Py_None) return 1;
  if (PyFloat_Check(item)) return isnan(PyFloat_AS_DOUBLE(item));
  const char *name = Py_TYPE(item)->tp_name;
  const size_t size = strlen(name);
  return (size >= 6 && strcmp(name + size - 6, "NAType") == 0) ||
         (size >= 7 && strcmp(name + size - 7, "NaTType") == 0);
}

/* The bytes of a text: a str's UTF-8, a bytes' own. 1 for a text, 0 for a
 * missing value (no bytes), -1 with TypeError for anything else. A str
 * that has no UTF-8 (a lone surrogate) is a text that is no date. */
static int textOf(PyObject *item, ordivexText *text, Py_ssize_t at) {
  text->bytes = NULL;
  text->size = 0;
  if (PyUnicode_Check(item) && PyUnicode_IS_ASCII(item)) {
    /* ASCII, as dates are: its bytes are its UTF-8, where they lie. */
    text->bytes = (const char *)PyUnicode_1BYTE_DATA(item);
    text->size = (size_t)PyUnicode_GET_LENGTH(item);
    return 1;
  }
  if (PyUnicode_Check(item)) {
    Py_ssize_t size = 0;
    const char *bytes = PyUnicode_AsUTF8AndSize(item, &size);
    if (bytes == NULL) {
      PyErr_Clear();
      text->bytes = "\xff"; /* no byte of a date */
      text->size = 1;
      return 1;
    }
    text->bytes = bytes;
    text->size = (size_t)size;
    return 1;
  }
  if (PyBytes_Check(item)) {
    text->bytes = PyBytes_AS_STRING(item);
    text->size = (size_t)PyBytes_GET_SIZE(item);
    return 1;
  }
  if (isMissing(item)) return 0;
  PyErr_Format(PyExc_TypeError,
               "ordivex.days takes texts (str or bytes) or missing values, not %.100s (at %zd)",
               Py_TYPE(item)->tp_name, at);
  return -1;
}

/* The days of the texts a call hands the library, under `format` or not. */
static size_t daysOfTexts(const ordivexText *texts, size_t count, const Format *format,
                          uint16_t *days) {
  return format->given ? ordivexDaysOfTextsWith(texts, count, &format->compiled, days)
                       : ordivexDaysOfTexts(texts, count, days);
}

/* Copies the `size` bytes at `from` to `to`: a text of a date's size in two
 * moves of 8 bytes that may overlap, with no call. */
static inline void copyText(char *to, const char *from, size_t size) {
  if (size >= 8 && size <= 16) {
    memcpy(to, from, 8);
    memcpy(to + size - 8, from + size - 8, 8);
  } else if (size != 0) {
    memcpy(to, from, size);
  }
}

/* The days of `count` Python objects into `days`. Their bytes are copied,
 * while the GIL is held, one after another as Arrow lays texts out, and
 * read from there with the GIL released: nothing another thread does to
 * the objects meanwhile reaches what the library reads, and no object is
 * touched again once read. 0, or -1 with an exception set. */
static int daysOfObjects(PyObject *const *items, Py_ssize_t count, const Format *format,
                         uint16_t *days) {
  /* Room for texts of a date's size, widened when they are longer. */
  size_t room = (size_t)count * 16 + 64;
  char *data = PyMem_RawMalloc(room);
  int64_t *offsets = PyMem_RawMalloc(sizeof(int64_t) * ((size_t)count + 1));
  if (data == NULL || offsets == NULL) goto noMemory;
  size_t used = 0;
  offsets[0] = 0;
  for (Py_ssize_t i = 0; i < count; ++i) {
    ordivexText text;
    if (textOf(items[i], &text, i) < 0) goto failed;
    if (text.size > room - used) {
      const size_t wider = room * 2 > used + text.size ? room * 2 : used + text.size;
      char *widened = PyMem_RawRealloc(data, wider);
      if (widened == NULL) goto noMemory;
      data = widened;
      room = wider;
    }
    copyText(data + used, text.bytes, text.size);
    used += text.size;
    offsets[i + 1] = (int64_t)used;
  }
  Py_BEGIN_ALLOW_THREADS if (format->given) {
    ordivexDaysOfArrow64With(data, offsets, (size_t)count, &format->compiled, days);
  }
  else {
    ordivexDaysOfArrow64(data, offsets, (size_t)count, days);
  }
  Py_END_ALLOW_THREADS PyMem_RawFree(offsets);
  PyMem_RawFree(data);
  return 0;
noMemory:
  PyErr_NoMemory();
failed:
  PyMem_RawFree(offsets);
  PyMem_RawFree(data);
  return -1;
}

/* The days of `count` fixed-width bytes (NumPy's S), `width` bytes each
 * from `base`, a text ending before its trailing NULs, as NumPy reads it. */
static int daysOfFixedBytes(const char *base, npy_intp count, npy_intp width, const Format *format,
                            uint16_t *days) {
  ordivexText *texts = PyMem_RawMalloc(sizeof(ordivexText) * (size_t)(count > 0 ? count : 1));
  if (texts == NULL) {
    PyErr_NoMemory();
    return -1;
  }
  Py_BEGIN_ALLOW_THREADS for (npy_intp i = 0; i < count; ++i) {
    const char *bytes = base + i * width;
    size_t size = (size_t)width;
    while (size != 0 && bytes[size - 1] == '\0') --size;
    texts[i].bytes = bytes;
    texts[i].size = size;
  }
  daysOfTexts(texts, (size_t)count, format, days);
  Py_END_ALLOW_THREADS PyMem_RawFree(texts);
  return 0;
}

/* Appends the UTF-8 of the code point `c` at `out`, and returns the end; a
 * code point that has none (a surrogate, or past U+10FFFF) as a byte that
 * no date holds. */
static char *putUtf8(char *out, Py_UCS4 c) {
  if (c < 0x80) {
    *out++ = (char)c;
  } else if (c < 0x800) {
    *out++ = (char)(0xc0 | c >> 6);
    *out++ = (char)(0x80 | (c & 0x3f));
  } else if (c >= 0xd800 && c < 0xe000) {
    *out++ = (char)0xff;
  } else if (c < 0x10000) {
    *out++ = (char)(0xe0 | c >> 12);
    *out++ = (char)(0x80 | (c >> 6 & 0x3f));
    *out++ = (char)(0x80 | (c & 0x3f));
  } else if (c < 0x110000) {
    *out++ = (char)(0xf0 | c >> 18);
    *out++ = (char)(0x80 | (c >> 12 & 0x3f));
    *out++ = (char)(0x80 | (c >> 6 & 0x3f));
    *out++ = (char)(0x80 | (c & 0x3f));
  } else {
    *out++ = (char)0xff;
  }
  return out;
}

/* The days of `count` fixed-width texts (NumPy's U), `width` code points
 * each from `base`, each ending before its trailing NULs: their UTF-8 laid
 * out as Arrow lays out texts, then read as such. */
static int daysOfFixedUnicode(const Py_UCS4 *base, npy_intp count, npy_intp width,
                              const Format *format, uint16_t *days) {
  const size_t most = (size_t)count * (size_t)width * 4;
  char *data = PyMem_RawMalloc(most > 0 ? most : 1);
  int64_t *offsets = PyMem_RawMalloc(sizeof(int64_t) * ((size_t)count + 1));
  if (data == NULL || offsets == NULL) {
    PyMem_RawFree(data);
    PyMem_RawFree(offsets);
    PyErr_NoMemory();
    return -1;
  }
  Py_BEGIN_ALLOW_THREADS char *end = data;
  offsets[0] = 0;
  for (npy_intp i = 0; i < count; ++i) {
    const Py_UCS4 *text = base + i * width;
    npy_intp size = width;
    while (size != 0 && text[size - 1] == 0) --size;
    for (npy_intp j = 0; j < size; ++j) end = putUtf8(end, text[j]);
    offsets[i + 1] = end - data;
  }
  if (format->given) {
    ordivexDaysOfArrow64With(data, offsets, (size_t)count, &format->compiled, days);
  } else {
    ordivexDaysOfArrow64(data, offsets, (size_t)count, days);
  }
  Py_END_ALLOW_THREADS PyMem_RawFree(data);
  PyMem_RawFree(offsets);
  return 0;
}

/* ---- Arrow's C data interface ---- */

struct ArrowSchema {
  const char *format;
  const char *name;
  const char *metadata;
  int64_t flags;
  int64_t n_children;
  struct ArrowSchema **children;
  struct ArrowSchema *dictionary;
  void (*release)(struct ArrowSchema *);
  void *private_data;
};

struct ArrowArray {
  int64_t length;
  int64_t null_count;
  int64_t offset;
  int64_t n_buffers;
  int64_t n_children;
  const void **buffers;
  struct ArrowArray **children;
  struct ArrowArray *dictionary;
  void (*release)(struct ArrowArray *);
  void *private_data;
};

/* The days of an object that gives an Arrow array of strings or binaries
 * through __arrow_c_array__ (pyarrow's arrays, and others), into a new
 * array of uint16; a null entry's day is 0. NULL with an exception set. */
static PyObject *daysOfArrow(PyObject *values, const Format *format) {
  PyObject *pair = PyObject_CallMethod(values, "__arrow_c_array__", NULL);
  if (pair == NULL) return NULL;
  PyObject *result = NULL;
  if (!PyTuple_Check(pair) || PyTuple_GET_SIZE(pair) != 2) {
    PyErr_SetString(PyExc_TypeError, "__arrow_c_array__ gave no (schema, array) pair");
    goto done;
  }
  const struct ArrowSchema *schema =
      PyCapsule_GetPointer(PyTuple_GET_ITEM(pair, 0), "arrow_schema");
  const struct ArrowArray *array = PyCapsule_GetPointer(PyTuple_GET_ITEM(pair, 1), "arrow_array");
  if (schema == NULL || array == NULL) goto done;
  const char *kind = schema->format != NULL ? schema->format : "";
  const int narrow = strcmp(kind, "u") == 0 || strcmp(kind, "z") == 0;
  const int wide = strcmp(kind, "U") == 0 || strcmp(kind, "Z") == 0;
  if ((!narrow && !wide) || array->n_buffers != 3 || array->length < 0 || array->offset < 0) {
    PyErr_Format(PyExc_TypeError,
                 "ordivex.days takes Arrow arrays of strings or binaries, not of format \"%.20s\"",
                 kind);
    goto done;
  }
  npy_intp count = (npy_intp)array->length;
  result = PyArray_SimpleNew(1, &count, NPY_UINT16);
  if (result == NULL) goto done;
  uint16_t *days = PyArray_DATA((PyArrayObject *)result);
  const uint8_t *validity = array->buffers[0];
  const char *data = array->buffers[2];
  const int64_t first = array->offset;
  Py_BEGIN_ALLOW_THREADS if (narrow) {
    const int32_t *offsets = (const int32_t *)array->buffers[1] + first;
    if (format->given) {
      ordivexDaysOfArrow32With(data, offsets, (size_t)count, &format->compiled, days);
    } else {
      ordivexDaysOfArrow32(data, offsets, (size_t)count, days);
    }
  }
  else {
    const int64_t *offsets = (const int64_t *)array->buffers[1] + first;
    if (format->given) {
      ordivexDaysOfArrow64With(data, offsets, (size_t)count, &format->compiled, days);
    } else {
      ordivexDaysOfArrow64(data, offsets, (size_t)count, days);
    }
  }
  if (validity != NULL && array->null_count != 0) {
    for (npy_intp i = 0; i < count; ++i) {
      const int64_t at = first + i;
      if ((validity[at >> 3] >> (at & 7) & 1) == 0) days[i] = 0;
    }
  }
  Py_END_ALLOW_THREADS done : Py_DECREF(pair);
  return result;
}

/* ---- pandas ---- */

/* Whether `values` is a pandas Series: pandas is then loaded already. */
static int isSeries(PyObject *values) {
  PyObject *modules = PyImport_GetModuleDict();
  PyObject *module = PyDict_GetItemString(modules, "pandas");
  if (module == NULL) return 0;
  PyObject *series = PyObject_GetAttrString(module, "Series");
  if (series == NULL) {
    PyErr_Clear();
    return 0;
  }
  const int is = PyObject_IsInstance(values, series);
  Py_DECREF(series);
  if (is < 0) PyErr_Clear();
  return is == 1;
}

/* A Series of UInt16 of `days` (one dimension), <NA> where a day is 0,
 * with the index and the name of `like`. */
static PyObject *seriesOfDays(PyObject *days, PyObject *like) {
  PyObject *pandas = PyImport_ImportModule("pandas");
  if (pandas == NULL) return NULL;
  PyObject *result = NULL, *mask = NULL, *integers = NULL, *index = NULL, *name = NULL;
  PyObject *zero = PyLong_FromLong(0);
  mask = zero != NULL ? PyObject_RichCompare(days, zero, Py_EQ) : NULL;
  if (mask == NULL) goto done;
  PyObject *arrays = PyObject_GetAttrString(pandas, "arrays");
  if (arrays == NULL) goto done;
  integers = PyObject_CallMethod(arrays, "IntegerArray", "OO", days, mask);
  Py_DECREF(arrays);
  if (integers == NULL) goto done;
  index = PyObject_GetAttrString(like, "index");
  name = index != NULL ? PyObject_GetAttrString(like, "name") : NULL;
  if (name == NULL) goto done;
  PyObject *series = PyObject_GetAttrString(pandas, "Series");
  if (series == NULL) goto done;
  PyObject *args = PyTuple_Pack(1, integers);
  PyObject *kwargs = Py_BuildValue("{sOsO}", "index", index, "name", name);
  if (args != NULL && kwargs != NULL) result = PyObject_Call(series, args, kwargs);
  Py_XDECREF(args);
  Py_XDECREF(kwargs);
  Py_DECREF(series);
done:
  Py_XDECREF(zero);
  Py_XDECREF(mask);
  Py_XDECREF(integers);
  Py_XDECREF(index);
  Py_XDECREF(name);
  Py_DECREF(pandas);
  return result;
}

static PyObject *daysOfValues(PyObject *values, const Format *format);

/* The days of a Series of texts, as an array: an Arrow-backed one chunk by
 * chunk where its chunks give Arrow's C data interface, any other through
 * its values as objects. */
static PyObject *daysOfSeriesValues(PyObject *series, const Format *format) {
  PyObject *array = PyObject_GetAttrString(series, "array");
  if (array == NULL) return NULL;
  PyObject *chunked = NULL;
  if (PyObject_HasAttrString(array, "_pa_array")) {
    chunked = PyObject_GetAttrString(array, "_pa_array");
  } else if (PyObject_HasAttrString(array, "_data") &&
             strstr(Py_TYPE(array)->tp_name, "Arrow") != NULL) {
    chunked = PyObject_GetAttrString(array, "_data");
  }
  Py_DECREF(array);
  if (chunked != NULL) {
    PyObject *chunks = PyObject_GetAttrString(chunked, "chunks");
    Py_DECREF(chunked);
    PyObject *list = chunks != NULL ? PySequence_List(chunks) : NULL;
    Py_XDECREF(chunks);
    if (list == NULL) return NULL;
    int arrow = 1;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
      arrow &= PyObject_HasAttrString(PyList_GET_ITEM(list, i), "__arrow_c_array__");
    }
    if (arrow && PyList_GET_SIZE(list) > 0) {
      PyObject *parts = PyList_New(0);
      for (Py_ssize_t i = 0; parts != NULL && i < PyList_GET_SIZE(list); ++i) {
        PyObject *part = daysOfArrow(PyList_GET_ITEM(list, i), format);
        if (part == NULL || PyList_Append(parts, part) < 0) Py_CLEAR(parts);
        Py_XDECREF(part);
      }
      Py_DECREF(list);
      if (parts == NULL) return NULL;
      PyObject *joined = PyArray_Concatenate(parts, 0);
      Py_DECREF(parts);
      return joined;
    }
    Py_DECREF(list);
  } else {
    PyErr_Clear();
  }
  PyObject *objects = PyObject_CallMethod(series, "to_numpy", "s", "object");
  if (objects == NULL) return NULL;
  PyObject *days = daysOfValues(objects, format);
  Py_DECREF(objects);
  return days;
}

/* ---- The calls ---- */

/* The days of `values` (not a Series) as a new array of uint16 of its
 * shape; NULL with an exception set. */
static PyObject *daysOfValues(PyObject *values, const Format *format) {
  if (PyList_Check(values) || PyTuple_Check(values)) {
    PyObject *fast = PySequence_Fast(values, "");
    if (fast == NULL) return NULL;
    npy_intp count = PySequence_Fast_GET_SIZE(fast);
    PyObject *result = PyArray_SimpleNew(1, &count, NPY_UINT16);
    if (result != NULL && daysOfObjects(PySequence_Fast_ITEMS(fast), count, format,
                                        PyArray_DATA((PyArrayObject *)result)) < 0) {
      Py_CLEAR(result);
    }
    Py_DECREF(fast);
    return result;
  }
  if (!PyArray_Check(values) && PyObject_HasAttrString(values, "__arrow_c_array__")) {
    return daysOfArrow(values, format);
  }
  PyArrayObject *array = (PyArrayObject *)PyArray_FROM_OF(values, NPY_ARRAY_CARRAY_RO);
  if (array == NULL) return NULL;
  const char kind = PyArray_DESCR(array)->kind;
  if (kind != 'U' && kind != 'S' && kind != 'O') {
    PyErr_Format(PyExc_TypeError,
                 "ordivex.days takes texts: an array of str or bytes (dtype U, S or object), "
                 "not of dtype %c%d",
                 kind, (int)PyArray_ITEMSIZE(array));
    Py_DECREF(array);
    return NULL;
  }
  PyObject *result = PyArray_SimpleNew(PyArray_NDIM(array), PyArray_DIMS(array), NPY_UINT16);
  if (result == NULL) {
    Py_DECREF(array);
    return NULL;
  }
  uint16_t *days = PyArray_DATA((PyArrayObject *)result);
  const npy_intp count = PyArray_SIZE(array);
  const npy_intp width = PyArray_ITEMSIZE(array);
  int status = 0;
  if (kind == 'O') {
    status = daysOfObjects(PyArray_DATA(array), count, format, days);
  } else if (kind == 'S') {
    status = daysOfFixedBytes(PyArray_DATA(array), count, width, format, days);
  } else {
    status = daysOfFixedUnicode(PyArray_DATA(array), count, width / 4, format, days);
  }
  Py_DECREF(array);
  if (status < 0) Py_CLEAR(result);
  return result;
}

PyDoc_STRVAR(days_doc,
             "days(values, format=None)\n--\n\n"
             "The day of the year (1 to 366) of each text of `values`, 0 where it is no date.\n\n"
             "`values`: a NumPy array of str or bytes (fixed-width U or S, or object), a list,\n"
             "a pandas Series (object, string or Arrow-backed), or an Arrow array of strings.\n"
             "Texts are mm/dd/year as ordivex(1) takes them, or laid out as `format` says\n"
             "(ordivex-batch -i: %Y %m %d %b %B %%). None, NaN and pandas' NA are no dates.\n"
             "Gives a uint16 array of the shape of `values`; for a Series, a Series of UInt16\n"
             "with the same index and <NA> where there is no date.\n\n"
             ">>> days(['03/01/2000', '12/31/-1', None])\n"
             "array([ 61, 366,   0], dtype=uint16)\n"
             ">>> days(['2023-03-07'], format='%Y-%m-%d')\n"
             "array([66], dtype=uint16)");

static PyObject *ordivex_days(PyObject *module, PyObject *args, PyObject *kwargs) {
  (void)module;
  static char *keywords[] = {"values", "format", NULL};
  PyObject *values = NULL, *formatText = Py_None;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|O:days", keywords, &values, &formatText)) {
    return NULL;
  }
  Format format;
  if (formatOf(formatText, &format) < 0) return NULL;
  if (isSeries(values)) {
    PyObject *days = daysOfSeriesValues(values, &format);
    if (days == NULL) return NULL;
    PyObject *series = seriesOfDays(days, values);
    Py_DECREF(days);
    return series;
  }
  return daysOfValues(values, &format);
}

/* The numbers of `values` as an array of int32 of `count`, each that is no
 * whole number within int32 (NaN, 2.5, 2**40) as 0, which no date has as
 * its year, month or day; NULL with an exception set. */
static PyArrayObject *numbersOf(PyObject *values, const char *what) {
  PyArrayObject *given = (PyArrayObject *)PyArray_FROM_O(values);
  if (given == NULL) return NULL;
  const char kind = PyArray_DESCR(given)->kind;
  if (PyArray_TYPE(given) == NPY_INT32 && PyArray_ISCARRAY_RO(given)) return given;
  if (kind != 'i' && kind != 'u' && kind != 'f' && kind != 'O') {
    PyErr_Format(PyExc_TypeError, "ordivex.days_of_dates takes numbers as %s, not dtype %c", what,
                 kind);
    Py_DECREF(given);
    return NULL;
  }
  /* Every integer below 2**53 and every float as a double, which tells
   * whole numbers within int32 from the rest. */
  PyArrayObject *doubles = (PyArrayObject *)PyArray_FROMANY(
      (PyObject *)given, NPY_FLOAT64, 0, 0, NPY_ARRAY_CARRAY_RO | NPY_ARRAY_FORCECAST);
  Py_DECREF(given);
  if (doubles == NULL) return NULL;
  PyArrayObject *numbers =
      (PyArrayObject *)PyArray_SimpleNew(PyArray_NDIM(doubles), PyArray_DIMS(doubles), NPY_INT32);
  if (numbers != NULL) {
    const double *from = PyArray_DATA(doubles);
    int32_t *to = PyArray_DATA(numbers);
    const npy_intp count = PyArray_SIZE(doubles);
    for (npy_intp i = 0; i < count; ++i) {
      const double value = from[i];
      const int whole = value >= -2147483648.0 && value <= 2147483647.0 && value == floor(value);
      to[i] = whole ? (int32_t)value : 0;
    }
  }
  Py_DECREF(doubles);
  return numbers;
}

PyDoc_STRVAR(days_of_dates_doc,
             "days_of_dates(years, months, days)\n--\n\n"
             "The day of the year (1 to 366) of each date given as numbers, 0 where there is\n"
             "no such date: years -999999999 to 999999999, no year 0, -1 a leap year, a leap\n"
             "year every fourth year. Arrays (or lists, or Series) of one shape; a number\n"
             "that is no whole number within 32 bits (NaN, 2.5) is no date. Gives a uint16\n"
             "array, or for a Series a Series of UInt16 with <NA> where there is no date.\n\n"
             ">>> days_of_dates([2000, -1, 0], [3, 12, 1], [1, 31, 1])\n"
             "array([ 61, 366,   0], dtype=uint16)");

static PyObject *ordivex_days_of_dates(PyObject *module, PyObject *args, PyObject *kwargs) {
  (void)module;
  static char *keywords[] = {"years", "months", "days", NULL};
  PyObject *given[3];
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOO:days_of_dates", keywords, &given[0],
                                   &given[1], &given[2])) {
    return NULL;
  }
  const char *names[3] = {"years", "months", "days"};
  PyArrayObject *numbers[3] = {NULL, NULL, NULL};
  PyObject *result = NULL;
  PyObject *like = NULL;
  for (int i = 0; i < 3; ++i) {
    if (like == NULL && isSeries(given[i])) like = given[i];
    numbers[i] = numbersOf(given[i], names[i]);
    if (numbers[i] == NULL) goto done;
  }
  for (int i = 1; i < 3; ++i) {
    if (!PyArray_SAMESHAPE(numbers[0], numbers[i])) {
      PyErr_SetString(PyExc_ValueError,
                      "ordivex.days_of_dates takes years, months and days of one shape");
      goto done;
    }
  }
  result = PyArray_SimpleNew(PyArray_NDIM(numbers[0]), PyArray_DIMS(numbers[0]), NPY_UINT16);
  if (result == NULL) goto done;
  const npy_intp count = PyArray_SIZE(numbers[0]);
  Py_BEGIN_ALLOW_THREADS ordivexDaysOfDates(PyArray_DATA(numbers[0]), PyArray_DATA(numbers[1]),
                                            PyArray_DATA(numbers[2]), (size_t)count,
                                            PyArray_DATA((PyArrayObject *)result));
  Py_END_ALLOW_THREADS if (like != NULL && PyArray_NDIM(numbers[0]) == 1) {
    PyObject *series = seriesOfDays(result, like);
    Py_SETREF(result, series);
  }
done:
  for (int i = 0; i < 3; ++i) Py_XDECREF(numbers[i]);
  return result;
}

PyDoc_STRVAR(days_of_lines_doc,
             "days_of_lines(data, format=None)\n--\n\n"
             "The day of the year of each line of `data` (bytes, or any buffer of bytes, as\n"
             "a file read whole), 0 where a line is no date: a line ends at a LF, a CR right\n"
             "before it is no part of it, and a last line without a LF counts. Gives a\n"
             "uint16 array of one day a line.\n\n"
             ">>> days_of_lines(b'03/01/2000\\n12/31/-1\\r\\nx\\n')\n"
             "array([ 61, 366,   0], dtype=uint16)");

static PyObject *ordivex_days_of_lines(PyObject *module, PyObject *args, PyObject *kwargs) {
  (void)module;
  static char *keywords[] = {"data", "format", NULL};
  Py_buffer data;
  PyObject *formatText = Py_None;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "y*|O:days_of_lines", keywords, &data,
                                   &formatText)) {
    return NULL;
  }
  PyObject *result = NULL;
  Format format;
  if (formatOf(formatText, &format) < 0) goto done;
  const char *bytes = data.buf;
  const size_t size = (size_t)data.len;
  /* In one pass where it can: into room for the most lines the bytes can
   * hold (each at least its LF, and a last one without), which only the
   * days written take memory of, then cut to the lines there were. Where
   * that room cannot be had, the lines are counted first. */
  npy_intp most = (npy_intp)size + 1;
  result = PyArray_SimpleNew(1, &most, NPY_UINT16);
  size_t lines = 0;
  if (result != NULL) {
    uint16_t *days = PyArray_DATA((PyArrayObject *)result);
    Py_BEGIN_ALLOW_THREADS lines =
        format.given ? ordivexDaysOfLinesWith(bytes, size, &format.compiled, days, size + 1)
                     : ordivexDaysOfLines(bytes, size, days, size + 1);
    Py_END_ALLOW_THREADS npy_intp found = (npy_intp)lines;
    PyArray_Dims shape = {&found, 1};
    PyObject *cut = PyArray_Resize((PyArrayObject *)result, &shape, 0, NPY_CORDER);
    if (cut == NULL) Py_CLEAR(result);
    Py_XDECREF(cut);
    goto done;
  }
  PyErr_Clear();
  /* With no room, the lines are only counted. */
  Py_BEGIN_ALLOW_THREADS lines =
      format.given ? ordivexDaysOfLinesWith(bytes, size, &format.compiled, NULL, 0)
                   : ordivexDaysOfLines(bytes, size, NULL, 0);
  Py_END_ALLOW_THREADS npy_intp count = (npy_intp)lines;
  result = PyArray_SimpleNew(1, &count, NPY_UINT16);
  if (result == NULL) goto done;
  uint16_t *days = PyArray_DATA((PyArrayObject *)result);
  Py_BEGIN_ALLOW_THREADS if (format.given) {
    ordivexDaysOfLinesWith(bytes, size, &format.compiled, days, lines);
  }
  else {
    ordivexDaysOfLines(bytes, size, days, lines);
  }
  Py_END_ALLOW_THREADS done : PyBuffer_Release(&data);
  return result;
}

/* The one text of a scalar call, and its format. */
static int scalarOf(PyObject *args, PyObject *kwargs, const char *call, ordivexText *text,
                    Format *format) {
  static char *keywords[] = {"text", "format", NULL};
  PyObject *item = NULL, *formatText = Py_None;
  char argumentFormat[32];
  snprintf(argumentFormat, sizeof argumentFormat, "O|O:%s", call);
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, argumentFormat, keywords, &item, &formatText))
    return -1;
  if (!PyUnicode_Check(item) && !PyBytes_Check(item)) {
    PyErr_Format(PyExc_TypeError, "ordivex.%s takes a str or bytes, not %.100s", call,
                 Py_TYPE(item)->tp_name);
    return -1;
  }
  if (textOf(item, text, 0) < 0) return -1;
  return formatOf(formatText, format);
}

PyDoc_STRVAR(day_doc,
             "day(text, format=None)\n--\n\n"
             "The day of the year (1 to 366) of one text (str or bytes), 0 where it is no date.\n\n"
             ">>> day('03/01/2000'), day('7 Mar 2023', '%d %b %Y')\n"
             "(61, 66)");

static PyObject *ordivex_day(PyObject *module, PyObject *args, PyObject *kwargs) {
  (void)module;
  ordivexText text;
  Format format;
  if (scalarOf(args, kwargs, "day", &text, &format) < 0) return NULL;
  const int day = format.given ? ordivexDayOfTextWith(text.bytes, text.size, &format.compiled)
                               : ordivexDayOfText(text.bytes, text.size);
  return PyLong_FromLong(day);
}

PyDoc_STRVAR(reason_doc,
             "reason(text, format=None)\n--\n\n"
             "Why one text is no date, in the words of ordivex-batch's messages; '' for a date.\n\n"
             ">>> reason('02/30/2000')\n"
             "'February has 29 days'");

static PyObject *ordivex_reason(PyObject *module, PyObject *args, PyObject *kwargs) {
  (void)module;
  ordivexText text;
  Format format;
  if (scalarOf(args, kwargs, "reason", &text, &format) < 0) return NULL;
  char reason[1024];
  const size_t size = format.given ? ordivexReasonWith(text.bytes, text.size, &format.compiled,
                                                       reason, sizeof reason)
                                   : ordivexReason(text.bytes, text.size, reason, sizeof reason);
  /* Reasons are ASCII, with the bytes of the text escaped. */
  return PyUnicode_DecodeASCII(
      reason, (Py_ssize_t)(size < sizeof reason ? size : sizeof reason - 1), "replace");
}

static PyMethodDef methods[] = {
    {"days", (PyCFunction)(void (*)(void))ordivex_days, METH_VARARGS | METH_KEYWORDS, days_doc},
    {"days_of_dates", (PyCFunction)(void (*)(void))ordivex_days_of_dates,
     METH_VARARGS | METH_KEYWORDS, days_of_dates_doc},
    {"days_of_lines", (PyCFunction)(void (*)(void))ordivex_days_of_lines,
     METH_VARARGS | METH_KEYWORDS, days_of_lines_doc},
    {"day", (PyCFunction)(void (*)(void))ordivex_day, METH_VARARGS | METH_KEYWORDS, day_doc},
    {"reason", (PyCFunction)(void (*)(void))ordivex_reason, METH_VARARGS | METH_KEYWORDS,
     reason_doc},
    {NULL, NULL, 0, NULL}};

PyDoc_STRVAR(module_doc,
             "The day of the year of dates, by the rules of ordivex(1), for NumPy and pandas.\n\n"
             "days(values, format=None), days_of_dates(years, months, days),\n"
             "days_of_lines(data, format=None), day(text, format=None) and reason(text,\n"
             "format=None); see ordivex(3) for the rules.");

static struct PyModuleDef module = {
    PyModuleDef_HEAD_INIT, "ordivex", module_doc, -1, methods, NULL, NULL, NULL, NULL};

PyMODINIT_FUNC PyInit_ordivex(void) {
  import_array();
  PyObject *created = PyModule_Create(&module);
  if (created == NULL) return NULL;
  if (PyModule_AddStringConstant(created, "__version__", ordivexVersion()) < 0) {
    Py_DECREF(created);
    return NULL;
  }
  return created;
}
