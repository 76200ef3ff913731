/*
 * Decides whether a file name stays under a root directory. A name is first screened as text for a
 * leading slash or a ".." component, then passed through resolve_name, and the real path of the
 * result is compared with root, which must itself be a real path, as real_directory returns.
 */
#include "console/confinement.h"

#include <sys/stat.h>

#include <cstdlib>

#include "console/files.h"

namespace tola {

namespace {

bool within(const std::string& real, const std::string& root) {
  if (root == "/") return true;
  // The slash test keeps siblings out: with root /a/b, the path /a/bc shares the prefix but has
  // "c" where "/" must stand.
  return real == root || (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                          real[root.size()] == '/');
}

std::string real_path(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string r = real;
  std::free(real);
  return r;
}

}  // namespace

std::string real_directory(const std::string& dir) {
  struct stat st{};
  const std::string real = real_path(dir.empty() ? "." : dir);
  if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return real;
}

bool stays_inside(const std::string& root, const std::string& name) {
  if (root.empty()) return false;
  if (name.empty()) return true;  // names no file: refused by the statement itself
  if (name[0] == '/') return false;
  // Checks whole components, so "x/.." is refused while "a..b" passes.
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  const std::string path = resolve_name(name);
  struct stat st{};
  // lstat also succeeds on a link that leads nowhere; real_path then returns empty and the name is
  // refused, where stat would have taken it for a new file.
  if (::lstat(path.c_str(), &st) == 0) {
    const std::string real = real_path(path);
    return !real.empty() && within(real, root);
  }
  // a file to be made: where its directory really is
  const std::size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string real = real_path(dir.empty() ? "/" : dir);
  return !real.empty() && within(real, root);
}

bool no_file_or_plain_one(const std::string& name) {
  struct stat st{};
  // stat follows links, so type and link count are the target's; any stat failure counts as no
  // file.
  return ::stat(resolve_name(name).c_str(), &st) != 0 || (S_ISREG(st.st_mode) && st.st_nlink == 1);
}

std::string confined_file(const std::string& root, const std::string& dir, const std::string& name) {
  if (root.empty() || name.empty() || name[0] == '/') return {};
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (end - start == 2 && name.compare(start, 2, "..") == 0) return {};
    start = end + 1;
  }
  const std::string path = resolve_name(dir.empty() || dir == "." ? name : dir + "/" + name);
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) {
    const std::size_t slash = path.find_last_of('/');
    const std::string real = real_path(slash == std::string::npos ? "." : path.substr(0, slash));
    return !real.empty() && within(real, root) ? path : std::string();
  }
  const std::string real = real_path(path);
  // The second stat replaces the lstat result, so the checks below judge the link's target.
  if (real.empty() || !within(real, root) || ::stat(real.c_str(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode) || st.st_nlink > 1) return {};
  return path;
}

}  // namespace tola
