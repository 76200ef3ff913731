#include "console/data_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "console/files.h"

#ifndef TOLA_INSTALLED_DATA_DIR
#define TOLA_INSTALLED_DATA_DIR "/usr/local/share/tola"
#endif
#ifndef TOLA_SOURCE_DATA_DIR
#define TOLA_SOURCE_DATA_DIR "data"
#endif
#ifndef TOLA_BUILD_DIR
#define TOLA_BUILD_DIR ""
#endif

namespace tola {
namespace {

bool is_regular_file(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The directory of the running program, or empty.
std::string executable_dir() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  std::string exe(buf.data(), static_cast<std::size_t>(n));
  auto slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return exe.substr(0, slash);
}

// Whether the running program is the one built in this source tree's build directory:
// then the source tree's data files are the current ones, ahead of an installed copy.
bool running_from_build_tree(const std::string& exe_dir) {
  const std::string build = TOLA_BUILD_DIR;
  if (build.empty() || exe_dir.empty()) return false;
  struct stat a{}, b{};
  return ::stat(build.c_str(), &a) == 0 && ::stat(exe_dir.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

std::string data_file_path(const std::string& name) {
  std::string here = resolve_name(name);
  if (is_regular_file(here)) return here;
  const std::string exe_dir = executable_dir();
  const std::string beside = exe_dir.empty() ? std::string() : exe_dir + "/../share/tola";
  const bool build_tree = running_from_build_tree(exe_dir);
  for (const std::string& dir : {build_tree ? std::string(TOLA_SOURCE_DATA_DIR) : std::string(),
                                 std::string(TOLA_INSTALLED_DATA_DIR), beside, std::string(TOLA_SOURCE_DATA_DIR)}) {
    if (dir.empty()) continue;
    std::string path = resolve_name(dir + "/" + name);
    if (is_regular_file(path)) return path;
  }
  return name;  // opening it reports the missing file under its own name
}

}  // namespace tola
