/*
 * Splits a command line into a fixed array of words and derives a file name from one.
 */
#include "shell/command_line.h"

#include "console/failure.h"

namespace tola {

CommandWords split_command_line(std::string_view line) {
  CommandWords words;
  int index = 0;
  for (char c : line) {
    // "A  B" gives "A" and " B": the second blank meets an empty word.
    if (c == ' ' && !words[index].empty()) {
      if (++index == command_word_count) fail(code::table_bound);
    } else {
      words[index] += c;
    }
  }
  return words;
}

std::string tcode_file_name(std::string_view word) {
  std::string name(word);
  if (!name.ends_with(".BAS") && !name.ends_with(".bas")) name += ".BAS";
  return name;
}

}  // namespace tola
