/*
 * Checks one generated message pair with nonfatal expectations, each tagged with the pair's name
 * to find a failing entry.
 */
#include "message_pairs.h"

#include <gtest/gtest.h>

#include <string_view>

#include "text_bytes.h"

namespace {

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

void expect_message_pair(const char* name, const char* romanized, const char* shift_jis, const char* utf8) {
  EXPECT_TRUE(is_ascii(romanized)) << name;
  EXPECT_FALSE(is_ascii(utf8)) << name;
  EXPECT_EQ(sjis(utf8), shift_jis) << name;
}
