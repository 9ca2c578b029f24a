// Messages as the tables declare them: each with the types of its arguments, so that a text
// whose conversions do not take those arguments, or a call that passes others, does not build.
// Every tool's table is a *_messages.def file of entries
//   MESSAGE(name, ending, (argument types...), "romanized", "Japanese")
//   TEXT(name, ending, (argument types...), "text")
// the first a pair written in the run's language, the second a text in one form only. A text
// with arguments is a format whose conversions platform/conversions.h reads, for the build's
// check here as for the console that formats it; one without is written as it stands. The
// ending (line feed and bell) belongs to the entry, and is written after the text.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <variant>

#include "console.h"
#include "conversions.h"

namespace toolset {

// The streams messages go to.
using platform::ConsoleStream;
using platform::STANDARD_ERROR;
using platform::STANDARD_OUTPUT;

// What follows a message's text.
enum class TextEnding {
  NONE,                // the text carries whatever line end it has
  LINE_FEED_AND_BELL,  // an error: a line feed, then the bell
  BELL_AND_LINE_FEED,  // an error of sorn: the bell, then a line feed
  BELL,                // the bell alone
};

// The language a run writes its messages in.
struct Language {
  bool romanized;             // every pair's romanized text, else its Japanese one
  bool romanized_by_default;  // the build's default, which the help marks "(default)"
};

// A run that starts in the build's default language.
constexpr Language language_by_default(bool romanized) { return Language{romanized, romanized}; }

// A pair: romanized (ASCII) and Japanese, in Shift-JIS and in UTF-8.
template <class... Arguments>
struct Message {
  const char* romanized;
  const char* japanese;
  const char* japanese_utf8;
  TextEnding ending;
};

// A text in one form only, written the same in either language.
template <class... Arguments>
struct Text {
  const char* text;
  TextEnding ending;
};

// How the generated tables (*_texts.inc) give a Japanese text: both of its forms, in the order
// of Message.
#define JAPANESE_TEXT(shift_jis, utf8) shift_jis, utf8

namespace message_check {

using platform::ArgumentKind;

// The kind of argument a type is, exactly: the console formats no other.
template <class Type>
constexpr ArgumentKind kind_of() {
  if constexpr (std::is_same_v<Type, const char*>) return ArgumentKind::TEXT;
  if constexpr (std::is_same_v<Type, char>) return ArgumentKind::CHARACTER;
  if constexpr (std::is_same_v<Type, int>) return ArgumentKind::INT;
  if constexpr (std::is_same_v<Type, long>) return ArgumentKind::LONG;
  if constexpr (std::is_same_v<Type, unsigned>) return ArgumentKind::UNSIGNED;
  if constexpr (std::is_same_v<Type, unsigned long long>) return ArgumentKind::UNSIGNED_LONG_LONG;
  return ArgumentKind::NONE;
}

// Whether the format's conversions, as the console reads them (platform/conversions.h), take
// exactly the kinds, in their order: as many conversions as kinds, and nothing after a "%" that
// is no conversion of ours.
constexpr bool takes(const char* format, const ArgumentKind* kinds, std::size_t count) {
  std::size_t used = 0;
  for (std::size_t at = 0; format[at] != '\0';) {
    if (format[at++] != '%') continue;
    platform::Conversion conversion = platform::read_conversion(format + at);
    if (conversion.length == 0) return false;
    at += conversion.length;
    if (conversion.letter == '%') continue;
    if (used == count || conversion.takes != kinds[used]) return false;
    ++used;
  }
  return used == count;
}

// Whether every form of a text takes the arguments: a format when there are arguments, which
// must all be of kinds the console prints.
template <class... Arguments>
constexpr bool every_form_takes(std::initializer_list<const char*> forms) {
  if constexpr (sizeof...(Arguments) == 0) {
    return true;  // written as it stands
  } else {
    constexpr ArgumentKind kinds[] = {kind_of<Arguments>()...};
    for (ArgumentKind kind : kinds) {
      if (kind == ArgumentKind::NONE) return false;
    }
    for (const char* form : forms) {
      if (!takes(form, kinds, sizeof...(Arguments))) return false;
    }
    return true;
  }
}

// Whether an argument given is the one declared: the same type, where a text may also be given
// as a char* (argv's). Any other type is cast at the call, where the reader sees it.
template <class Declared, class Given>
constexpr bool is_declared() {
  using G = std::decay_t<Given>;
  return std::is_same_v<G, Declared> || (std::is_same_v<Declared, const char*> && std::is_same_v<G, char*>);
}

}  // namespace message_check

// The text of the message in the language, for the stream: a Japanese text in UTF-8 on a
// terminal that shows UTF-8, in Shift-JIS everywhere else.
template <class... Arguments>
const char* in_language(const Message<Arguments...>& message, const Language& language, ConsoleStream stream) {
  if (language.romanized) return message.romanized;
  return platform::console_shows_utf8(stream) ? message.japanese_utf8 : message.japanese;
}

// Writes the ending of a message.
inline void write_ending(ConsoleStream stream, TextEnding ending) {
  switch (ending) {
    case TextEnding::NONE: break;
    case TextEnding::LINE_FEED_AND_BELL: platform::console_write(stream, "\n\a"); break;
    case TextEnding::BELL_AND_LINE_FEED: platform::console_write(stream, "\a\n"); break;
    case TextEnding::BELL: platform::console_write(stream, "\a"); break;
  }
}

// Writes the text, as a format filled with the arguments when there are any, then its ending.
template <class... Given>
void write_text(ConsoleStream stream, const char* text, TextEnding ending, const Given&... arguments) {
  if constexpr (sizeof...(Given) == 0) {
    platform::console_write(stream, text);
  } else {
    platform::console_print(stream, text, arguments...);
  }
  write_ending(stream, ending);
}

// Writes the text in one form, with its arguments.
template <class... Arguments, class... Given>
void print(ConsoleStream stream, const Text<Arguments...>& text, const Given&... arguments) {
  static_assert(sizeof...(Given) == sizeof...(Arguments), "the arguments the text declares");
  static_assert((message_check::is_declared<Arguments, Given>() && ...), "the arguments the text declares");
  write_text(stream, text.text, text.ending, static_cast<Arguments>(arguments)...);
}

// Writes the message in the language, with its arguments.
template <class... Arguments, class... Given>
void print(
    ConsoleStream stream, const Language& language, const Message<Arguments...>& message, const Given&... arguments) {
  static_assert(sizeof...(Given) == sizeof...(Arguments), "the arguments the message declares");
  static_assert((message_check::is_declared<Arguments, Given>() && ...), "the arguments the message declares");
  write_text(stream, in_language(message, language, stream), message.ending, static_cast<Arguments>(arguments)...);
}

// A message or a text and its arguments, to be printed later by the one who decides where: what
// a scan of the command line refuses, returned to the driver. Either a pair written in the
// run's language or a text in one form, which is written the same in either.
template <class... Arguments>
struct Said {
  Said(const Message<Arguments...>* said, std::tuple<Arguments...> given) : message(said), arguments(given) {}
  Said(const Text<Arguments...>* said, std::tuple<Arguments...> given) : text(said), arguments(given) {}
  const Message<Arguments...>* message = nullptr;
  const Text<Arguments...>* text = nullptr;
  std::tuple<Arguments...> arguments;
};

template <class... Arguments>
void print(ConsoleStream stream, const Language& language, const Said<Arguments...>& said) {
  std::apply(
      [&](const Arguments&... arguments) {
        if (said.message != nullptr) {
          print(stream, language, *said.message, arguments...);
        } else {
          print(stream, *said.text, arguments...);
        }
      },
      said.arguments);
}

// What a scan of the command line refuses: nothing, or a message or a text naming nothing, an option
// letter or an argument.
using Refusal = std::variant<std::monostate, Said<>, Said<char>, Said<const char*>>;

inline bool is_refused(const Refusal& refusal) { return !std::holds_alternative<std::monostate>(refusal); }

// Prints the refusal, when there is one, on standard error.
inline void print_refusal(const Language& language, const Refusal& refusal) {
  if (const auto* said = std::get_if<Said<>>(&refusal)) {
    print(STANDARD_ERROR, language, *said);
  } else if (const auto* said_letter = std::get_if<Said<char>>(&refusal)) {
    print(STANDARD_ERROR, language, *said_letter);
  } else if (const auto* said_text = std::get_if<Said<const char*>>(&refusal)) {
    print(STANDARD_ERROR, language, *said_text);
  }
}

}  // namespace toolset

// The entries of a table, as <tool>_messages.h defines them from the generated table: each
// text's conversions are held to the argument types declared for it, and a pair's two languages
// to the same ones.
#define TOOLSET_ARGUMENTS(...) __VA_ARGS__
#define TOOLSET_MESSAGE(name, ending, arguments, romanized, ...)                                                       \
  static_assert(                                                                                                       \
      std::initializer_list<const char*>{romanized, __VA_ARGS__}.size() == 3, #name ": a pair needs a Japanese text"); \
  static_assert(::toolset::message_check::every_form_takes<TOOLSET_ARGUMENTS arguments>({romanized, __VA_ARGS__}),     \
      #name ": a conversion of a text does not take the argument declared for it");                                    \
  inline constexpr ::toolset::Message<TOOLSET_ARGUMENTS arguments> name = {                                            \
      romanized, __VA_ARGS__, ::toolset::TextEnding::ending};
#define TOOLSET_TEXT(name, ending, arguments, text)                                              \
  static_assert(::toolset::message_check::every_form_takes<TOOLSET_ARGUMENTS arguments>({text}), \
      #name ": a conversion of the text does not take the argument declared for it");            \
  inline constexpr ::toolset::Text<TOOLSET_ARGUMENTS arguments> name = {text, ::toolset::TextEnding::ending};
