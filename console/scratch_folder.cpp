/*
 * Keeps working folders on disk in step with a source at little cost, and cleans up what earlier
 * runs left in the temporary directory. Both copy functions run one Syncer, which walks source and
 * target together through open folder descriptors: at each level it first decides what is kept,
 * then clears what is not wanted from the target, then goes down into folders and writes files
 * that differ. Its counts of files and bytes run on across the whole walk, so one Syncer serves
 * one copy. Trouble with a source entry is mostly noted in the result and the walk goes on, while
 * trouble with the target ends the copy as a failure.
 */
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

// An empty TMPDIR counts as unset. One trailing slash is dropped, as callers join with "/":
// "/var/tmp/" gives "/var/tmp", while "/" alone stays.
std::string temporary_directory() {
  const char* dir = std::getenv("TMPDIR");
  std::string base = dir && *dir ? dir : "/tmp";
  if (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

// The pid in a name "tola-TAG-PID-XXXXXX" of ours, or 0.
long owner_of(const std::string& name, const std::string& prefix) {
  // The 8 is the shortest possible tail: one digit, a dash and the six characters mkdtemp fills
  // in. With prefix "tola-run-", the name "tola-run-412-aB3xYz" has 19 characters, its dash at
  // index 12, and the digits between are 412.
  if (!name.starts_with(prefix) || name.size() < prefix.size() + 8 || name[name.size() - 7] != '-') return 0;
  long pid = 0;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size() - 7;
  auto [p, ec] = std::from_chars(first, last, pid);
  // The digits must fill the whole gap, so "4a2" gives 0, and so does a name made with a longer
  // tag that begins with this one. from_chars accepts a minus sign, hence the test for a positive
  // pid.
  return ec == std::errc() && p == last && pid > 0 ? pid : 0;
}

// Removes the folders of this kind in base left by processes of this user that no
// longer run.
void remove_stale(const std::string& base, const std::string& prefix) {
  DIR* d = ::opendir(base.c_str());
  if (!d) return;
  // Paths are gathered first and removed after closedir, so that the directory does not change
  // while readdir walks it.
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    const long pid = owner_of(n, prefix);
    // This process may hold other ScratchFolders with the same tag; those are in use.
    if (pid <= 0 || pid == ::getpid()) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. Just ESRCH proves it
    // gone: EPERM, for one, means it runs under another user.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    struct stat st{};
    const std::string path = base + "/" + n;
    // lstat, so that a link bearing such a name is judged as a link and passed over.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) stale.push_back(path);
  }
  ::closedir(d);
  for (const std::string& p : stale) remove_tree(p);
}

// Returns the whole list before anything is done with it, so callers may delete entries as they
// go. The sorting makes the order the same on each run, and with it which files are reached before
// the copy's bounds run out.
std::vector<std::string> entry_names(DIR* d) {
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Removes the entry name of the folder open as dir_fd, whatever it is.
void remove_entry(int dir_fd, const std::string& name, const std::string& path) {
  // The entry is looked at without following links, so a link to a folder is unlinked and the
  // folder behind it stays. path must name this same entry, since a real folder is removed by
  // path.
  struct stat st{};
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(st.st_mode)) remove_tree(path);
  else ::unlinkat(dir_fd, name.c_str(), 0);
}

// Whether the file open as in holds the same bytes as the file open as other.
bool same_bytes(int in, int other) {
  // Compares from the current offset of both descriptors and leaves them moved, so a caller that
  // goes on to read `in` must rewind it.
  char a[16384], b[16384];
  for (;;) {
    const ssize_t n = ::read(in, a, sizeof a);
    // At the end of `in` the other file must end too. A read error gives false, which merely costs
    // the caller a rewrite.
    if (n <= 0) return n == 0 && ::read(other, b, 1) == 0;
    // A read may return less than asked, so b is filled up to n bytes before the blocks are
    // compared.
    ssize_t got = 0;
    while (got < n) {
      const ssize_t m = ::read(other, b + got, static_cast<std::size_t>(n - got));
      if (m <= 0) return false;
      got += m;
    }
    if (std::memcmp(a, b, static_cast<std::size_t>(n)) != 0) return false;
  }
}

// Makes a folder hold what another holds (see copy_folder and mirror_folder): the
// entries of `from` that are kept, each written over what stands in `to` only where it
// differs; what `to` holds beyond them is removed.
struct Syncer {
  // These three are references: what they refer to must outlive the Syncer.
  const std::vector<FileIdentity>& exclude;
  const CopyBounds& bounds;
  const std::vector<std::string>& left_alone;  // names at the top of `to` left as they are
  FolderCopy result;
  // Running totals over all levels, not per folder; keep() adds to them and tests them against
  // bounds.
  std::uint64_t bytes = 0;
  int files = 0;

  bool excluded(const struct stat& st) const {
    // Compared by device and inode, so an excluded file is recognised under whatever name it
    // appears.
    return std::find(exclude.begin(), exclude.end(), FileIdentity{st.st_dev, st.st_ino}) != exclude.end();
  }
  void leave_out(const std::string& shown, const char* why) { result.left_out.push_back(shown + " (" + why + ")"); }

  // What of from_fd's entry name is kept: 'd' a folder, 'f' a file, 0 left out.
  char keep(int from_fd, const std::string& name, const std::string& shown, int depth, struct stat& st) {
    // The order of the tests below matters: exclusion comes first, so it covers folders as well,
    // and only a regular file with a single link reaches the counters. The top level has depth 0,
    // so with max_depth 8 a folder found at depth 7 is entered and one found at depth 8 is left
    // out.
    if (::fstatat(from_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;  // gone meanwhile
    const char* why = nullptr;
    if (excluded(st)) why = "file dell'esercizio";
    else if (S_ISLNK(st.st_mode)) why = "collegamento simbolico";
    else if (S_ISDIR(st.st_mode) && depth >= bounds.max_depth) why = "cartelle troppo profonde";
    else if (S_ISDIR(st.st_mode)) return 'd';
    else if (!S_ISREG(st.st_mode)) why = "non un file normale";
    else if (st.st_nlink > 1) why = "file con altri collegamenti fisici";
    else if (++files > bounds.max_files || bytes + static_cast<std::uint64_t>(st.st_size) > bounds.max_bytes)
      why = "oltre i limiti della copia";
    else {
      // Only accepted files add their bytes, so after one that is too large a smaller one may
      // still fit. The file count rises even for a refused file.
      bytes += static_cast<std::uint64_t>(st.st_size);
      return 'f';
    }
    // The reason is recognised by its text: rewording either message above means rewording it here
    // too, or over_bounds stays false.
    if (std::strcmp(why, "oltre i limiti della copia") == 0 || std::strcmp(why, "cartelle troppo profonde") == 0)
      result.over_bounds = true;
    leave_out(shown, why);
    return 0;
  }

  // The folders open as from_fd and to_fd (both closed here); to: to_fd's path.
  void sync_folder(int from_fd, int to_fd, const std::string& to, const std::string& prefix, int depth) {
    // fdopendir takes the descriptor over when it succeeds, and closedir then closes it; when it
    // fails the descriptor is still ours. Hence the two ways of closing below.
    DIR* from_dir = ::fdopendir(from_fd);
    DIR* to_dir = ::fdopendir(to_fd);
    if (!from_dir || !to_dir) {
      if (from_dir) ::closedir(from_dir); else ::close(from_fd);
      if (to_dir) ::closedir(to_dir); else ::close(to_fd);
      fail(code::device_io_error, to, FailureContext::opening_file);
    }
    try {
      // Borrowed from the DIR objects: valid until closedir, and not to be closed on their own.
      const int f = ::dirfd(from_dir), t = ::dirfd(to_dir);
      std::vector<std::pair<std::string, char>> kept;
      for (const std::string& n : entry_names(from_dir)) {
        struct stat st{};
        if (const char k = keep(f, n, prefix + n, depth, st)) kept.emplace_back(n, k);
      }
      // Clearing comes before copying, so the space of unwanted entries is free when the new files
      // are written. An entry whose name is kept but whose type is wrong stays for now;
      // sync_subfolder or sync_file replaces it.
      for (const std::string& n : entry_names(to_dir)) {
        // left_alone applies at the top only: deeper down, a file of the same name is removed like
        // any other.
        const bool wanted = std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return k.first == n; }) ||
                            (depth == 0 && std::find(left_alone.begin(), left_alone.end(), n) != left_alone.end());
        if (!wanted) remove_entry(t, n, to + "/" + n);
      }
      for (const auto& [n, kind] : kept) {
        if (kind == 'd') sync_subfolder(f, t, n, to, prefix, depth);
        else sync_file(f, t, n, to + "/" + n, prefix + n);
      }
    } catch (...) {
      ::closedir(from_dir);
      ::closedir(to_dir);
      throw;
    }
    ::closedir(from_dir);
    ::closedir(to_dir);
  }

  void sync_subfolder(int f, int t, const std::string& n, const std::string& to, const std::string& prefix, int depth) {
    const std::string target = to + "/" + n;
    struct stat have{};
    const bool exists = ::fstatat(t, n.c_str(), &have, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISDIR(have.st_mode)) ::unlinkat(t, n.c_str(), 0);
    // A folder already there is reused with its contents, which the call of sync_folder below
    // brings into line.
    if (!exists || !S_ISDIR(have.st_mode)) make_folder(target);
    // O_NOFOLLOW with O_DIRECTORY makes the open fail if a link or a file has taken the folder's
    // place since it was checked.
    const int sub_from = ::openat(f, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub_from < 0) return leave_out(prefix + n, "cartella illeggibile");
    const int sub_to = ::openat(t, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub_to < 0) {
      ::close(sub_from);
      fail_errno(target, FailureContext::opening_file);
    }
    // Both descriptors now belong to sync_folder, also when it throws.
    sync_folder(sub_from, sub_to, target, prefix + n + "/", depth + 1);
  }

  void sync_file(int f, int t, const std::string& n, const std::string& target, const std::string& shown) {
    struct stat want{};
    // O_NONBLOCK keeps the open from waiting should a FIFO have taken the file's place since
    // keep() looked.
    const int in = ::openat(f, n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return leave_out(shown, "file illeggibile");
    // keep() judged the name; this judges the file actually opened, which may be a different one
    // by now.
    if (::fstat(in, &want) != 0 || !S_ISREG(want.st_mode) || want.st_nlink > 1) {
      ::close(in);
      return leave_out(shown, "cambiato durante la copia");
    }
    // The owner can always read and write the copy, so that a later run can compare it and write
    // over it. A source of 0444 becomes 0644, and 04755 becomes 0755.
    const mode_t mode = (want.st_mode | 0600) & 0777;
    struct stat have{};
    const bool exists = ::fstatat(t, n.c_str(), &have, AT_SYMLINK_NOFOLLOW) == 0;
    const bool plain = exists && S_ISREG(have.st_mode) && have.st_nlink == 1;
    // in place only over a plain file of its own: anything else is replaced
    if (exists && !plain) remove_entry(t, n, target);
    // a file that is already as it should be (the program, most data) is not written again
    if (plain && have.st_size == want.st_size && (have.st_mode & 0777) == mode) {
      const int other = ::openat(t, n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      const bool same = other >= 0 && same_bytes(in, other);
      if (other >= 0) ::close(other);
      if (same) {
        ::close(in);
        return;
      }
      ::lseek(in, 0, SEEK_SET);
    }
    // O_TRUNC reuses the inode of a plain file. The mode given here counts only for a new file and
    // is cut by the umask, so fchmod sets it exactly in both cases.
    const int out = ::openat(t, n.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (out < 0) {
      const int err = errno;
      ::close(in);
      errno = err;
      fail_errno(target, FailureContext::opening_file);
    }
    ::fchmod(out, mode);
    char buf[65536];
    std::uint64_t copied = 0;
    bool ok = true;
    // Two kinds of trouble are kept apart: err is a failure to write and is thrown, while ok turns
    // false when the source cannot be read or grows, and the file is then merely listed as left
    // out. Either way the partial copy is removed.
    int err = 0;
    for (;;) {
      const ssize_t r = ::read(in, buf, sizeof buf);
      if (r == 0) break;
      if (r < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      copied += static_cast<std::uint64_t>(r);
      if (copied > static_cast<std::uint64_t>(want.st_size)) {  // grew while it was copied
        ok = false;
        break;
      }
      for (ssize_t done = 0; done < r;) {
        const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(r - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          // A write that returns 0 sets no errno, so EIO stands in to keep err from staying 0.
          err = w < 0 ? errno : EIO;
          break;
        }
        done += w;
      }
      if (err) break;
    }
    ::close(in);
    // close can be the first to report a failed write; an earlier error takes precedence.
    if (::close(out) != 0 && !err) err = errno;
    if (err) {
      ::unlinkat(t, n.c_str(), 0);
      errno = err;
      fail_errno(target, FailureContext::writing_file);
    }
    if (!ok) {
      ::unlinkat(t, n.c_str(), 0);
      leave_out(shown, "illeggibile o cambiato durante la copia");
    }
  }

  // from and to as paths; from a folder, or a single file (then only it is kept in to).
  void sync(const std::string& from, const std::string& to) {
    const int to_fd = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (to_fd < 0) fail_errno(to, FailureContext::opening_file);
    // path_kind follows links, and so does the open below: `from` may itself be a link to a
    // folder, though links inside it are left out.
    if (path_kind(from) == PathKind::directory) {
      const int from_fd = ::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (from_fd < 0) {
        const int err = errno;
        ::close(to_fd);
        errno = err;
        fail_errno(from, FailureContext::opening_file);
      }
      sync_folder(from_fd, to_fd, to, "", 0);
      return;
    }
    const std::size_t slash = from.find_last_of('/');
    // The slash stays with the folder part, so "/a.txt" gives "/" and "a.txt"; a bare "a.txt" is
    // looked up in ".".
    const std::string dir = slash == std::string::npos ? "." : from.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? from : from.substr(slash + 1);
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
      const int err = errno;
      ::close(to_fd);
      errno = err;
      fail_errno(from, FailureContext::opening_file);
    }
    DIR* to_dir = ::fdopendir(to_fd);
    if (!to_dir) {
      ::close(to_fd);
      ::close(dir_fd);
      fail(code::device_io_error, to, FailureContext::opening_file);
    }
    try {
      struct stat st{};
      // keep() does not follow links, so a `from` that is a link to a file is left out, and `to`
      // ends up empty.
      const bool kept = keep(dir_fd, name, name, 0, st) == 'f';
      for (const std::string& n : entry_names(to_dir))
        if (!kept || n != name) remove_entry(::dirfd(to_dir), n, to + "/" + n);
      if (kept) sync_file(dir_fd, ::dirfd(to_dir), name, to + "/" + name, name);
    } catch (...) {
      ::closedir(to_dir);
      ::close(dir_fd);
      throw;
    }
    ::closedir(to_dir);
    ::close(dir_fd);
  }
};

}  // namespace

ScratchFolder::ScratchFolder(const std::string& tag) {
  const std::string base = temporary_directory();
  const std::string prefix = "tola-" + tag + "-";
  // Old folders go before the new one is made, which frees their space first.
  remove_stale(base, prefix);
  std::string name = base + "/" + prefix + std::to_string(::getpid()) + "-XXXXXX";
  // mkdtemp writes the chosen characters over the X's in name itself, which is why name is not
  // const and is stored only afterwards.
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
  // Every failure of stat gives missing, also a folder on the way that may not be searched or a
  // link that leads nowhere.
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
  static const std::vector<std::string> no_names;
  Syncer sync{exclude, bounds, no_names, {}};
  sync.sync(from, to);
  return sync.result;
}

void mirror_folder(const std::string& from, const std::string& to, const std::vector<std::string>& keep) {
  static const std::vector<FileIdentity> none;
  // Limits too high to be met in practice, so the same tests in keep() let everything through.
  // Links and special files are still skipped, and the list of them is not handed back.
  static const CopyBounds any{~0ull, 1 << 30, 1 << 30};
  Syncer sync{none, any, keep, {}};
  sync.sync(from, to);
}

void put_file(const std::string& path, std::string_view bytes) {
  struct stat have{};
  // lstat again: a link at path is unlinked, not written through.
  if (::lstat(path.c_str(), &have) == 0) {
    if (!S_ISREG(have.st_mode) || have.st_nlink > 1) {
      if (S_ISDIR(have.st_mode)) remove_tree(path);
      else ::unlink(path.c_str());
    } else if (static_cast<std::size_t>(have.st_size) == bytes.size()) {
      const int in = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      std::string now(bytes.size(), '\0');
      std::size_t got = 0;
      while (in >= 0 && got < now.size()) {
        const ssize_t n = ::read(in, now.data() + got, now.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      if (in >= 0) ::close(in);
      // When bytes is empty and so is the file, the loop does not run and this still holds, so
      // nothing is written.
      if (got == bytes.size() && now == bytes) return;
    }
  }
  // 0600 applies to a new file only; one written over keeps its permissions.
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (out < 0) fail_errno(path, FailureContext::opening_file);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t w = ::write(out, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      const int err = w < 0 ? errno : EIO;
      ::close(out);
      errno = err;
      fail_errno(path, FailureContext::writing_file);
    }
    done += static_cast<std::size_t>(w);
  }
  if (::close(out) != 0) fail_errno(path, FailureContext::writing_file);
}

void remove_tree(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  // The error_code form reports trouble in ec instead of throwing. A path that does not exist is
  // no error, so it ends at the next line.
  std::filesystem::remove_all(path, ec);
  if (!ec) return;
  // a folder the program made unwritable: opened up, then removed again
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec); !ec && it != decltype(it)(); it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  ::chmod(path.c_str(), 0700);
  // The second attempt's result is dropped on purpose: the destructor calls this and has nobody to
  // report to.
  std::filesystem::remove_all(path, ec);
}

}  // namespace tola
