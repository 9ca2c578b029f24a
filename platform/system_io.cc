// The parts of the system layer that every platform shares, built on its primitives.
#include "system_io.h"

long system_read_all(int handle, void* bytes, std::size_t length) {
  char* next = static_cast<char*>(bytes);
  std::size_t total = 0;
  while (total < length) {
    long count = system_read(handle, next + total, length - total);
    if (count < 0) return -1;
    if (count == 0) break;
    total += static_cast<std::size_t>(count);
  }
  return static_cast<long>(total);
}

int output_file_write(OutputFile* file, const void* bytes, std::size_t length) {
  return system_write_all(file->handle, bytes, length);
}
