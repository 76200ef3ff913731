#include "console/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "console/failure.h"
#include "console/files.h"
#include "console/interrupt.h"

namespace tola {
namespace {

int open_flags(RecordFile::Mode mode) {
  switch (mode) {
    case RecordFile::Mode::read: return O_RDONLY;
    case RecordFile::Mode::create: return O_WRONLY | O_CREAT | O_TRUNC;
    case RecordFile::Mode::append: return O_WRONLY | O_CREAT;
    case RecordFile::Mode::update: return O_RDWR | O_CREAT;
    case RecordFile::Mode::replace: return O_WRONLY | O_CREAT | O_TRUNC;
  }
  return O_RDONLY;
}

[[noreturn]] void fail_errno(const std::string& name, FailureContext context) {
  // Call this straight after the failed system call, before anything else can change errno.
  fail(failure_code_from_errno(errno), name, context);
}

// The file a replacement takes the place of: the plain file of one name that path
// leads to (through links), or empty when it is to be written in place; st is what
// path is (lstat, already made by the caller), then what that file is.
std::string file_to_replace(const std::string& path, struct stat& st) {
  const bool link = S_ISLNK(st.st_mode);
  if (link && ::stat(path.c_str(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return {};
  if (!link) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string target = real;
  std::free(real);
  return target;
}

// Whether this process may write a file that st describes, as its permission bits say
// (asked of the system only when they say no: an access control list may say yes).
bool may_write(const std::string& path, const struct stat& st) {
  static const uid_t uid = ::geteuid();
  if (uid == 0) return true;
  bool bits;
  if (st.st_uid == uid) {
    bits = st.st_mode & S_IWUSR;
  } else {
    static const std::vector<gid_t> groups = [] {
      std::vector<gid_t> g(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))) + 1);
      const int n = ::getgroups(static_cast<int>(g.size() - 1), g.data());
      g.resize(static_cast<std::size_t>(std::max(0, n)));
      g.push_back(::getegid());
      return g;
    }();
    const bool member = std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
    bits = st.st_mode & (member ? S_IWGRP : S_IWOTH);
  }
  return bits || ::access(path.c_str(), W_OK) == 0;
}

// What a plain_files open refuses: anything but a plain file of one name.
bool out_of_reach(const struct stat& st) { return !S_ISREG(st.st_mode) || st.st_nlink != 1; }

}  // namespace

RecordFile::RecordFile(const std::string& name, Mode mode, Reach reach) : name_(name) {
  if (name.empty()) fail(code::bad_file_name, name, FailureContext::opening_file);
  if (mode == Mode::replace) {
    // one look at the name: the file as named, else the one a change of case finds
    struct stat st{};
    bool found = ::lstat(name.c_str(), &st) == 0;
    path_ = name;
    if (!found) {
      path_ = resolve_name(name);
      found = path_ != name && ::lstat(path_.c_str(), &st) == 0;
    }
    if (found) replaced_ = file_to_replace(path_, st);
    if (!replaced_.empty()) {
      // the old file must be one this process may write, as when it is emptied in place
      if (!may_write(replaced_, st)) {
        errno = EACCES;
        fail_errno(name, FailureContext::opening_file);
      }
      try {
        fd_ = create_temp_beside(replaced_, temp_, StaleTemps::once_per_directory, static_cast<int>(st.st_mode & 07777));
        return;
      } catch (const Failure& f) {
        // a directory that takes no new file: the old way, in place
        if (f.code() != code::permission_denied) throw;
        replaced_.clear();
        temp_.clear();
      }
    }
  } else {
    path_ = resolve_name(name);
  }
  // O_NONBLOCK: a FIFO opens at once, never waiting for its other end; a file that must
  // be a plain one is emptied only once it is known to be one
  int flags = open_flags(mode) | O_CLOEXEC | O_NONBLOCK;
  const bool truncate = flags & O_TRUNC;
  if (reach == Reach::plain_files) flags &= ~O_TRUNC;
  while ((fd_ = ::open(path_.c_str(), flags, 0666)) < 0 && errno == EINTR) give_up_if_stopped();
  if (fd_ < 0) {
    // a FIFO nobody reads, a socket: out of reach before they fail to open
    struct stat st{};
    if (reach == Reach::plain_files && ::stat(path_.c_str(), &st) == 0 && out_of_reach(st))
      fail(code::path_access_error, name, FailureContext::opening_file);
    fail_errno(name, FailureContext::opening_file);
  }
  struct stat st{};
  if (::fstat(fd_, &st) != 0) {
    const int err = errno;
    ::close(std::exchange(fd_, -1));
    errno = err;
    fail_errno(name, FailureContext::opening_file);
  }
  // A directory opens for reading (for writing it is EISDIR, the same failure); it is
  // no file to read records from.
  if (S_ISDIR(st.st_mode) || (reach == Reach::plain_files && out_of_reach(st))) {
    ::close(std::exchange(fd_, -1));
    fail(code::path_access_error, name, FailureContext::opening_file);
  }
  if (reach == Reach::plain_files && truncate && ::ftruncate(fd_, 0) != 0) {
    const int err = errno;
    ::close(std::exchange(fd_, -1));
    errno = err;
    fail_errno(name, FailureContext::opening_file);
  }
  // a FIFO or a device waits as usual from now on, for its reads and writes
  if (!S_ISREG(st.st_mode)) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());  // never closed: the old file stays
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      temp_(std::exchange(other.temp_, {})),
      replaced_(std::exchange(other.replaced_, {})),
      fd_(std::exchange(other.fd_, -1)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
    name_ = std::move(other.name_);
    path_ = std::move(other.path_);
    temp_ = std::exchange(other.temp_, {});
    replaced_ = std::exchange(other.replaced_, {});
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::size_t RecordFile::read(std::uint64_t offset, char* data, std::size_t n) {
  if (fd_ < 0) fail(code::bad_file_number, name_, FailureContext::reading_file);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd_, data + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) {
        give_up_if_stopped();
        continue;
      }
      fail_errno(name_, FailureContext::reading_file);
    }
    if (r == 0) break;  // the end of the file
    done += static_cast<std::size_t>(r);
  }
  return done;
}

std::string RecordFile::read(std::uint64_t offset, std::size_t n) {
  std::string bytes(n, '\0');
  bytes.resize(read(offset, bytes.data(), n));
  return bytes;
}

void RecordFile::write(std::uint64_t offset, std::string_view bytes) {
  if (fd_ < 0) fail(code::bad_file_number, name_, FailureContext::writing_file);
  if (size_limit_ && (offset > size_limit_ || bytes.size() > size_limit_ - offset))
    fail(code::disk_full, name_, FailureContext::writing_file);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t r = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) {
        give_up_if_stopped();
        continue;
      }
      fail_errno(name_, FailureContext::writing_file);
    }
    if (r == 0) fail(code::disk_full, name_, FailureContext::writing_file);
    done += static_cast<std::size_t>(r);
  }
}

void RecordFile::append(std::string_view bytes) { write(size(), bytes); }

std::uint64_t RecordFile::size() const {
  if (fd_ < 0) fail(code::bad_file_number, name_);
  struct stat st{};
  if (::fstat(fd_, &st) != 0) fail_errno(name_, FailureContext::none);
  return static_cast<std::uint64_t>(st.st_size);
}

void RecordFile::close() {
  if (fd_ < 0) return;
  int fd = std::exchange(fd_, -1);
  const std::string temp = std::exchange(temp_, {});
  // After a failed close the descriptor is gone on Linux; it is never closed twice.
  bool ok = ::close(fd) == 0 || errno == EINTR;
  int err = errno;
  if (ok && !temp.empty() && ::rename(temp.c_str(), replaced_.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (ok) return;
  if (!temp.empty()) ::unlink(temp.c_str());
  errno = err;
  fail_errno(name_, FailureContext::writing_file);
}

void RecordFile::discard() {
  if (temp_.empty()) return close();
  ::close(std::exchange(fd_, -1));
  ::unlink(std::exchange(temp_, {}).c_str());
}

}  // namespace tola
