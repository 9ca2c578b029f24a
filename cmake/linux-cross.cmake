# Shared part of the Linux cross builds (cmake/aarch64-linux-gnu.cmake, cmake/s390x-linux-gnu.cmake),
# which set CMAKE_SYSTEM_PROCESSOR and include this file. Debian's cross compiler for the
# processor (g++-<processor>-linux-gnu) builds everything; the test programs run under qemu-user
# (qemu-user-static) with the target's libraries from /usr/<processor>-linux-gnu. The programs
# link statically, so the kernel runs them through the qemu interpreter that binfmt_misc has
# registered for the processor (.ci/cross registers it).
set(CMAKE_SYSTEM_NAME Linux)

set(CROSS_TRIPLET ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR}-static -L /usr/${CROSS_TRIPLET})

# Libraries and headers come from the target's tree only; build tools (iconv) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
