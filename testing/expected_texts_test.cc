// The expected texts that several test programs compare with, held to bytes written out by hand.
#include "expected_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(ExpectedTexts, SornsEquLinesNameTheTarget) {
  EXPECT_EQ(sorn_equ_lines(true),
      "cpm\tequ\t1\t;sorn.exe wrote. 1:CP/M or MSX-DOS\n"
      "basic\tequ\t0\t;sorn.exe wrote. 1:MSX BASIC OS(not CP/M,not MSX-DOS,not ROM)\n");
  EXPECT_EQ(sorn_equ_lines(false),
      "cpm\tequ\t0\t;sorn.exe wrote. 1:CP/M or MSX-DOS\n"
      "basic\tequ\t1\t;sorn.exe wrote. 1:MSX BASIC OS(not CP/M,not MSX-DOS,not ROM)\n");
}

}  // namespace
