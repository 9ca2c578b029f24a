// Fuzz target: translating line feeds for the console (LF to CR LF). The fuzz bytes are
// translated in every way the build and the processor have (plainly, and a block at a time
// where the processor has SSSE3), each at every start within a block; each must give the text
// as the console rule makes it, and write nothing past twice the length.
#include <vector>

#include "fuzz_support.h"
#include "line_feeds.h"
#include "text_bytes.h"

using namespace toolset::platform;

namespace {

using Translate = char* (*)(char*, const char*, std::size_t);

constexpr char UNTOUCHED = '\x5A';
constexpr std::size_t SHIFTS = 16;  // starts within a block, in the text and in what is written

void check_translation(Translate translate, const char* name, const std::string& text, const std::string& expected) {
  std::vector<char> shifted(text.size() + SHIFTS);
  std::vector<char> out(2 * text.size() + 2 * SHIFTS + 32);
  for (std::size_t shift = 0; shift < SHIFTS; ++shift) {
    std::copy(text.begin(), text.end(), shifted.begin() + static_cast<std::ptrdiff_t>(shift));
    std::fill(out.begin(), out.end(), UNTOUCHED);
    char* start = out.data() + shift;
    char* end = translate(start, shifted.data() + shift, text.size());
    if (std::string(start, end) != expected) fail(std::string(name) + ": the text translated differs from the rule's");
    for (const char* after = start + 2 * text.size(); after < out.data() + out.size(); ++after) {
      if (*after != UNTOUCHED) fail(std::string(name) + ": a byte past twice the length was written");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string expected = crlf(text);
  check_translation(translate_line_feeds_plainly, "plainly", text, expected);
#ifdef LINE_FEEDS_TRANSLATED_IN_BLOCKS
  if (processor_translates_line_feeds_in_blocks()) {
    check_translation(translate_line_feeds_in_blocks, "in blocks", text, expected);
  }
#endif
  return 0;
}
