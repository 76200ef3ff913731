#include "tcode/channels.h"

#include <cerrno>

#include "console/cp437.h"
#include "console/devices.h"
#include "console/failure.h"
#include "tcode/errors.h"

namespace tola::tcode {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

[[noreturn]] void raise_errno() { raise(failure_code_from_errno(errno)); }

}  // namespace

Channel::Channel(Console& console, Mode mode, const std::string& name, int record_length)
    : console_(console), mode_(mode), record_length_(record_length) {
  if (name.empty()) raise(err::bad_file_name);
  std::string u = upper(name);
  if (u == "SCRN:" || u == "LPT1:" || u == "LPT1") {
    if (mode != Mode::Output && mode != Mode::Append) raise(err::bad_file_mode);
    device_ = u == "SCRN:" ? Device::Screen : Device::Printer;
    path_ = u;
    if (device_ == Device::Printer) printer_ = open_output(console, "LPT1:");
    return;
  }
  path_ = resolve_name(name);
  switch (mode) {
    case Mode::Input:
      file_ = std::fopen(path_.c_str(), "rb");
      break;
    case Mode::Output:
      file_ = std::fopen(path_.c_str(), "wb");
      break;
    case Mode::Append:
      file_ = std::fopen(path_.c_str(), "ab");
      break;
    case Mode::Random:
      file_ = std::fopen(path_.c_str(), "r+b");
      if (!file_ && errno == ENOENT) file_ = std::fopen(path_.c_str(), "w+b");
      buffer_.assign(static_cast<std::size_t>(record_length_), '\0');
      break;
  }
  if (!file_) raise_errno();
}

Channel::~Channel() {
  try {
    close();
  } catch (...) {
  }
}

void Channel::close() {
  if (printer_) {
    auto p = std::move(printer_);
    p->close();
  }
  if (file_) {
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0) raise(err::device_io_error);
  }
}

void Channel::write(std::string_view text) {
  if (mode_ != Mode::Output && mode_ != Mode::Append) raise(err::bad_file_mode);
  for (char c : text) {
    if (c == '\r') column_ = 1;
    else ++column_;
  }
  if (device_ == Device::Screen) { console_.write(text); return; }
  if (device_ == Device::Printer) { printer_->write(text); return; }
  std::string bytes = cp437_to_utf8(text);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) raise_errno();
  bytes_written_ += static_cast<long>(bytes.size());
}

void Channel::end_line() {
  if (mode_ != Mode::Output && mode_ != Mode::Append) raise(err::bad_file_mode);
  column_ = 1;
  if (device_ == Device::Screen) { console_.write("\r"); return; }
  if (device_ == Device::Printer) { printer_->write("\r\n"); return; }
  if (std::fwrite("\r\n", 1, 2, file_) != 2) raise_errno();
  bytes_written_ += 2;
}

// Reads the next physical line (any line end), decoded to CP437, with CR LF after it
// when it had a line end on disk.
bool Channel::fill_line() {
  if (input_done_ || !file_) return false;
  std::string raw;
  int c;
  bool ended = false;
  while ((c = std::getc(file_)) != EOF) {
    ++bytes_read_;
    if (c == '\n') { ended = true; break; }
    if (c == '\r') {
      int d = std::getc(file_);
      if (d == '\n') ++bytes_read_;
      else if (d != EOF) std::ungetc(d, file_);
      ended = true;
      break;
    }
    raw += static_cast<char>(c);
  }
  if (c == EOF && raw.empty() && !ended) {
    input_done_ = true;
    return false;
  }
  if (!raw.empty() && raw.back() == '\x1a' && !ended) raw.pop_back();  // DOS end mark
  line_ = decode_disk_line(raw);
  if (ended) line_ += "\r\n";
  pos_ = 0;
  return !line_.empty() || fill_line();
}

bool Channel::at_end() {
  if (mode_ != Mode::Input) raise(err::bad_file_mode);
  return pos_ >= line_.size() && !fill_line();
}

int Channel::read_char() {
  if (at_end()) return -1;
  return static_cast<unsigned char>(line_[pos_++]);
}

std::string Channel::read_line() {
  if (at_end()) raise(err::input_past_end);
  std::string s;
  while (pos_ < line_.size()) {
    char c = line_[pos_];
    if (c == '\r') {
      pos_ = line_.size();  // the CR LF that ends the line
      break;
    }
    s += c;
    ++pos_;
  }
  return s;
}

std::string Channel::read_item(bool string_item) {
  // blanks and line ends before an item are skipped
  for (;;) {
    if (at_end()) raise(err::input_past_end);
    char c = line_[pos_];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') { ++pos_; continue; }
    break;
  }
  std::string s;
  auto finish_item = [&] {
    // skip to the comma or line end after the item
    while (pos_ < line_.size()) {
      char c = line_[pos_];
      if (c == ',') { ++pos_; return; }
      if (c == '\r') { pos_ += 1; if (pos_ < line_.size() && line_[pos_] == '\n') ++pos_; return; }
      if (c != ' ' && c != '\t') return;
      ++pos_;
    }
  };
  if (string_item && line_[pos_] == '"') {
    ++pos_;
    for (;;) {
      if (pos_ >= line_.size()) {
        if (!fill_line()) break;
        continue;
      }
      char c = line_[pos_++];
      if (c == '"') break;
      s += c;
    }
    finish_item();
    return s;
  }
  while (pos_ < line_.size()) {
    char c = line_[pos_];
    if (c == ',' || c == '\r' || (!string_item && (c == ' ' || c == '\t'))) break;
    s += c;
    ++pos_;
  }
  if (string_item)
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  finish_item();
  return s;
}

void Channel::put(long record) {
  if (mode_ != Mode::Random) raise(err::bad_file_mode);
  if (record == 0) record = record_ + 1;
  if (record < 1 || record > 16777215) raise(err::bad_record_number);
  if (std::fseek(file_, (record - 1) * record_length_, SEEK_SET) != 0) raise_errno();
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) raise_errno();
  std::fflush(file_);
  record_ = record;
}

void Channel::get(long record) {
  if (mode_ != Mode::Random) raise(err::bad_file_mode);
  if (record == 0) record = record_ + 1;
  if (record < 1 || record > 16777215) raise(err::bad_record_number);
  std::fflush(file_);
  if (std::fseek(file_, (record - 1) * record_length_, SEEK_SET) != 0) raise_errno();
  std::size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  std::fill(buffer_.begin() + static_cast<long>(n), buffer_.end(), '\0');  // past the end: empty record
  record_ = record;
}

long Channel::length() {
  if (!file_) return 0;
  std::fflush(file_);
  long here = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  long size = std::ftell(file_);
  std::fseek(file_, here, SEEK_SET);
  return size;
}

long Channel::location() {
  if (mode_ == Mode::Random) return record_;
  long bytes = mode_ == Mode::Input ? bytes_read_ : bytes_written_;
  return bytes / 128;
}

bool Channel::eof() {
  if (mode_ == Mode::Random) return record_ * record_length_ >= length();
  if (mode_ != Mode::Input) raise(err::bad_file_mode);
  return at_end();
}

}  // namespace tola::tcode
