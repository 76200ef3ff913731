#include "console/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <set>

#include "console/cp437.h"
#include "console/directory_names.h"
#include "console/failure.h"

namespace tola {
namespace {

constexpr std::size_t read_chunk = 64 * 1024;

bool less_ignoring_case(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = lower_ascii(a[i]), y = lower_ascii(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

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

// A name split at its last "/": the directory as given ("" for none) and the base.
struct SplitName {
  std::string dir;   // "" = the current directory; "/" for the root
  std::string base;
};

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
  const int err = errno;
  fail(failure_code_from_errno(err), name, context, err == EISDIR ? reason_is_a_folder : "");
}

// Temporary files beside a target are named ".<start of the target's name>.tola-<pid>-XXXXXX":
// within the system's name limit whatever the target's name, and recognisable, so
// that those of a run that was killed are removed by the next one.
constexpr std::string_view temp_tag = ".tola-";
constexpr std::size_t temp_base_room = 80;  // characters of the target's name kept

// The pid in a temporary name of ours, or 0 when the name is not one.
long temp_owner(const std::string& n) {
  if (n.size() < 1 + temp_tag.size() + 8 || n[0] != '.') return 0;
  const std::size_t tag = n.rfind(temp_tag);
  if (tag == std::string::npos || tag == 0) return 0;
  const std::size_t dash = n.find('-', tag + temp_tag.size());
  if (dash == std::string::npos || n.size() - dash - 1 != 6) return 0;
  long pid = 0;
  auto [p, ec] = std::from_chars(n.data() + tag + temp_tag.size(), n.data() + dash, pid);
  if (ec != std::errc() || p != n.data() + dash) return 0;
  return pid;
}

// Removes the temporary files in dir left by processes that no longer run.
void remove_stale_temps(const std::string& dir) {
  const long self = ::getpid();
  for_each_entry(dir, [&](const std::string& n) {
    const long pid = temp_owner(n);
    if (pid <= 0 || pid == self) return;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return;  // still running
    const std::string path = join(dir, n);
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  });
}

// A fresh file beside target for an atomic replacement; it gets the target's
// permissions, or those of a new file.
std::FILE* open_temp_beside(const std::string& target, std::string& temp_name) {
  const int fd = create_temp_beside(target, temp_name);
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    int err = errno;
    ::close(fd);
    ::unlink(temp_name.c_str());
    errno = err;
    fail_errno(target, FailureContext::opening_file);
  }
  return f;
}

// A new file of that name, for the program's own temporary files: whatever stands
// there (a file left by a failed run, a link planted to reach a file elsewhere) is
// removed, never opened or followed.
std::FILE* open_fresh(const std::string& name) {
  if (::unlink(name.c_str()) != 0 && errno != ENOENT) fail_errno(name, FailureContext::opening_file);
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) fail(code::path_not_found, name, FailureContext::opening_file);
    fail_errno(name, FailureContext::opening_file);
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    int err = errno;
    ::close(fd);
    ::unlink(name.c_str());
    errno = err;
    fail_errno(name, FailureContext::opening_file);
  }
  return f;
}

// Writes the temp file out and renames it over the target.
void commit_temp(std::FILE* f, const std::string& temp_name, const std::string& target) {
  bool ok = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  int err = errno;
  if (std::fclose(f) != 0 && ok) { ok = false; err = errno; }
  if (ok && ::rename(temp_name.c_str(), target.c_str()) != 0) { ok = false; err = errno; }
  if (!ok) {
    ::unlink(temp_name.c_str());
    fail(failure_code_from_errno(err), target, FailureContext::writing_file);
  }
}

void write_bytes(std::FILE* f, std::string_view bytes, const std::string& name) {
  if (bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
    fail_errno(name, FailureContext::writing_file);
}

// Creates the file temp_name names, its last six characters (XXXXXX) replaced by the
// next of this process's serial numbers that names no file yet; -1 (errno set) when none
// can be created. The name need not be unpredictable: O_EXCL never opens or follows
// whatever stands there already, another number is tried instead.
int create_numbered(std::string& temp_name) {
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_+";
  static std::atomic<unsigned long> serial{0};
  const std::size_t at = temp_name.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long n = serial++;
    for (std::size_t i = 0; i < 6; ++i, n >>= 6) temp_name[at + 5 - i] = digits[n & 63];
    const int fd = ::open(temp_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  temp_name.replace(at, 6, "XXXXXX");  // so many names taken: random ones
  return ::mkostemp(temp_name.data(), O_CLOEXEC);
}

}  // namespace

int create_temp_beside(const std::string& target, std::string& temp_name, StaleTemps stale) {
  SplitName s = split_name(target);
  if (stale == StaleTemps::every_time) {
    remove_stale_temps(s.dir);
  } else {
    // the directories this process has cleaned already, by their identity on disk
    static std::set<std::pair<dev_t, ino_t>> cleaned;
    struct stat dir_st{};  // st_ino 0: not known
    const bool known = ::stat(s.dir.empty() ? "." : s.dir.c_str(), &dir_st) == 0 &&
                       cleaned.count({dir_st.st_dev, dir_st.st_ino}) != 0;
    if (!known) {
      remove_stale_temps(s.dir);
      if (dir_st.st_ino != 0) cleaned.insert({dir_st.st_dev, dir_st.st_ino});
    }
  }
  static long pid_of_part = 0;  // the pid pid_part was made for (another after a fork)
  static std::string pid_part;
  if (const long pid = ::getpid(); pid != pid_of_part) {
    pid_part = std::string(temp_tag) + std::to_string(pid) + "-XXXXXX";
    pid_of_part = pid;
  }
  std::size_t keep = std::min(s.base.size(), temp_base_room);
  while (keep > 0 && (static_cast<unsigned char>(s.base[keep - 1]) & 0xC0) == 0x80) --keep;
  temp_name.clear();
  temp_name.reserve(s.dir.size() + 2 + keep + pid_part.size());
  if (!s.dir.empty()) {
    temp_name += s.dir;
    if (s.dir.back() != '/') temp_name += '/';
  }
  temp_name += '.';
  temp_name.append(s.base, 0, keep);
  temp_name += pid_part;
  int fd = create_numbered(temp_name);
  if (fd < 0) {
    if (errno == ENOENT) fail(code::path_not_found, target, FailureContext::opening_file);
    fail_errno(target, FailureContext::opening_file);
  }
  struct stat st{};
  mode_t mode;
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
#ifndef __EMSCRIPTEN__
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
#else
    mode = 0666;  // that library's umask() always answers 0777: a new file would get no permissions
#endif
  }
  ::fchmod(fd, mode);
  return fd;
}

// ---- names and patterns ----

namespace {

}  // namespace

std::string resolve_name(const std::string& name) {
  if (name.empty() || path_exists(name)) return name;
  SplitName s = split_name(name);
  if (s.base.empty()) return name;
  std::string dir = s.dir.empty() ? s.dir : resolve_name(s.dir);
  std::string best = name_ignoring_case(dir, s.base);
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
    if (entry != s.base && same_ignoring_case(decode_disk_line(entry), s.base) && ++count == 1) found = entry;
  });
  return count == 1 ? join(dir, found) : std::string();
}

std::string disk_name(const std::string& typed) {
  std::string utf8 = cp437_to_utf8(typed);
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
  if (char* real = ::realpath(dir.c_str(), nullptr)) {
    dir = real;
    std::free(real);
  }
  return join(dir, s.base);
}

// Where writing a name of no existing file creates it: a dangling link creates its
// target.
std::string written_place(std::string path) {
  for (int depth = 0; depth < 8; ++depth) {
    struct stat link{};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) break;
    target.resize(static_cast<std::size_t>(n));
    const SplitName s = split_name(path);
    path = target.front() == '/' ? target : join(s.dir, target);
  }
  return creation_place(path);
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  const std::string ra = resolve_name(a), rb = resolve_name(b);
  struct stat sa{}, sb{};
  const bool a_exists = ::stat(ra.c_str(), &sa) == 0, b_exists = ::stat(rb.c_str(), &sb) == 0;
  if (a_exists && b_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a_exists || b_exists) return false;
  return same_ignoring_case(written_place(ra), written_place(rb));
}

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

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
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '?') {
      // One character, which in a UTF-8 name may be several bytes.
      std::size_t next = n;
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
  return p == pattern.size();
}

namespace {

// The directory to read (resolved) and the names in it that match.
std::vector<std::string> matching_in(const std::string& pattern, std::string& dir) {
  SplitName s = split_name(pattern);
  dir = s.dir.empty() ? s.dir : resolve_name(s.dir);
  std::vector<std::string> names;
  if (s.base.empty()) return names;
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
  for (const std::string& n : names) {
    std::string path = join(dir, n);
    if (::unlink(path.c_str()) != 0) fail_errno(path, FailureContext::none);
  }
}

void delete_file_if_exists(const std::string& name) {
  std::string path = resolve_name(name);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail_errno(name, FailureContext::none);
}

void rename_file(const std::string& old_name, const std::string& new_name) {
  std::string from = resolve_name(old_name);
  struct stat from_st{};
  if (::lstat(from.c_str(), &from_st) != 0) fail(code::file_not_found, old_name);
  std::string to = resolve_name(new_name);
  struct stat to_st{};
  if (::lstat(to.c_str(), &to_st) == 0) {
    // Only a change of case of the same file may land on an existing name.
    if (to_st.st_dev != from_st.st_dev || to_st.st_ino != from_st.st_ino)
      fail(code::file_already_exists, new_name);
    if (::rename(from.c_str(), new_name.c_str()) != 0) fail_errno(old_name, FailureContext::none);
    return;
  }
#ifndef __EMSCRIPTEN__  // the browser's file system has no renameat2: the check above holds there
  // No replacement even if the new name appeared since the check.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno == EEXIST) fail(code::file_already_exists, new_name);
  if (errno != EINVAL && errno != ENOSYS) fail_errno(old_name, FailureContext::none);
#endif
  if (::rename(from.c_str(), to.c_str()) != 0) fail_errno(old_name, FailureContext::none);
}

std::uint64_t free_space(const std::string& dir) {
  struct statvfs vfs{};
  if (::statvfs(dir.empty() ? "." : dir.c_str(), &vfs) != 0) fail_errno(dir, FailureContext::none);
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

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
    std::string n = decode_disk_line(raw);
    if (n.size() >= 80) n.resize(79);
    if (!line.empty() && line.size() + n.size() > 80) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      line.clear();
    }
    std::size_t width = std::min((n.size() / column + 1) * column, 80 - line.size());
    line += n;
    line.append(width - n.size(), ' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty()) lines.push_back(line);
  char summary[80];
  std::snprintf(summary, sizeof summary, "%7zu file%16llu byte liberi", names.size(),
                static_cast<unsigned long long>(free_space(dir.empty() ? "." : dir)));
  lines.push_back(summary);
  return lines;
}

// ---- TextReader ----

TextReader::TextReader(const std::string& name, std::size_t max_line) : name_(name), max_line_(max_line) {
  std::string path = resolve_name(name);
  // Opened without waiting (a FIFO would block until a writer comes), then checked:
  // only a regular file is read where a file is expected.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOTDIR) fail(code::path_not_found, name, FailureContext::opening_file);
    fail_errno(name, FailureContext::opening_file);
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(code::path_access_error, name, FailureContext::opening_file,
         S_ISDIR(st.st_mode) ? reason_is_a_folder : reason_not_a_regular_file);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file_ = ::fdopen(fd, "rb");
  if (!file_) {
    int err = errno;
    ::close(fd);
    errno = err;
    fail_errno(name, FailureContext::opening_file);
  }
}

TextReader::~TextReader() {
  if (file_) std::fclose(file_);
}

void TextReader::fill_buffer() {
  buf_.resize(read_chunk);
  std::size_t n = std::fread(buf_.data(), 1, read_chunk, file_);
  buf_.resize(n);
  buf_pos_ = 0;
  // A UTF-8 byte order mark (written by some editors) is no text of the file.
  if (first_chunk_ && std::string_view(buf_).starts_with("\xEF\xBB\xBF")) {
    buf_pos_ = 3;
    bom_ = true;
  }
  first_chunk_ = false;
  if (n == 0) {
    if (std::ferror(file_)) fail_errno(name_, FailureContext::reading_file);
    at_end_ = true;
  }
}

int TextReader::peek_byte() {
  while (buf_pos_ >= buf_.size()) {  // a chunk may hold nothing but a skipped mark
    if (at_end_) return -1;
    fill_buffer();
  }
  return static_cast<unsigned char>(buf_[buf_pos_]);
}

// Reads the next line into line_. A line longer than max_line_ bytes on disk is
// failure 14 (out of text space), unless `may_cut`: then it comes in pieces of at
// most max_line_ bytes (cut before a UTF-8 sequence), each without a line end.
bool TextReader::fill_line(bool may_cut) {
  if (peek_byte() < 0) return false;
  raw_.clear();
  line_ended_ = false;
  for (;;) {
    const char* begin = buf_.data() + buf_pos_;
    const char* end = buf_.data() + buf_.size();
    const std::size_t room = max_line_ - raw_.size();
    if (static_cast<std::size_t>(end - begin) > room) end = begin + room;
    const char* p = begin;
    while (p != end && *p != '\r' && *p != '\n') ++p;
    raw_.append(begin, p);
    buf_pos_ = static_cast<std::size_t>(p - buf_.data());
    if (p != buf_.data() + buf_.size() && (*p == '\r' || *p == '\n')) {
      ++buf_pos_;
      LineEnd end = *p == '\n' ? LineEnd::lf : LineEnd::cr;
      if (*p == '\r' && peek_byte() == '\n') {
        ++buf_pos_;
        end = LineEnd::crlf;
      }
      if (!saw_line_end_) line_end_ = end;
      last_end_ = end;
      saw_line_end_ = true;
      line_ended_ = true;
      break;
    }
    if (raw_.size() >= max_line_) {
      if (!may_cut) fail(code::out_of_text_space, name_, FailureContext::reading_file);
      cut_before_sequence();
      break;
    }
    if (peek_byte() < 0) break;
  }
  line_.clear();
  missing_.clear();
  switch (decode_disk_line_into(line_, raw_, &missing_)) {
    case LineCoding::ascii: break;
    case LineCoding::utf8: saw_utf8_ = true; break;
    case LineCoding::pc_bytes: saw_pc_bytes_ = true; break;
  }
  pos_ = 0;
  have_line_ = true;
  return true;
}

// Puts back the bytes of a UTF-8 sequence that the cut at max_line_ split (when they
// are still in the buffer), so the sequence comes whole with the next piece.
void TextReader::cut_before_sequence() {
  const std::size_t size = raw_.size();
  std::size_t i = size - 1;
  while (i > 0 && size - i < 4 && (static_cast<unsigned char>(raw_[i]) & 0xC0) == 0x80) --i;
  const unsigned char lead = static_cast<unsigned char>(raw_[i]);
  if (lead < 0xC0 || i == 0) return;
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  const std::size_t back = size - i;
  if (back >= length || buf_pos_ < back) return;
  buf_pos_ -= back;
  raw_.resize(i);
}

TextForm TextReader::form() const {
  TextForm f;
  f.pc_bytes = saw_pc_bytes_ && !saw_utf8_;
  f.bom = bom_;
  f.line_end = line_end_;
  f.last_line_ended = line_ended_;
  return f;
}

bool TextReader::eof() {
  if (have_line_) return false;
  return peek_byte() < 0;
}

std::string TextReader::read_line() {
  if (have_line_) {
    have_line_ = false;
    if (pos_ <= line_.size()) return line_.substr(pos_);
    // CR of this line already given: its LF goes with it, the next line follows.
  }
  if (!fill_line()) fail(code::input_past_end, name_, FailureContext::reading_file);
  have_line_ = false;
  return std::move(line_);
}

int TextReader::read_char() {
  if (!have_line_ && !fill_line(true)) fail(code::input_past_end, name_, FailureContext::reading_file);
  int c;
  if (pos_ < line_.size()) {
    c = static_cast<unsigned char>(line_[pos_++]);
  } else if (pos_ == line_.size()) {
    c = '\r';
    ++pos_;
  } else {
    c = '\n';
    have_line_ = false;
  }
  if (have_line_ && !line_ended_ && pos_ >= line_.size()) have_line_ = false;
  return c;
}

double TextReader::read_number() {
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == ','; };
  for (;;) {
    if (!have_line_ && !fill_line()) fail(code::input_past_end, name_, FailureContext::reading_file);
    while (pos_ < line_.size() && separator(line_[pos_])) ++pos_;
    if (pos_ < line_.size()) break;
    have_line_ = false;  // a blank rest of line, with its end
  }
  std::size_t start = pos_;
  while (pos_ < line_.size() && !separator(line_[pos_])) ++pos_;
  std::string_view item(line_.data() + start, pos_ - start);
  if (pos_ < line_.size() && line_[pos_] == ',') ++pos_;
  if (pos_ >= line_.size()) have_line_ = false;  // the line end goes with the last item

  // The numeric prefix of the item; an item that is no number reads as 0.
  bool negative = false;
  if (!item.empty() && (item[0] == '+' || item[0] == '-')) {
    negative = item[0] == '-';
    item.remove_prefix(1);
  }
  double value = 0;
#ifndef __EMSCRIPTEN__
  auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), value,
                                   std::chars_format::general);
  (void)ptr;
#else
  // That library has no from_chars for double: strtod on the same prefix (digits, a
  // point, an exponent with its digits), so no hex, "inf" or "nan" is taken.
  std::size_t end = 0, digits = 0;
  while (end < item.size() && item[end] >= '0' && item[end] <= '9') ++end, ++digits;
  if (end < item.size() && item[end] == '.')
    for (++end; end < item.size() && item[end] >= '0' && item[end] <= '9'; ++end) ++digits;
  if (digits && end < item.size() && (item[end] == 'e' || item[end] == 'E')) {
    std::size_t e = end + 1;
    if (e < item.size() && (item[e] == '+' || item[e] == '-')) ++e;
    if (e < item.size() && item[e] >= '0' && item[e] <= '9') {
      while (e < item.size() && item[e] >= '0' && item[e] <= '9') ++e;
      end = e;
    }
  }
  std::errc ec = digits ? std::errc() : std::errc::invalid_argument;
  if (digits) {
    const std::string prefix(item.substr(0, end));
    errno = 0;
    value = std::strtod(prefix.c_str(), nullptr);
    if (errno == ERANGE) ec = std::errc::result_out_of_range;
  }
#endif
  if (ec == std::errc::result_out_of_range) fail(code::overflow, name_, FailureContext::reading_file);
  if (ec != std::errc()) value = 0;
  return negative ? -value : value;
}

// ---- FileWriter ----

ScratchFile::ScratchFile(const std::string& tag) {
  const char* dir = std::getenv("TMPDIR");
  std::string base = dir && *dir ? dir : "/tmp";
  if (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string name = base + "/" + tag + "-XXXXXX";
  std::vector<char> tmpl(name.begin(), name.end());
  tmpl.push_back('\0');
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) fail(code::path_not_found, name, FailureContext::opening_file);
    fail_errno(name, FailureContext::opening_file);
  }
  ::close(fd);
  path_ = tmpl.data();
}

ScratchFile::~ScratchFile() { ::unlink(path_.c_str()); }

bool is_terminal_stream(std::FILE* stream) { return stream && ::isatty(::fileno(stream)) == 1; }

FileWriter::FileWriter(const std::string& name, Mode mode, bool atomic, TextForm form)
    : name_(resolve_name(name)), atomic_(atomic), form_(form) {
  const std::string_view bom = form_.bom && mode != Mode::append ? "\xEF\xBB\xBF" : "";
  if (atomic_) {
    std::string old(bom);
    if (mode == Mode::append && is_regular(name_)) old = read_whole_file(name_);
    file_ = open_temp_beside(name_, temp_name_);
    try {
      write_bytes(file_, old, name_);
    } catch (...) {
      std::fclose(file_);
      ::unlink(temp_name_.c_str());
      file_ = nullptr;
      throw;
    }
    return;
  }
  if (mode == Mode::fresh) {
    name_ = name;
    file_ = open_fresh(name_);
  } else {
    file_ = std::fopen(name_.c_str(), mode == Mode::append ? "ab" : "wb");
    if (!file_) {
      if (errno == ENOENT || errno == ENOTDIR) fail(code::path_not_found, name, FailureContext::opening_file);
      fail_errno(name, FailureContext::opening_file);
    }
  }
  if (!bom.empty()) write_bytes(file_, bom, name_);
}

FileWriter::~FileWriter() {
  if (!file_) return;
  std::fclose(file_);
  if (atomic_) ::unlink(temp_name_.c_str());  // never closed: the old file stays
}

void FileWriter::write(std::string_view text) {
  if (!file_) fail(code::bad_file_mode, name_, FailureContext::writing_file);
  const std::string_view end = line_end_bytes(form_.line_end);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
    if (j > i) {
      encode_disk_text(out, text.substr(i, j - i), form_.pc_bytes);
      last_cr_ = false;
    }
    if (j == text.size()) break;
    // "\r", "\n" and "\r\n" are each one line end
    if (text[j] == '\r') {
      out += end;
      last_cr_ = true;
    } else {
      if (!last_cr_) out += end;
      last_cr_ = false;
    }
    i = j + 1;
  }
  write_bytes(file_, out, name_);
}

void FileWriter::write_disk_bytes(std::string_view bytes) {
  if (!file_) fail(code::bad_file_mode, name_, FailureContext::writing_file);
  write_bytes(file_, bytes, name_);
  last_cr_ = false;
}

void FileWriter::close() {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  if (atomic_) {
    commit_temp(f, temp_name_, name_);
    return;
  }
  bool ok = std::fflush(f) == 0;
  int err = errno;
  if (std::fclose(f) != 0 && ok) { ok = false; err = errno; }
  if (!ok) fail(failure_code_from_errno(err), name_, FailureContext::writing_file);
}

// ---- whole files ----

void write_file_atomically(const std::string& name, std::string_view bytes) {
  std::string target = resolve_name(name);
  std::string temp;
  std::FILE* f = open_temp_beside(target, temp);
  try {
    write_bytes(f, bytes, target);
  } catch (...) {
    std::fclose(f);
    ::unlink(temp.c_str());
    throw;
  }
  commit_temp(f, temp, target);
}

std::string read_whole_file(const std::string& name) {
  std::string path = resolve_name(name);
  // Only a regular file, opened without waiting on a FIFO.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail_errno(name, FailureContext::opening_file);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(code::path_access_error, name, FailureContext::opening_file,
         S_ISDIR(st.st_mode) ? reason_is_a_folder : reason_not_a_regular_file);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    fail(code::out_of_memory, name, FailureContext::opening_file);
  }
  std::string data;
  char buf[read_chunk];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  bool bad = std::ferror(f);
  int err = errno;
  std::fclose(f);
  if (bad) fail(failure_code_from_errno(err), name, FailureContext::reading_file);
  return data;
}

}  // namespace tola
