/*
 * Keeps the message language in two process-wide ints: start_language sets the build default and
 * the switch, select_language changes the switch, and in_language picks each pair's text from it.
 */
#include "language.h"

namespace toolset {

int romanized_messages = 0;
int default_romanized = 0;

void start_language(int build_default) {
  default_romanized = build_default;
  romanized_messages = build_default;
}

int select_language(char letter) {
  if (letter != 'A' && letter != 'N') return -1;
  romanized_messages = letter == 'A';
  return 0;
}

const char* in_language(const MessagePair& message, ConsoleStream stream) {
  if (romanized_messages) return message.romanized;
  return console_shows_utf8(stream) ? message.japanese_utf8 : message.japanese;
}

}  // namespace toolset
