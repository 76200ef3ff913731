// Files of the operating system as the system sees them: text files read by line,
// by character and by numeric item; text written with CR LF; DOS patterns; delete,
// rename, directory listing; case-insensitive lookup of DOS names.
// Every failure throws tola::Failure with the system's code (see failure.h).
// Names and listings are in files.cpp, text files in text_files.cpp, temporary files
// and atomic replacement in temp_files.cpp.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"

namespace tola {

// The name to use for a DOS name: the exact name when it exists, else the first
// case-insensitive match in its directory, else the name unchanged.
std::string resolve_name(const std::string& name);
bool file_exists(const std::string& name);  // after resolve_name
// The name on disk for a name or pattern typed at the keyboard, which is CP437 like
// every text in memory: its UTF-8 form, unless only the bytes as typed name an
// existing file (a name on disk that is not UTF-8, shown as it stands). A name that
// names no file and holds an apostrophe may be a substitute typed for a character
// CP437 lacks: CITTA'.T reaches CITTÀ.T when that is the one file that reads so.
std::string disk_name(const std::string& typed);

// Whether two names reach one file as the file layer resolves them: the same file
// found through a change of case, another path or a link. A name of no existing file
// is compared by where it would be created (its directory, the name without case),
// since the file layer would find the other name's file there once it exists.
bool same_file(const std::string& a, const std::string& b);

// Lets a write beyond the process's file-size limit fail with failure 61 (disk
// full) instead of ending the program by the signal SIGXFSZ.
void ignore_file_size_signal();

// DOS pattern match: "*" any run, "?" one character, case-insensitive.
bool matches_pattern(std::string_view pattern, std::string_view name);
// Names (not paths) of the regular files in the pattern's directory that match, sorted
// case-insensitively. The pattern may carry a directory part ("src/*.t").
std::vector<std::string> matching_files(const std::string& pattern);

// Deletes every file that matches; none matching is failure 53.
void delete_files(const std::string& pattern);
void delete_file_if_exists(const std::string& name);
// Renames; a missing old name is 53, an existing new name is 58.
void rename_file(const std::string& old_name, const std::string& new_name);
// Free bytes on the file system that holds dir.
std::uint64_t free_space(const std::string& dir = ".");
// The size in bytes of a file, 0 when it cannot be read.
std::uint64_t file_size_or_zero(const std::string& name);
// The current directory as a path (bytes as on disk); empty when it cannot be read.
std::string current_directory();
// The lines of the "dir" listing: a header, the matching names in columns, the
// count of files and the free space. No match is failure 53.
std::vector<std::string> directory_listing(const std::string& pattern);

// The longest line a reader takes, in bytes on disk: every tool's text fits in it
// many times over, and a file that is one endless line (a device, a runaway file)
// cannot fill the memory.
inline constexpr std::size_t max_text_line = 1024 * 1024;

// A text file opened for reading. Lines come decoded to CP437 by the text policy of
// cp437.h (UTF-8 lines are converted, a character CP437 lacks becomes its substitute
// and is listed in missing(), other lines are taken as they stand); CR LF, LF or a
// lone CR end a line, and a UTF-8 byte-order mark at the start is skipped.
// Only a regular file is read: a FIFO, a device or a directory is failure 75, found
// at once (never waited on). A line longer than max_line is failure 14 for read_line
// and read_number; read_char takes such a line piece by piece, so reading characters
// never holds more than max_line bytes.
class TextReader {
 public:
  // Opening a missing file is failure 53 (context opening_file, file = name).
  explicit TextReader(const std::string& name, std::size_t max_line = max_text_line);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  bool eof();
  // The next line without its end. Past the end: failure 62.
  std::string read_line();
  // The next character (CP437), with every line end given as CR then LF.
  // Past the end: failure 62.
  int read_char();
  // The next numeric item: blanks, commas and line ends before it are skipped;
  // the item ends at a comma, blank or line end. Past the end: failure 62.
  double read_number();
  const std::string& name() const { return name_; }
  // The characters CP437 lacks in the line read_line gave last (their substitutes
  // stand in it), and that line's bytes as they were on disk.
  const std::vector<MissingChar>& missing() const { return missing_; }
  const std::string& disk_line() const { return raw_; }
  // The line end that line had on disk ("\r\n", "\n", "\r"; empty for a last line
  // without one), and whether the file began with a UTF-8 byte-order mark.
  std::string_view disk_line_end() const { return line_ended_ ? line_end_bytes(last_end_) : std::string_view(); }
  bool had_bom() const { return bom_; }
  // The form of what has been read so far, to write the file again as it was: PC
  // bytes when some line was not UTF-8 and none was UTF-8 beyond ASCII, the BOM, the
  // first line end met (CR LF when none), whether the last line read had its end.
  TextForm form() const;

 private:
  bool fill_line(bool may_cut = false);
  void cut_before_sequence();
  int peek_byte();  // the next raw byte, or -1 at the end of the file
  void fill_buffer();
  std::string name_;
  std::size_t max_line_;
  std::FILE* file_ = nullptr;
  std::string line_;      // decoded current line
  std::size_t pos_ = 0;   // position in line_ for read_char / read_number
  bool have_line_ = false;
  bool line_ended_ = false;  // the current line had a line end on disk
  std::string buf_;          // raw bytes read ahead
  std::size_t buf_pos_ = 0;
  bool at_end_ = false;      // nothing more to read from the file
  bool first_chunk_ = true;  // the next chunk is the file's first (a BOM is skipped)
  std::string raw_;          // the current line as read, before decoding
  std::vector<MissingChar> missing_;
  bool bom_ = false, saw_pc_bytes_ = false, saw_utf8_ = false, saw_line_end_ = false;
  LineEnd line_end_ = LineEnd::crlf;  // the first line end met
  LineEnd last_end_ = LineEnd::crlf;  // the current line's
};

// A text sink: the screen, the printer or a file. Text is CP437; files get UTF-8
// (or the PC bytes of their form) and CR LF (or their form's line end) for every
// "\r" or line end written.
class TextWriter {
 public:
  virtual ~TextWriter() = default;
  virtual void write(std::string_view text) = 0;
  void write_line(std::string_view text) { write(text); write("\r\n"); }
  // Finishes the output (flushes a file, hands a printout to the spooler); failures throw.
  virtual void close() {}
};

// A file written as text. With atomic (create or append), the text goes to a file beside the target
// that replaces it on close(); without close() (a failure) the old file stays whole.
class FileWriter : public TextWriter {
 public:
  // fresh: a new file for the program's own temporary data; whatever stood at the
  // name (a stale file, a symbolic link) is removed first, never written through.
  enum class Mode { create, append, fresh };
  // form: how the text goes to disk (a new file: UTF-8, CR LF; a file read before:
  // the form its reader found, so that it comes out as it was).
  FileWriter(const std::string& name, Mode mode = Mode::create, bool atomic = false, TextForm form = {});
  // Writes to a stream already open, which it takes over; name is what failures name.
  FileWriter(std::FILE* adopted, std::string name);
  ~FileWriter() override;
  void write(std::string_view text) override;
  // Bytes that go to the file as they are (a line kept as it was read).
  void write_disk_bytes(std::string_view bytes);
  void close() override;

 private:
  std::string name_, temp_name_;
  std::FILE* file_ = nullptr;
  bool atomic_;
  TextForm form_;
  bool last_cr_ = false;
};

// A new file beside target (".NAME.tola-PID-XXXXXX", with the target's permissions)
// that is to replace it, opened for writing: its descriptor. Temporary files of
// processes that no longer run are removed from that directory first: at every call,
// or at the first for that directory in this process (for a program that rewrites
// thousands of files, where a look through the directory at each would cost N squared;
// those of a process killed later go with the next run).
// mode: the permissions to give it when the caller knows the target's already (-1:
// looked up here).
enum class StaleTemps { every_time, once_per_directory };
int create_temp_beside(const std::string& target, std::string& temp_name,
                       StaleTemps stale = StaleTemps::every_time, int mode = -1);

// A file of the program's own scratch data in the temporary directory ($TMPDIR, else
// /tmp) that has no name there: made with O_TMPFILE, or made exclusively and unlinked
// at once where the file system lacks it. No way out of the program, a kill -9 too,
// leaves it behind, no user's file can be it, and the current directory need not be
// writable. Written as a text file (UTF-8, CR LF); its space goes with the object.
class ScratchFile {
 public:
  // tag: the start of the name it is made under ("tola-espanso"), which failures name;
  // failure 70 / 76 when it cannot be made.
  explicit ScratchFile(const std::string& tag);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  TextWriter& writer() { return *writer_; }

 private:
  std::unique_ptr<FileWriter> writer_;
};

// Whether a standard stream is a terminal.
bool is_terminal_stream(std::FILE* stream);

// Writes a whole file of raw bytes atomically / reads one whole (binary data).
void write_file_atomically(const std::string& name, std::string_view bytes);
std::string read_whole_file(const std::string& name);

}  // namespace tola
