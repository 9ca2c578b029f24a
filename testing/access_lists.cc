/*
 * Asks whether the system's acl, attr and chattr commands exist and runs them, turning a missing
 * tool or a refused command into a reason a test can skip with, or an empty string when there is
 * none. AttributeFlag sets its flag with chattr when built and, only if that worked, takes it off
 * with chattr when destroyed.
 */
#include "access_lists.h"

#include "running_programs.h"

std::string why_no_access_lists() {
  if (testing_windows_build()) return "POSIX access control lists and extended attributes are not Windows'";
  if (!command_exists("setfacl") || !command_exists("getfacl")) {
    return "setfacl and getfacl are missing: install the Debian package acl";
  }
  if (!command_exists("setfattr") || !command_exists("getfattr")) {
    return "setfattr and getfattr are missing: install the Debian package attr";
  }
  return "";
}

std::string run_successfully(const std::vector<std::string>& words) {
  RunResult result = run_command(words);
  if (result.status == 0) return "";
  std::string command;
  for (const std::string& word : words) command += word + " ";
  // The command's words, each followed by a space, then what the command wrote to standard error.
  return command + "fails here: " + result.err;
}

std::string access_list_and_attributes(const std::string& path) {
  return run_command({"getfacl", "-n", path}).out + run_command({"getfattr", "-d", path}).out;
}

AttributeFlag::AttributeFlag(const std::string& path, const std::string& flag) : path_(path), flag_(flag) {
  if (testing_windows_build()) {
    why_not_ = "append-only and immutable flags are Linux's";
  } else if (!command_exists("chattr")) {
    why_not_ = "chattr is missing: install the Debian package e2fsprogs";
  } else if (RunResult result = run_command({"chattr", "+" + flag, path}); result.status != 0) {
    why_not_ = "chattr +" + flag + " is refused here: " + result.err;
  }
}

AttributeFlag::~AttributeFlag() {
  // An empty reason means the flag was set, so only then is it taken off.
  if (why_not_.empty()) run_command({"chattr", "-" + flag_, path_});
}
