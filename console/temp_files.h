// Atomic replacement of a file by a temporary one beside it, and new files for the
// program's own temporary data: the parts FileWriter shares with
// write_file_atomically (the public side is in files.h).
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace tola::file_detail {

// A fresh file beside target for an atomic replacement; it gets the target's
// permissions, or those of a new file.
std::FILE* open_temp_beside(const std::string& target, std::string& temp_name);
// A new file of that name, for the program's own temporary files: whatever stands
// there (a file left by a failed run, a link planted to reach a file elsewhere) is
// removed, never opened or followed.
std::FILE* open_fresh(const std::string& name);
// Writes the temp file out and renames it over the target; on a failure the temp
// file is removed and the target stays as it was.
void commit_temp(std::FILE* f, const std::string& temp_name, const std::string& target);
// All of bytes to f, or the failure of writing name.
void write_bytes(std::FILE* f, std::string_view bytes, const std::string& name);

}  // namespace tola::file_detail
