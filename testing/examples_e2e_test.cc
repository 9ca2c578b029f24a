// The bundled example and the workflow the README walks through: the shipped HEX files are
// what a Z80 assembler makes of sorn's output, and the images and BLOAD files the README shows
// are what the tools make of them.
#include <gtest/gtest.h>

#include <string>

#include "testing_support.h"

namespace {

const std::string EXAMPLES = std::string(TOOLSET_SOURCE_DIR) + "/examples/";

class Example : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"hello.asm", "hello_basic.hex", "hello_cpm.hex"}) {
      write_file(folder_.file(name), read_file(EXAMPLES + name));
    }
    options_.directory = folder_.path();
  }
  RunResult run(const std::string& program, const std::vector<std::string>& arguments) {
    return run_program(program, arguments, options_);
  }
  std::string first_bytes(const std::string& name, std::size_t count) {
    return read_file(folder_.file(name)).substr(0, count);
  }
  TemporaryFolder folder_;
  RunOptions options_;
};

TEST_F(Example, ShippedHexFilesAreTheAssembledOutputOfSorn) {
  if (!command_exists("pasmo")) GTEST_SKIP() << "pasmo (Debian package pasmo) is not installed";
  for (std::string target : {"basic", "cpm"}) {
    options_.output_file = folder_.file("hello_" + target + ".asm");
    ASSERT_EQ(run("sorn", {"hello.asm", "-" + target}).status, 0);
    options_.output_file.clear();
    RunResult assembled =
        run_command({"pasmo", "--nocase", "--hex", "hello_" + target + ".asm", "assembled.hex"}, options_);
    ASSERT_EQ(assembled.status, 0) << assembled.err;
    EXPECT_EQ(read_file(folder_.file("assembled.hex")), read_file(EXAMPLES + "hello_" + target + ".hex")) << target;
  }
}

TEST_F(Example, TheBasicProgramBecomesABloadFileWithAJumpPlanted) {
  ASSERT_EQ(run("quilmorea", {"hello_basic.hex"}).out,
            crlf("start=8100 , ad_end=8135  ,size=0x36 (54)\noutput [hello_basic.bin]\n"));
  RunResult bload = run("fennawicka", {"-j8104", "hello_basic.bin", "HELLO.BIN"});
  EXPECT_EQ(bload.out, crlf("ORG=8100H , Load byte size=36H  ,Run address=8100H \n"
                            "write jump(JP) 8104H code 3bytes in ORG to ORG+2\n"
                            "output [HELLO.BIN]\n"));
  EXPECT_EQ(first_bytes("HELLO.BIN", 12), std::string("\xFE\x00\x81\x36\x00\x00\x81\xC3\x04\x81\x00\x21", 12));
  ASSERT_EQ(run("fennawicka", {"-b", "hello_basic.bin", "HELLOB.BIN"}).status, 0);
  EXPECT_EQ(first_bytes("HELLOB.BIN", 12), std::string("\xFE\x00\x81\x36\x00\x00\x81\xC3\xF6\x87\x00\x21", 12));
}

TEST_F(Example, TheCpmProgramBecomesACommandFile) {
  ASSERT_EQ(run("quilmorea", {"-kCOM", "hello_cpm.hex"}).out,
            crlf("start=100 , ad_end=13A  ,size=0x3B (59)\noutput [hello_cpm.COM]\n"));
  EXPECT_EQ(first_bytes("hello_cpm.COM", 8), std::string("\x00\x00\x00\x00\x21\x19\x01\x7E", 8));
}

}  // namespace
