#include "console/directory_names.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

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

// The hash of a name without its case (FNV-1a over the letters in lower case).
std::uint64_t folded_hash(std::string_view name) {
  std::uint64_t h = 14695981039346656037u;
  for (char c : name) h = (h ^ lower_ascii(static_cast<unsigned char>(c))) * 1099511628211u;
  return h;
}

// The names of a directory, found by the name in any case: a flat table of slots (open
// addressing, probed linearly) over the names, so that adding a name costs no more than
// the copy of it. A removed name leaves its slot taken until the next rebuild.
class NameSet {
 public:
  void clear() {
    entries_.clear();
    slots_.clear();
    removed_ = 0;
  }
  // Each name once, however often it is reported.
  void add(std::string_view name) {
    const std::uint64_t h = folded_hash(name);
    if (!slots_.empty())
      for (std::size_t i = h & mask(); slots_[i] != 0; i = (i + 1) & mask()) {
        const Entry& e = entries_[slots_[i] - 1];
        if (e.live && e.hash == h && e.name == name) return;
      }
    if ((entries_.size() + 1) * 2 > slots_.size()) rebuild();
    entries_.push_back({h, std::string(name), true});
    place(entries_.size() - 1);
  }
  void remove(std::string_view name) {
    if (slots_.empty()) return;
    const std::uint64_t h = folded_hash(name);
    for (std::size_t i = h & mask(); slots_[i] != 0; i = (i + 1) & mask()) {
      Entry& e = entries_[slots_[i] - 1];
      if (e.live && e.hash == h && e.name == name) {
        e.live = false;
        e.name = std::string();
        ++removed_;
        return;
      }
    }
  }
  // Calls f with every name that differs from base only in case.
  template <typename F>
  void each_ignoring_case(std::string_view base, F f) const {
    if (slots_.empty()) return;
    const std::uint64_t h = folded_hash(base);
    for (std::size_t i = h & mask(); slots_[i] != 0; i = (i + 1) & mask()) {
      const Entry& e = entries_[slots_[i] - 1];
      if (e.live && e.hash == h && same_ignoring_case(e.name, base)) f(e.name);
    }
  }

 private:
  struct Entry {
    std::uint64_t hash;
    std::string name;
    bool live;
  };
  std::size_t mask() const { return slots_.size() - 1; }
  void place(std::size_t entry) {
    std::size_t i = entries_[entry].hash & mask();
    while (slots_[i] != 0) i = (i + 1) & mask();
    slots_[i] = static_cast<std::uint32_t>(entry + 1);
  }
  // The removed names dropped, the slots twice as many as the names at least.
  void rebuild() {
    if (removed_ != 0) {
      std::erase_if(entries_, [](const Entry& e) { return !e.live; });
      removed_ = 0;
    }
    std::size_t n = 64;
    while (n < (entries_.size() + 1) * 4) n *= 2;
    slots_.assign(n, 0);
    for (std::size_t e = 0; e < entries_.size(); ++e) place(e);
  }

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // an entry's index + 1; 0: free
  std::size_t removed_ = 0;
};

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
    const std::string* best = nullptr;
    names_.each_ignoring_case(base, [&](const std::string& n) {
      if (!best || n < *best) best = &n;
    });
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
      // room left for the longest event: the queue was empty, no second read needed
      if (static_cast<std::size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buf) return ok;
    }
  }

  void add(std::string_view name) { names_.add(name); }
  void remove(std::string_view name) { names_.remove(name); }

  std::mutex mutex_;
  int fd_ = -2;  // -2: not opened yet; -1: inotify not available
  int wd_ = -1;
  bool valid_ = false, had_events_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  struct timespec ctime_{}, mtime_{};
  NameSet names_;
};

// One per thread: the threads of a grader look in folders of their own at the same time,
// and with one listing they would wait on one another and read their folders again.
thread_local DirectoryNames directory_names;

}  // namespace

std::string name_ignoring_case(const std::string& dir, const std::string& base) {
  return directory_names.find(dir, base);
}

}  // namespace tola
