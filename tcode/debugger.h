// The debugger (tcode --debug, F8 in eXecute's box): the program run statement by
// statement at its TOLA line, on a screen of its own, 80 x 25 in the system's colours:
//   row 1       the file shown and where the run is
//   rows 2-15   the source: line numbers, "►" on the current line, breakpoints marked
//   rows 16-23  the variables of the running procedure (parameters, then the others it
//               uses), then the program's, valued as PRINT shows them; "*" on those the
//               last step changed; Enter on an array lists its elements
//   row 24      the chain of procedure calls
//   row 25      the keys, or what happened (an error, the end)
// Keys: F8 one line (into a procedure), F10 one line (over a call), F7 up to the
// cursor's line, F9 breakpoint on the cursor's line, F5 to the next breakpoint or the
// end, F4 the program's own screen until a key, Esc stop; arrows, PgUp, PgDn move the
// cursor, Tab goes between the source and the variables. Ctrl+C during F5 comes back.
// The program's output goes to its own screen, kept whole while the debugger shows its
// own; INPUT shows it while it waits. The names come from the line map's symbols (T-Code
// names without them); the source is the program's own files, the T-Code without a map.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "tcode/program.h"
#include "tcode/run_hook.h"
#include "tcode/trace.h"

namespace tola::tcode {

class Debugger : public RunHook {
 public:
  // path: the T-Code file (its map and sources are read beside it).
  Debugger(Console& console, const std::string& path);

  Go line_begins(const Interpreter& run, const LineStart& at) override;
  Go error_raised(const Interpreter& run, std::int32_t statement, int code) override;
  void program_changed(const std::string& path) override;

  // The run has ended (not by Esc): says so with message (empty: the plain end) on the
  // key line and waits for a key; F4 shows the program's screen first.
  void run_ended(const Interpreter& run, const std::string& message);
  // The user ended the run with Esc.
  bool stopped() const { return stopped_; }

  // The screen's rows (for tests).
  static constexpr int source_top = 2, source_rows = 14, variables_top = 17, variables_rows = 7;

 private:
  // A file as the source window shows it: its rows, each with the number shown beside it.
  struct Source {
    std::vector<int> numbers;
    std::vector<std::string> texts;  // CP437
    std::set<int> code;              // the numbers of the rows that hold a statement
  };
  struct Place {
    std::string file;
    int line = 0;
    friend bool operator==(const Place&, const Place&) = default;
    // spelled out: the page's libc++ (emscripten 3.1.6) has no <=> for std::string
    friend bool operator<(const Place& a, const Place& b) {
      return a.file != b.file ? a.file < b.file : a.line < b.line;
    }
  };
  struct Variable {
    std::string label;   // as shown
    std::string value;   // as PRINT shows it, or the bounds of an array
    std::uint64_t state = 0;  // what it holds, to see a change
    bool array = false, text = false;
    std::int32_t slot = -1;
  };
  enum class Mode { step, over, to_cursor, to_breakpoint };
  enum class Focus { source, variables };

  void load_program(const std::string& path);
  const Source& source(const std::string& file);
  std::optional<Place> place_of(std::int32_t tcode_line) const;
  // The look at each line is made on numbers: every T-Code line of the program gets the
  // number of its place (-1: none), and the breakpoints a flag per place.
  void index_lines(const Program& program);
  std::int32_t place_id(std::int32_t tcode_line) const {
    return tcode_line >= 0 && static_cast<std::size_t>(tcode_line) < place_ids_.size()
               ? place_ids_[static_cast<std::size_t>(tcode_line)]
               : -1;
  }
  void index_breakpoints();
  Go stop_here(const Interpreter& run, std::int32_t statement, const std::string& message);
  // The key loop at a stop: how the run goes on; ended is true at the end of the run.
  Go keys(const Interpreter& run, bool ended);
  void collect_variables(const Interpreter& run);
  std::string call_chain(const Interpreter& run) const;
  std::string owner_of(std::int32_t tcode_line) const;
  void draw(const Interpreter& run);
  void draw_source();
  void draw_variables();
  void show_elements(const Interpreter& run, const Variable& v);
  void show_program_screen();
  void key_line(const std::string& text);
  void move_cursor(int rows);
  void toggle_breakpoint();
  void save_program_screen();
  void restore_program_screen();

  Console& console_;
  LineNames names_;
  std::string program_name_;  // the program's file name without its extension, for the chain
  std::map<std::string, Source> sources_;
  std::set<Place> breakpoints_;
  unsigned char normal_ = 0x17, bar_ = 0x1F;  // the menu and bar attributes of tola.ini

  // where the run stopped, and the file and cursor the source window shows
  std::optional<Place> here_;
  std::int32_t here_tcode_ = -1;  // its T-Code line
  std::string shown_file_;
  int cursor_ = 0, top_ = 0;  // rows of shown_file_, from 0
  Focus focus_ = Focus::source;
  std::string message_;

  std::vector<Variable> variables_;
  std::map<std::string, std::uint64_t> last_states_;
  std::set<std::string> changed_;
  int variable_cursor_ = 0, variable_top_ = 0;

  Mode mode_ = Mode::step;
  std::size_t over_depth_ = 0;
  std::int32_t target_ = -1;  // the place F7 runs to
  const Program* indexed_ = nullptr;
  std::vector<std::int32_t> place_ids_;
  std::map<Place, std::int32_t> places_;
  std::vector<std::uint8_t> breakpoint_at_;  // per place
  bool stopped_ = false;

  // the program's own screen while the debugger shows its own
  ScreenImage program_image_{};
  int program_row_ = 1, program_col_ = 1;
  unsigned char program_attr_ = 7;
  bool program_cursor_ = true;
};

}  // namespace tola::tcode
