"""Builds the Python module ordivex for pip: the library's sources into a
static archive first, as the project's CMake builds it (C++20, its names
hidden, no exceptions), then the module on it. The version is read from its
one home, src/version.h."""
import re
from pathlib import Path

import numpy
from setuptools import Extension, setup

version = re.search(r'versionText\[\] = "([0-9.]+)"', Path("src/version.h").read_text()).group(1)

# The rules and the library's calls, as ordivex_library_sources in CMakeLists.txt.
rules = ["date_validation", "day_of_year", "date_text", "date_format", "time_of_day", "reason",
         "escape", "output_format"]
sources = [f"src/{name}.cpp" for name in rules] + sorted(str(p) for p in Path("lib").glob("*.cpp"))

setup(
    version=version,
    libraries=[("ordivex_python", {
        "sources": sources,
        "include_dirs": ["include", "src", "readings"],
        "cflags": ["-std=c++20", "-O2", "-fPIC", "-fvisibility=hidden",
                   "-fvisibility-inlines-hidden", "-fno-exceptions"],
    })],
    ext_modules=[Extension("ordivex", ["python/ordivexmodule.c"],
                           include_dirs=["include", numpy.get_include()],
                           extra_compile_args=["-std=c11", "-fvisibility=hidden"])],
)
