# The library as other programs build on it: both libraries, the header, a
# CMake package that gives ordivex::ordivex (the shared library) and
# ordivex::ordivex_static, and a pkg-config file. Included by the top-level
# CMakeLists.txt.
include(CMakePackageConfigHelpers)

# What a static link needs besides the archive: nothing, as the library is
# built here, without exceptions, for it then calls nothing of the C++
# runtime, and a program in C links it with the C compiler alone. Where the
# build's flags ask for the standard library's assertions
# (_GLIBCXX_ASSERTIONS, _GLIBCXX_DEBUG, as some distributions build, and the
# sanitized build), which call into the runtime, a static link takes the
# libraries that the C++ compiler adds to a link and the C compiler does not
# (for GCC, -lstdc++ -lm).
string(TOUPPER "${CMAKE_BUILD_TYPE}" ordivex_build_type)
set(ORDIVEX_PC_LIBS_PRIVATE "")
if("${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${ordivex_build_type}}" MATCHES
     "_GLIBCXX_ASSERTIONS|_GLIBCXX_DEBUG" OR sanitizing)
  set(ordivex_cxx_runtime ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
  list(REMOVE_DUPLICATES ordivex_cxx_runtime)
  list(REMOVE_ITEM ordivex_cxx_runtime c gcc gcc_s gcc_eh)
  target_link_libraries(ordivex_library INTERFACE $<INSTALL_INTERFACE:${ordivex_cxx_runtime}>)
  list(TRANSFORM ordivex_cxx_runtime PREPEND -l OUTPUT_VARIABLE ordivex_cxx_runtime_flags)
  list(JOIN ordivex_cxx_runtime_flags " " ORDIVEX_PC_LIBS_PRIVATE)
endif()

set(ordivex_installed_libraries ordivex_library)
if(TARGET ordivex_shared)
  list(APPEND ordivex_installed_libraries ordivex_shared)
endif()
install(TARGETS ${ordivex_installed_libraries} EXPORT ordivex_targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
    NAMELINK_COMPONENT development)
install(FILES include/ordivex/ordivex.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ordivex
  COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/compressed/ordivex.3.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man3
  COMPONENT development)

set(ordivex_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ordivex)
install(EXPORT ordivex_targets NAMESPACE ordivex:: FILE ordivexTargets.cmake
  DESTINATION ${ordivex_cmake_dir} COMPONENT development)
configure_package_config_file(packaging/ordivexConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ordivexConfig.cmake INSTALL_DESTINATION ${ordivex_cmake_dir})
# The soname changes with the major version, and so may the functions.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ordivexConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ordivexConfig.cmake
  ${PROJECT_BINARY_DIR}/ordivexConfigVersion.cmake
  DESTINATION ${ordivex_cmake_dir} COMPONENT development)

# The pkg-config file finds the prefix from its own place, so that the
# install can be moved (cmake --install --prefix DIR).
set(ordivex_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
cmake_path(ABSOLUTE_PATH ordivex_pc_dir BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
  OUTPUT_VARIABLE ordivex_pc_full_dir)
file(RELATIVE_PATH ORDIVEX_PC_PREFIX ${ordivex_pc_full_dir} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ORDIVEX_PC_PREFIX "${ORDIVEX_PC_PREFIX}")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(ORDIVEX_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(ORDIVEX_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(packaging/ordivex.pc.in ${PROJECT_BINARY_DIR}/ordivex.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ordivex.pc DESTINATION ${ordivex_pc_dir}
  COMPONENT development)
