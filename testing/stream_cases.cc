/*
 * Runs a built program with a case's redirections, in a temporary folder that is also its working
 * folder, and checks every result against the case.
 */
#include "stream_cases.h"

#include <gtest/gtest.h>

#include "running_programs.h"

void expect_stream_case(const std::string& program, const StreamCase& c, const TemporaryFolder& folder) {
  RunOptions options;
  options.directory = folder.path();
  if (c.output_file) options.output_file = folder.file(c.output_file);
  if (c.error_file) options.error_file = folder.file(c.error_file);
  options.append_output = options.append_error = c.append;
  options.error_joins_output = c.error_joins_output;
  RunResult result = run_program(program, c.arguments, options);
  EXPECT_EQ(result.out, c.out) << c.name;
  EXPECT_EQ(result.err, c.err) << c.name;
  EXPECT_EQ(result.status, 0) << c.name;
  // With both files set, only standard output's file is compared with c.file.
  if (const char* file = c.output_file ? c.output_file : c.error_file) {
    EXPECT_EQ(read_file(folder.file(file)), c.file) << c.name;
  }
}
