// The primitives of the Windows system layer that its other parts share: the layer's handles,
// which are the system's own, files on disk told apart, and the attributes a file may be given.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace toolset::platform {

// The system's handle of a layer handle. The layer's handles are the system's own: they keep 32
// significant bits on 64-bit Windows (HandleToLong), and INVALID_HANDLE_VALUE becomes -1. 0 to 2
// stand for the standard handles; no handle the system gives out has those values.
HANDLE system_handle(int handle);

// The layer handle of a system's handle.
int layer_handle(HANDLE handle);

// Whether both are files on a disk and the same file (the same volume and file index, by any
// name). Pipes cannot be told apart this way.
bool same_disk_file(HANDLE one, HANDLE other);

// The attributes to give a file: the settable ones of those given, or plain "normal".
DWORD settable(DWORD attributes);

}  // namespace toolset::platform
