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
// The existing file that the device names when it is a TOLA source (".T"), an
// include (".INC"), an R.I.R. document (".RIR") or a T-Code program (".BAS"), by its
// own name or by the file a link names: no listing is ever written over one.
std::optional<std::string> device_names_work_file(const std::string& device);
// device_names_file, then device_names_work_file: a listing device that is refused.
std::optional<std::string> device_names_kept_file(const std::string& device, const std::vector<std::string>& files);
// Whether writing a listing to the device would replace an existing regular file
// (the screen, the printer, a device file or a new name replace none).
bool device_replaces_file(const std::string& device);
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
