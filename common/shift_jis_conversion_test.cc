// The build's conversion of the UTF-8 message tables into Shift-JIS literals, on texts whose
// second bytes include 5CH: each literal must hold exactly the bytes that iconv gives.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "testing_support.h"

namespace {

// The samples as written in the table...
#define SAMPLE(name, text) const char name##_as_written[] = text;
#include "shift_jis_conversion_test.def"
#undef SAMPLE

struct Sample {
  const char* name;
  std::string_view as_written;  // UTF-8
  std::string_view converted;   // as the build turned it into a literal
};

// ...and as the build converted them.
#define SAMPLE(name, text) Sample{#name, {name##_as_written, sizeof name##_as_written - 1}, {text, sizeof text - 1}},
const Sample samples[] = {
#include "shift_jis_conversion_test_sjis.inc"
};
#undef SAMPLE

TEST(ShiftJisConversion, ASecondByte5CHStaysAByteAndEscapesNothing) {
  for (const Sample& sample : samples) EXPECT_EQ(sample.converted, sjis(sample.as_written)) << sample.name;
}

}  // namespace
