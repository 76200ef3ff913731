// Cutting the command line into its words, and the name of the T-Code file that a
// command word runs.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace tola {

inline constexpr int command_word_count = 11;  // words 0-10
using CommandWords = std::array<std::string, command_word_count>;

// A blank ends a word that is not empty; any other blank (and every other character)
// belongs to the current word. So a run of blanks ends a word at its first blank and
// the rest of the run starts the next word. A blank after the 11th word is failure 9.
CommandWords split_command_line(std::string_view line);

// The T-Code file a command word names: ".BAS" is appended unless the word already
// ends in ".BAS" or ".bas" (exactly these two spellings).
std::string tcode_file_name(std::string_view word);

}  // namespace tola
