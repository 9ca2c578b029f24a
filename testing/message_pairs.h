// Checks of the message pairs of the programs' tables as the build generated them (the
// romanized text, and the Japanese one in Shift-JIS and in UTF-8). every_message_pair.inc
// checks all the pairs of a table.
#pragma once

// Checks one message pair of a table as the build generated it: the romanized text is ASCII,
// the Japanese text holds more than ASCII, and its Shift-JIS form is what sjis() makes of its
// UTF-8 form. name tells the pair in a failure.
void expect_message_pair(const char* name, const char* romanized, const char* shift_jis, const char* utf8);
