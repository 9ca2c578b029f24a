// Files and folders for the tests: reading and writing whole files, temporary folders and what
// they hold, a null device, and the files of the source tree.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);
bool file_exists(const std::string& path);

// A fresh folder, removed with everything in it when the object goes.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The names in the folder, sorted, without "." and "..".
std::vector<std::string> folder_entries(const std::string& folder);

// Every regular file below the folder, by its path from there, sorted.
std::vector<std::string> files_below(const std::string& folder);

// What a folder holds: each name with the bytes of its file; a folder's name with "/" after it
// and no bytes.
using FolderContents = std::map<std::string, std::string>;

FolderContents folder_contents(const std::string& folder);

// Makes the files (with their bytes) and the folders that the contents name in the folder.
void make_folder_contents(const std::string& folder, const FolderContents& contents);

// Makes a character device at the path that works as the null device (1, 3), with the
// permission bits, owned by the superuser. Returns why it cannot be made here (the Windows
// build, not the superuser, a file system that holds no devices), or empty once it is made.
std::string make_null_device(const std::string& path, unsigned mode);

// The path of a file or folder of the source tree, given from its top ("msx_runner/msxrun-openmsx").
std::string source_path(const std::string& relative);
