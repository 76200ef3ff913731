/*
 * Turns CP437 listing text into UTF-8 with LF line ends. The writer keeps last_cr_ between calls,
 * so a "\r\n" split over two writes still gives one LF.
 */
#include "app/stream_writer.h"

#include "console/cp437.h"
#include "console/failure.h"

namespace tola {

namespace {

std::string convert(std::string_view text, bool& last_cr) {
  std::string plain;
  plain.reserve(text.size());
  for (char c : text) {
    if (c == '\r') {
      plain += '\n';
      last_cr = true;
      continue;
    }
    // The '\r' has already produced the LF, so only a '\n' directly after it is dropped:
    // "A\r\n\nB" becomes "A\n\nB".
    if (c != '\n' || !last_cr) plain += c;
    last_cr = false;
  }
  return cp437_to_utf8(plain);
}

}  // namespace

std::string to_terminal_text(std::string_view cp437) {
  bool last_cr = false;
  return convert(cp437, last_cr);
}

void StreamWriter::write(std::string_view text) {
  const std::string bytes = convert(text, last_cr_);
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size())
    fail(code::device_io_error, {}, FailureContext::writing_file);
}

void StreamWriter::close() {
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) fail(code::device_io_error, {}, FailureContext::writing_file);
}

}  // namespace tola
