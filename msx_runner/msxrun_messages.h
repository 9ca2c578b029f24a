// The texts of msxrun_messages.def, each a Message whose type names the types of its
// arguments, and say(), which prints one with arguments of exactly those types.
#pragma once

#include "console.h"

namespace toolset::msxrun {

template <class... Arguments>
struct Message {
  const char* text;
};

#define MSXRUN_MESSAGE_TYPES(...) __VA_ARGS__
#define MESSAGE(name, types, text) inline constexpr Message<MSXRUN_MESSAGE_TYPES types> name{text};
#include "msxrun_messages.def"
#undef MESSAGE

template <class T>
struct ArgumentOf {
  using type = T;
};

// Writes the message with its arguments to the stream (console_print).
template <class... Arguments>
void say(
    ConsoleStream stream, const Message<Arguments...>& message, typename ArgumentOf<Arguments>::type... arguments) {
  if constexpr (sizeof...(Arguments) == 0) {
    console_write(stream, message.text);
  } else {
    console_print(stream, message.text, arguments...);
  }
}

}  // namespace toolset::msxrun
