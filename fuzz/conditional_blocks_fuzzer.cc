// Fuzz target: sorn's conditional-block processor, driven through the real entry. The fuzz
// bytes are the assembler source, read by name; each input runs once with -cpm after the file
// name and once with -BASIC before it, alone and behind filler lines that put it across the end
// of the first block of the source read. The expected output is built piece by piece from the
// text rule: every piece of the source is written as it is or behind the comment prefix, and
// only an ENDIF with no block open is left out. Standard output, standard error and the
// status must be exactly that, so no line can be lost, changed, doubled or wrongly commented.
#include "conditional_blocks_oracle.h"
#include "fuzz_support.h"
#include "sorn.h"
#include "text_input.h"

using namespace toolset::platform;

namespace {

toolset::sorn::SornRun run;  // large: kept out of the stack

// Fails with the first place where the stream differs from what is expected.
void check_stream(const char* stream, const std::string& actual, const std::string& expected) {
  if (actual == expected) return;
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  std::size_t from = at < 40 ? 0 : at - 40;
  fail(std::string(stream) + " differs at byte " + std::to_string(at) + ": written \"" + actual.substr(from, 80) +
       "\", expected \"" + expected.substr(from, 80) + "\"");
}

void check_run(const MemoryFile& source, const std::uint8_t* data, std::size_t size, bool basic_target) {
  std::string mode = basic_target ? "-BASIC" : "-cpm";
  std::string name = source.path;
  char program[] = "sorn";
  char* arguments[] = {program, basic_target ? &mode[0] : &name[0], basic_target ? &name[0] : &mode[0], nullptr};

  start_console_capture();
  int status = toolset::sorn::finish_sorn(toolset::sorn::run_sorn(run, 3, arguments));
  SornOutput expected = expected_sorn_output(data, size, basic_target);
  if (status != 0) fail("status " + std::to_string(status) + " for a readable source");
  check_stream("standard output", captured_output(), expected.out);
  check_stream("standard error", captured_errors(), expected.err);
}

void check_both_targets(const MemoryFile& source, const std::uint8_t* data, std::size_t size) {
  set_contents(source, data, size);
  check_run(source, data, size, false);
  check_run(source, data, size, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const MemoryFile source = make_memory_file("assembler source");
  check_both_targets(source, data, size);
  std::string long_source = filler_across_block_end(data, size, TEXT_INPUT_BUFFER_SIZE);
  long_source.append(reinterpret_cast<const char*>(data), size);
  check_both_targets(source, reinterpret_cast<const std::uint8_t*>(long_source.data()), long_source.size());
  return 0;
}
