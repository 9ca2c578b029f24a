// Fuzz target: reading text (the layer under the HEX reader and sorn). The fuzz bytes are read
// twice through a file: alone, and behind filler that puts them across the end of the first
// block the reader takes in, where a piece has to be completed from the next block. Both times
// the pieces delivered must be exactly those of the text rule, and the end must stay the end.
#include "fuzz_support.h"
#include "text_input.h"

namespace {

TextInput input;  // large: kept out of the stack

void check_pieces_read(const MemoryFile& file, const std::vector<std::string>& expected) {
  check(text_input_open(&input, file.path.c_str()) == 0, "the text file cannot be opened");
  for (std::size_t index = 0; index < expected.size(); ++index) {
    std::string_view piece = text_input_read(&input);
    if (piece != expected[index]) fail("piece " + std::to_string(index) + " differs from the text rule's");
  }
  check(text_input_read(&input).empty(), "a piece after the end of the text");
  check(text_input_read(&input).empty(), "a piece after the end was reported");
  check(!input.failed, "a read of the text file failed");
  text_input_close(&input);
}

// How many bytes the filler leaves before the end of the reader's first block: as often as
// not close to the size of a piece, where a piece is most easily cut wrongly, else anywhere
// from 0 to 1199.
std::size_t unread_at_block_end(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  if (data[0] < 0x80) return TEXT_PIECE_MAX - 9 + data[1] % 20;
  return (data[0] << 8 | data[1]) % 1200;
}

// Lines of a length the fuzz bytes choose (some longer than one piece), the last one ending
// that many bytes before the end of the reader's first block. The fuzz bytes follow, so that
// many of them (CRs not counted) stand unread there when no line feed comes among them.
std::string filler_for(const std::uint8_t* data, std::size_t size) {
  std::size_t line_length = size > 2 ? 100 + data[2] * 5 : 80;
  std::string filler(TEXT_INPUT_BUFFER_SIZE - unread_at_block_end(data, size), 'f');
  for (std::size_t end = line_length; end < filler.size(); end += line_length) filler[end] = '\n';
  filler.back() = '\n';
  return filler;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const MemoryFile text_file = make_memory_file("text input");
  set_contents(text_file, data, size);
  check_pieces_read(text_file, text_pieces(data, size));

  std::string long_text = filler_for(data, size);
  long_text.append(reinterpret_cast<const char*>(data), size);
  set_contents(text_file, long_text.data(), long_text.size());
  check_pieces_read(text_file, text_pieces(reinterpret_cast<const std::uint8_t*>(long_text.data()), long_text.size()));
  return 0;
}
