// tcode --trace: one line "FILE.T:LINE" each time the run begins a statement of the
// source, from the program's line map (FILE.BAS:N, the T-Code line, without one). A line
// of the source is listed when the run enters it by a jump, or goes on into it from
// another line: a loop's body once per turn, a branch not taken never, the several
// statements of one line once. After CHAIN the new program's file and lines.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "console/line_map.h"
#include "tcode/run_hook.h"

namespace tola::tcode {

// Where T-Code line `line` of a program comes from: "FILE.T:LINE" from its map, the
// T-Code file and line without a map; nullopt for a line the map does not name (the
// lines the compiler adds around the program).
class LineNames {
 public:
  // Reads the map beside the T-Code file at path, when there is one that matches it.
  explicit LineNames(std::string path);
  std::optional<std::string> name(std::int32_t line) const;
  const std::string& path() const { return path_; }
  const std::optional<ProgramMap>& map() const { return map_; }

 private:
  std::string path_;
  std::optional<ProgramMap> map_;
};

class Trace : public RunHook {
 public:
  // out gets each line, without its line end.
  Trace(const std::string& path, std::function<void(const std::string&)> out);
  Go line_begins(const Interpreter& run, const LineStart& at) override;
  void program_changed(const std::string& path) override;

 private:
  LineNames names_;
  std::function<void(const std::string&)> out_;
};

}  // namespace tola::tcode
