// The build's conversion of the UTF-8 message tables into Shift-JIS and UTF-8 literals, on texts
// whose Shift-JIS second bytes include 5CH: each literal must hold exactly the bytes that iconv
// gives, and the UTF-8 one the text as written.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text_bytes.h"

namespace {

// The samples as written in the table...
#define SAMPLE(name, text) const char name##_as_written[] = text;
#include "shift_jis_conversion_test.def"
#undef SAMPLE

struct Sample {
  const char* name;
  std::string_view as_written;  // UTF-8
  std::string_view shift_jis;   // as the build turned it into literals
  std::string_view utf8;
};

// ...and as the build converted them.
#define JAPANESE_TEXT(shift_jis, utf8) \
  {shift_jis, sizeof shift_jis - 1}, { utf8, sizeof utf8 - 1 }
#define SAMPLE(name, text) Sample{#name, {name##_as_written, sizeof name##_as_written - 1}, text},
const Sample samples[] = {
#include "shift_jis_conversion_test_texts.inc"
};
#undef SAMPLE
#undef JAPANESE_TEXT

TEST(ShiftJisConversion, ASecondByte5CHStaysAByteAndEscapesNothing) {
  for (const Sample& sample : samples) {
    EXPECT_EQ(sample.shift_jis, sjis(sample.as_written)) << sample.name;
    EXPECT_EQ(sample.utf8, sample.as_written) << sample.name;
  }
}

}  // namespace
