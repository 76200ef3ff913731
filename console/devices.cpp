#include "console/devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "console/cp437.h"
#include "console/directory_names.h"
#include "console/failure.h"
#include "console/interrupt.h"
#include "console/process.h"
#ifdef __EMSCRIPTEN__
#include "console/web_console.h"
#endif

namespace tola {
namespace {

class ScreenWriter : public TextWriter {
 public:
  explicit ScreenWriter(Console& console) : console_(console) {}
  void write(std::string_view text) override { console_.write(text); }
  void close() override { console_.flush(); }

 private:
  Console& console_;
};

// Collects the printout and hands it to the spooler on close(). Dropped without
// close() (a failure while printing), nothing is printed. The spooler is looked for
// when the device is opened, so a missing printer stops a tool before its work.
class PrinterWriter : public TextWriter {
 public:
  PrinterWriter() : lp_(spooler()) {}
  void write(std::string_view text) override { text_.append(text); }
  void close() override {
    std::string text = std::move(text_);
    text_.clear();
    print(text);
  }

 private:
  static std::string spooler() {
#ifdef __EMSCRIPTEN__
    return {};  // the page's printer: the printout is offered as a download
#endif
    auto lp = find_on_path("lp");
    if (!lp) fail(code::device_unavailable, "LPT1:", FailureContext::device, reason_no_spooler);
    return *lp;
  }

  void print(const std::string& cp437) const {

    // The spooler reads the text from an unlinked temporary file: no pipe, so no
    // SIGPIPE if lp ends early. Its messages must not reach the screen.
    std::string out;
    out.reserve(cp437.size());
    std::string plain = cp437_to_utf8(cp437);
    for (std::size_t i = 0; i < plain.size(); ++i) {
      char c = plain[i];
      if (c == '\r') {
        out += '\n';
        if (i + 1 < plain.size() && plain[i + 1] == '\n') ++i;
      } else {
        out += c;
      }
    }
#ifdef __EMSCRIPTEN__
    offer_download("STAMPA.TXT", out);
    return;
#endif
    char tmpl[] = "/tmp/tola-print-XXXXXX";
    int fd = ::mkstemp(tmpl);
    if (fd < 0) fail(failure_code_from_errno(errno), "LPT1:", FailureContext::device);
    ::unlink(tmpl);
    for (std::size_t done = 0; done < out.size();) {
      ssize_t n = ::write(fd, out.data() + done, out.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        fail(failure_code_from_errno(err), "LPT1:", FailureContext::device);
      }
      done += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);

    pid_t pid = ::fork();
    if (pid < 0) {
      ::close(fd);
      fail(code::device_unavailable, "LPT1:", FailureContext::device);
    }
    if (pid == 0) {
      ::dup2(fd, 0);
      int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      const char* argv[] = {"lp", "-s", nullptr};
      ::execv(lp_.c_str(), const_cast<char* const*>(argv));
      ::_exit(127);
    }
    ::close(fd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) fail(code::device_io_error, "LPT1:", FailureContext::device);
      give_up_if_stopped();  // a spooler that never ends does not hold a stop
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      fail(code::device_io_error, "LPT1:", FailureContext::device);
  }

  std::string lp_;  // the spooler's path
  std::string text_;
};

}  // namespace

bool is_screen_device(const std::string& name) { return same_ignoring_case(name, "SCRN:"); }
bool is_printer_device(const std::string& name) { return same_ignoring_case(name, "LPT1:"); }

std::optional<std::string> device_names_file(const std::string& device, const std::vector<std::string>& files) {
  if (device.empty() || is_screen_device(device) || is_printer_device(device)) return std::nullopt;
  // The device is a name on disk already, as open_output takes it.
  for (const std::string& file : files)
    if (same_file(device, file)) return file;
  return std::nullopt;
}

namespace {

bool is_work_file_name(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string ext = name.substr(dot);
  for (const char* kept : {".T", ".INC", ".RIR", ".BAS"})
    if (same_ignoring_case(ext, kept)) return true;
  return false;
}

}  // namespace

std::optional<std::string> device_names_work_file(const std::string& device) {
  if (device.empty() || is_screen_device(device) || is_printer_device(device)) return std::nullopt;
  const std::string found = resolve_name(device);
  struct stat st{};
  if (::stat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (is_work_file_name(found)) return found;
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::canonical(found, ec);
  if (!ec && is_work_file_name(target.string())) return target.filename().string();
  return std::nullopt;
}

bool device_replaces_file(const std::string& device) {
  if (device.empty() || is_screen_device(device) || is_printer_device(device)) return false;
  struct stat st{};
  return ::stat(resolve_name(device).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> device_names_kept_file(const std::string& device, const std::vector<std::string>& files) {
  if (auto file = device_names_file(device, files)) return file;
  return device_names_work_file(device);
}

std::string refused_device_text(const std::string& device, const std::string& file) {
  return "Uscita rifiutata: " + decode_disk_line(device) + " \x8a il file " + decode_disk_line(file) +
         ", che andrebbe perso. Scegliere un altro nome.";
}

std::unique_ptr<TextWriter> open_output(Console& console, const std::string& name, FileWriter::Mode mode) {
  if (is_screen_device(name)) return std::make_unique<ScreenWriter>(console);
  if (is_printer_device(name)) return std::make_unique<PrinterWriter>();
  // A regular file (or a new one) is written beside and takes the old one's place; a
  // device or a FIFO named as the listing (/dev/null, a terminal) is written in place:
  // a rename would replace the device itself.
  struct stat st{};
  const bool in_place = ::stat(resolve_name(name).c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  return std::make_unique<FileWriter>(name, mode, !in_place);
}

}  // namespace tola
