#include "console/directory_names.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace tola {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  return true;
}

void for_each_entry(const std::string& dir, const std::function<void(const std::string&)>& f) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    f(n);
  }
  ::closedir(d);
}

namespace {

std::string folded(std::string_view name) {
  std::string f(name);
  for (char& c : f) c = static_cast<char>(lower_ascii(static_cast<unsigned char>(c)));
  return f;
}

// The names of the directory last looked through for a name in any case, kept up to
// date by inotify: creating many new files in one directory reads it once, not once per
// file. The kernel queues the event of every change before the change returns, so the
// names are those on disk whoever made the change. The listing is read again when the
// directory is another one, when it has been removed or moved, when events were lost,
// and when its change time moved without any event (a file system inotify does not
// see). Without inotify every look reads the directory.
class DirectoryNames {
 public:
  // The least name in dir that differs from base only in case, or "".
  std::string find(const std::string& dir, const std::string& base) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string path = dir.empty() ? "." : dir;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !watching(path, st)) return scan(dir, base);
    auto [from, to] = names_.equal_range(folded(base));
    const std::string* best = nullptr;
    for (auto it = from; it != to; ++it)
      if (!best || it->second < *best) best = &it->second;
    return best ? *best : std::string();
  }

 private:
  static std::string scan(const std::string& dir, const std::string& base) {
    std::string best;
    for_each_entry(dir, [&](const std::string& n) {
      if (same_ignoring_case(n, base) && (best.empty() || n < best)) best = n;
    });
    return best;
  }

  // Whether names_ holds the names of the directory at path, read again if need be.
  bool watching(const std::string& path, const struct stat& st) {
#ifdef __EMSCRIPTEN__
    (void)path, (void)st;
    return false;  // the browser's file system has no inotify: every look reads the directory
#else
    if (fd_ == -2) fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    const bool changed = st.st_ctim.tv_sec != ctime_.tv_sec || st.st_ctim.tv_nsec != ctime_.tv_nsec ||
                         st.st_mtim.tv_sec != mtime_.tv_sec || st.st_mtim.tv_nsec != mtime_.tv_nsec;
    if (valid_ && (!apply_events() || st.st_dev != dev_ || st.st_ino != ino_ || (changed && !had_events_)))
      valid_ = false;
    ctime_ = st.st_ctim;
    mtime_ = st.st_mtim;
    if (valid_) return true;
    if (wd_ >= 0) ::inotify_rm_watch(fd_, wd_);
    names_.clear();
    // watched before it is read: a change while it is read comes as an event too
    wd_ = ::inotify_add_watch(fd_, path.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (wd_ < 0) return false;
    for_each_entry(path, [&](const std::string& n) { add(n); });
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    valid_ = true;
    return true;
#endif
  }

  // Applies the queued events to names_; false when they cannot be followed.
  bool apply_events() {
    alignas(inotify_event) char buf[4096];
    bool ok = true;
    had_events_ = false;
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return ok && !(n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->mask & IN_Q_OVERFLOW) ok = false;
        if (e->wd != wd_) continue;
        had_events_ = true;
        const std::string_view name = e->len ? std::string_view(e->name) : std::string_view();
        if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) ok = false;
        else if (e->mask & (IN_CREATE | IN_MOVED_TO)) add(name);
        else if (e->mask & (IN_DELETE | IN_MOVED_FROM)) remove(name);
      }
    }
  }

  // A name of the directory, once however often it is reported.
  void add(std::string_view name) {
    std::string key = folded(name);
    auto [from, to] = names_.equal_range(key);
    for (auto it = from; it != to; ++it)
      if (it->second == name) return;
    names_.emplace(std::move(key), std::string(name));
  }

  void remove(std::string_view name) {
    auto [from, to] = names_.equal_range(folded(name));
    for (auto it = from; it != to; ++it)
      if (it->second == name) {
        names_.erase(it);
        return;
      }
  }

  std::mutex mutex_;
  int fd_ = -2;  // -2: not opened yet; -1: inotify not available
  int wd_ = -1;
  bool valid_ = false, had_events_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  struct timespec ctime_{}, mtime_{};
  std::unordered_multimap<std::string, std::string> names_;  // by the name in lower case
};

DirectoryNames directory_names;

}  // namespace

std::string name_ignoring_case(const std::string& dir, const std::string& base) {
  return directory_names.find(dir, base);
}

}  // namespace tola
