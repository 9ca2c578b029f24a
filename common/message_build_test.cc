// Not part of any program: the tests MessageTables.* compile this file alone, to show that a
// table whose text does not take the arguments declared for it, or a call that passes others,
// does not build, while the same table and call set right do. Each fault is planted alone.
#include "message.h"

using namespace toolset::platform;

#define MESSAGE TOOLSET_MESSAGE
#define TEXT TOOLSET_TEXT

#ifdef PLANTED_CONVERSIONS
// %d and %s swapped in the romanized text alone.
MESSAGE(input_short_read, NONE, (int, const char*), "Error: can't read data.%s bytes[%d] \n",
    JAPANESE_TEXT("%d bytes [%s]\n", "%d bytes [%s]\n"))
#else
MESSAGE(input_short_read, NONE, (int, const char*), "Error: can't read data.%d bytes[%s] \n",
    JAPANESE_TEXT("%d bytes [%s]\n", "%d bytes [%s]\n"))
#endif

#if defined(PLANTED_LONG_FOR_D)
TEXT(sizes, NONE, (long, int), "[%d][%04d]\n")  // %d takes an int, not a long
#elif defined(PLANTED_FEWER_CONVERSIONS)
TEXT(sizes, NONE, (int, int), "[%4d]\n")  // one conversion for two arguments
#elif defined(PLANTED_UNKNOWN_FLAG)
TEXT(sizes, NONE, (int, int), "[%-4d][%04d]\n")  // a flag the console does not have
#else
TEXT(sizes, NONE, (int, int), "[%4d][%04d]\n")
#endif

void report(const toolset::Language& language, const char* name, long count) {
#ifdef PLANTED_ARGUMENTS
  toolset::print(STANDARD_ERROR, language, input_short_read, name, 3);
#else
  toolset::print(STANDARD_ERROR, language, input_short_read, 3, name);
#endif
#ifdef PLANTED_LONG_FOR_INT
  toolset::print(STANDARD_ERROR, sizes, count, 8);  // a long where an int is declared
#else
  toolset::print(STANDARD_ERROR, sizes, static_cast<int>(count), 8);
#endif
}
