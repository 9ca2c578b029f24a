#include "text_bytes.h"

#include <iconv.h>

#include <stdexcept>

#include "running_programs.h"

namespace {

// The conversion by the iconv command, for a C library whose own conversion modules are not
// installed: the tests of a cross build, which run under emulation with the target's library.
std::string sjis_by_command(std::string_view utf8) {
  RunOptions options;
  options.input = std::string(utf8);
  RunResult converted = run_command({"iconv", "-f", "UTF-8", "-t", "CP932"}, options);
  if (converted.status != 0) throw std::runtime_error("iconv has no CP932, or the text does not convert to it");
  return converted.out;
}

}  // namespace

std::string crlf(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

std::string sjis(std::string_view utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return sjis_by_command(utf8);
  std::string input(utf8);
  std::string output(input.size() * 2 + 8, '\0');
  char* in = input.data();
  size_t in_left = input.size();
  char* out = output.data();
  size_t out_left = output.size();
  size_t result = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (result == static_cast<size_t>(-1)) throw std::runtime_error("text does not convert to CP932");
  output.resize(output.size() - out_left);
  return output;
}

std::string console_text(std::string_view utf8, bool utf8_terminal) {
  return crlf(utf8_terminal ? std::string(utf8) : sjis(utf8));
}
