# Cross-compiles for IBM Z Linux (Debian: g++-s390x-linux-gnu), a big-endian machine.
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE s390x)
