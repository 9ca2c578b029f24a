#include "temporary_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "files_and_folders.h"

namespace {

using namespace toolset::platform;

void own_handler(int /*signal_number*/) {}

using Handler = void (*)(int);

Handler handler_of(int signal_number) {
  struct sigaction action;
  sigaction(signal_number, nullptr, &action);
  return action.sa_handler;
}

// A process whose own handler stands for SIGTERM while a named temporary file comes and goes
// (a test runner), in a temporary folder; its own action put back at the end.
class NamedTemporaryFile : public ::testing::Test {
 protected:
  NamedTemporaryFile() : file_(std::make_unique<OutputFile>()) {
    struct sigaction own = {};
    own.sa_handler = own_handler;
    sigaction(SIGTERM, &own, &before_);
    clear_output_file(*file_);
  }
  ~NamedTemporaryFile() override {
    close_handle_of_folder();
    sigaction(SIGTERM, &before_, nullptr);
  }
  void open_folder(const std::string& path) { file_->folder = open(path.c_str(), O_RDONLY | O_DIRECTORY); }
  void close_handle_of_folder() {
    if (file_->folder >= 0) close(file_->folder);
    file_->folder = -1;
  }
  std::unique_ptr<OutputFile> file_;  // larger than a test's stack should hold
  TemporaryFolder folder_;
  struct sigaction before_;
};

// From its making to its end, a signal that would end the process removes the file first; then
// the process's own handler stands again.
TEST_F(NamedTemporaryFile, PutsBackTheProcessesOwnHandlerOnceItIsGone) {
  open_folder(folder_.path());
  ASSERT_EQ(make_named_temporary(*file_, 0600), Attempt::DONE);
  EXPECT_NE(handler_of(SIGTERM), own_handler) << "the temporary file is left to the signal";
  EXPECT_EQ(folder_entries(folder_.path()).size(), 1u);
  EXPECT_EQ(end_temporary(*file_, false), -1);
  EXPECT_EQ(handler_of(SIGTERM), own_handler);
  EXPECT_TRUE(folder_entries(folder_.path()).empty());
}

// Where the file cannot be made (in a folder removed meanwhile), the process's own handler stands
// as it stood.
TEST_F(NamedTemporaryFile, LeavesTheProcessesOwnHandlerWhereItCannotBeMade) {
  const std::string gone = folder_.file("gone");
  std::filesystem::create_directory(gone);
  open_folder(gone);
  std::filesystem::remove(gone);
  EXPECT_EQ(make_named_temporary(*file_, 0600), Attempt::FAILED);
  EXPECT_EQ(handler_of(SIGTERM), own_handler);
}

}  // namespace
