// The file layer's own helpers, shared by its sources (files.cpp, text_files.cpp,
// temp_files.cpp): names split and joined at "/", what a path names, and the failure
// that errno stands for.
#pragma once
#include <string>

#include "console/failure.h"

namespace tola::file_detail {

bool path_exists(const std::string& path);   // anything at all, a dangling link too
bool is_regular(const std::string& path);    // through links
bool is_directory(const std::string& path);  // through links

// A name split at its last "/": the directory as given ("" for none) and the base.
struct SplitName {
  std::string dir;   // "" = the current directory; "/" for the root
  std::string base;
};
SplitName split_name(const std::string& name);
std::string join(const std::string& dir, const std::string& base);

// The failure of errno for name (a folder where a file was expected says so).
[[noreturn]] void fail_errno(const std::string& name, FailureContext context);

}  // namespace tola::file_detail
