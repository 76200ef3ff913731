// Names in a directory, for the file layer's DOS rule that a name is found whatever
// its case: the comparison, the walk over a directory's entries, and the lookup of a
// name in any case, which keeps the names of the directory it last looked through.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace tola {

inline unsigned char lower_ascii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
bool same_ignoring_case(std::string_view a, std::string_view b);

// Calls f with every entry of dir ("" = the current directory) but "." and "..";
// nothing when dir cannot be read.
void for_each_entry(const std::string& dir, const std::function<void(const std::string&)>& f);

// The least name in dir ("" = the current directory) that differs from base only in
// case, or "".
std::string name_ignoring_case(const std::string& dir, const std::string& base);

}  // namespace tola
