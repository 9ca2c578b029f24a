// Access control lists, extended attributes and attribute flags of files, set and shown by the
// system's commands (Debian packages acl, attr and e2fsprogs).
#pragma once

#include <string>
#include <vector>

// Why ACLs and extended attributes cannot be tested here, or empty when they can.
std::string why_no_access_lists();

// Runs a command that must succeed: empty, or why it failed (a file system without ACLs or
// extended attributes, for one).
std::string run_successfully(const std::vector<std::string>& words);

// What getfacl (numeric) and getfattr (the user.* attributes) show of a file.
std::string access_list_and_attributes(const std::string& path);

// Sets an attribute flag of a file or folder with chattr (+a append-only, +i immutable) while it
// lives; the flag keeps even the superuser from replacing the file or removing the folder.
class AttributeFlag {
 public:
  AttributeFlag(const std::string& path, const std::string& flag);
  ~AttributeFlag();
  AttributeFlag(const AttributeFlag&) = delete;
  AttributeFlag& operator=(const AttributeFlag&) = delete;
  // Why the flag could not be set (no chattr, a file system without flags), or empty.
  const std::string& why_not() const { return why_not_; }

 private:
  std::string path_, flag_, why_not_;
};
