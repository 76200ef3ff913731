// The channels of OPEN: sequential files read and written in chunks, random-access
// records, and the devices SCRN: and LPT1:.
#include "tcode/channels.h"

#include <stdio.h>

#include <algorithm>
#include <cstring>
#include <cctype>

#include "console/cp437.h"
#include "console/devices.h"
#include "console/failure.h"
#include "tcode/errors.h"

namespace tola::tcode {

namespace {

// Sequential files go to and from the disk in chunks of this size.
constexpr std::size_t chunk = 64 * 1024;
// The longest line or item a read returns: the longest string.
constexpr std::size_t max_item = 32767;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

RecordFile::Mode file_mode(Channel::Mode mode) {
  switch (mode) {
    case Channel::Mode::Input: return RecordFile::Mode::read;
    case Channel::Mode::Output: return RecordFile::Mode::replace;
    case Channel::Mode::Append: return RecordFile::Mode::append;
    case Channel::Mode::Random: return RecordFile::Mode::update;
  }
  return RecordFile::Mode::read;
}

// The replacements not made yet, read by make_pending_replacements. The table changes
// only while the program runs, never while it waits on the console, when a signal
// handler may read it.
struct PendingReplacement {
  const Channel* channel;
  const char* temp;
  const char* target;
};
constexpr std::size_t max_pending = 256;
PendingReplacement pending[max_pending];
std::size_t pending_count = 0;

}  // namespace

void make_pending_replacements() noexcept {
  for (std::size_t i = 0; i < pending_count; ++i) ::rename(pending[i].temp, pending[i].target);
  pending_count = 0;
}

void Channel::unregister_replacement() {
  for (std::size_t i = 0; i < pending_count; ++i) {
    if (pending[i].channel != this) continue;
    pending[i] = pending[--pending_count];
    break;
  }
  replace_temp_.clear();
  replace_target_.clear();
}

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
  file_.emplace(name, file_mode(mode));
  path_ = file_->path();
  if (!file_->temp_path().empty() && pending_count < max_pending) {
    replace_temp_ = file_->temp_path();
    replace_target_ = file_->replaced_path();
    pending[pending_count++] = {this, replace_temp_.c_str(), replace_target_.c_str()};
  }
  if (mode == Mode::Append) out_offset_ = file_->size();
  if (mode == Mode::Random) buffer_.assign(static_cast<std::size_t>(record_length_), '\0');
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
    unregister_replacement();
    try {
      flush_output();
    } catch (...) {
      RecordFile f = std::move(*file_);
      file_.reset();  // the channel is closed all the same, the old file kept
      f.discard();
      throw;
    }
    RecordFile f = std::move(*file_);
    file_.reset();
    if (failed_) f.discard();  // the error was the program's already; the old file stays
    else f.close();
  }
}

void Channel::flush() { flush_output(); }

void Channel::flush_output() {
  if (out_.empty() || !file_) return;
  if (failed_) fail(failed_, path_, FailureContext::writing_file);
  try {
    file_->write(out_offset_, out_);
  } catch (const Failure& f) {
    if (!file_->temp_path().empty()) {
      // the new file is incomplete: it never takes the old one's place
      failed_ = f.code();
      out_.clear();
      unregister_replacement();
    }
    throw;
  }
  out_offset_ += out_.size();
  out_.clear();
}

void Channel::write(std::string_view text) {
  if (mode_ != Mode::Output && mode_ != Mode::Append) raise(err::bad_file_mode);
  for (char c : text) {
    if (c == '\r') column_ = 1;
    else ++column_;
  }
  if (device_ == Device::Screen) { console_.write(text); return; }
  if (device_ == Device::Printer) { printer_->write(text); return; }
  if (failed_) fail(failed_, path_, FailureContext::writing_file);
  std::size_t before = out_.size();
  cp437_append_utf8(out_, text);
  bytes_written_ += static_cast<long>(out_.size() - before);
  if (out_.size() >= chunk) flush_output();
}

void Channel::end_line() {
  if (mode_ != Mode::Output && mode_ != Mode::Append) raise(err::bad_file_mode);
  column_ = 1;
  if (device_ == Device::Screen) { console_.write("\r"); return; }
  if (device_ == Device::Printer) { printer_->write("\r\n"); return; }
  if (failed_) fail(failed_, path_, FailureContext::writing_file);
  out_ += "\r\n";
  bytes_written_ += 2;
  if (out_.size() >= chunk) flush_output();
}

bool Channel::fill_input() {
  in_start_ += in_.size();
  in_.resize(chunk);
  in_.resize(file_->read(in_start_, in_.data(), chunk));
  in_pos_ = 0;
  return !in_.empty();
}

// Reads the next piece of the file: a physical line (any line end), decoded to CP437,
// with CR LF after it when it had a line end on disk. A line longer than a chunk comes
// in pieces of about a chunk each (cut between characters, no CR LF after them), so no
// reader ever holds more than a chunk of a line that never ends (/dev/zero).
namespace {

// The first of a or b in [begin, end), or end: memchr for each, the second only up to the first.
const char* first_of(const char* begin, const char* end, char a, char b) {
  const void* x = std::memchr(begin, a, static_cast<std::size_t>(end - begin));
  const char* stop = x ? static_cast<const char*>(x) : end;
  const void* y = std::memchr(begin, b, static_cast<std::size_t>(stop - begin));
  return y ? static_cast<const char*>(y) : stop;
}

// Where the line starting at begin ends (its CR or LF), or end.
const char* line_end(const char* begin, const char* end) { return first_of(begin, end, '\n', '\r'); }

}  // namespace

bool Channel::fill_line() {
  while (!input_done_ && file_) {
    std::string raw;
    bool cut = false;
    for (;;) {
      if (in_pos_ >= in_.size() && !fill_input()) break;
      const std::size_t room = chunk - raw.size();
      const std::size_t avail = std::min(in_.size() - in_pos_, room);
      const char* begin = in_.data() + in_pos_;
      const char* end = line_end(begin, begin + avail);
      if (end == begin + avail) {
        raw.append(begin, avail);
        in_pos_ += avail;
        if (raw.size() < chunk) continue;
        cut = true;
        // a piece of a long line: give back the bytes of a character cut in two
        std::size_t keep = raw.size(), back = 0;
        while (back < 3 && keep > back && (static_cast<unsigned char>(raw[keep - back - 1]) & 0xC0) == 0x80) ++back;
        if (back < keep && static_cast<unsigned char>(raw[keep - back - 1]) >= 0xC0) {
          raw.resize(keep - back - 1);
          unread(keep - raw.size());
        }
        break;
      }
      // the line ends in this chunk: decoded into line_, straight from the chunk when it
      // all lies there (line_ keeps its room from line to line)
      const std::string_view piece(begin, static_cast<std::size_t>(end - begin));
      line_.clear();
      if (raw.empty()) {
        decode_disk_line_into(line_, piece);
      } else {
        raw.append(piece);
        decode_disk_line_into(line_, raw);
      }
      line_ += "\r\n";
      pos_ = 0;
      in_pos_ += piece.size() + 1;
      if (*end == '\r' && (in_pos_ < in_.size() || fill_input()) && in_[in_pos_] == '\n') ++in_pos_;
      return true;
    }
    if (raw.empty()) {
      input_done_ = true;
      return false;
    }
    if (raw.back() == '\x1a' && !cut) raw.pop_back();  // DOS end mark
    line_ = decode_disk_line(raw);
    pos_ = 0;
    if (!line_.empty()) return true;
  }
  return false;
}

// Puts the last n bytes taken from the chunk back (n is never more than a character).
void Channel::unread(std::size_t n) {
  if (n <= in_pos_) {
    in_pos_ -= n;
    return;
  }
  // they came from the chunk before: read again from there
  const std::uint64_t from = in_start_ + in_pos_ - n;
  in_start_ = from;
  in_.clear();
  fill_input();
  in_start_ = from;
}

bool Channel::at_end() {
  if (mode_ != Mode::Input) raise(err::bad_file_mode);
  return pos_ >= line_.size() && !fill_line();
}

int Channel::read_char() {
  if (at_end()) return -1;
  return static_cast<unsigned char>(line_[pos_++]);
}

// LINE INPUT #: up to the line end, at most the longest string; the rest of a longer
// line is what the next read gets.
std::string Channel::read_line() {
  if (at_end()) raise(err::input_past_end);
  std::string s;
  for (;;) {
    const std::size_t cr = std::min(line_.find('\r', pos_), line_.size());
    const std::size_t take = std::min(cr - pos_, max_item - s.size());
    s.append(line_, pos_, take);
    pos_ += take;
    if (pos_ == cr && cr < line_.size()) {
      pos_ = line_.size();  // the CR LF that ends the line
      return s;
    }
    if (s.size() == max_item || !fill_line()) return s;
  }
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
  // an item is at most the longest string; the rest of a longer one is the next item
  if (string_item && line_[pos_] == '"') {
    ++pos_;
    while (s.size() < max_item) {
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
  while (s.size() < max_item) {
    if (pos_ >= line_.size()) {
      // a piece of a long line goes on in the next one; a line end stops at '\r'
      if (!fill_line()) break;
      continue;
    }
    // the item's characters up to a comma, the line end (or a blank, for a number) at once
    const char* begin = line_.data() + pos_;
    const char* stop = begin + std::min(line_.size() - pos_, max_item - s.size());
    const char* end = string_item
                          ? first_of(begin, stop, ',', '\r')
                          : std::find_if(begin, stop, [](char c) { return c == ',' || c == '\r' || c == ' ' || c == '\t'; });
    s.append(begin, static_cast<std::size_t>(end - begin));
    pos_ += static_cast<std::size_t>(end - begin);
    if (end != stop) break;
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
  file_->write(static_cast<std::uint64_t>(record - 1) * static_cast<std::uint64_t>(record_length_), buffer_);
  record_ = record;
}

void Channel::get(long record) {
  if (mode_ != Mode::Random) raise(err::bad_file_mode);
  if (record == 0) record = record_ + 1;
  if (record < 1 || record > 16777215) raise(err::bad_record_number);
  std::size_t n = file_->read(static_cast<std::uint64_t>(record - 1) * static_cast<std::uint64_t>(record_length_),
                              buffer_.data(), buffer_.size());
  std::fill(buffer_.begin() + static_cast<long>(n), buffer_.end(), '\0');  // past the end: empty record
  record_ = record;
}

long Channel::length() {
  if (!file_) return 0;
  flush_output();
  return static_cast<long>(file_->size());
}

long Channel::location() {
  if (mode_ == Mode::Random) return record_;
  long bytes = mode_ == Mode::Input ? static_cast<long>(in_start_ + in_pos_) : bytes_written_;
  return bytes / 128;
}

bool Channel::eof() {
  if (mode_ == Mode::Random) return record_ * record_length_ >= length();
  if (mode_ != Mode::Input) raise(err::bad_file_mode);
  return at_end();
}

}  // namespace tola::tcode
