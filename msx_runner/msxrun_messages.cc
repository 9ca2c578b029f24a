// Holds each text of msxrun_messages.def to the types of its arguments at compile time: each
// text is the format of a printf call with arguments of those types, which the compiler checks
// as it checks every printf format (an error here, whatever the warning options). Nothing here
// runs.
#include <cstdio>

#include "msxrun_messages.h"

#pragma GCC diagnostic error "-Wformat"
#pragma GCC diagnostic error "-Wformat-extra-args"

namespace toolset::msxrun {
namespace {

template <class Function>
void instantiated(Function) {}

}  // namespace

// For each message, a printf call on its text with arguments of its types, made (instantiated)
// and never called.
void check_message_formats() {
#define MESSAGE(name, types, text)                                                   \
  {                                                                                  \
    auto print = [](auto... arguments) { std::printf(text, arguments...); };         \
    instantiated(&decltype(print)::template operator()<MSXRUN_MESSAGE_TYPES types>); \
  }
#include "msxrun_messages.def"
#undef MESSAGE
}

}  // namespace toolset::msxrun
