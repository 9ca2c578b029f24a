// The message language of quilmore and fennawick: every message they print in both languages
// is a pair of texts, resolved with the language switch at the moment it is printed.
#pragma once

struct MessagePair {
  const char* romanized;  // plain ASCII
  const char* japanese;   // Shift-JIS bytes
};

// The language switch: non-zero selects the romanized text of every pair, zero the Japanese.
extern int romanized_messages;

// The build's default language (DEFAULT_ROMANIZED of the running program); the help screens
// mark its line with "(default)".
extern int default_romanized;

// Sets the build default and puts the switch on it; each program's entry calls this first.
void start_language(int build_default);

// The text of the pair in the language the switch selects now.
const char* in_language(const MessagePair& message);
