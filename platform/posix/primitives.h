// The primitives of the POSIX system layer that its other parts share: handles, statuses and
// writes at an offset.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace toolset::platform {

// Closes the handle where it is open, and marks it closed.
void close_handle(int& handle);

// Whether the two statuses are those of the same stored file or pipe; never of a character
// device such as a terminal or the null device, which keeps nothing.
bool same_storage(const struct stat& one, const struct stat& other);

// Whether the status is that of the file or pipe the standard handle leads to.
bool leads_to(int standard_handle, const struct stat& status);

// Whether the handle is a device (a character or block device), whose mode is left alone.
bool is_device(int handle);

// Writes all bytes at the offset: 0, or -1.
int write_all_at(int handle, const char* bytes, std::size_t length, off_t offset);

}  // namespace toolset::platform
