// Text files: TextReader and FileWriter, and whole files read at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "console/cp437.h"
#include "console/failure.h"
#include "console/file_paths.h"
#include "console/files.h"
#include "console/temp_files.h"

namespace tola {

using namespace file_detail;

namespace {

constexpr std::size_t read_chunk = 64 * 1024;

// The file of a DOS name opened for reading: its descriptor. Opened without waiting
// (a FIFO would block until a writer comes), then checked: only a regular file is
// read where a file is expected.
int open_regular_file(const std::string& name) {
  const std::string path = resolve_name(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail_errno(name, FailureContext::opening_file);  // ENOTDIR: path not found
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(code::path_access_error, name, FailureContext::opening_file,
         S_ISDIR(st.st_mode) ? reason_is_a_folder : reason_not_a_regular_file);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool is_terminal_stream(std::FILE* stream) { return stream && ::isatty(::fileno(stream)) == 1; }

// ---- TextReader ----

TextReader::TextReader(const std::string& name, std::size_t max_line) : name_(name), max_line_(max_line) {
  const int fd = open_regular_file(name);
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

FileWriter::FileWriter(std::FILE* adopted, std::string name)
    : name_(std::move(name)), file_(adopted), atomic_(false) {}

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

std::string read_whole_file(const std::string& name) {
  const int fd = open_regular_file(name);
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
