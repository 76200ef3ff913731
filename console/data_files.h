// Where the data files (tola.msg, tola.ini, tola.hlp, key.dat, tavcomp.dat, rir.dat)
// are read from: the current directory, else the installed share/tola, else the
// build tree's data/. tola.ini is always written to the current directory.
#pragma once
#include <string>

namespace tola {

std::string data_file_path(const std::string& name);

}  // namespace tola
