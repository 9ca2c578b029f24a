// The message language of quilmore and fennawick: every message they print in both languages
// is a pair of texts, resolved with the language switch at the moment it is printed.
#pragma once

#include "console.h"

namespace toolset {

struct MessagePair {
  const char* romanized;      // plain ASCII
  const char* japanese;       // Shift-JIS bytes
  const char* japanese_utf8;  // the same Japanese text in UTF-8
};

// A text that exists in one form only, as a pair: written the same whatever the language.
constexpr MessagePair single_text(const char* text) { return {text, text, text}; }

// How the generated message tables (*_texts.inc) give a Japanese text: both of its forms, in
// the order of MessagePair.
#define JAPANESE_TEXT(shift_jis, utf8) shift_jis, utf8

// The language switch: non-zero selects the romanized text of every pair, zero the Japanese.
extern int romanized_messages;

// The build's default language (DEFAULT_ROMANIZED of the running program); the help screens
// mark its line with "(default)".
extern int default_romanized;

// Sets the build default and puts the switch on it; each program's entry calls this first.
void start_language(int build_default);

// The text of the pair in the language the switch selects now, for the stream it is written
// to: a Japanese text in UTF-8 on a terminal that shows UTF-8, in Shift-JIS everywhere else.
const char* in_language(const MessagePair& message, ConsoleStream stream);

}  // namespace toolset
