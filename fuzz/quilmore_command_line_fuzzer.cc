// Fuzz target: quilmore's command line. The fuzz bytes, split at NUL bytes, are the arguments
// after the program name; they run through the command line's part of the real run (help
// screen, option scanner), once for each build default, and then through the output-name
// settling. The conversion itself is not run, so no run reads or writes a file. Names and -k
// texts of any length must end either in a name that fits its buffer and follows the naming
// rule, or in a refusal; never cut short.
#include <cstring>

#include "command_line.h"
#include "console.h"
#include "fuzz_support.h"
#include "quilmore.h"
#include "quilmore_messages.h"
#include "quilmore_options.h"

using namespace toolset::platform;

using namespace toolset;
using namespace toolset::quilmore;

namespace {

QuilmoreOptions options;  // as the command line leaves them; large, so kept out of the stack

// The settling of the name that the scan left, checked against the naming rule. A name is
// refused when it does not fit the buffer before or after its new extension; an empty input
// name stays empty (a run reaches this step only after reading the input, so never with one).
void check_output_name(const Language& language, const char* input_name) {
  const std::string given = options.given_output_name ? options.given_output_name : "";
  check(given.size() < OUTPUT_NAME_SIZE && std::strlen(options.output_extension) < OUTPUT_EXTENSION_SIZE,
      "a text of the scan is longer than its buffer takes");
  const std::string extension = options.output_extension;
  const char* name = settled_output_name(options.given_output_name, input_name, options.output_extension,
      options.output_name, sizeof options.output_name, language, output_name_too_long);
  if (!given.empty() && extension.empty()) {
    check(name != nullptr && given == name, "the -o name did not stay as given");
    return;
  }
  const std::string base = given.empty() ? input_name : given;
  const std::string expected = base.empty() ? base : derived_name(base, extension);
  if (base.size() >= OUTPUT_NAME_SIZE || expected.size() >= OUTPUT_NAME_SIZE) {
    if (name != nullptr) fail("a name that does not fit was accepted: " + std::string(name));
    return;
  }
  if (name == nullptr) fail("a name that fits was refused: " + expected);
  if (expected != name) fail("output name " + std::string(name) + ", the naming rule gives " + expected);
}

void check_run(ArgumentVector& arguments, bool romanized_by_default) {
  Language language = language_by_default(romanized_by_default);
  int status = take_command_line(options, language, arguments.count(), arguments.values());
  console_finish();
  int last = arguments.count() - 1;
  bool names_no_input = last == 0 || arguments.text(last)[0] == '-';
  if (names_no_input) {
    if (status != STATUS_HELP_SHOWN) fail("no input file named, yet status " + std::to_string(status));
    return;
  }
  if (status == STATUS_FAILED) return;
  if (status != 0) fail("status " + std::to_string(status) + " for a command line that names an input file");
  check_output_name(language, arguments.values()[last]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ArgumentVector arguments("quilmore", data, size);
  check_run(arguments, false);
  check_run(arguments, true);
  return 0;
}
