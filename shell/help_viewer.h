// The help viewer: a box of help topics over whatever is on the screen, and for the
// chosen topic a full-screen page of its section of tola.hlp, scrolled line by line.
// On leaving the screen is as it was, so the shell and the R.I.R. editor both call it.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "shell/session.h"

namespace tola {

inline constexpr int help_topic_count = 6;
inline constexpr int max_topic_lines = 1000;  // lines of one section of tola.hlp
inline constexpr int help_window_lines = 23;  // rows 2-24 of a topic page
inline constexpr int topic_column = 42;       // left column of the topic box
inline constexpr int topic_field_width = 25;

// The topic names in the order of the sections of tola.hlp.
extern const std::array<std::string_view, help_topic_count> help_topics;

// Section `topic` (1-based) of a help file: the lines after the (topic - 1)-th line
// that begins with "#" and before the next one. A missing file is failure 53, a
// section of more than 1000 lines failure 9. Tabs become blanks up to 8-column stops.
std::vector<std::string> read_help_section(const std::string& help_file, int topic);

// Shows the viewer with tola.hlp (found like the other data files). Failures
// (a missing tola.hlp, a section too long, a screen copy that cannot be written) throw
// tola::Failure after the screen has been put back and the screen copies removed.
void show_help(Session& session);
void show_help(Session& session, const std::string& help_file);

}  // namespace tola
