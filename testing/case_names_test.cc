// The names of the cases of parameterised suites, held to names written out by hand: CTest
// takes the tests' names from them.
#include "case_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Named {
  const char* name;
};

TEST(CaseNames, AreAsciiIdentifiers) {
  EXPECT_EQ(identifier_of("type 02 with 3 bytes"), "type_02_with_3_bytes");
  EXPECT_EQ(identifier_of("\"-o\" \xE3\x81\x82 ..."), "o");
  EXPECT_EQ(identifier_of("  a.\x83\\ with -k \"\"  "), "a_with_k");
  EXPECT_EQ(identifier_of(std::string(100, 'o')), std::string(48, 'o'));
  EXPECT_EQ(identifier_of("abc def", 4), "abc") << "no separator at the end";
  EXPECT_EQ(case_name(Named{"QuilmoreInPlace"}), "QuilmoreInPlace");
  EXPECT_EQ(case_name(std::make_pair(Named{"Run"}, std::vector<int>{0, 1, 2})), "Run_0_1_2");
}

TEST(EveryPair, PairsEachFirstWithEverySecondInTheOrderOfCombine) {
  EXPECT_EQ(every_pair(std::vector<int>{1, 2}, std::vector<char>{'a', 'b', 'c'}),
      (std::vector<std::pair<int, char>>{{1, 'a'}, {1, 'b'}, {1, 'c'}, {2, 'a'}, {2, 'b'}, {2, 'c'}}));
}

}  // namespace
