// The source-file chooser and the output-device prompt, shared by the compiler, the
// cross-referencer and the formatter. A box over rows 13-23 lists the TOLA sources of
// the current directory (".t" in any case); Left/Right move the highlight, Enter picks
// a name and asks for the output device, Esc gives up.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "shell/session.h"

namespace tola {

struct ChooserResult {
  bool chosen = false;
  std::string source_file;    // the whole file name, ready to open
  std::string output_device;  // as typed; "SCRN:" for an empty line
};

// The directory listing in the layout the chooser reads: lines 1-5 a header, then
// name lines of five 12-character slots each followed by a tab, then the count line
// (its leading number is the name count) and a last line. Line 0 stays empty.
// A name longer than 12 characters is cut in its slot; names[line][slot] keeps it whole.
struct SourceListing {
  std::vector<std::string> lines;
  std::vector<std::array<std::string, 5>> names;  // parallel to lines
  int count() const { return static_cast<int>(lines.size()) - 1; }
};

// Builds the listing for these names (file names as on disk, in listing order), as
// long as they need: the chooser scrolls through it.
SourceListing make_source_listing(const std::vector<std::string>& names);

// Runs the chooser and, after Enter on a name, the device prompt. Failures (the
// listing too long, the directory unreadable) are thrown to the calling tool.
// Ends with the colour white on black.
ChooserResult choose_source_file(Session& session);

}  // namespace tola
