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

// The only process-wide state of quilmore and fennawick besides the platform's console: every
// message reads the language, wherever it is printed, and nothing else is shared that way.
extern int romanized_messages;  // the switch: non-zero selects every pair's romanized text, zero the Japanese
extern int default_romanized;   // DEFAULT_ROMANIZED of the running program, marked "(default)" in the help

// Sets the build default and puts the switch on it; each program's entry calls this first.
void start_language(int build_default);

// Acts on the option letters of the language: A selects romanized messages, N Japanese ones.
// Returns 0, or -1 (switch unchanged) for any other character.
int select_language(char letter);

// The text of the pair in the language the switch selects now, for the stream it is written
// to: a Japanese text in UTF-8 on a terminal that shows UTF-8, in Shift-JIS everywhere else.
const char* in_language(const MessagePair& message, ConsoleStream stream);

}  // namespace toolset
