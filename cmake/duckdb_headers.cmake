# DuckDB's two headers of its C extension API, duckdb.h and
# duckdb_extension.h, which Debian does not package. From the folder
# ORDIVEX_DUCKDB_INCLUDE_DIR where one is named; otherwise from the npm
# package duckdb, which carries them in package/src/duckdb/src/include/:
# fetched with `npm pack` at configure time into the build folder, once,
# and never into the sources. Sets ORDIVEX_DUCKDB_HEADERS to the folder that
# holds them, or leaves it empty and says why.

set(ORDIVEX_DUCKDB_INCLUDE_DIR "" CACHE PATH
  "A folder holding duckdb.h and duckdb_extension.h (else they come from npm)")
set(ORDIVEX_DUCKDB_NPM_VERSION 1.4.4 CACHE STRING
  "The version of the npm package duckdb whose headers the DuckDB extension is built on")
set(ORDIVEX_DUCKDB_HEADERS "")

if(ORDIVEX_DUCKDB_INCLUDE_DIR)
  foreach(header duckdb.h duckdb_extension.h)
    if(NOT EXISTS ${ORDIVEX_DUCKDB_INCLUDE_DIR}/${header})
      message(FATAL_ERROR "ordivex: ORDIVEX_DUCKDB_INCLUDE_DIR (${ORDIVEX_DUCKDB_INCLUDE_DIR}) "
        "holds no ${header}")
    endif()
  endforeach()
  set(ORDIVEX_DUCKDB_HEADERS ${ORDIVEX_DUCKDB_INCLUDE_DIR})
  return()
endif()

set(duckdb_headers_dir ${PROJECT_BINARY_DIR}/duckdb-headers/${ORDIVEX_DUCKDB_NPM_VERSION})
set(duckdb_in_package package/src/duckdb/src/include)
if(EXISTS ${duckdb_headers_dir}/${duckdb_in_package}/duckdb_extension.h)
  set(ORDIVEX_DUCKDB_HEADERS ${duckdb_headers_dir}/${duckdb_in_package})
  return()
endif()

find_program(ORDIVEX_NPM npm)
if(NOT ORDIVEX_NPM)
  message(STATUS "ordivex: npm not found (Debian package npm), and no "
    "ORDIVEX_DUCKDB_INCLUDE_DIR: no DuckDB extension, and its tests skip")
  return()
endif()
file(REMOVE_RECURSE ${duckdb_headers_dir})
file(MAKE_DIRECTORY ${duckdb_headers_dir})
execute_process(
  COMMAND ${ORDIVEX_NPM} pack --silent --pack-destination ${duckdb_headers_dir}
    duckdb@${ORDIVEX_DUCKDB_NPM_VERSION}
  WORKING_DIRECTORY ${duckdb_headers_dir} TIMEOUT 300
  RESULT_VARIABLE npm_status OUTPUT_VARIABLE npm_output ERROR_VARIABLE npm_error
  OUTPUT_STRIP_TRAILING_WHITESPACE)
set(tarball ${duckdb_headers_dir}/duckdb-${ORDIVEX_DUCKDB_NPM_VERSION}.tgz)
if(NOT npm_status EQUAL 0 OR NOT EXISTS ${tarball})
  message(STATUS "ordivex: npm pack duckdb@${ORDIVEX_DUCKDB_NPM_VERSION} failed "
    "(${npm_status}: ${npm_error}): no DuckDB extension, and its tests skip")
  return()
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar xzf ${tarball} ${duckdb_in_package}/duckdb.h
    ${duckdb_in_package}/duckdb_extension.h
  WORKING_DIRECTORY ${duckdb_headers_dir} RESULT_VARIABLE tar_status)
file(REMOVE ${tarball})
if(NOT tar_status EQUAL 0 OR NOT EXISTS ${duckdb_headers_dir}/${duckdb_in_package}/duckdb_extension.h)
  message(STATUS "ordivex: the npm package duckdb@${ORDIVEX_DUCKDB_NPM_VERSION} holds no "
    "${duckdb_in_package}/duckdb_extension.h: no DuckDB extension, and its tests skip")
  return()
endif()
set(ORDIVEX_DUCKDB_HEADERS ${duckdb_headers_dir}/${duckdb_in_package})
message(STATUS "ordivex: DuckDB's headers from the npm package duckdb@${ORDIVEX_DUCKDB_NPM_VERSION}")
