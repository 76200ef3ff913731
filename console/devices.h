// Output devices: "SCRN:" (the screen), "LPT1:" (the print spooler, `lp`), or a file.
// Device names are recognised in any case.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/files.h"

namespace tola {

bool is_screen_device(const std::string& name);   // "SCRN:" in any case
bool is_printer_device(const std::string& name);  // "LPT1:" in any case

// The file among `files` that the output device (a name on disk, as the chooser
// returns it) names (see same_file: any case,
// another path, a link), or nothing; the screen and the printer name no file. A tool
// asks this before it opens its listing device: writing there would destroy a file
// it reads or writes.
std::optional<std::string> device_names_file(const std::string& device, const std::vector<std::string>& files);
// What the tool shows when it refuses such a device (CP437; both names as on disk).
std::string refused_device_text(const std::string& device, const std::string& file);

// Opens a device or file for writing. A file is written beside its name and takes
// its place on close() (the old file stays whole until then). The screen device writes through the console
// (teletype). The printer collects the text and hands it to `lp` on close(); when
// there is no `lp` opening fails with 68 (device unavailable), when it fails closing
// gives 57.
std::unique_ptr<TextWriter> open_output(Console& console, const std::string& name,
                                        FileWriter::Mode mode = FileWriter::Mode::create);

}  // namespace tola
