// Not part of any program: the tests MessageTables.* compile this file alone, to show that a
// table whose text does not take the arguments declared for it, or a call that passes others,
// does not build, while the same table and call set right do.
#include "message.h"

using namespace toolset::platform;

#define MESSAGE TOOLSET_MESSAGE

#ifdef PLANTED_CONVERSIONS
// %d and %s swapped in the romanized text alone.
MESSAGE(input_short_read, NONE, (int, const char*), "Error: can't read data.%s bytes[%d] \n",
    JAPANESE_TEXT("%d bytes [%s]\n", "%d bytes [%s]\n"))
#else
MESSAGE(input_short_read, NONE, (int, const char*), "Error: can't read data.%d bytes[%s] \n",
    JAPANESE_TEXT("%d bytes [%s]\n", "%d bytes [%s]\n"))
#endif

void report_short_read(const toolset::Language& language, const char* name) {
#ifdef PLANTED_ARGUMENTS
  toolset::print(STANDARD_ERROR, language, input_short_read, name, 3);
#else
  toolset::print(STANDARD_ERROR, language, input_short_read, 3, name);
#endif
}
