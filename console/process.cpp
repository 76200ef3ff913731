/*
 * Runs other programs without a shell and finds the ones the project needs. run_program settles
 * the words of the command, hands the terminal over through the console, and lets spawn_and_wait
 * fork, exec and wait. The searches for a program rest on find_on_path, which gives a path that
 * can be executed or nothing. editor_command only builds an argument vector, which a caller can
 * pass to run_program.
 */
#include "console/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tola {
namespace {

bool is_executable_file(const std::string& path) {
  struct stat st{};
  // A directory can pass the X_OK test too, so the check for a regular file is needed.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> split_on_blanks(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has an unspecified value; clear() makes it empty for the next word.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string directory_of_executable() {
  char buf[4096];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string exe(buf, static_cast<std::size_t>(n));
  auto slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// Like system(): while the child runs, Ctrl-C and Ctrl-\ belong to it, not to us.
struct IgnoreInteractiveSignals {
  struct sigaction old_int{}, old_quit{};
  IgnoreInteractiveSignals() {
    struct sigaction ign{};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGINT, &ign, &old_int);
    ::sigaction(SIGQUIT, &ign, &old_quit);
  }
  ~IgnoreInteractiveSignals() {
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
  }
};

// Forks and execs; the child reports a failed exec through a close-on-exec pipe.
RunResult spawn_and_wait(const std::vector<std::string>& args) {
  RunResult result;
  std::string program = args[0];
  if (program.find('/') == std::string::npos) {
    auto found = find_on_path(program);
    if (!found) return result;
    program = *found;
  }
  // The pointers borrow the strings in args, which must stay unchanged until the exec. args[0] is
  // passed as typed, while execv gets the path that was found.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return result;
  // Set before the fork, so there is no moment when Ctrl-C could end the parent while the child
  // runs. Ignored signals stay ignored across an exec, which is why the child puts back the
  // defaults.
  IgnoreInteractiveSignals ignore;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return result;
  }
  if (pid == 0) {
    ::close(report[0]);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
    ::execv(program.c_str(), argv.data());
    // Reached only when execv failed. _exit leaves without flushing stdio buffers copied from the
    // parent, which would otherwise be written twice.
    int err = errno;
    ssize_t ignored = ::write(report[1], &err, sizeof err);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  // A successful exec closes the child's write end, so the read gives 0 bytes; a failed one
  // delivers a whole int. The parent must have closed its own write end by now, or the read would
  // never see the end.
  int err = 0;
  ssize_t n;
  do n = ::read(report[0], &err, sizeof err);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  int status = 0;
  // The child is waited for even when its exec failed, so no zombie is left.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (n == static_cast<ssize_t>(sizeof err)) return result;  // exec failed
  result.started = true;
  // A child ended by signal 9 gives 137, as shells report it.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
  return result;
}

}  // namespace

std::optional<std::string> find_on_path(const std::string& program) {
  if (program.empty()) return std::nullopt;
  if (program.find('/') != std::string::npos) {
    if (is_executable_file(program)) return program;
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    std::size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // An empty entry in PATH means the current directory: "/bin::/usr/bin" tries /bin, then ".",
    // then /usr/bin.
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
    if (is_executable_file(candidate)) return candidate;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return std::nullopt;
}

RunResult run_program(Console& console, const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return {};
  std::vector<std::string> args = argv;
  // A program given as "name -options" (an $EDITOR such as "emacs -nw") is split on
  // blanks into words, unless a program of that very name exists.
  if (args[0].find_first_of(" \t") != std::string::npos && !is_executable_file(args[0]) &&
      !find_on_path(args[0])) {
    std::vector<std::string> words = split_on_blanks(args[0]);
    if (words.empty()) return {};
    // {"emacs -nw", "a.txt"} becomes {"emacs", "-nw", "a.txt"}; later arguments are not split.
    words.insert(words.end(), args.begin() + 1, args.end());
    args = std::move(words);
  }
  console.flush();
  console.suspend();
  RunResult result;
  try {
    result = spawn_and_wait(args);
  } catch (...) {
    // The console must be resumed on this path too, or an exception would leave it suspended.
    console.resume();
    throw;
  }
  console.resume();
  return result;
}

std::optional<std::string> find_tcode() {
  std::string dir = directory_of_executable();
  if (!dir.empty() && is_executable_file(dir + "/tcode")) return dir + "/tcode";
  return find_on_path("tcode");
}

std::optional<std::string> find_editor() {
  for (const char* var : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(var);
    // A value of blanks only counts as unset. The program it names is not looked up here, so a
    // wrong name shows only when it is started.
    if (value && *value && !split_on_blanks(value).empty()) return std::string(value);
  }
  for (const char* name : {"editor", "nano", "vi"})
    if (auto path = find_on_path(name)) return path;
  return std::nullopt;
}

std::vector<std::string> editor_command(const std::string& file) {
  auto editor = find_editor();
  if (!editor) return {};
  std::vector<std::string> argv = split_on_blanks(*editor);
  // An editor whose path itself contains blanks stays one word when that file is executable.
  if (argv.size() == 1 || is_executable_file(*editor)) argv = {*editor};
  argv.push_back(file);
  return argv;
}

}  // namespace tola
