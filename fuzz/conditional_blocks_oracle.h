// What sorn must write for a source, worked out plainly line by line from the block rules:
// standard output and standard error as they reach their handles (CR LF line ends). Built
// without coverage feedback (fuzz/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SornOutput {
  std::string out;
  std::string err;
};

SornOutput expected_sorn_output(const std::uint8_t* source, std::size_t size, bool basic_target);
