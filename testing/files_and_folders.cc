/*
 * Test helpers that read and write whole files as bytes, make a scratch folder that
 * TemporaryFolder deletes recursively, and list or snapshot folders. folder_contents and
 * make_folder_contents share one map form, where a trailing "/" marks a subfolder, so a test can
 * build a tree from a map and compare a later top-level snapshot with it.
 */
#include "files_and_folders.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "programs_under_test.h"

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A missing or unreadable file throws instead of giving empty bytes.
  if (!file) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // This one check catches both a file that could not be opened and a failed write.
  if (!file) throw std::runtime_error("cannot write " + path);
}

bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TemporaryFolder::TemporaryFolder() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the X's in place, so pattern
  // then holds the created path.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tov_test.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> files_below(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Folders are left out; a file at folder/sub/a.txt is listed as "sub/a.txt".
    if (entry.is_regular_file()) paths.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

FolderContents folder_contents(const std::string& folder) {
  FolderContents contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // Only the top level is read; a subfolder gives its name alone.
    if (entry.is_directory()) contents[name + "/"] = "";
    else contents[name] = read_file(entry.path().string());
  }
  return contents;
}

void make_folder_contents(const std::string& folder, const FolderContents& contents) {
  for (const auto& [name, bytes] : contents) {
    // Map order puts "sub/" before "sub/x", so a folder exists before the files inside it;
    // create_directory makes one level only.
    if (name.back() == '/') std::filesystem::create_directory(folder + "/" + name);
    else write_file(folder + "/" + name, bytes);
  }
}

std::string make_null_device(const std::string& path, unsigned mode) {
  if (testing_windows_build()) return "devices in the file system are POSIX";
  if (geteuid() != 0) return "only the superuser can make a device";
  // chmod repeats the mode because mknod applies the umask to it.
  if (mknod(path.c_str(), S_IFCHR | mode, makedev(1, 3)) != 0 || chmod(path.c_str(), mode) != 0) {
    return "no device can be made in " + path + ": " + std::strerror(errno);
  }
  return "";
}

std::string source_path(const std::string& relative) { return std::string(TOOLSET_SOURCE_DIR) + "/" + relative; }
