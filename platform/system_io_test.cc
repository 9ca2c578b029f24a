/*
 * Tests the POSIX side of the platform layer: whether a locale name means a UTF-8 terminal, and
 * the output file's path through output_file_create, output_file_write, and then
 * output_file_finish or output_file_abandon. Each OutputFileTest starts in a fresh temporary
 * folder holding only prog.bin with "old contents", which serves as the input. The tests check
 * that new bytes appear under the final name only after finish, and that an abandoned output
 * leaves either the earlier file or nothing. They also check that replacing the input keeps its
 * mode and flushes it, and that ending signals and symbolic links are handled.
 */
#include "system_io.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

#include <filesystem>

#include "files_and_folders.h"

using namespace toolset::platform;

namespace {

// One output shared by every test, each of which begins by calling output_file_create on it; a
// forked child works on its own copy.
OutputFile output;

// Terminals show UTF-8 unless the locale's name names another character set.
TEST(LocaleName, OnlyAnotherCodesetPartTakesUtfEightAway) {
  // Only the part between the first dot and an optional "@" decides: an empty or absent part
  // counts as UTF-8, and so do "UTF-8" and "utf8" in any case, while "UTF-8x" or "UTF-8.x" do not.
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

// Keeps the permission, set-id and sticky bits, so that a value such as 0640 compares directly.
mode_t mode_of(const std::string& path) {
  struct stat status;
  EXPECT_EQ(stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { write_file(input(), "old contents"); }
  std::string input() const { return folder_.file("prog.bin"); }
  // SetUp writes only prog.bin, so a count of one means no output and no temporary file remain.
  bool only_the_input_is_left() const { return folder_entries(folder_.path()).size() == 1; }
  TemporaryFolder folder_;
};

TEST_F(OutputFileTest, AnotherFileAppearsOnlyWhenComplete) {
  std::string name = folder_.file("out.bin");
  ASSERT_EQ(output_file_create(output, name.c_str(), input().c_str()), OUTPUT_CREATED);
  EXPECT_EQ(output.route, OUTPUT_RENAMED_INTO_PLACE);
  EXPECT_FALSE(output.flushes) << "only the input, the user's only copy, is flushed";
  ASSERT_EQ(output_file_write(output, "new", 3), 0);
  // Whether the temporary file shows up in the folder while it is written is left open: one entry
  // or two.
  EXPECT_TRUE(only_the_input_is_left() || folder_entries(folder_.path()).size() == 2);
  EXPECT_FALSE(std::filesystem::exists(name)) << "not under its name before it is complete";
  ASSERT_EQ(output_file_finish(output), OUTPUT_STORED);
  EXPECT_EQ(read_file(name), "new");
  EXPECT_EQ(folder_entries(folder_.path()), (std::vector<std::string>{"out.bin", "prog.bin"}));
}

TEST_F(OutputFileTest, AnAbandonedNewFileLeavesNoFile) {
  std::string name = folder_.file("out.bin");
  ASSERT_EQ(output_file_create(output, name.c_str(), input().c_str()), OUTPUT_CREATED);
  ASSERT_EQ(output_file_write(output, "new", 3), 0);
  output_file_abandon(output);
  EXPECT_TRUE(only_the_input_is_left());
}

TEST_F(OutputFileTest, AnAbandonedOutputLeavesTheFileThatWasThere) {
  std::string name = folder_.file("out.bin");
  write_file(name, "previous image");
  ASSERT_EQ(output_file_create(output, name.c_str(), input().c_str()), OUTPUT_CREATED);
  ASSERT_EQ(output_file_write(output, "new", 3), 0);
  output_file_abandon(output);
  EXPECT_EQ(read_file(name), "previous image");
  EXPECT_EQ(folder_entries(folder_.path()), (std::vector<std::string>{"out.bin", "prog.bin"}));
}

TEST_F(OutputFileTest, TheInputItselfIsReplacedOnlyWhenComplete) {
  chmod(input().c_str(), 0640);
  ASSERT_EQ(output_file_create(output, input().c_str(), input().c_str()), OUTPUT_CREATED);
  EXPECT_EQ(output.route, OUTPUT_RENAMED_INTO_PLACE);
  EXPECT_TRUE(output.flushes);
  ASSERT_EQ(output_file_write(output, "new", 3), 0);
  // Before finish, the input still holds its old bytes even though new ones were written.
  EXPECT_EQ(read_file(input()), "old contents");
  ASSERT_EQ(output_file_finish(output), OUTPUT_STORED);
  EXPECT_EQ(read_file(input()), "new");
  EXPECT_EQ(mode_of(input()), 0640u) << "the replacement keeps the input's permissions";
  EXPECT_TRUE(only_the_input_is_left());
}

TEST_F(OutputFileTest, AnAbandonedReplacementLeavesTheInputIntact) {
  ASSERT_EQ(output_file_create(output, input().c_str(), input().c_str()), OUTPUT_CREATED);
  ASSERT_EQ(output_file_write(output, "partial", 7), 0);
  output_file_abandon(output);
  EXPECT_EQ(read_file(input()), "old contents");
  EXPECT_TRUE(only_the_input_is_left());
}

// A signal that ends the process while a replacement is being written removes the temporary
// file first, then ends the process as it would have; a broken pipe among them, for a program
// that does not ignore it.
TEST_F(OutputFileTest, ASignalThatEndsTheProcessRemovesTheTemporaryFileFirst) {
  // Each signal is raised in a forked child, so that it ends only the child and the parent can
  // inspect what is left.
  for (int signal_number : {SIGPIPE, SIGHUP, SIGINT, SIGTERM, SIGALRM}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(signal_number, SIG_DFL);  // the tests' own runner ignores SIGPIPE
      if (output_file_create(output, input().c_str(), input().c_str()) != OUTPUT_CREATED ||
          output_file_write(output, "new", 3) != 0) {
        // Exit codes 2 (setup failed) and 3 (the signal returned) both fail the WIFSIGNALED check
        // below.
        _exit(2);
      }
      raise(signal_number);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << strsignal(signal_number);
    EXPECT_EQ(read_file(input()), "old contents") << strsignal(signal_number);
    EXPECT_TRUE(only_the_input_is_left()) << strsignal(signal_number);
  }
}

// Links are followed as the system follows them: an absolute target, and a relative one from
// another folder through a second link.
TEST_F(OutputFileTest, ASymbolicLinkToTheInputReplacesTheFileBehindIt) {
  std::filesystem::create_directory(folder_.file("sub"));
  // The target is resolved from sub, so "../prog.bin" leads to the input; chained.bin goes through
  // this link.
  ASSERT_EQ(symlink("../prog.bin", folder_.file("sub/relative.bin").c_str()), 0);
  ASSERT_EQ(symlink("sub/relative.bin", folder_.file("chained.bin").c_str()), 0);
  ASSERT_EQ(symlink(input().c_str(), folder_.file("absolute.bin").c_str()), 0);
  for (const char* name : {"absolute.bin", "sub/relative.bin", "chained.bin"}) {
    const std::string link = folder_.file(name);
    // Restored each round, since the previous round replaced the input.
    write_file(input(), "old contents");
    ASSERT_EQ(output_file_create(output, link.c_str(), input().c_str()), OUTPUT_CREATED) << name;
    EXPECT_TRUE(output.flushes) << name;
    ASSERT_EQ(output_file_write(output, name, 3), 0) << name;
    ASSERT_EQ(output_file_finish(output), OUTPUT_STORED) << name;
    EXPECT_EQ(read_file(input()), std::string(name, 3)) << name;
    struct stat status;
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << name << ": the link stays a link";
  }
  // The four entries are prog.bin, sub, absolute.bin and chained.bin.
  EXPECT_EQ(folder_entries(folder_.path()).size(), 4u) << "no temporary file is left";
}

TEST_F(OutputFileTest, AFolderCannotBeCreated) {
  EXPECT_EQ(output_file_create(output, folder_.path().c_str(), input().c_str()), OUTPUT_NOT_CREATED);
  EXPECT_EQ(output_file_create(output, folder_.file("missing/out.bin").c_str(), input().c_str()), OUTPUT_NOT_CREATED);
}

TEST_F(OutputFileTest, AFailedWriteIsReported) {
  // /dev/full opens, but every write to it fails, so creation succeeds and the write returns -1.
  ASSERT_EQ(output_file_create(output, "/dev/full", input().c_str()), OUTPUT_CREATED);
  EXPECT_EQ(output_file_write(output, "x", 1), -1);
  output_file_abandon(output);
}

TEST_F(OutputFileTest, ACompleteOutputIsMadeReadableAndWritableByItsOwnerKeepingTheOtherBits) {
  std::string name = folder_.file("out.bin");
  write_file(name, "");
  // 0245 gives the owner write but not read; finish adds owner read and write and keeps the group
  // and other bits: 0245 | 0600 = 0645.
  chmod(name.c_str(), 0245);
  ASSERT_EQ(output_file_create(output, name.c_str(), input().c_str()), OUTPUT_CREATED);
  ASSERT_EQ(output_file_finish(output), OUTPUT_STORED);
  EXPECT_EQ(mode_of(name), 0645u);
}

TEST(OpenForReading, RefusesFoldersAndMissingFiles) {
  TemporaryFolder folder;
  EXPECT_EQ(system_open_for_reading(folder.path().c_str()), -1);
  EXPECT_EQ(system_open_for_reading(folder.file("missing").c_str()), -1);
}

}  // namespace
