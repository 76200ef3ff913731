// Temporary files: beside a target to replace it atomically, fresh ones of the
// program's own, scratch files in the temporary directory.
#include "console/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <set>
#include <vector>

#include "console/directory_names.h"
#include "console/failure.h"
#include "console/file_paths.h"
#include "console/files.h"

namespace tola {
namespace {

using namespace file_detail;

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

// The pid of this process, asked of the system once (and again in a child after fork).
long cached_pid = 0;
extern "C" void forget_pid() { cached_pid = 0; }
long this_process() {
  static const bool registered = ::pthread_atfork(nullptr, nullptr, forget_pid) == 0;
  if (cached_pid == 0 || !registered) cached_pid = ::getpid();
  return cached_pid;
}

// Removes the temporary files in dir left by processes that no longer run.
void remove_stale_temps(const std::string& dir) {
  const long self = this_process();
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    if (e->d_name[0] != '.') continue;  // not one of ours: looked at no further
    const std::string n = e->d_name;
    const long pid = temp_owner(n);
    if (pid <= 0 || pid == self) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    const std::string path = join(dir, n);
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(d);
}

// Creates the file temp_name names, its last six characters (XXXXXX) replaced by the
// next of this process's serial numbers that names no file yet; -1 (errno set) when none
// can be created. The name need not be unpredictable: O_EXCL never opens or follows
// whatever stands there already, another number is tried instead. mode: the permissions
// it is made with (the umask taken off them).
int create_numbered(std::string& temp_name, mode_t mode = 0600) {
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_+";
  static std::atomic<unsigned long> serial{0};
  const std::size_t at = temp_name.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long n = serial++;
    for (std::size_t i = 0; i < 6; ++i, n >>= 6) temp_name[at + 5 - i] = digits[n & 63];
    const int fd = ::open(temp_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  temp_name.replace(at, 6, "XXXXXX");  // so many names taken: random ones
  return ::mkostemp(temp_name.data(), O_CLOEXEC);
}

}  // namespace

namespace file_detail {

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

}  // namespace file_detail

using namespace file_detail;

int create_temp_beside(const std::string& target, std::string& temp_name, StaleTemps stale, int known_mode) {
  SplitName s = split_name(target);
  if (stale == StaleTemps::every_time) {
    remove_stale_temps(s.dir);
  } else {
    // the directories this process has cleaned already, by the name they were reached
    // by (no look at the disk per file; another name of one of them costs one more look
    // through it)
    static std::set<std::string> cleaned;
    if (cleaned.insert(s.dir).second) remove_stale_temps(s.dir);
  }
  // the pid pid_part was made for (another after a fork); per thread, as threads
  // of one process (a grader's compiles) make temporary files at the same time
  thread_local long pid_of_part = 0;
  thread_local std::string pid_part;
  if (const long pid = this_process(); pid != pid_of_part) {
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
#ifndef __EMSCRIPTEN__
  // the umask of this process, asked once: the mode of a file to replace, when the
  // umask keeps all of it, is given at its creation, with no call after
  static const mode_t umask_bits = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  if (known_mode >= 0 && (known_mode & ~0777) == 0 && (static_cast<mode_t>(known_mode) & umask_bits) == 0) {
    const int fd = create_numbered(temp_name, static_cast<mode_t>(known_mode));
    if (fd < 0) {
      if (errno == ENOENT) fail(code::path_not_found, target, FailureContext::opening_file);
      fail_errno(target, FailureContext::opening_file);
    }
    return fd;
  }
#endif
  int fd = create_numbered(temp_name);
  if (fd < 0) {
    if (errno == ENOENT) fail(code::path_not_found, target, FailureContext::opening_file);
    fail_errno(target, FailureContext::opening_file);
  }
  struct stat st{};
  mode_t mode;
  if (known_mode >= 0) {
    mode = static_cast<mode_t>(known_mode) & 07777;
  } else if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
#ifndef __EMSCRIPTEN__
    mode = 0666 & ~umask_bits;
#else
    mode = 0666;  // that library's umask() always answers 0777: a new file would get no permissions
#endif
  }
  ::fchmod(fd, mode);
  return fd;
}

ScratchFile::ScratchFile(const std::string& tag) {
  const char* dir = std::getenv("TMPDIR");
  std::string base = dir && *dir ? dir : "/tmp";
  if (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string name = base + "/" + tag;
  int fd = -1;
#ifdef O_TMPFILE
  fd = ::open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
  if (fd < 0) {
    // no O_TMPFILE here (an older kernel, a file system without it): a name that lives
    // only for the moment between its creation and its unlinking
    std::string made = name + "-XXXXXX";
    std::vector<char> tmpl(made.begin(), made.end());
    tmpl.push_back('\0');
    fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR) fail(code::path_not_found, name, FailureContext::opening_file);
      fail_errno(name, FailureContext::opening_file);
    }
    ::unlink(tmpl.data());
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    fail(code::out_of_memory, name, FailureContext::opening_file);
  }
  writer_ = std::make_unique<FileWriter>(f, name);
}

ScratchFile::~ScratchFile() = default;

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

}  // namespace tola
