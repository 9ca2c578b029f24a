# Cross-compiles for 64-bit ARM Linux (Debian: g++-aarch64-linux-gnu), little-endian.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
