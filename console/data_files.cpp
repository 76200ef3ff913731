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

namespace tola {
namespace {

bool is_regular_file(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// <directory of the running program>/../share/tola, for a copy installed elsewhere
// than the configured prefix.
std::string share_dir_beside_executable() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  std::string exe(buf.data(), static_cast<std::size_t>(n));
  auto slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return exe.substr(0, slash) + "/../share/tola";
}

}  // namespace

std::string data_file_path(const std::string& name) {
  std::string here = resolve_name(name);
  if (is_regular_file(here)) return here;
  for (const std::string& dir : {std::string(TOLA_INSTALLED_DATA_DIR), share_dir_beside_executable(),
                                 std::string(TOLA_SOURCE_DATA_DIR)}) {
    if (dir.empty()) continue;
    std::string path = resolve_name(dir + "/" + name);
    if (is_regular_file(path)) return path;
  }
  return name;  // opening it reports the missing file under its own name
}

}  // namespace tola
