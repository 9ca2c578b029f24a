#include "sorn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "captured_streams.h"
#include "text_bytes.h"

namespace {

// Four lines that leave the open blocks as they were, with two warnings: the IF of the first
// line and the IF NOT of the second have no argument.
const std::string PIECES = "\tIF\n\tIF NOT\n\tENDIF\n\tENDIF\n";

// Line numbers count on past 2^31 and 2^32, and are written as unsigned decimal numbers.
TEST(LineNumbers, CountOnInSixtyFourBitsAndAreWrittenUnsigned) {
  const struct {
    std::uint64_t before;  // the lines before the pieces
    std::string first, second;
  } cases[] = {
      {0, "1", "2"},
      {0x7FFFFFFE, "2147483647", "2147483648"},
      {0xFFFFFFFE, "4294967295", "4294967296"},
      {0xFFFFFFFFFFFFFFFB, "18446744073709551612", "18446744073709551613"},
  };
  for (const auto& c : cases) {
    toolset::sorn::BlockState blocks;
    toolset::sorn::reset_blocks(blocks);
    std::uint64_t last;
    std::string out, err;
    {
      CapturedConsole console;
      last = toolset::sorn::process_pieces(blocks, PIECES, false, c.before);
      out = console.out();
      err = console.err();
    }
    EXPECT_EQ(last, c.before + 4) << c.first;
    EXPECT_EQ(out, crlf(PIECES)) << c.first;
    EXPECT_EQ(err, crlf(";Warning: line " + c.first + " :  \"IF\" no argument.\n;Warning: line " + c.second +
                        "   \"IF NOT\" no argument.\n"))
        << c.first;
  }
}

}  // namespace
