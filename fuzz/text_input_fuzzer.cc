// Fuzz target: reading text (the layer under the HEX reader and sorn). The fuzz bytes are read
// twice through a file: alone, and behind filler that puts them across the end of the first
// block the reader takes in, where a piece has to be completed from the next block. Each time
// they are read a piece at a time, and as many as the buffer holds at a time taken apart in
// every way the build has (plainly, and a block at a time where the processor can); the pieces
// delivered must be exactly those of the text rule, and the end must stay the end.
#include "fuzz_support.h"
#include "text_input.h"

using namespace toolset::platform;

namespace {

TextInput input;  // large: kept out of the stack

void check_pieces_read(const MemoryFile& file, const std::vector<std::string>& expected) {
  check(text_input_open(input, file.path.c_str()) == 0, "the text file cannot be opened");
  for (std::size_t index = 0; index < expected.size(); ++index) {
    std::string_view piece = text_input_read(input);
    if (piece != expected[index]) fail("piece " + std::to_string(index) + " differs from the text rule's");
  }
  check(text_input_read(input).empty(), "a piece after the end of the text");
  check(text_input_read(input).empty(), "a piece after the end was reported");
  check(!input.failed, "a read of the text file failed");
  text_input_close(input);
}

using NextPiece = std::string_view (*)(PieceSplitter&);

void check_pieces_taken_apart(const MemoryFile& file, const std::vector<std::string>& expected, NextPiece next) {
  check(text_input_open(input, file.path.c_str()) == 0, "the text file cannot be opened");
  std::size_t index = 0;
  for (std::string_view pieces; !(pieces = text_input_read_pieces(input)).empty();) {
    PieceSplitter splitter = split_pieces(pieces);
    for (std::string_view piece; !(piece = next(splitter)).empty(); ++index) {
      if (index >= expected.size() || piece != expected[index]) {
        fail("piece " + std::to_string(index) + " taken apart differs from the text rule's");
      }
    }
  }
  check(index == expected.size(), "pieces taken apart are missing");
  check(text_input_read_pieces(input).empty(), "pieces after the end were reported");
  check(!input.failed, "a read of the text file failed");
  text_input_close(input);
}

void check_every_way(const MemoryFile& file, const std::vector<std::string>& expected) {
  check_pieces_read(file, expected);
  check_pieces_taken_apart(file, expected, next_piece_plainly);
#ifdef LINE_FEEDS_FOUND_IN_BLOCKS
  check_pieces_taken_apart(file, expected, next_piece_in_blocks);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const MemoryFile text_file = make_memory_file("text input");
  set_contents(text_file, data, size);
  check_every_way(text_file, text_pieces(data, size));

  std::string long_text = filler_across_block_end(data, size, TEXT_INPUT_BUFFER_SIZE);
  long_text.append(reinterpret_cast<const char*>(data), size);
  set_contents(text_file, long_text.data(), long_text.size());
  check_every_way(text_file, text_pieces(reinterpret_cast<const std::uint8_t*>(long_text.data()), long_text.size()));
  return 0;
}
