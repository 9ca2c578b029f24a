// sorn on a source longer than any test file holds, streamed into its standard input.
#include <gtest/gtest.h>

#include <string>

#include "expected_texts.h"
#include "running_programs.h"
#include "text_bytes.h"

namespace {

// 2^32 + 2^20 empty lines, then a stray ENDIF: its warning names the line after them, which a
// line count kept in 32 bits would give as 2^20 + 1 or less. The 2^20 lines beyond 2^32 span
// several reads, so that a count cut to 32 bits between two of them shows as well. The 4 GiB of
// line feeds come from yes through a pipe, and sorn's output, each empty line as CR LF, is
// counted by wc; the status is sorn's.
TEST(SornLongSource, AWarningBeyond2To32LinesNamesItsLine) {
  if (testing_windows_build()) GTEST_SKIP() << "the source is piped in by a shell, which runs this system's programs";
  if (std::string(TOOLSET_BUILD_TYPE) != "Release") {
    GTEST_SKIP() << "2^32 lines take minutes in a " << TOOLSET_BUILD_TYPE << " build: only a Release build runs them";
  }
  constexpr unsigned long long EMPTY_LINES = (1ULL << 32) + (1ULL << 20);
  RunResult result = run_command({"bash", "-c",
      "{ yes '' | head -c " + std::to_string(EMPTY_LINES) +
          "; printf '\\tENDIF\\n'; } | \"$0\" /dev/stdin -cpm | wc -c; exit ${PIPESTATUS[1]}",
      program_path("sorn")});
  EXPECT_EQ(result.out, std::to_string(crlf(sorn_equ_lines(true)).size() + 2 * EMPTY_LINES) + "\n");
  EXPECT_EQ(result.err, ";Warning: line " + std::to_string(EMPTY_LINES + 1) + "   \"ENDIF\" not found \"IF\".\r\n");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
