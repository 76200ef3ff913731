/*
 * Maps names written DOS style, in any case, onto a file system that tells cases apart, then
 * tests, matches, lists, deletes or renames what they reach. Single names mostly pass through
 * resolve_name, which finds the spelling on disk; patterns pass through matching_in, which
 * resolves only the directory part and gives back bare names that callers join to it again. A
 * failed system call must reach fail_errno before another call can change errno.
 */
#include "console/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <csignal>

#include "console/cp437.h"
#include "console/directory_names.h"
#include "console/failure.h"
#include "console/file_paths.h"

namespace tola {
namespace {

// Ties are broken by length, then by raw bytes, so only identical names compare equal and a
// listing has one fixed order: "AB" before "ABC", "A.T" before "a.t".
bool less_ignoring_case(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned, so that bytes beyond ASCII sort after the letters even where char is signed.
    unsigned char x = lower_ascii(a[i]), y = lower_ascii(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

namespace file_detail {

bool path_exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

bool is_regular(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "src/a.t" gives "src" and "a.t", "/a.t" gives "/" and "a.t", "src/" gives "src" and an empty
// base, which callers must expect.
SplitName split_name(const std::string& name) {
  auto slash = name.rfind('/');
  if (slash == std::string::npos) return {"", name};
  return {slash == 0 ? "/" : name.substr(0, slash), name.substr(slash + 1)};
}

std::string join(const std::string& dir, const std::string& base) {
  if (dir.empty()) return base;
  if (dir.back() == '/') return dir + base;
  return dir + "/" + base;
}

[[noreturn]] void fail_errno(const std::string& name, FailureContext context) {
  // Copied first, since the calls that build the failure may change errno.
  const int err = errno;
  fail(failure_code_from_errno(err), name, context, err == EISDIR ? reason_is_a_folder : "");
}

}  // namespace file_detail

using namespace file_detail;

// ---- names and patterns ----

std::string resolve_name(const std::string& name) {
  if (name.empty() || path_exists(name)) return name;
  SplitName s = split_name(name);
  if (s.base.empty()) return name;
  // The directory is resolved the same way, one component fewer at each call, so "SRC/SUB/A.T" can
  // reach "src/Sub/a.t".
  std::string dir = s.dir.empty() ? s.dir : resolve_name(s.dir);
  std::string best = name_ignoring_case(dir, s.base);
  // With no match the base stays as typed but the directory found is kept: a new "SRC/New.t" goes
  // into an existing "src".
  if (best.empty()) return dir == s.dir ? name : join(dir, s.base);
  return join(dir, best);
}

// A name typed with the substitute of a character CP437 lacks (CITTA'.T for a file
// CITTÀ.T, which cannot be typed): the one file of its directory whose name reads so,
// in any case; none or several: "".
std::string name_read_with_substitutes(const std::string& typed) {
  const SplitName s = split_name(typed);
  if (s.base.find('\'') == std::string::npos || s.base.find_first_of("*?") != std::string::npos) return {};
  const std::string dir = s.dir.empty() ? s.dir : resolve_name(s.dir);
  std::string found;
  int count = 0;
  for_each_entry(dir, [&](const std::string& entry) {
    // The entry is decoded so that its substitutes show, then compared with what was typed. A
    // second match raises count to 2, which makes the result empty rather than a guess between
    // files.
    if (entry != s.base && same_ignoring_case(decode_disk_line(entry), s.base) && ++count == 1) found = entry;
  });
  return count == 1 ? join(dir, found) : std::string();
}

std::string disk_name(const std::string& typed) {
  std::string utf8 = cp437_to_utf8(typed);
  // The UTF-8 form wins when both forms exist and also when neither does, so new files get UTF-8
  // names.
  if (utf8 == typed || path_exists(resolve_name(utf8)) || !path_exists(resolve_name(typed))) {
    if (!path_exists(resolve_name(utf8)))
      if (std::string found = name_read_with_substitutes(typed); !found.empty()) return found;
    return utf8;
  }
  return typed;
}

namespace {

// Where a name of no existing file would be created: its directory made absolute
// (links resolved), then its base.
std::string creation_place(const std::string& path) {
  SplitName s = split_name(path);
  std::string dir = s.dir.empty() ? "." : s.dir;
  // When the directory cannot be resolved, its path stays as given and the comparison rests on
  // that spelling.
  if (char* real = ::realpath(dir.c_str(), nullptr)) {
    dir = real;
    std::free(real);
  }
  return join(dir, s.base);
}

// Where writing a name of no existing file creates it: a dangling link creates its
// target.
std::string written_place(std::string path) {
  // The bound ends a ring of links, which would otherwise be followed forever.
  for (int depth = 0; depth < 8; ++depth) {
    struct stat link{};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) break;
    // readlink writes no terminator; its count alone tells where the target ends.
    target.resize(static_cast<std::size_t>(n));
    const SplitName s = split_name(path);
    // A relative target counts from the link's own directory: "d/l" pointing to "x/t" leads to
    // "d/x/t".
    path = target.front() == '/' ? target : join(s.dir, target);
  }
  return creation_place(path);
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  const std::string ra = resolve_name(a), rb = resolve_name(b);
  struct stat sa{}, sb{};
  const bool a_exists = ::stat(ra.c_str(), &sa) == 0, b_exists = ::stat(rb.c_str(), &sb) == 0;
  // Device and inode together identify a file, so two hard links count as the same one.
  if (a_exists && b_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a_exists || b_exists) return false;
  return same_ignoring_case(written_place(ra), written_place(rb));
}

// The setting holds for the whole process; the write then returns EFBIG, which its caller has to
// check.
void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

// Anything but a directory counts, devices and FIFOs included; a dangling link does not, since
// stat follows it.
bool file_exists(const std::string& name) {
  std::string path = resolve_name(name);
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool matches_pattern(std::string_view pattern, std::string_view name) {
  // "NAME.*" also takes a name without any extension, as on DOS ("*.*" is every file).
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    pattern.remove_suffix(2);
  // Iterative matcher with one backtrack point for the last "*".
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  // On a mismatch the last "*" takes one byte more and matching resumes after it. "*.t" on "a.t.t"
  // first pairs ".t" with the middle, finds name left over, moves mark on from 1 to 3 and then
  // ends with both used up.
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '?') {
      // One character, which in a UTF-8 name may be several bytes.
      std::size_t next = n;
      // A byte that decodes to no character counts as one by itself.
      if (!decode_utf8(name, next)) next = n + 1;
      ++p;
      n = next;
    } else if (p < pattern.size() && lower_ascii(pattern[p]) == lower_ascii(name[n])) {
      ++p; ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Only "*" may be left once the name is used up: "A?" does not take "a".
  return p == pattern.size();
}

namespace {

// The directory to read (resolved) and the names in it that match.
std::vector<std::string> matching_in(const std::string& pattern, std::string& dir) {
  SplitName s = split_name(pattern);
  dir = s.dir.empty() ? s.dir : resolve_name(s.dir);
  std::vector<std::string> names;
  if (s.base.empty()) return names;
  // Names with a leading dot are left out unless the pattern starts with one too.
  const bool hidden_too = s.base[0] == '.';
  for_each_entry(dir, [&](const std::string& n) {
    if (n[0] == '.' && !hidden_too) return;
    if (matches_pattern(s.base, n) && is_regular(join(dir, n))) names.push_back(n);
  });
  std::sort(names.begin(), names.end(), less_ignoring_case);
  return names;
}

}  // namespace

std::vector<std::string> matching_files(const std::string& pattern) {
  std::string dir;
  return matching_in(pattern, dir);
}

void delete_files(const std::string& pattern) {
  std::string dir;
  std::vector<std::string> names = matching_in(pattern, dir);
  if (names.empty()) fail(code::file_not_found, pattern);
  // The names were gathered before the first unlink, so the directory is not changed while it is
  // read. A failure stops here, with the earlier files already gone.
  for (const std::string& n : names) {
    std::string path = join(dir, n);
    if (::unlink(path.c_str()) != 0) fail_errno(path, FailureContext::none);
  }
}

void delete_file_if_exists(const std::string& name) {
  std::string path = resolve_name(name);
  // A missing file is the wanted outcome already, hence no failure for ENOENT.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail_errno(name, FailureContext::none);
}

void rename_file(const std::string& old_name, const std::string& new_name) {
  std::string from = resolve_name(old_name);
  struct stat from_st{};
  // lstat, so that a link is renamed itself, even a dangling one.
  if (::lstat(from.c_str(), &from_st) != 0) fail(code::file_not_found, old_name);
  std::string to = resolve_name(new_name);
  struct stat to_st{};
  if (::lstat(to.c_str(), &to_st) == 0) {
    // Only a change of case of the same file may land on an existing name.
    if (to_st.st_dev != from_st.st_dev || to_st.st_ino != from_st.st_ino)
      fail(code::file_already_exists, new_name);
    // The typed name, not the resolved one: for "a.t" to "A.T", to holds "a.t" again and the case
    // would never change.
    if (::rename(from.c_str(), new_name.c_str()) != 0) fail_errno(old_name, FailureContext::none);
    return;
  }
#ifndef __EMSCRIPTEN__  // the browser's file system has no renameat2: the check above holds there
  // No replacement even if the new name appeared since the check.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno == EEXIST) fail(code::file_already_exists, new_name);
  // These two can mean that the kernel or the file system lacks the no-replace flag; the plain
  // rename below then does the work.
  if (errno != EINVAL && errno != ENOSYS) fail_errno(old_name, FailureContext::none);
#endif
  if (::rename(from.c_str(), to.c_str()) != 0) fail_errno(old_name, FailureContext::none);
}

std::uint64_t free_space(const std::string& dir) {
  struct statvfs vfs{};
  if (::statvfs(dir.empty() ? "." : dir.c_str(), &vfs) != 0) fail_errno(dir, FailureContext::none);
  // Blocks open to ordinary users, in units of f_frsize, widened before the product so that it is
  // computed in 64 bits.
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

// 0 stands for an empty file as well as for one that cannot be examined.
std::uint64_t file_size_or_zero(const std::string& name) {
  struct stat st{};
  if (::stat(resolve_name(name).c_str(), &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::string current_directory() {
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) return {};
  std::string dir = cwd;
  std::free(cwd);
  return dir;
}

std::vector<std::string> directory_listing(const std::string& pattern) {
  constexpr std::size_t column = 16;
  std::string pat = pattern.empty() ? "*" : pattern;
  if (is_directory(resolve_name(pat))) pat = join(resolve_name(pat), "*");
  std::string dir;
  std::vector<std::string> names = matching_in(pat, dir);
  if (names.empty()) fail(code::file_not_found, pattern);

  std::vector<std::string> lines;
  std::string where = dir.empty() ? "." : dir;
  if (char* real = ::realpath(where.c_str(), nullptr)) {
    where = real;
    std::free(real);
  }
  lines.push_back(" Directory di " + decode_disk_line(where));
  lines.push_back("");
  // Names in columns of 16; a longer name takes as many columns as it needs.
  std::string line;
  for (const std::string& raw : names) {
    // In CP437 one byte is one character, so size() below is the width on screen.
    std::string n = decode_disk_line(raw);
    if (n.size() >= 80) n.resize(79);
    if (!line.empty() && line.size() + n.size() > 80) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      line.clear();
    }
    // A name of 5 takes 16 columns, one of 16 takes 32, which keeps a blank between names. At
    // column 64 a name of 16 gets just the 16 left; the wrap above ensures that width is never
    // less than the name.
    std::size_t width = std::min((n.size() / column + 1) * column, 80 - line.size());
    line += n;
    line.append(width - n.size(), ' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty()) lines.push_back(line);
  char summary[80];
  // Even two numbers of 20 digits make 57 characters, within the buffer.
  std::snprintf(summary, sizeof summary, "%7zu file%16llu byte liberi", names.size(),
                static_cast<unsigned long long>(free_space(dir.empty() ? "." : dir)));
  lines.push_back(summary);
  return lines;
}

}  // namespace tola
