/*
 * Looks up the source position of each T-Code line the run begins and passes it to out_, leaving
 * out unnamed lines and repeats.
 */
#include "tcode/trace.h"

#include "console/failure.h"
#include "console/files.h"

namespace tola::tcode {

LineNames::LineNames(std::string path) : path_(std::move(path)) {
  try {
    map_ = read_program_map(resolve_name(line_map_name(path_)), read_whole_file(path_));
  } catch (const Failure&) {
    // A Failure ends here: name() then falls back to path_ and the T-Code number.
    map_.reset();
  }
}

std::optional<std::string> LineNames::name(std::int32_t line) const {
  if (!map_) return path_ + ":" + std::to_string(line);
  const auto found = map_->lines.find(line);
  if (found == map_->lines.end()) return std::nullopt;
  return found->second.file + ":" + std::to_string(found->second.line);
}

Trace::Trace(const std::string& path, std::function<void(const std::string&)> out)
    : names_(path), out_(std::move(out)) {}

Go Trace::line_begins(const Interpreter&, const LineStart& at) {
  const std::optional<std::string> here = names_.name(at.line);
  if (!here) return Go::on;
  // If 120 and 130 both map to A.T:7, falling from 120 into 130 prints nothing, but a jump to 130
  // does.
  if (at.fell_through && at.from_line >= 0 && names_.name(at.from_line) == here) return Go::on;
  out_(*here);
  return Go::on;
}

void Trace::program_changed(const std::string& path) { names_ = LineNames(path); }

}  // namespace tola::tcode
