// Files opened by a T-Code program: sequential text files (input, output, append),
// random-access files of fixed-length records, and the devices SCRN: and LPT1:.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/files.h"
#include "console/record_file.h"

namespace tola::tcode {

// For a stop signal that ends the process while the program waits on the console (its
// files flushed): every file opened "O" in place of an old one takes its place now.
// Only rename(2): safe in a signal handler.
void make_pending_replacements() noexcept;

class Channel {
 public:
  enum class Mode { Input, Output, Append, Random };

  // Opens name in mode; failures raise the dialect's error (53 not found, ...). reach:
  // what kind of file may be opened (a confined program: only plain files of one name).
  Channel(Console& console, Mode mode, const std::string& name, int record_length,
          RecordFile::Reach reach = RecordFile::Reach::any);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  Mode mode() const { return mode_; }
  const std::string& path() const { return path_; }
  bool is_device() const { return device_ != Device::None; }
  void close();
  // The output written so far goes to the file. A file opened "O" over an existing one
  // is written beside it and takes its place when the channel is closed; after a write
  // to it failed, every later write fails the same way and the close keeps the old file.
  void flush();

  // Sequential output: CP437 text, stored as UTF-8; end_line() writes CR LF.
  void write(std::string_view text);
  void end_line();
  int column() const { return column_; }

  // Sequential input: lines decoded to CP437 (UTF-8, else the bytes as they stand);
  // every line end (CR LF, LF or CR) reads as CR LF. The text read_line and read_item
  // give stays valid up to the next read from the channel: a view of the line where the
  // text lies in it, which is an ASCII line ending CR LF seen in the chunk read from
  // the disk itself (nothing copied), else of the channel's own buffers.
  bool at_end();
  int read_char();                            // -1 at the end
  std::string_view read_line();               // LINE INPUT #: up to the line end (32,767 at most)
  std::string_view read_item(bool string_item);  // INPUT #: one item (32,767 at most)

  // Random access.
  int record_length() const { return record_length_; }
  std::string& buffer() { return buffer_; }
  void put(long record);   // record 0: the next one
  void get(long record);

  long length();           // LOF: the size of the file in bytes
  long location();         // LOC
  bool eof();              // EOF

 private:
  enum class Device { None, Screen, Printer };
  bool fill_line();
  bool fill_line_decoded();
  void finish_item();
  bool fill_input();   // the next chunk of the file into in_; false at its end
  void unread(std::size_t n);
  void flush_output();
  void unregister_replacement();

  Console& console_;
  Mode mode_;
  Device device_ = Device::None;
  std::string path_;
  std::optional<RecordFile> file_;
  std::unique_ptr<TextWriter> printer_;
  int column_ = 1;
  // output: bytes not yet written, which go to the file at out_offset_
  std::string out_;
  std::uint64_t out_offset_ = 0;
  long bytes_written_ = 0;
  int failed_ = 0;  // the failure code of a write to a replacing file that failed
  // input: a chunk of the file that starts at in_start_, and the current line: lsize_
  // characters at lp_ (in in_, or decoded into line_), its CR LF at lend_ (lend_ ==
  // lsize_ for a line without one), pos_ the next character to read
  std::string in_;
  std::size_t in_pos_ = 0;
  std::uint64_t in_start_ = 0;
  std::string line_;
  const char* lp_ = nullptr;
  std::size_t lsize_ = 0, lend_ = 0;
  std::size_t pos_ = 0;
  std::string item_;  // an item or line that spans more than one piece of a line
  bool input_done_ = false;
  // random
  int record_length_ = 128;
  std::string buffer_;
  long record_ = 0;
};

}  // namespace tola::tcode
