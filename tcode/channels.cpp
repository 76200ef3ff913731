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

// Letters in upper case: ASCII only, which is all that device names and modes are
// compared with.
char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string s) {
  for (char& c : s) c = upper_ascii(c);
  return s;
}

// SCRN:, LPT1: or LPT1 in any case.
bool is_device_name(std::string_view name) {
  if (name.size() < 4 || name.size() > 5) return false;
  char u[5];
  for (std::size_t i = 0; i < name.size(); ++i) u[i] = upper_ascii(name[i]);
  const std::string_view v(u, name.size());
  return v == "SCRN:" || v == "LPT1:" || v == "LPT1";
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
}

Channel::Channel(Console& console, Mode mode, const std::string& name, int record_length, RecordFile::Reach reach)
    : console_(console), mode_(mode), record_length_(record_length) {
  if (name.empty()) raise(err::bad_file_name);
  if (is_device_name(name)) {
    const std::string u = upper(name);
    if (mode != Mode::Output && mode != Mode::Append) raise(err::bad_file_mode);
    device_ = u == "SCRN:" ? Device::Screen : Device::Printer;
    path_ = u;
    if (device_ == Device::Printer) printer_ = open_output(console, "LPT1:");
    return;
  }
  file_.emplace(name, file_mode(mode), reach);
  path_ = file_->path();
  if (!file_->temp_path().empty() && pending_count < max_pending) {
    // the names as the file holds them: they stay where they are until it is closed,
    // which takes the entry out first
    pending[pending_count++] = {this, file_->temp_path().c_str(), file_->replaced_path().c_str()};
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
    // the channel is closed whatever happens (file_ reset on every way out)
    try {
      flush_output();
    } catch (...) {
      file_->discard();  // the old file kept
      file_.reset();
      throw;
    }
    try {
      if (failed_) file_->discard();  // the error was the program's already; the old file stays
      else file_->close();
    } catch (...) {
      file_.reset();
      throw;
    }
    file_.reset();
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
  // the column after the text: from its last CR, if it has one
  if (text.empty() || !std::memchr(text.data(), '\r', text.size())) {
    column_ += static_cast<int>(text.size());
  } else {
    std::size_t cr = text.size();
    while (text[--cr] != '\r') {
    }
    column_ = 1 + static_cast<int>(text.size() - cr - 1);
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

// The next line in one look: an ASCII line (no control code) ending CR LF that lies
// whole in the chunk is read where it stands, the first byte that is no plain ASCII
// being its line end; any other goes through fill_line_decoded.
bool Channel::fill_line() {
  if (in_pos_ < in_.size() && !input_done_ && file_) {
    const char* begin = in_.data() + in_pos_;
    const std::size_t avail = in_.size() - in_pos_;
    const std::size_t n = plain_ascii_prefix({begin, avail});
    if (n + 1 < avail && begin[n] == '\r' && begin[n + 1] == '\n') {
      lp_ = begin;
      lend_ = n;
      lsize_ = n + 2;
      pos_ = 0;
      in_pos_ += n + 2;
      return true;
    }
  }
  return fill_line_decoded();
}

bool Channel::fill_line_decoded() {
  auto take_line = [this](bool ended) {
    lp_ = line_.data();
    lsize_ = line_.size();
    lend_ = ended ? lsize_ - 2 : lsize_;
    pos_ = 0;
  };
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
      take_line(true);
      in_pos_ += piece.size() + 1;
      if (*end == '\r' && (in_pos_ < in_.size() || fill_input()) && in_[in_pos_] == '\n') ++in_pos_;
      return true;
    }
    if (raw.empty()) {
      input_done_ = true;
      lsize_ = lend_ = pos_ = 0;
      return false;
    }
    if (raw.back() == '\x1a' && !cut) raw.pop_back();  // DOS end mark
    line_.clear();
    decode_disk_line_into(line_, raw);
    take_line(false);
    if (lsize_ != 0) return true;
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
  return pos_ >= lsize_ && !fill_line();
}

int Channel::read_char() {
  if (at_end()) return -1;
  return static_cast<unsigned char>(lp_[pos_++]);
}

// LINE INPUT #: up to the line end, at most the longest string; the rest of a longer
// line is what the next read gets. A line read whole is a view of it; one that comes
// in pieces (or after a CR read alone) is gathered in item_.
std::string_view Channel::read_line() {
  if (at_end()) raise(err::input_past_end);
  bool gathered = false;
  for (;;) {
    // the CR of the line end, unless it has been read already
    const std::size_t cr = pos_ <= lend_ ? lend_ : lsize_;
    const std::size_t take = std::min(cr - pos_, max_item - (gathered ? item_.size() : 0));
    const std::string_view got(lp_ + pos_, take);
    pos_ += take;
    if (pos_ == cr && cr < lsize_) {
      pos_ = lsize_;  // the CR LF that ends the line
      if (!gathered) return got;
      item_.append(got);
      return item_;
    }
    if (!gathered) item_.clear();
    gathered = true;
    item_.append(got);
    if (item_.size() == max_item || !fill_line()) return item_;
  }
}

// After an item: up to the comma or the line end that follows it, which goes with it.
void Channel::finish_item() {
  while (pos_ < lsize_) {
    const char c = lp_[pos_];
    if (c == ',') { ++pos_; return; }
    if (c == '\r') { pos_ += 1; if (pos_ < lsize_ && lp_[pos_] == '\n') ++pos_; return; }
    if (c != ' ' && c != '\t') return;
    ++pos_;
  }
}

std::string_view Channel::read_item(bool string_item) {
  // blanks and line ends before an item are skipped
  for (;;) {
    if (at_end()) raise(err::input_past_end);
    const char c = lp_[pos_];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') { ++pos_; continue; }
    break;
  }
  // an item is at most the longest string; the rest of a longer one is the next item
  if (string_item && lp_[pos_] == '"') {
    ++pos_;
    // the closing quote in this line: the item is a view of it
    const std::size_t n = std::min(lsize_ - pos_, max_item);
    if (const void* q = std::memchr(lp_ + pos_, '"', n)) {
      const std::string_view got(lp_ + pos_, static_cast<std::size_t>(static_cast<const char*>(q) - (lp_ + pos_)));
      pos_ += got.size() + 1;
      finish_item();
      return got;
    }
    // else it goes on over the line ends, which are part of it
    item_.clear();
    while (item_.size() < max_item) {
      if (pos_ >= lsize_) {
        if (!fill_line()) break;
        continue;
      }
      const char c = lp_[pos_++];
      if (c == '"') break;
      item_ += c;
    }
    finish_item();
    return item_;
  }
  // The item's characters up to a comma, the line end (or a blank, for a number): a
  // view of the line, unless a piece of a long line ends before the item does.
  std::string_view got;
  bool gathered = false;
  for (;;) {
    const std::size_t have = gathered ? item_.size() : 0;
    const char* begin = lp_ + pos_;
    const char* stop = begin + std::min(lsize_ - pos_, max_item - have);
    const char* end;
    if (string_item) {
      // the first comma before the line's CR (its only one), else that CR
      const char* limit = std::max(begin, std::min(stop, lp_ + lend_));
      const void* comma = std::memchr(begin, ',', static_cast<std::size_t>(limit - begin));
      end = comma ? static_cast<const char*>(comma) : limit;
    } else {
      end = std::find_if(begin, stop, [](char c) { return c == ',' || c == '\r' || c == ' ' || c == '\t'; });
    }
    const std::string_view piece(begin, static_cast<std::size_t>(end - begin));
    pos_ += piece.size();
    if (!gathered && end != stop) {
      got = piece;
      break;
    }
    if (!gathered) item_.clear();
    gathered = true;
    item_.append(piece);
    if (end != stop || item_.size() >= max_item) break;
    // a piece of a long line goes on in the next one; a line end stops at '\r'
    if (pos_ >= lsize_ && !fill_line()) break;
  }
  if (gathered) got = item_;
  if (string_item)
    while (!got.empty() && (got.back() == ' ' || got.back() == '\t')) got.remove_suffix(1);
  finish_item();
  return got;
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
