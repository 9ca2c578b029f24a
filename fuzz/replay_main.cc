// A main for a fuzz target without libFuzzer: hands every file of the folders named on the
// command line (or a file named itself) to LLVMFuzzerTestOneInput once, in name order. The
// ordinary build links each target with it, and a test replays the target's seeds and saved
// inputs, so that what the fuzzers once found is caught by the ordinary test command, with g++
// and under the sanitizers alike. A broken invariant aborts, as under the fuzzer, after the
// input has been named.
//
// The programs' standard output goes to /dev/null; their standard error stays, so that a
// sanitizer report reaches it. The names of the inputs, the target's own reports and
// AddressSanitizer's go to a copy of standard error, which a target capturing the console
// (conditional_blocks) leaves alone.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Present only in a build with AddressSanitizer.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

FILE* report = stderr;

// The files to replay: a folder's regular files in name order, or the file named. A folder
// that does not exist holds nothing (a target may have no saved inputs yet).
std::vector<std::filesystem::path> inputs_in(const std::filesystem::path& place) {
  std::vector<std::filesystem::path> files;
  if (std::filesystem::is_directory(place)) {
    for (const auto& entry : std::filesystem::directory_iterator(place)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
  } else if (std::filesystem::exists(place)) {
    files.push_back(place);
  }
  return files;
}

// Hands the file's bytes to the target in a buffer of exactly their size, so that the
// sanitizers see a read past the end.
void replay(const std::filesystem::path& file) {
  std::fprintf(report, "replaying %s\n", file.c_str());
  std::ifstream stream(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), data.get());
  LLVMFuzzerTestOneInput(data.get(), bytes.size());
}

void set_up_handles() {
  int copy = dup(STDERR_FILENO);
  if (FILE* stream = copy >= 0 ? fdopen(copy, "w") : nullptr) {
    report = stream;
    setvbuf(report, nullptr, _IONBF, 0);
    if (__sanitizer_set_report_fd) __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(copy)));
  }
  int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  close(null);
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  set_up_handles();
  std::size_t replayed = 0;
  for (int index = 1; index < argc; ++index) {
    if (argv[index][0] == '-') continue;  // a libFuzzer flag, such as the one the target added
    for (const std::filesystem::path& file : inputs_in(argv[index])) {
      replay(file);
      ++replayed;
    }
  }
  std::fprintf(report, "%zu inputs replayed\n", replayed);
  return replayed > 0 ? 0 : 1;
}
