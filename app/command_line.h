// tola with arguments: one tool on the named files without the screen or the menus,
// for scripts, editors and graders.
//
//   tola compile FILE.T [-o OUT.BAS] [FILE.T [-o OUT.BAS]] ...
//   tola format FILE.T ...
//   tola --help | --version
//
// Listings go to `out` as UTF-8 with LF line ends, the same texts as on the device.
// Compile errors also go to `err` as "FILE.T:LINE: errore N: text" followed by the
// statement and its caret as in the listing; failures go to `err` with the system's
// message. The exit status is the worst of the files: 0 all compiled, 1 compile
// errors, 2 a failure or a wrong command line.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace tola {

namespace exit_status {
inline constexpr int ok = 0;
inline constexpr int compile_errors = 1;
inline constexpr int failure = 2;
}  // namespace exit_status

// args: the arguments after the program name (at least one).
int run_command_line(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace tola
