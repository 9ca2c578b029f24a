#include "language.h"

int romanized_messages = 0;
int default_romanized = 0;

void start_language(int build_default) {
  default_romanized = build_default;
  romanized_messages = build_default;
}

const char* in_language(const MessagePair& message) {
  return romanized_messages ? message.romanized : message.japanese;
}
