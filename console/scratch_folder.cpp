#include "console/scratch_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "console/failure.h"
#include "console/file_paths.h"

namespace tola {
namespace {

using file_detail::fail_errno;

std::string temporary_directory() {
  const char* dir = std::getenv("TMPDIR");
  std::string base = dir && *dir ? dir : "/tmp";
  if (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

// The pid in a name "tola-TAG-PID-XXXXXX" of ours, or 0.
long owner_of(const std::string& name, const std::string& prefix) {
  if (!name.starts_with(prefix) || name.size() < prefix.size() + 8 || name[name.size() - 7] != '-') return 0;
  long pid = 0;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size() - 7;
  auto [p, ec] = std::from_chars(first, last, pid);
  return ec == std::errc() && p == last && pid > 0 ? pid : 0;
}

// Removes the folders of this kind in base left by processes of this user that no
// longer run.
void remove_stale(const std::string& base, const std::string& prefix) {
  DIR* d = ::opendir(base.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    const long pid = owner_of(n, prefix);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    struct stat st{};
    const std::string path = base + "/" + n;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) stale.push_back(path);
  }
  ::closedir(d);
  for (const std::string& p : stale) remove_tree(p);
}

struct Copier {
  const std::vector<FileIdentity>& exclude;
  const CopyBounds& bounds;
  FolderCopy result;
  std::uint64_t bytes = 0;
  int files = 0;

  bool excluded(const struct stat& st) const {
    return std::find(exclude.begin(), exclude.end(), FileIdentity{st.st_dev, st.st_ino}) != exclude.end();
  }
  void leave_out(const std::string& shown, const char* why) { result.left_out.push_back(shown + " (" + why + ")"); }

  // One entry of a folder open as dir_fd; shown: its name from the top of the copy.
  void copy_entry(int dir_fd, const std::string& name, const std::string& to, const std::string& shown, int depth) {
    struct stat st{};
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;  // gone meanwhile
    if (excluded(st)) return leave_out(shown, "file dell'esercizio");
    if (S_ISLNK(st.st_mode)) return leave_out(shown, "collegamento simbolico");
    if (S_ISDIR(st.st_mode)) {
      if (depth >= bounds.max_depth) {
        result.over_bounds = true;
        return leave_out(shown, "cartelle troppo profonde");
      }
      const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return leave_out(shown, "cartella illeggibile");
      const std::string sub = to + "/" + name;
      if (::mkdir(sub.c_str(), 0700) != 0) {
        ::close(fd);
        fail_errno(sub, FailureContext::opening_file);
      }
      copy_folder_fd(fd, sub, shown + "/", depth + 1);  // closes fd
      return;
    }
    if (!S_ISREG(st.st_mode)) return leave_out(shown, "non un file normale");
    if (st.st_nlink > 1) return leave_out(shown, "file con altri collegamenti fisici");
    if (++files > bounds.max_files || bytes + static_cast<std::uint64_t>(st.st_size) > bounds.max_bytes) {
      result.over_bounds = true;
      return leave_out(shown, "oltre i limiti della copia");
    }
    const int in = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return leave_out(shown, "file illeggibile");
    struct stat again{};
    if (::fstat(in, &again) != 0 || !S_ISREG(again.st_mode) || again.st_nlink > 1 || again.st_ino != st.st_ino) {
      ::close(in);
      return leave_out(shown, "cambiato durante la copia");
    }
    copy_file(in, to + "/" + name, st.st_mode & 0777, shown);
  }

  void copy_file(int in, const std::string& target, mode_t mode, const std::string& shown) {
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, (mode | 0600) & 0777);
    if (out < 0) {
      const int err = errno;
      ::close(in);
      errno = err;
      fail_errno(target, FailureContext::opening_file);
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
      const ssize_t n = ::read(in, buf, sizeof buf);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      bytes += static_cast<std::uint64_t>(n);
      if (bytes > bounds.max_bytes) {  // grew while it was copied
        result.over_bounds = true;
        ok = false;
        break;
      }
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          const int err = errno;
          ::close(in);
          ::close(out);
          errno = err;
          fail_errno(target, FailureContext::writing_file);
        }
        done += w;
      }
    }
    ::close(in);
    if (::close(out) != 0) fail_errno(target, FailureContext::writing_file);
    if (!ok) {
      ::unlink(target.c_str());
      leave_out(shown, "illeggibile o troppo grande");
    }
  }

  void copy_folder_fd(int fd, const std::string& to, const std::string& prefix, int depth) {
    DIR* d = ::fdopendir(fd);
    if (!d) {
      ::close(fd);
      return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) copy_entry(::dirfd(d), n, to, prefix + n, depth);
    ::closedir(d);
  }
};

}  // namespace

ScratchFolder::ScratchFolder(const std::string& tag) {
  const std::string base = temporary_directory();
  const std::string prefix = "tola-" + tag + "-";
  remove_stale(base, prefix);
  std::string name = base + "/" + prefix + std::to_string(::getpid()) + "-XXXXXX";
  if (!::mkdtemp(name.data())) {
    if (errno == ENOENT || errno == ENOTDIR) fail(code::path_not_found, name, FailureContext::opening_file);
    fail_errno(name, FailureContext::opening_file);
  }
  path_ = name;
}

ScratchFolder::~ScratchFolder() { remove_tree(path_); }

void make_folder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0) fail_errno(path, FailureContext::opening_file);
}

PathKind path_kind(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return PathKind::missing;
  if (S_ISREG(st.st_mode)) return PathKind::regular;
  if (S_ISDIR(st.st_mode)) return PathKind::directory;
  return PathKind::other;
}

FileIdentity identity_of(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

FolderCopy copy_folder(const std::string& from, const std::string& to, const std::vector<FileIdentity>& exclude,
                       const CopyBounds& bounds) {
  Copier c{exclude, bounds, {}};
  if (path_kind(from) == PathKind::directory) {
    const int fd = ::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail_errno(from, FailureContext::opening_file);
    c.copy_folder_fd(fd, to, "", 0);
  } else {
    const std::size_t slash = from.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : from.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? from : from.substr(slash + 1);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail_errno(from, FailureContext::opening_file);
    c.copy_entry(fd, name, to, name, 0);
    ::close(fd);
  }
  return c.result;
}

namespace {

std::vector<std::string> entry_names(DIR* d) {
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  return names;
}

// Removes the entry name of the folder open as dir_fd, whatever it is.
void remove_entry(int dir_fd, const std::string& name, const std::string& path) {
  struct stat st{};
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(st.st_mode)) remove_tree(path);
  else ::unlinkat(dir_fd, name.c_str(), 0);
}

// Whether the file open as in holds the same bytes as the file name of the folder
// dir_fd (of the same size, looked at already).
bool same_bytes(int in, int dir_fd, const std::string& name) {
  const int other = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (other < 0) return false;
  char a[16384], b[16384];
  bool same = true;
  for (;;) {
    const ssize_t n = ::read(in, a, sizeof a);
    if (n <= 0) {
      same = n == 0 && ::read(other, b, 1) == 0;
      break;
    }
    ssize_t got = 0;
    while (got < n) {
      const ssize_t m = ::read(other, b + got, static_cast<std::size_t>(n - got));
      if (m <= 0) break;
      got += m;
    }
    if (got != n || std::memcmp(a, b, static_cast<std::size_t>(n)) != 0) {
      same = false;
      break;
    }
  }
  ::close(other);
  return same;
}

void mirror_fd(int from_fd, int to_fd, const std::string& from, const std::string& to) {
  DIR* fd_from = ::fdopendir(from_fd);
  DIR* fd_to = ::fdopendir(to_fd);
  if (!fd_from || !fd_to) {
    if (fd_from) ::closedir(fd_from); else ::close(from_fd);
    if (fd_to) ::closedir(fd_to); else ::close(to_fd);
    fail(code::device_io_error, to, FailureContext::opening_file);
  }
  const int fd_f = ::dirfd(fd_from), fd_t = ::dirfd(fd_to);
  const std::vector<std::string> wanted = entry_names(fd_from);
  for (const std::string& n : entry_names(fd_to))
    if (std::find(wanted.begin(), wanted.end(), n) == wanted.end()) remove_entry(fd_t, n, to + "/" + n);
  try {
    for (const std::string& n : wanted) {
      struct stat want{}, have{};
      if (::fstatat(fd_f, n.c_str(), &want, AT_SYMLINK_NOFOLLOW) != 0) continue;
      const bool exists = ::fstatat(fd_t, n.c_str(), &have, AT_SYMLINK_NOFOLLOW) == 0;
      const std::string target = to + "/" + n;
      if (S_ISDIR(want.st_mode)) {
        if (exists && !S_ISDIR(have.st_mode)) ::unlinkat(fd_t, n.c_str(), 0);
        if (!exists || !S_ISDIR(have.st_mode)) make_folder(target);
        const int sub_from = ::openat(fd_f, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int sub_to = ::openat(fd_t, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub_from < 0 || sub_to < 0) {
          if (sub_from >= 0) ::close(sub_from);
          if (sub_to >= 0) ::close(sub_to);
          fail_errno(target, FailureContext::opening_file);
        }
        mirror_fd(sub_from, sub_to, from + "/" + n, target);
        continue;
      }
      if (!S_ISREG(want.st_mode)) continue;
      // in place only over a plain file of its own: anything else is replaced
      if (exists && (!S_ISREG(have.st_mode) || have.st_nlink > 1)) remove_entry(fd_t, n, target);
      const int in = ::openat(fd_f, n.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (in < 0) fail_errno(from + "/" + n, FailureContext::opening_file);
      // a file the run left as it was (the program, most data) is not written again
      if (exists && S_ISREG(have.st_mode) && have.st_nlink == 1 && have.st_size == want.st_size &&
          (have.st_mode & 0777) == ((want.st_mode | 0600) & 0777) && same_bytes(in, fd_t, n)) {
        ::close(in);
        continue;
      }
      ::lseek(in, 0, SEEK_SET);
      const int out = ::openat(fd_t, n.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                               (want.st_mode | 0600) & 0777);
      if (out < 0) {
        const int err = errno;
        ::close(in);
        errno = err;
        fail_errno(target, FailureContext::opening_file);
      }
      ::fchmod(out, (want.st_mode | 0600) & 0777);
      char buf[65536];
      bool ok = true;
      for (ssize_t r; ok && (r = ::read(in, buf, sizeof buf)) != 0;) {
        if (r < 0) {
          ok = errno == EINTR;
          continue;
        }
        for (ssize_t done = 0; ok && done < r;) {
          const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(r - done));
          if (w > 0) done += w;
          else ok = w < 0 && errno == EINTR;
        }
      }
      const int err = errno;
      ::close(in);
      if (::close(out) != 0 || !ok) {
        errno = ok ? errno : err;
        fail_errno(target, FailureContext::writing_file);
      }
    }
  } catch (...) {
    ::closedir(fd_from);
    ::closedir(fd_to);
    throw;
  }
  ::closedir(fd_from);
  ::closedir(fd_to);
}

}  // namespace

void mirror_folder(const std::string& from, const std::string& to) {
  const int from_fd = ::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (from_fd < 0) fail_errno(from, FailureContext::opening_file);
  const int to_fd = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (to_fd < 0) {
    const int err = errno;
    ::close(from_fd);
    errno = err;
    fail_errno(to, FailureContext::opening_file);
  }
  mirror_fd(from_fd, to_fd, from, to);
}

void remove_tree(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (!ec) return;
  // a folder the program made unwritable: opened up, then removed again
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec); !ec && it != decltype(it)(); it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  ::chmod(path.c_str(), 0700);
  std::filesystem::remove_all(path, ec);
}

}  // namespace tola
