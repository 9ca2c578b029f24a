#include "system_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "testing_support.h"

namespace {

OutputFile output;

// Terminals show UTF-8 unless the locale's name names another character set.
TEST(LocaleName, OnlyAnotherCodesetPartTakesUtfEightAway) {
  const struct {
    const char* name;
    bool utf8;
  } cases[] = {
      {"ja_JP.UTF-8", true},
      {"C.UTF-8", true},
      {"en_US.utf8", true},
      {"de_DE.Utf-8@euro", true},
      {"C", true},
      {"POSIX", true},
      {"ja_JP", true},
      {"UTF-8", true},
      {"ja_JP.", true},
      {"sr_RS@latin", true},
      {"ja_JP.SJIS", false},
      {"ja_JP.eucJP", false},
      {"ja_JP.PCK", false},
      {"en_US.ISO-8859-1", false},
      {"de_DE.ISO-8859-15@euro", false},
      {"ja_JP.UTF-16", false},
      {"ja_JP.UTF-8x", false},
      {"xx.UTF-8.x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(locale_name_shows_utf8(c.name), c.utf8) << c.name;
}

mode_t mode_of(const std::string& path) {
  struct stat status;
  EXPECT_EQ(stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { write_file(input(), "old contents"); }
  std::string input() const { return folder_.file("prog.bin"); }
  bool only_the_input_is_left() const {
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) entries += entry.exists();
    return entries == 1;
  }
  TemporaryFolder folder_;
};

TEST_F(OutputFileTest, AnotherFileIsCreatedAndWrittenInPlace) {
  std::string name = folder_.file("out.bin");
  ASSERT_EQ(output_file_create(&output, name.c_str(), input().c_str()), OUTPUT_CREATED);
  EXPECT_FALSE(output.replaces_input);
  ASSERT_EQ(output_file_write(&output, "new", 3), 0);
  output_file_abandon(&output);
  EXPECT_EQ(read_file(name), "new") << "an ordinary output keeps what was written";
}

TEST_F(OutputFileTest, TheInputItselfIsReplacedOnlyWhenComplete) {
  chmod(input().c_str(), 0640);
  ASSERT_EQ(output_file_create(&output, input().c_str(), input().c_str()), OUTPUT_CREATED);
  EXPECT_TRUE(output.replaces_input);
  ASSERT_EQ(output_file_write(&output, "new", 3), 0);
  EXPECT_EQ(read_file(input()), "old contents");
  ASSERT_EQ(output_file_finish(&output), 0);
  EXPECT_EQ(read_file(input()), "new");
  EXPECT_EQ(mode_of(input()), 0640u) << "the replacement keeps the input's permissions";
  EXPECT_TRUE(only_the_input_is_left());
}

TEST_F(OutputFileTest, AnAbandonedReplacementLeavesTheInputIntact) {
  ASSERT_EQ(output_file_create(&output, input().c_str(), input().c_str()), OUTPUT_CREATED);
  ASSERT_EQ(output_file_write(&output, "partial", 7), 0);
  output_file_abandon(&output);
  EXPECT_EQ(read_file(input()), "old contents");
  EXPECT_TRUE(only_the_input_is_left());
}

TEST_F(OutputFileTest, ASymbolicLinkToTheInputReplacesTheFileBehindIt) {
  std::string link = folder_.file("link.bin");
  ASSERT_EQ(symlink(input().c_str(), link.c_str()), 0);
  ASSERT_EQ(output_file_create(&output, link.c_str(), input().c_str()), OUTPUT_CREATED);
  ASSERT_EQ(output_file_write(&output, "new", 3), 0);
  ASSERT_EQ(output_file_finish(&output), 0);
  EXPECT_EQ(read_file(input()), "new");
  struct stat status;
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link stays a link";
}

TEST_F(OutputFileTest, AFolderCannotBeCreated) {
  EXPECT_EQ(output_file_create(&output, folder_.path().c_str(), input().c_str()), OUTPUT_NOT_CREATED);
  EXPECT_EQ(output_file_create(&output, folder_.file("missing/out.bin").c_str(), input().c_str()), OUTPUT_NOT_CREATED);
}

TEST_F(OutputFileTest, AFailedWriteIsReported) {
  ASSERT_EQ(output_file_create(&output, "/dev/full", input().c_str()), OUTPUT_CREATED);
  EXPECT_EQ(output_file_write(&output, "x", 1), -1);
  output_file_abandon(&output);
}

TEST(MakeReadWrite, AddsOwnerReadAndWriteAndKeepsTheOtherBits) {
  TemporaryFolder folder;
  std::string name = folder.file("f");
  write_file(name, "");
  chmod(name.c_str(), 0105);
  ASSERT_EQ(file_make_read_write(name.c_str()), 0);
  EXPECT_EQ(mode_of(name), 0705u);
  EXPECT_EQ(file_make_read_write(folder.file("missing").c_str()), -1);
}

TEST(OpenForReading, RefusesFoldersAndMissingFiles) {
  TemporaryFolder folder;
  EXPECT_EQ(system_open_for_reading(folder.path().c_str()), -1);
  EXPECT_EQ(system_open_for_reading(folder.file("missing").c_str()), -1);
}

}  // namespace
