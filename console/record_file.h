// A file of raw bytes read and written at byte offsets: the random-access files of
// fixed-length records, and the byte level under a program's sequential files.
// No conversion of any kind happens here. Every failure throws tola::Failure with the
// system's code (see failure.h) and the name given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tola {

class RecordFile {
 public:
  enum class Mode {
    read,    // an existing file, read only
    create,  // write only; created when missing, emptied when it exists
    append,  // write only; created when missing, the contents stay
    update,  // read and write; created when missing, the contents stay
    // write only, as create, but an existing file is not touched: the bytes go to a new
    // file beside it, which takes its place on close(); a kill or discard() leaves the
    // old file whole. A name of no file, of no plain file (a device, a FIFO), of a file
    // with other hard links, or in a directory where nothing can be created, is opened
    // as create. A link is followed: the file it leads to is the one replaced.
    replace,
  };

  // What may be opened: any file the user may open, or (a program that is not trusted)
  // only a plain file of one name: a FIFO, a device, a socket or a file with other hard
  // links (which may be one outside the program's directory) is failure 75.
  enum class Reach { any, plain_files };

  // Opens name (case-insensitive fallback through resolve_name). A directory is
  // failure 75, a missing file in Mode::read 53, a missing directory 53. Nothing waits:
  // a FIFO opens at once whether or not another process has its other end (one opened
  // for writing that nobody reads is failure 68), and a read or write a signal cuts
  // short gives up when a stop was asked for (interrupt.h).
  explicit RecordFile(const std::string& name, Mode mode = Mode::update, Reach reach = Reach::any);
  ~RecordFile();  // closes; a failure there is not reported (call close() for that)
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Reads up to n bytes at offset into data; fewer (down to 0) at the end of the file.
  std::size_t read(std::uint64_t offset, char* data, std::size_t n);
  // The record of n bytes at offset; shorter when the file ends inside it.
  std::string read(std::uint64_t offset, std::size_t n);
  // Writes every byte at offset; the file grows as needed (a gap reads as zeros).
  void write(std::uint64_t offset, std::string_view bytes);
  // Writes at the current end of the file.
  void append(std::string_view bytes);
  std::uint64_t size() const;

  bool is_open() const { return fd_ >= 0; }

  // The size no file written through this class may pass (0: none), for a program that
  // is not trusted: a write that would end past it is failure 61, disk full, and writes
  // nothing. A file counts by its size, as the system counts it: a write at a far offset
  // counts the holes of a sparse file before it.
  static void limit_size(std::uint64_t bytes) { size_limit_ = bytes; }
  // Closes; in Mode::replace the new file takes the old one's place (a failure leaves
  // the old file and removes the new one).
  void close();
  // Mode::replace: closes and removes the new file, the old one stays. Otherwise close().
  void discard();
  // The new file of Mode::replace and the file it replaces; empty when written in place.
  const std::string& temp_path() const { return temp_; }
  const std::string& replaced_path() const { return replaced_; }
  const std::string& name() const { return name_; }  // as given
  const std::string& path() const { return path_; }  // as opened

 private:
  std::string name_, path_;
  std::string temp_, replaced_;
  int fd_ = -1;
  static inline std::uint64_t size_limit_ = 0;
};

}  // namespace tola
