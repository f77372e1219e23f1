# Cross-compiling for 64-bit ARM Linux with Debian's cross toolchain
# (packages g++-aarch64-linux-gnu and qemu-user), the programs and the tests
# run on this machine through qemu-user:
#
#   cmake --workflow --preset aarch64
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)  # GoogleTest's own project asks for C
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The target's headers and libraries as Debian installs them; tools are the
# build machine's own.
set(ORDIVEX_AARCH64_SYSROOT /usr/aarch64-linux-gnu CACHE PATH
  "The aarch64 C library and headers of the cross toolchain")
set(CMAKE_FIND_ROOT_PATH ${ORDIVEX_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest, gtest_discover_tests and the tests that start the programs run
# them through qemu-user: this machine need not know aarch64 programs by
# itself (binfmt_misc). The programs are linked statically where the
# toolchain can, and then need nothing of the target's libraries. Where they
# cannot be, the tests add these options, which give qemu the libraries; it
# then looks for every file a program opens under that directory first.
find_program(ORDIVEX_QEMU_AARCH64 qemu-aarch64)
if(ORDIVEX_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORDIVEX_QEMU_AARCH64})
endif()
set(ORDIVEX_EMULATOR_LIBRARY_OPTIONS -L ${ORDIVEX_AARCH64_SYSROOT})

# No sanitizers here: AddressSanitizer's shadow memory, terabytes of address
# space reserved at fixed places, and its leak check, which stops the
# process with ptrace, do not work under qemu-user.
