// Fuzz target: quilmore's command line. The fuzz bytes, split at NUL bytes, are the arguments
// after the program name; they run through the real entry (help screen, option scanner), once
// for each build default, and then through the output-name settling. The HEX reader is
// replaced here by a stand-in that reads nothing and answers that the file cannot be opened,
// so no run reads or writes a file. Names and -k texts of any length must end either in a name
// that fits its buffer and follows the naming rule, or in a refusal; never cut short.
#include <cstring>

#include "command_line.h"
#include "console.h"
#include "fuzz_support.h"
#include "intel_hex.h"
#include "language.h"
#include "quilmore.h"
#include "quilmore_options.h"

using namespace toolset;
using namespace toolset::quilmore;

namespace {

// What the stand-in reader saw: the entry reaches it only after a clean option scan.
struct ReaderCall {
  bool made;
  const char* input_name;
  std::string output_name;  // output_name and output_extension as the scan left them
  std::string extension;
} reader_call;

}  // namespace

unsigned char toolset::quilmore::memory_image[MEMORY_IMAGE_SIZE];

HexResult toolset::quilmore::read_intel_hex(const char* name, std::int32_t*, std::int32_t*) {
  check(std::strlen(options.output_name) < OUTPUT_NAME_SIZE &&
            std::strlen(options.output_extension) < OUTPUT_EXTENSION_SIZE,
      "a text of the scan is not terminated inside its buffer");
  reader_call = ReaderCall{true, name, options.output_name, options.output_extension};
  return HEX_CANNOT_OPEN;
}

namespace {

// The settling of the name that the scan left, checked against the naming rule. A name is
// refused when it does not fit the buffer before or after its new extension; an empty input
// name stays empty (a run reaches this step only after reading the input, so never with one).
void check_output_name() {
  const std::string given = reader_call.output_name;
  const std::string& extension = reader_call.extension;
  const char* name = output_name_for(reader_call.input_name);
  if (!given.empty() && extension.empty()) {
    check(name != nullptr && given == name, "the -o name did not stay as given");
    return;
  }
  const std::string base = given.empty() ? reader_call.input_name : given;
  const std::string expected = base.empty() ? base : derived_name(base, extension);
  if (base.size() >= OUTPUT_NAME_SIZE || expected.size() >= OUTPUT_NAME_SIZE) {
    if (name != nullptr) fail("a name that does not fit was accepted: " + std::string(name));
    return;
  }
  if (name == nullptr) fail("a name that fits was refused: " + expected);
  if (expected != name) fail("output name " + std::string(name) + ", the naming rule gives " + expected);
}

void check_run(ArgumentVector& arguments, int build_default) {
  start_language(build_default);
  reader_call.made = false;
  int status = run_quilmore(arguments.count(), arguments.values());
  console_finish();
  int last = arguments.count() - 1;
  bool names_no_input = last == 0 || arguments.text(last)[0] == '-';
  if (names_no_input) {
    if (status != 1 || reader_call.made) fail("no input file named, yet status " + std::to_string(status));
    return;
  }
  if (status != -1) fail("status " + std::to_string(status) + " for a scan error or an unreadable file");
  if (!reader_call.made) return;
  check(reader_call.input_name == arguments.values()[last], "the reader was not given the last argument");
  check_output_name();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ArgumentVector arguments("quilmore", data, size);
  check_run(arguments, 0);
  check_run(arguments, 1);
  return 0;
}
