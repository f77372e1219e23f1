"""The Python module ordivex, as a NumPy or pandas user calls it: every kind
of input it takes, missing values, texts with a LF, fixed-width arrays,
Arrow arrays, numbers out of range, and its errors.

    PYTHONPATH=DIR /usr/bin/python3 -m unittest python_module_test

DIR holds the module built. pandas' tests skip where pandas is missing,
and those of Arrow-backed Series where pyarrow is.
"""
import ctypes
import threading
import unittest

import numpy as np

import ordivex

try:
    import pandas as pd
except ImportError:  # pragma: no cover
    pd = None

# Texts and their days, by hand: dates of both signs and of the leap rules,
# and texts that are no date.
CASES = [
    ("03/01/2000", 61),
    ("12/31/-1", 366),
    ("02/29/1900", 60),
    ("02/29/2001", 0),
    ("3/1/2000", 0),
    ("", 0),
    ("12/31/999999999", 365),
    ("01/01/1000000000", 0),
    ("03/01/2000\n", 0),  # a LF is a byte of the text
    ("03/01/2000\n12/31/-1", 0),
    ("03/01/2000\x00", 0),
    ("\u00e903/01/2000", 0),
    ("03/01/00000000000000000000000000000000002000", 61),
]
TEXTS = [text for text, _ in CASES]
DAYS = [day for _, day in CASES]


def arrow_strings(texts, wide=False, nulls=(), offset=0):
    """An object that gives Arrow's C data interface (__arrow_c_array__) for
    an array of strings, as pyarrow's arrays do: utf8, or large_utf8 where
    `wide`, with the entries at `nulls` null and the first `offset` entries
    sliced off; made here with ctypes."""

    class Schema(ctypes.Structure):
        pass

    class Array(ctypes.Structure):
        pass

    release_schema = ctypes.CFUNCTYPE(None, ctypes.POINTER(Schema))
    release_array = ctypes.CFUNCTYPE(None, ctypes.POINTER(Array))
    Schema._fields_ = [("format", ctypes.c_char_p), ("name", ctypes.c_char_p),
                       ("metadata", ctypes.c_char_p), ("flags", ctypes.c_int64),
                       ("n_children", ctypes.c_int64), ("children", ctypes.c_void_p),
                       ("dictionary", ctypes.c_void_p), ("release", release_schema),
                       ("private_data", ctypes.c_void_p)]
    Array._fields_ = [("length", ctypes.c_int64), ("null_count", ctypes.c_int64),
                      ("offset", ctypes.c_int64), ("n_buffers", ctypes.c_int64),
                      ("n_children", ctypes.c_int64), ("buffers", ctypes.POINTER(ctypes.c_void_p)),
                      ("children", ctypes.c_void_p), ("dictionary", ctypes.c_void_p),
                      ("release", release_array), ("private_data", ctypes.c_void_p)]
    data = b"".join(text.encode() for text in texts)
    ends = np.cumsum([0] + [len(text.encode()) for text in texts])
    offsets = np.array(ends, dtype=np.int64 if wide else np.int32)
    validity = np.zeros((len(texts) + 7) // 8, dtype=np.uint8)
    for i in range(len(texts)):
        if i not in nulls:
            validity[i >> 3] |= 1 << (i & 7)
    data_buffer = ctypes.create_string_buffer(data, len(data) + 1)

    class Exporter:
        released = []

        def __arrow_c_array__(self, requested_schema=None):
            schema = Schema(b"U" if wide else b"u", b"", None, 2, 0, None, None,
                            release_schema(lambda s: Exporter.released.append("schema")), None)
            buffers = (ctypes.c_void_p * 3)(validity.ctypes.data if nulls else None,
                                            offsets.ctypes.data, ctypes.addressof(data_buffer))
            array = Array(len(texts) - offset, len(nulls), offset, 3, 0, buffers, None, None,
                          release_array(lambda a: Exporter.released.append("array")), None)
            self.keep = (schema, array, buffers, validity, offsets, data_buffer)
            new = ctypes.pythonapi.PyCapsule_New
            new.restype = ctypes.py_object
            new.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
            return (new(ctypes.addressof(schema), b"arrow_schema", None),
                    new(ctypes.addressof(array), b"arrow_array", None))

    return Exporter()


class Days(unittest.TestCase):
    def check(self, got, expected):
        self.assertEqual(got.dtype, np.uint16)
        self.assertEqual(got.tolist(), expected)

    def test_a_list_of_texts_and_missing_values(self):
        self.check(ordivex.days(TEXTS), DAYS)
        self.check(ordivex.days(tuple(TEXTS)), DAYS)
        self.check(ordivex.days([text.encode() for text in TEXTS]), DAYS)
        self.check(ordivex.days([None, float("nan"), "03/01/2000", b"12/31/-1"]), [0, 0, 61, 366])
        self.check(ordivex.days([]), [])
        # Texts longer than the room first taken for their bytes.
        long_year = "12/31/-" + "0" * 300 + "1"
        self.check(ordivex.days(["x" * 1000, "03/01/2000", long_year] * 3), [0, 61, 366] * 3)
        if pd is not None:
            self.check(ordivex.days([pd.NA, pd.NaT, "03/01/2000"]), [0, 0, 61])

    def test_fixed_width_and_object_arrays(self):
        # U and S pad shorter texts with NULs, which are no part of them:
        # NumPy reads "03/01/2000\x00" there as "03/01/2000".
        self.check(ordivex.days(np.array(TEXTS, dtype=object)), DAYS)
        padded = [61 if text == "03/01/2000\x00" else day for text, day in CASES]
        for dtype in ("U", "U60"):
            self.check(ordivex.days(np.array(TEXTS, dtype=dtype)), padded)
        ascii_cases = [(t, d) for t, d in CASES if t.isascii() and not t.endswith("\x00")]
        self.check(ordivex.days(np.array([t.encode() for t, _ in ascii_cases], dtype="S")),
                   [d for _, d in ascii_cases])
        # Code points past one byte, in U, as their UTF-8.
        self.check(ordivex.days(np.array(["\u00e9-2023-03-07", "\U0001f600-2023-03-07"]),
                                format="\u00e9-%Y-%m-%d"), [66, 0])
        # Any shape, kept; and a view that is not contiguous.
        square = np.array([["03/01/2000", "x"], ["", "12/31/-1"]])
        self.check(ordivex.days(square), [[61, 0], [0, 366]])
        self.check(ordivex.days(square[:, 1]), [0, 366])
        self.check(ordivex.days(np.array(TEXTS)[::-1]), padded[::-1])

    def test_formats(self):
        texts = ["2023-03-07", "2000-12-31", "-1-12-31", "2023-3-7", "2023-02-29", None]
        expected = [66, 366, 366, 66, 0, 0]
        for values in (texts, np.array(texts, dtype=object), np.array(texts[:-1]),
                       np.array([t.encode() for t in texts[:-1]])):
            self.check(ordivex.days(values, format="%Y-%m-%d"), expected[:len(values)])
        self.check(ordivex.days(["7 Mar 2023", "31 dec -1"], "%d %b %Y"), [66, 366])
        self.check(ordivex.days(["07.03.2023"], format=b"%d.%m.%Y"), [66])
        with self.assertRaisesRegex(ValueError, "^not a format: %y is a year of two digits"):
            ordivex.days(["07.03.23"], format="%d.%m.%y")
        with self.assertRaisesRegex(ValueError, "^not a format: no %Y$"):
            ordivex.days(["x"], format="")
        with self.assertRaisesRegex(ValueError, "NUL"):
            ordivex.days(["x"], format="%Y\x00")
        with self.assertRaises(TypeError):
            ordivex.days(["x"], format=7)

    def test_what_is_no_text_is_refused(self):
        with self.assertRaisesRegex(TypeError, r"not int \(at 1\)"):
            ordivex.days(["03/01/2000", 7])
        with self.assertRaisesRegex(TypeError, "dtype U, S or object"):
            ordivex.days(np.arange(3))
        with self.assertRaises(TypeError):
            ordivex.days()

    def test_arrow_arrays(self):
        for wide in (False, True):
            self.check(ordivex.days(arrow_strings(TEXTS, wide)), DAYS)
            nulls = {0, 2}
            self.check(ordivex.days(arrow_strings(TEXTS, wide, nulls=nulls)),
                       [0 if i in nulls else d for i, d in enumerate(DAYS)])
            # A slice: its offset counts in the offsets and in the validity bits.
            self.check(ordivex.days(arrow_strings(TEXTS, wide, nulls={2}, offset=1)),
                       [0 if i == 2 else d for i, d in enumerate(DAYS)][1:])
            iso = ["2023-03-07", "x", "2000-12-31"]
            self.check(ordivex.days(arrow_strings(iso, wide), format="%Y-%m-%d"), [66, 0, 366])

    def test_threads_at_once(self):
        # The work runs without the GIL; calls from threads at once each get
        # their own answers.
        values = np.array(["03/01/2000", "12/31/-1", "x"] * 100000)
        answers = []

        def run():
            answers.append(ordivex.days(values).tolist() == [61, 366, 0] * 100000)

        threads = [threading.Thread(target=run) for _ in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(answers, [True] * 4)


@unittest.skipIf(pd is None, "pandas not installed (Debian package python3-pandas)")
class Series(unittest.TestCase):
    def check(self, got, index, expected, name):
        self.assertIsInstance(got, pd.Series)
        self.assertEqual(str(got.dtype), "UInt16")
        self.assertEqual(got.index.tolist(), index)
        self.assertEqual(got.name, name)
        self.assertEqual([None if v is pd.NA else v for v in got.tolist()], expected)

    def test_object_and_string_series(self):
        index = [10, 11, 12, 13, 14]
        texts = ["2023-03-07", None, "x", float("nan"), "2000-12-31\n"]
        expected = [66, None, None, None, None]
        series = pd.Series(texts, index=index, name="when")
        self.check(ordivex.days(series, "%Y-%m-%d"), index, expected, "when")
        strings = series.astype("string")
        self.check(ordivex.days(strings, "%Y-%m-%d"), index, expected, "when")
        # A Series of another index and no name.
        other = pd.Series(["03/01/2000", "12/31/-1"], index=["a", "b"])
        self.check(ordivex.days(other), ["a", "b"], [61, 366], None)
        # A Series of categories, read through its values.
        categories = pd.Series(["03/01/2000", "x", "03/01/2000"], dtype="category")
        self.check(ordivex.days(categories), [0, 1, 2], [61, None, 61], None)

    def test_arrow_backed_series(self):
        try:
            import pyarrow  # noqa: F401
        except ImportError:
            self.skipTest("pyarrow not installed: no Arrow-backed Series")
        series = pd.Series(["2023-03-07", None, "x"], dtype="string[pyarrow]", name="d")
        self.check(ordivex.days(series, "%Y-%m-%d"), [0, 1, 2], [66, None, None], "d")

    def test_days_of_dates_of_series(self):
        years = pd.Series([2000, None, -1], index=[7, 8, 9], dtype="Int64")
        got = ordivex.days_of_dates(years.astype("float64"), [3, 1, 12], [1, 1, 31])
        self.check(got, [7, 8, 9], [61, None, 366], None)


class DaysOfDates(unittest.TestCase):
    def test_numbers_by_the_calendar(self):
        years = [2000, 2001, 1900, -1, -4, 0, 999999999, 1000000000, -999999999, 2000, 2000]
        months = [3, 3, 2, 12, 2, 1, 12, 1, 1, 13, 4]
        days = [1, 1, 29, 31, 29, 1, 31, 1, 1, 1, 31]
        expected = [61, 60, 60, 366, 0, 0, 365, 0, 1, 0, 0]
        for kind in (np.int32, np.int64, np.float64):
            got = ordivex.days_of_dates(np.array(years, dtype=kind), np.array(months, dtype=kind),
                                        np.array(days, dtype=kind))
            self.assertEqual(got.dtype, np.uint16)
            self.assertEqual(got.tolist(), expected, kind)
        self.assertEqual(ordivex.days_of_dates(years, months, days).tolist(), expected)

    def test_numbers_out_of_range(self):
        # Beyond 32 bits, not whole, or not a number: no date, never wrapped.
        years = [2**32 + 2000, -(2**32) + 2000, 2000, 2000, 2000, 2000, 2**63 - 1]
        months = [3, 3, 3.5, float("nan"), 3, 2**32 + 3, 3]
        days = [1, 1, 1, 1, float("inf"), 1, 1]
        self.assertEqual(ordivex.days_of_dates(years, months, days).tolist(), [0] * 7)
        self.assertEqual(ordivex.days_of_dates(np.array([2**40 + 2000], dtype=np.int64), [3], [1])
                         .tolist(), [0])
        self.assertEqual(ordivex.days_of_dates(np.array([2000], dtype=np.uint64), [3], [1])
                         .tolist(), [61])

    def test_shapes_and_types(self):
        square = np.array([[2000, -1], [0, 2001]])
        got = ordivex.days_of_dates(square, np.full((2, 2), 12), np.full((2, 2), 31))
        self.assertEqual(got.tolist(), [[366, 366], [0, 365]])
        with self.assertRaisesRegex(ValueError, "of one shape"):
            ordivex.days_of_dates([2000, 2001], [3], [1])
        with self.assertRaises(TypeError):
            ordivex.days_of_dates(np.array(["2000"]), [3], [1])


class DaysOfLines(unittest.TestCase):
    def test_lines_of_a_buffer(self):
        data = b"03/01/2000\n12/31/-1\r\nx\n\n02/29/2000\r"
        got = ordivex.days_of_lines(data)
        self.assertEqual(got.dtype, np.uint16)
        self.assertEqual(got.tolist(), [61, 366, 0, 0, 0])  # the last CR is its own
        self.assertEqual(ordivex.days_of_lines(bytearray(data)).tolist(), [61, 366, 0, 0, 0])
        self.assertEqual(ordivex.days_of_lines(b"").tolist(), [])
        self.assertEqual(ordivex.days_of_lines(b"\n").tolist(), [0])
        many = b"2023-03-07\n" * 1000 + b"2000-12-31"
        self.assertEqual(ordivex.days_of_lines(memoryview(many), format="%Y-%m-%d").tolist(),
                         [66] * 1000 + [366])
        with self.assertRaisesRegex(ValueError, "^not a format: "):
            ordivex.days_of_lines(b"x", "%d.%m.%y")
        with self.assertRaises(TypeError):
            ordivex.days_of_lines("03/01/2000\n")


class OneText(unittest.TestCase):
    def test_day_and_reason(self):
        for text, day in CASES:
            self.assertEqual(ordivex.day(text), day, text)
            self.assertEqual(ordivex.day(text.encode()), day, text)
        self.assertEqual(ordivex.day("7 Mar 2023", "%d %b %Y"), 66)
        self.assertEqual(ordivex.day("2023-03-07", format="%Y-%m-%d"), 66)
        self.assertEqual(ordivex.reason("02/30/2000"), "February has 29 days")
        self.assertEqual(ordivex.reason("03/01/2000"), "")
        self.assertEqual(ordivex.reason(""), "an empty line")
        self.assertEqual(ordivex.reason("07/03/2023", "%d.%m.%Y"),
                         'not of the form %d.%m.%Y: no "." after the day')
        self.assertEqual(ordivex.reason("\x1b03/01/2000"),
                         "not of the form mm/dd/year, with two-digit month and day")
        with self.assertRaisesRegex(ValueError, "^not a format: no %d or %e$"):
            ordivex.reason("x", "%Y-%m")
        with self.assertRaisesRegex(TypeError, "takes a str or bytes"):
            ordivex.day(None)
        self.assertEqual(ordivex.__version__, "1.2.0")


if __name__ == "__main__":
    unittest.main()
