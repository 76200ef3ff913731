// Output devices: "SCRN:" (the screen), "LPT1:" (the print spooler, `lp`), or a file.
// Device names are recognised in any case.
#pragma once
#include <memory>
#include <string>

#include "console/console.h"
#include "console/files.h"

namespace tola {

bool is_screen_device(const std::string& name);   // "SCRN:" in any case
bool is_printer_device(const std::string& name);  // "LPT1:" in any case

// Opens a device or file for writing. The screen device writes through the console
// (teletype). The printer collects the text and hands it to `lp` on close(); when
// there is no `lp` opening fails with 68 (device unavailable), when it fails closing
// gives 57.
std::unique_ptr<TextWriter> open_output(Console& console, const std::string& name,
                                        FileWriter::Mode mode = FileWriter::Mode::create);

}  // namespace tola
