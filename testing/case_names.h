// Names of the cases of parameterised suites.
//
// GoogleTest puts a name made of ASCII letters, digits and "_" after each test of a
// parameterised suite, and CTest takes the test's name from it. These generators make that name
// from the case itself, for the last argument of INSTANTIATE_TEST_SUITE_P.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The text as an identifier: each run of characters other than ASCII letters and digits becomes
// one "_", none at either end ("wrong checksum" gives wrong_checksum), and only the first
// max_length characters are kept.
std::string identifier_of(std::string_view text, std::size_t max_length = 48);

// A case's name: the identifier of its name field or of its text, the digits of a list of
// numbers; the names of the parts of a pair, joined by "_".
std::string case_name(std::string_view text);
std::string case_name(const std::vector<int>& numbers);
template <class Case, class = decltype(std::declval<const Case&>().name)>
std::string case_name(const Case& c) {
  return case_name(c.name);
}
template <class First, class Second>
std::string case_name(const std::pair<First, Second>& pair) {
  return case_name(pair.first) + "_" + case_name(pair.second);
}

// Names each case by case_name: for tables whose cases carry a name field, and their pairings.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return case_name(info.param);
  }
};

// Names each case by what PrintTo shows of it, made an identifier: for tables whose cases have
// no name of their own but a description that tells each from the others.
struct PrintedCaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return identifier_of(::testing::PrintToString(info.param));
  }
};

// The same after the case's place in the list ("3_prog_hex_with_k_COM"), for descriptions that
// two cases may share once made identifiers.
struct NumberedCaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::to_string(info.index) + "_" + PrintedCaseName()(info);
  }
};

// Every pairing of a case of the first list with one of the second, the first list's cases
// outermost, as ::testing::Combine pairs them, as a list for ::testing::ValuesIn.
template <class First, class Second>
std::vector<std::pair<First, Second>> every_pair(const std::vector<First>& firsts, const std::vector<Second>& seconds) {
  std::vector<std::pair<First, Second>> pairs;
  for (const First& first : firsts) {
    for (const Second& second : seconds) pairs.emplace_back(first, second);
  }
  return pairs;
}
