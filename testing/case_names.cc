/*
 * Makes the names GoogleTest accepts for the cases of parameterised suites, from a case's text or
 * from a list of numbers.
 */
#include "case_names.h"

std::string identifier_of(std::string_view text, std::size_t max_length) {
  std::string identifier;
  bool separated = false;
  for (char c : text) {
    bool ascii_alphanumeric = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!ascii_alphanumeric) {
      separated = !identifier.empty();
      continue;
    }
    // Stops before a character that, together with its separator, would pass max_length: "abc def"
    // with a limit of 4 keeps abc, since 3 + 1 + 1 is more than 4.
    if (identifier.size() + separated + 1 > max_length) break;
    if (separated) identifier += '_';
    identifier += c;
    separated = false;
  }
  return identifier;
}

std::string case_name(std::string_view text) { return identifier_of(text); }

std::string case_name(const std::vector<int>& numbers) {
  std::string name;
  for (int number : numbers) name += (name.empty() ? "" : "_") + std::to_string(number);
  return name;
}
