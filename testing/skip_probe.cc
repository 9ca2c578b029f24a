// For testing/skipped_tests_test.sh: a GoogleTest case that skips as a test skips where a tool it
// needs is missing, with a reason of two lines, and one that passes.
#include <gtest/gtest.h>

TEST(Probe, Skips) { GTEST_SKIP() << "pasmo is not installed (Debian package pasmo)\n  and a second line"; }

TEST(Probe, Passes) { SUCCEED(); }
