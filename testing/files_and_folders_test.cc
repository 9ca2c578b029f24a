// The folders that the tests make and compare, held to what was put in them by hand.
#include "files_and_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Folders, ListAndHoldWhatIsInThem) {
  TemporaryFolder folder;
  make_folder_contents(folder.path(), {{"b.bin", "bytes"}, {"a/", ""}, {"c", ""}});
  write_file(folder.file("a/inner"), "x");
  EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"a", "b.bin", "c"}));
  EXPECT_EQ(files_below(folder.path()), (std::vector<std::string>{"a/inner", "b.bin", "c"}));
  EXPECT_EQ(folder_contents(folder.path()), (FolderContents{{"a/", ""}, {"b.bin", "bytes"}, {"c", ""}}));
}

}  // namespace
