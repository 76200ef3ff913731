#include "console/stream_console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/cp437.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/interrupt.h"

namespace tola {

namespace {

// Why an output failed, in the user's words; the system's own number for the rare rest.
std::string output_failure_reason(int err) {
  switch (err) {
    case ENOSPC: case EDQUOT: case EFBIG: return "disco pieno";
    case EPIPE: return "chi la leggeva l'ha chiusa";
    case EIO: return "errore di ingresso/uscita della periferica";
    case EACCES: case EPERM: return "permesso negato";
    case EROFS: return "il disco si legge soltanto";
    case EAGAIN: return "non accetta altro testo ora";
    case ENXIO: case ENODEV: return "la periferica non c'è";
    case ECONNRESET: return "la connessione è caduta";
    case EINTR: return "il programma è stato fermato";
    default: return "errore " + std::to_string(err) + " del sistema";
  }
}

}  // namespace

std::string output_failure_text(int fd, int err) {
  if (err == EBADF) return "l'uscita standard è chiusa: non si può scrivere";
  std::string where = "l'uscita";
  char link[4096];
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(proc.c_str(), link, sizeof link - 1);
  if (n > 0) where += " (" + std::string(link, static_cast<std::size_t>(n)) + ")";
  return where + " non si può scrivere: " + output_failure_reason(err);
}

void hold_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // the lowest free descriptor: fd itself, since those below it are open
    const int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) ::close(held);
  }
}

StreamConsole::StreamConsole(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

StreamConsole::~StreamConsole() {
  if (!out_ || !lost_.empty()) return;
  if (!output_.empty()) std::fwrite(output_.data(), 1, output_.size(), out_);
  std::fflush(out_);
}

namespace {
// Output is gathered up to this many bytes before it goes to the stream: one call to
// the C library per chunk rather than per write.
constexpr std::size_t out_chunk = 32768;
}  // namespace

void StreamConsole::send_output() {
  if (output_.empty()) return;
  bool over = false;
  if (output_limit_ && output_.size() > output_limit_ - sent_) {
    // the bytes up to the limit still go, but no part of a character
    const std::size_t keep = static_cast<std::size_t>(output_limit_ - sent_);
    auto continues = [&](std::size_t i) { return (static_cast<unsigned char>(output_[i]) & 0xC0) == 0x80; };
    std::size_t cut = keep;
    if (continues(cut)) {  // inside a character: back to its first byte
      while (cut > 0 && keep - cut < 3 && continues(cut - 1)) --cut;
      if (cut > 0) --cut;
    }
    output_.resize(cut);
    over = true;
  }
  if (stop_requested) [[unlikely]] {
    // stopping: an output whose reader takes nothing now is given up, never waited on
    pollfd p{::fileno(out_), POLLOUT, 0};
    if (::poll(&p, 1, 0) != 1 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      output_.clear();
      output_lost(EINTR);
    }
  }
  errno = 0;
  const std::size_t size = output_.size();
  const std::size_t n = size ? std::fwrite(output_.data(), 1, size, out_) : 0;
  output_.clear();
  sent_ += n;
  if (n != size) output_lost(errno ? errno : EIO);
  if (over) {
    std::fflush(out_);
    limit_reached_ = true;
    lost_ = "l'uscita ha raggiunto il limite di " + std::to_string(output_limit_ / 1024) + " KB";
    lost();
  }
}

void StreamConsole::lost() const {
  if (limit_reached_) throw OutputLimitReached(lost_);
  throw OutputLost(lost_);
}

void StreamConsole::output_lost(int err) {
  if (lost_.empty()) lost_ = output_failure_text(::fileno(out_), err);
  lost();
}

void StreamConsole::flush() {
  if (!out_) return;
  if (!lost_.empty()) lost();
  send_output();
  errno = 0;
  if (std::fflush(out_) != 0 || std::ferror(out_)) output_lost(errno ? errno : EIO);
}

namespace {
// A byte that goes to the output unchanged: ASCII other than CR, LF, BEL and BS.
constexpr bool is_plain_ascii(unsigned char c) { return c < 0x80 && (c > 13 || !((0x2580u >> c) & 1u)); }
}  // namespace

// Plain text: CR ends a line; LF, the bell and backspace have no place in a text.
void StreamConsole::on_write(std::string_view text) {
  if (!out_) return;
  if (!lost_.empty()) lost();
  // plain ASCII, the usual text, goes out as it stands, a line's CR as LF
  std::size_t plain_end = plain_ascii_prefix(text);
  while (plain_end < text.size() && is_plain_ascii(static_cast<unsigned char>(text[plain_end]))) ++plain_end;
  if (plain_end + 1 >= text.size() && (plain_end == text.size() || text[plain_end] == '\r')) {
    output_.append(text.data(), plain_end);
    if (plain_end < text.size()) output_ += '\n';
    if (output_.size() >= out_chunk) send_output();
    return;
  }
  std::string& out = output_;
  std::size_t start = 0;
  auto plain = [&](std::size_t end) { cp437_append_utf8(out, text.substr(start, end - start)); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n' || c == 7 || c == 8) {
      plain(i);
      if (c == '\r') out += '\n';
      start = i + 1;
    }
  }
  plain(text.size());
  if (output_.size() >= out_chunk) send_output();
}

bool StreamConsole::fill_input(int timeout_ms) {
  if (input_ended_) return false;
  const int fd = ::fileno(in_);
  if (fd < 0) {
    input_ended_ = true;
    return false;
  }
  if (timeout_ms >= 0) {
    pollfd p{fd, POLLIN, 0};
    int r;
    while ((r = ::poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) give_up_if_stopped();
    if (r == 0) return false;  // nothing yet
  }
  if (input_pos_ >= input_.size()) {
    input_.clear();
    input_pos_ = 0;
  }
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) < 0 && errno == EINTR) give_up_if_stopped();
  if (n <= 0) {
    input_ended_ = true;
    return false;
  }
  input_.append(buf, static_cast<std::size_t>(n));
  return true;
}

std::optional<Key> StreamConsole::next_buffered_key() {
  if (!pending_keys_.empty()) {
    const unsigned char c = static_cast<unsigned char>(pending_keys_.front());
    pending_keys_.erase(0, 1);
    return plain_key(c);
  }
  while (input_pos_ < input_.size()) {
    unsigned char c = static_cast<unsigned char>(input_[input_pos_]);
    if (c == '\n' && last_was_cr_) {  // CR LF is one Enter
      ++input_pos_;
      last_was_cr_ = false;
      continue;
    }
    last_was_cr_ = c == '\r';
    if (c < 0x80) {
      ++input_pos_;
      if (c == '\n' || c == '\r') return plain_key(key::enter);
      if (c == 127) return plain_key(key::backspace);
      return plain_key(c);
    }
    // A UTF-8 character: wait for the rest of it when it came split.
    std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    while (input_.size() - input_pos_ < need && fill_input(50)) {
    }
    std::size_t i = input_pos_;
    auto u = decode_utf8(input_, i);
    if (!u) {  // not UTF-8: the byte is a CP437 character as it stands
      ++input_pos_;
      return plain_key(c);
    }
    input_pos_ = i;
    if (auto cp = unicode_to_cp437(*u)) return plain_key(*cp);
    // No PC code: its substitute (A' for À, ? for €) comes instead, key by key.
    const std::string_view sub = pc_substitute(*u);
    pending_keys_.assign(sub.substr(1));
    return plain_key(static_cast<unsigned char>(sub[0]));
  }
  return std::nullopt;
}

// At the end of the input this just reports no key, whereas wait_key_for fails.
std::optional<Key> StreamConsole::poll_key() {
  flush();
  if (auto k = next_buffered_key()) return k;
  if (fill_input(0)) return next_buffered_key();
  return std::nullopt;
}

std::optional<Key> StreamConsole::wait_key_for(int timeout_ms) {
  flush();
  if (auto k = next_buffered_key()) return k;
  if (input_ended_) fail(code::input_past_end, "stdin", FailureContext::reading_file);
  // Bytes may arrive without making a key, such as the LF of a CR LF; then the wait starts again
  // with the full timeout.
  while (fill_input(timeout_ms < 0 ? 0 : timeout_ms)) {
    if (auto k = next_buffered_key()) return k;
  }
  if (input_ended_) fail(code::input_past_end, "stdin", FailureContext::reading_file);
  return std::nullopt;
}

Console::LineInput StreamConsole::input_line(int max_length) {
  flush();
  std::string raw;
  bool got_end = false;
  for (;;) {
    while (input_pos_ < input_.size()) {
      char c = input_[input_pos_];
      // A line that never ends (a device, a runaway producer) comes in pieces of at
      // most max_text_line bytes: the memory stays bounded.
      if (raw.size() >= max_text_line && c != '\n' && c != '\r') {
        got_end = true;
        break;
      }
      ++input_pos_;
      if (c == '\n' && last_was_cr_) {
        last_was_cr_ = false;
        continue;
      }
      last_was_cr_ = c == '\r';
      if (c == '\n' || c == '\r') {
        got_end = true;
        break;
      }
      raw += c;
    }
    if (got_end) break;
    if (!fill_input(-1)) break;
  }
  if (!got_end && raw.empty()) fail(code::input_past_end, "stdin", FailureContext::reading_file);
  std::string line = decode_disk_line(raw);
  if (max_length > 0 && static_cast<int>(line.size()) > max_length) line.resize(max_length);
  screen().write(line);
  screen().write("\r");
  return {line, false};
}

}  // namespace tola
