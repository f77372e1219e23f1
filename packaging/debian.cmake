# Debian packages through CPack: `cpack -G DEB` in a release build gives
#   ordivex         the programs, their manual pages and bash completions
#   libordivex1     the shared library, named after its soname
#   libordivex-dev  the header, the static library, the link to the shared
#                   one, the CMake package, the pkg-config file, ordivex(3)
#   python3-ordivex the Python module, with the library linked in (where
#                   the build has the module)
#   postgresql-15-ordivex   the PostgreSQL extension, where it is built, named
#                   after the major version of the server it is built for
# each with its dependencies computed by dpkg-shlibdeps (Debian package
# dpkg-dev), a copyright file and a changelog. A build for Debian installs
# into /usr (CMAKE_INSTALL_PREFIX), so that the libraries go to the
# multiarch directory, and links the programs dynamically, as Debian wants
# them (the package preset does both). Included by the top-level
# CMakeLists.txt.

set(ORDIVEX_DEBIAN_REVISION 1 CACHE STRING "The Debian revision of the packages")
set(ORDIVEX_DEBIAN_MAINTAINER
  "ordivex maintainers <maintainers@users.noreply.c-seed-f02babaf.example>"
  CACHE STRING "The Maintainer of the Debian packages, as the changelog names them")
set(ordivex_debian_version ${PROJECT_VERSION}-${ORDIVEX_DEBIAN_REVISION})

# Each package's copyright and changelog, in its own directory of
# /usr/share/doc.
ordivex_compressed(packaging/changelog changelog.Debian)
set(ordivex_component_packages programs:ordivex library:libordivex1 development:libordivex-dev)
if(TARGET ordivex_python)
  list(APPEND ordivex_component_packages python:python3-ordivex)
endif()
set(ordivex_pg_package postgresql-${ORDIVEX_PG_MAJOR}-ordivex)
if(TARGET ordivex_postgresql)
  list(APPEND ordivex_component_packages postgresql:${ordivex_pg_package})
endif()
foreach(component_package IN LISTS ordivex_component_packages)
  string(REPLACE ":" ";" component_package ${component_package})
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/compressed/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  string(TOUPPER ${component} component)
  set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${package})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ordivex)
set(CPACK_PACKAGE_VENDOR "The ordivex authors")
set(CPACK_PACKAGE_CONTACT ${ORDIVEX_DEBIAN_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs library development)
if(TARGET ordivex_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
if(TARGET ordivex_postgresql)
  list(APPEND CPACK_COMPONENTS_ALL postgresql)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ORDIVEX_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION [=[day of the year of dates in a Julian calendar
ordivex prints which day of its year a date written mm/dd/year is, from 1
to 366, and starts about as fast as a program that does nothing.
ordivex-batch answers a whole file or stream of dates, or a date column of
a CSV or TSV file, compressed with gzip or zstd or not, one answer a line,
and reads dates as spreadsheets, logs and databases write them.
.
Their calendar is the Julian one: every fourth year is a leap year, century
years too, and there is no year 0.]=])

set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# Its shlibs file tells dpkg-shlibdeps what a program linked to it depends
# on; the trigger runs ldconfig once the package is unpacked or removed.
# CPack would also write postinst and postrm scripts that call ldconfig,
# unless the control files name scripts of those names; a postrm would keep
# the package in dpkg's config-files state after apt remove, so the two are
# named here and left out: no such files exist, and cpack notes them as
# missing.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/libordivex1/triggers
  ${PROJECT_SOURCE_DIR}/packaging/libordivex1/no-scripts/postinst
  ${PROJECT_SOURCE_DIR}/packaging/libordivex1/no-scripts/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION [=[day of the year of dates in a Julian calendar (library)
libordivex gives the day of the year of a date text, why a text is no date,
and the days of every line of a buffer at once, by the rules of the ordivex
programs: a Julian calendar where every fourth year is a leap year, century
years too, without a year 0.
.
This package holds the shared library.]=])

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libordivex1 (= ${ordivex_debian_version})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION [=[day of the year of dates in a Julian calendar (development files)
libordivex gives the day of the year of a date text, why a text is no date,
and the days of every line of a buffer at once, by the rules of the ordivex
programs: a Julian calendar where every fourth year is a leap year, century
years too, without a year 0.
.
This package holds the header <ordivex/ordivex.h>, the static library, the
CMake package (find_package(ordivex)), the pkg-config file and the manual
page ordivex(3).]=])

# The module: its C library's dependency computed, the Python it was built
# for, and the NumPy of its C API (Debian's NumPy names its ABI as a
# package); pandas for Series, and Dask to spread it over workers.
if(TARGET ordivex_python)
  math(EXPR ordivex_python_next_minor "${Python3_VERSION_MINOR} + 1")
  set(ordivex_python_depends
    "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${ordivex_python_next_minor})")
  # NPY_ABI_VERSION 0x01000009: Debian's python3-numpy-abi9.
  file(STRINGS ${Python3_NumPy_INCLUDE_DIRS}/numpy/_numpyconfig.h ordivex_numpy_abi
    REGEX "define NPY_ABI_VERSION 0x[0-9a-fA-F]+")
  if(ordivex_numpy_abi MATCHES "0x([0-9a-fA-F]+)")
    math(EXPR ordivex_numpy_abi "0x${CMAKE_MATCH_1} & 0xffffff")
    string(APPEND ordivex_python_depends ", python3-numpy-abi${ordivex_numpy_abi}")
  else()
    string(APPEND ordivex_python_depends ", python3-numpy")
  endif()
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS ${ordivex_python_depends})
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS python3-pandas)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-dask, python3-distributed")
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION [=[day of the year of dates in a Julian calendar (Python module)
The module ordivex gives the days of the year of NumPy arrays, pandas
Series and lists of date texts, and of dates given as numbers, by the
rules of the ordivex programs: a Julian calendar where every fourth year is
a leap year, century years too, without a year 0. It holds the library, and
runs without the GIL; Dask spreads it over workers.]=])
endif()

# The extension loads into the server of its major version, and holds its
# own copy of the library's rules: it needs no libordivex1.
set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_SECTION database)
set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_DEPENDS "postgresql-${ORDIVEX_PG_MAJOR}")
set(CPACK_COMPONENT_POSTGRESQL_DESCRIPTION [=[day of the year of dates in a Julian calendar (PostgreSQL extension)
The extension ordivex gives PostgreSQL ordivex_day(text[, format]), the day
of the year of a date text written mm/dd/year or under a format, NULL where
it is no date; ordivex_reason(text[, format]), why a text is no date; and
ordivex_day_of_date(year, month, day). They are IMMUTABLE, STRICT and
PARALLEL SAFE, by the rules of the ordivex programs: a Julian calendar where
every fourth year is a leap year, century years too, without a year 0.
.
CREATE EXTENSION ordivex; loads it into a database.]=])

include(CPack)
