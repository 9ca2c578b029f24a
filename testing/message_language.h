// The message language of quilmore and fennawick in the tests of their code: the one piece of
// process-wide state that their messages read. A test holds a MessageLanguage for as long as it
// prints, so that no test sets the language by hand or inherits one that another test left.
#pragma once

#include "language.h"

// Build defaults, as DEFAULT_ROMANIZED gives them.
constexpr int JAPANESE_BY_DEFAULT = 0;   // quilmore, fennawick
constexpr int ROMANIZED_BY_DEFAULT = 1;  // quilmorea, fennawicka

class MessageLanguage {
 public:
  // The language as a program of that build starts with it: the switch on the build default.
  explicit MessageLanguage(int build_default)
      : saved_default_(toolset::default_romanized), saved_romanized_(toolset::romanized_messages) {
    toolset::start_language(build_default);
  }
  // Both as they were before.
  ~MessageLanguage() {
    toolset::start_language(saved_default_);
    toolset::select_language(saved_romanized_ ? 'A' : 'N');
  }
  MessageLanguage(const MessageLanguage&) = delete;
  MessageLanguage& operator=(const MessageLanguage&) = delete;

  // Switches as the option letter does: 'A' to romanized messages, 'N' to Japanese ones.
  void select(char letter) { toolset::select_language(letter); }

 private:
  int saved_default_;
  int saved_romanized_;
};
