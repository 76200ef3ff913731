/*
 * Pauses an interpreted program at places in its source and lets the user look around and choose
 * how it goes on. The hook calls line_begins and error_raised lead to stop_here, which finds the
 * place, saves the program's screen, gathers the variables and runs the key loop, whose answer
 * goes back to the interpreter. Whether to stop is tested on small numbers: T-Code lines get place
 * ids, and breakpoints become one flag per place. The program and the debugger share one console
 * screen, so saving must come before drawing, and restoring before the run resumes.
 */
#include "tcode/debugger.h"

#include <algorithm>
#include <cmath>

#include "console/cp437.h"
#include "console/data_files.h"
#include "console/failure.h"
#include "console/files.h"
#include "tcode/errors.h"
#include "tcode/interpreter.h"
#include "tcode/numbers.h"

namespace tola::tcode {

namespace {

constexpr unsigned char current_mark = 0x10;     // ►
constexpr unsigned char breakpoint_mark = 0xFE;  // ■
constexpr unsigned char rule = 0xC4;             // ─
constexpr unsigned char highlight = 0x70;        // black on white: the current line
constexpr unsigned char breakpoint_colour = 0x4F;  // white on red
// Columns 1 and 2 take the marks, 3 to 7 the number and 8 the blank, which leaves columns 9 to 80,
// 72 characters, for the text.
constexpr int text_column = 9;                   // the source text after mark, mark, number, blank

constexpr const char* keys_text =
    " F8 passo  F10 sopra  F7 al cursore  F9 arresto  F5 via  F4 schermo  Esc fine";
constexpr const char* end_text = " Programma terminato: un tasto per uscire, F4 il suo schermo";
constexpr const char* break_text = " Interrotto con Ctrl+C";

// The result has exactly width characters, cut or padded with blanks; the drawing loops index 80
// cells of it without a check of their own.
std::string fit(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  text.append(width - text.size(), ' ');
  return text;
}

// The slot of a T-Code name in a table of names with their type characters: "X" is X!
// or X# (the program's DEFDBL says which), "I%" and "A$" are themselves.
std::int32_t find_slot(const std::vector<std::string>& names, const std::string& tcode) {
  const bool typed = !tcode.empty() && (tcode.back() == '%' || tcode.back() == '$');
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    if (typed ? n == tcode : (n == tcode + "!" || n == tcode + "#")) return static_cast<std::int32_t>(i);
  }
  // add_symbol takes -1 to mean that the program's tables lack the name, and leaves the symbol out
  // of the list.
  return -1;
}

// A T-Code name as shown without symbols: the type character only where it is written.
std::string plain_name(const std::string& key) {
  if (!key.empty() && (key.back() == '!' || key.back() == '#')) return key.substr(0, key.size() - 1);
  return key;
}

std::string bounds_text(const std::vector<std::int32_t>& b) {
  std::string t = "(";
  for (std::size_t i = 0; i < b.size(); ++i) t += (i ? "," : "") + std::to_string(b[i]);
  return t + ")";
}

// The subscripts of element k of an array of these bounds, row by row.
std::string subscripts_of(const std::vector<std::int32_t>& b, std::size_t k) {
  // The last subscript varies fastest, so it is peeled off first. With bounds (2,3) the extents
  // are 3 and 4: k = 5 gives 5 % 4 = 1, then k = 1 gives 1 % 3 = 1, so the element is (1,1).
  std::vector<std::size_t> subs(b.size());
  for (std::size_t d = b.size(); d-- > 0;) {
    const auto extent = static_cast<std::size_t>(b[d]) + 1;
    subs[d] = k % extent;
    k /= extent;
  }
  std::string t = "(";
  for (std::size_t d = 0; d < subs.size(); ++d) t += (d ? "," : "") + std::to_string(subs[d]);
  return t + ")";
}

// An FNV-1a style hash that can be chained from one text to the next. The closing step with 0xFF
// marks where a text ends, so that "ab" then "c" does not run through the same steps as "a" then
// "bc".
std::uint64_t mix(std::uint64_t h, std::string_view text) {
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return (h ^ 0xFF) * 1099511628211ULL;
}

// Both colours are set together or not at all: a missing file, a failed read, a value out of range
// or a pair that hides its text leaves the caller's defaults.
void read_colours(unsigned char& normal, unsigned char& bar) {
  try {
    TextReader in(data_file_path("tola.ini"));
    const double a = in.read_number(), b = in.read_number();
    if (!(a >= 0 && a < 256 && b >= 0 && b < 256)) return;
    const auto m = static_cast<unsigned char>(std::lround(a)), n = static_cast<unsigned char>(std::lround(b));
    // a pair that hides its text is not taken, as the menus do not take it
    if ((m & 0x0F) == ((m >> 4) & 0x07) || (n & 0x0F) == ((n >> 4) & 0x07)) return;
    normal = m;
    bar = n;
  } catch (const Failure&) {
  }
}

}  // namespace

Debugger::Debugger(Console& console, const std::string& path) : console_(console), names_(path) {
  read_colours(normal_, bar_);
  load_program(path);
  program_image_ = console_.screen().save();
  program_row_ = console_.screen().row();
  program_col_ = console_.screen().col();
  program_attr_ = console_.screen().attribute();
  program_cursor_ = console_.screen().cursor_visible();
}

void Debugger::load_program(const std::string& path) {
  names_ = LineNames(path);
  // The cache is keyed by file name, so rows read for the previous program must not survive into
  // this one.
  sources_.clear();
  const std::size_t slash = path.find_last_of('/');
  std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  // Only the last extension goes: "dir/a.b.bas" becomes "a.b". A name whose only dot comes first
  // is kept whole.
  if (const std::size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
  program_name_ = utf8_to_cp437(base);
  here_.reset();
}

void Debugger::program_changed(const std::string& path) {
  load_program(path);
  breakpoints_.clear();  // they were lines of the other program
  // Forces line_begins to index again, even if the new Program should lie at the same address as
  // the old one.
  indexed_ = nullptr;
  // With no earlier states to compare, the first stop in the new program marks nothing as changed.
  last_states_.clear();
}

// The file of a place: the map names sources as the compiler found them, in the
// directory it ran in; the program's own directory is tried after the current one.
const Debugger::Source& Debugger::source(const std::string& file) {
  // Each file is read once and kept, even when reading failed. Map nodes do not move, so the
  // returned reference stays good while other files are added, until sources_ is cleared.
  auto found = sources_.find(file);
  if (found != sources_.end()) return found->second;
  Source s;
  std::string on_disk = resolve_name(file);
  if (!file_exists(on_disk)) {
    const std::string& bas = names_.path();
    const std::size_t slash = bas.find_last_of('/');
    if (slash != std::string::npos && !file.starts_with("/")) on_disk = resolve_name(bas.substr(0, slash + 1) + file);
  }
  // Without a line map the source shown is the T-Code itself, whose rows carry their own numbers;
  // with one, rows are counted from 1.
  const bool tcode = !names_.map();
  try {
    TextReader in(on_disk);
    while (!in.eof()) {
      std::string line = in.read_line();
      if (tcode) {
        // a T-Code line: its number and its text
        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        // Rows without a leading number are not shown. Nine digits at most keep the value within a
        // 32-bit int, so std::stoi cannot overflow.
        if (digits == 0 || digits > 9) continue;
        s.numbers.push_back(std::stoi(line.substr(0, digits)));
        s.texts.push_back(line.substr(digits));
      } else {
        // a tab to the next column of eight, as an editor shows it
        std::string shown;
        // After "ab" a tab adds 8 - 2 = 6 blanks; at a multiple of eight it adds a full eight.
        for (char c : line) {
          if (c != '\t') shown += c;
          else shown.append(8 - shown.size() % 8, ' ');
        }
        s.numbers.push_back(static_cast<int>(s.numbers.size()) + 1);
        s.texts.push_back(std::move(shown));
      }
    }
  } catch (const Failure&) {
    // a source that cannot be read shows its line numbers alone
  }
  // The rows that can be stopped at come from the map, not from the text, because comments and
  // blank rows of the source have no T-Code. In plain T-Code every numbered row counts.
  if (names_.map()) {
    for (const auto& [tcode_line, where] : names_.map()->lines)
      if (where.file == file) s.code.insert(where.line);
  } else {
    for (int n : s.numbers) s.code.insert(n);
  }
  return sources_.emplace(file, std::move(s)).first->second;
}

// Without a map a T-Code line is its own place in the program file. With one, a line the map does
// not list has no place, and the run passes it without stopping unless it is interrupted or an
// error is raised there.
std::optional<Debugger::Place> Debugger::place_of(std::int32_t tcode_line) const {
  if (!names_.map()) return Place{names_.path(), tcode_line};
  const auto found = names_.map()->lines.find(tcode_line);
  if (found == names_.map()->lines.end()) return std::nullopt;
  return Place{found->second.file, found->second.line};
}

// Rebuilds the tables for this Program and remembers its address, which line_begins compares to
// know when they are out of date. Lines with a negative number or without a place keep the id -1.
void Debugger::index_lines(const Program& program) {
  indexed_ = &program;
  place_ids_.clear();
  places_.clear();
  for (const ProgramLine& l : program.lines) {
    if (l.number < 0) continue;
    const std::optional<Place> p = place_of(l.number);
    if (!p) continue;
    if (place_ids_.size() <= static_cast<std::size_t>(l.number)) place_ids_.resize(static_cast<std::size_t>(l.number) + 1, -1);
    place_ids_[static_cast<std::size_t>(l.number)] =
        places_.emplace(*p, static_cast<std::int32_t>(places_.size())).first->second;
  }
  index_breakpoints();
}

// Must run after any change to breakpoints_ or places_, since line_begins looks only at these
// flags. A breakpoint whose place is not indexed stays in the set but raises no flag.
void Debugger::index_breakpoints() {
  breakpoint_at_.assign(places_.size(), 0);
  for (const Place& b : breakpoints_) {
    const auto found = places_.find(b);
    if (found != places_.end()) breakpoint_at_[static_cast<std::size_t>(found->second)] = 1;
  }
}

// A line of the source begins as the trace lists it: entered by a jump, or from another
// line of the source; then the mode says whether to stop there.
Go Debugger::line_begins(const Interpreter& run, const LineStart& at) {
  // Tested before the place, so Ctrl+C also stops on a line that has none.
  if (at.interrupted) return stop_here(run, at.statement, break_text);
  if (indexed_ != &run.program()) index_lines(run.program());
  const std::int32_t here = place_id(at.line);
  // Falling through from one T-Code line to another of the same place is not a new line, so a
  // source line made of several is stepped once. A jump back to the same place does count, which
  // lets a one-line loop stop at each turn.
  if (here < 0 || (at.fell_through && place_id(at.from_line) == here)) return Go::on;
  bool stop = false;
  switch (mode_) {
    case Mode::step: stop = true; break;
    // F10 noted the GOSUB depth. Pressed at depth 1, it passes the lines of a call at depth 2 and
    // stops once the depth is 1 again, or 0 if the routine itself returned.
    case Mode::over: stop = run.gosub_depth() <= over_depth_; break;
    // A target_ of -1 matches nothing here, because negative ids have already returned above.
    case Mode::to_cursor: stop = here == target_; break;
    case Mode::to_breakpoint: break;
  }
  // A breakpoint stops the run in whichever mode it is, also in the middle of a step over a call.
  if (!stop && !breakpoint_at_[static_cast<std::size_t>(here)]) return Go::on;
  return stop_here(run, at.statement, {});
}

// Stops whatever the mode, and even where the statement has no place in the source.
Go Debugger::error_raised(const Interpreter& run, std::int32_t statement, int code) {
  std::string text = " Errore " + std::to_string(code) + ": " + error_message(code) + "  (F5, F8: avanti; Esc: fine)";
  return stop_here(run, statement, text);
}

// Shared by line stops, interruptions and errors. If the statement's line has no place, here_ is
// empty and the window keeps the file and cursor it last showed. Go::on, Go::fast or Go::stop
// comes back from the key loop once the program's screen is in place again.
Go Debugger::stop_here(const Interpreter& run, std::int32_t statement, const std::string& message) {
  const std::int32_t line = run.program().stmts[static_cast<std::size_t>(statement)].line;
  here_ = place_of(line);
  here_tcode_ = line;
  if (here_) {
    shown_file_ = here_->file;
    const Source& s = source(shown_file_);
    const auto row = std::find(s.numbers.begin(), s.numbers.end(), here_->line);
    if (row != s.numbers.end()) cursor_ = static_cast<int>(row - s.numbers.begin());
    // The window scrolls only when the line is outside it, and then leaves 14 / 3 = 4 rows of
    // context above: row index 50 gives top_ = 46.
    if (cursor_ < top_ || cursor_ >= top_ + source_rows) top_ = std::max(0, cursor_ - source_rows / 3);
  }
  message_ = message;
  save_program_screen();
  collect_variables(run);
  const Go go = keys(run, false);
  restore_program_screen();
  return go;
}

void Debugger::run_ended(const Interpreter& run, const std::string& message) {
  // With no current place, no row is marked as current and collect_variables finds no running
  // procedure, so with symbols only the program's own variables are listed.
  here_.reset();
  message_ = message.empty() ? end_text : " " + message;
  save_program_screen();
  collect_variables(run);
  // The answer is of no use here, as there is no run left to steer.
  keys(run, true);
  restore_program_screen();
}

// Must be called before draw, which overwrites the cells, changes the attribute and hides the
// cursor.
void Debugger::save_program_screen() {
  Screen& s = console_.screen();
  program_image_ = s.save();
  program_row_ = s.row();
  program_col_ = s.col();
  program_attr_ = s.attribute();
  program_cursor_ = s.cursor_visible();
}

void Debugger::restore_program_screen() {
  Screen& s = console_.screen();
  s.restore(program_image_);
  s.locate(program_row_, program_col_);
  s.set_attribute_byte(program_attr_);
  s.show_cursor(program_cursor_);
}

// Relies on the copy made when the stop began. Nothing is saved again afterwards: the copy stays
// valid and the next pass of the key loop draws the debugger over it.
void Debugger::show_program_screen() {
  restore_program_screen();
  console_.flush();
  console_.wait_key();
}

Go Debugger::keys(const Interpreter& run, bool ended) {
  for (;;) {
    draw(run);
    // The wait has a limit so that stop_signal is looked at even when no key comes.
    const std::optional<Key> k = console_.wait_key_for(200);
    if (stop_signal) {
      stopped_ = true;
      return Go::stop;
    }
    if (!k) continue;
    // After the end every key but F4 closes the debugger; stepping and breakpoints have no meaning
    // any more.
    if (ended) {
      if (k->is_extended(key::fn(4))) {
        show_program_screen();
        continue;
      }
      return Go::on;
    }
    if (k->is(key::esc)) {
      stopped_ = true;
      return Go::stop;
    }
    if (k->is(key::tab)) {
      focus_ = focus_ == Focus::source ? Focus::variables : Focus::source;
      continue;
    }
    // Enter opens a list only on an array; on a plain variable it does nothing.
    if (focus_ == Focus::variables && !k->extended && k->code == key::enter) {
      if (variable_cursor_ < static_cast<int>(variables_.size()) &&
          variables_[static_cast<std::size_t>(variable_cursor_)].array)
        show_elements(run, variables_[static_cast<std::size_t>(variable_cursor_)]);
      continue;
    }
    if (!k->extended) continue;
    switch (k->code) {
      case key::fn(8): mode_ = Mode::step; return Go::on;
      case key::fn(10):
        mode_ = Mode::over;
        over_depth_ = run.gosub_depth();
        return Go::on;
      case key::fn(7): {
        // to the cursor's line, or the first line after it that holds a statement
        const Source& s = source(shown_file_);
        std::size_t r = static_cast<std::size_t>(std::max(cursor_, 0));
        while (r < s.numbers.size() && !s.code.count(s.numbers[r])) ++r;
        // No statement from the cursor to the end of the file: the key is ignored and the program
        // stays paused.
        if (r >= s.numbers.size()) continue;
        const auto found = places_.find(Place{shown_file_, s.numbers[r]});
        mode_ = Mode::to_cursor;
        // If the place is not in the index the target is -1, and the run goes on until a
        // breakpoint, an interruption, an error or its end.
        target_ = found == places_.end() ? -1 : found->second;
        return Go::on;
      }
      case key::fn(5):
        mode_ = Mode::to_breakpoint;
        // Breakpoints are tested in line_begins, so with any set the answer must be Go::on;
        // Go::fast is given only when there are none to look for.
        return breakpoints_.empty() ? Go::fast : Go::on;
      case key::fn(9): toggle_breakpoint(); continue;
      case key::fn(4): show_program_screen(); continue;
      case key::up: move_cursor(-1); continue;
      case key::down: move_cursor(1); continue;
      case key::page_up: move_cursor(-(focus_ == Focus::source ? source_rows : variables_rows)); continue;
      case key::page_down: move_cursor(focus_ == Focus::source ? source_rows : variables_rows); continue;
      default: continue;
    }
  }
}

// Moves the cursor of the window in focus, holds it within the rows and scrolls just enough to
// show it. An empty list gives row 0, and a move of 0 only brings the cursor into view.
void Debugger::move_cursor(int rows) {
  if (focus_ == Focus::variables) {
    const int last = std::max(0, static_cast<int>(variables_.size()) - 1);
    variable_cursor_ = std::clamp(variable_cursor_ + rows, 0, last);
    if (variable_cursor_ < variable_top_) variable_top_ = variable_cursor_;
    // The cursor becomes the last visible row: at 10 with 7 rows the top is 4, which shows 4 to
    // 10.
    if (variable_cursor_ >= variable_top_ + variables_rows) variable_top_ = variable_cursor_ - variables_rows + 1;
    return;
  }
  const Source& s = source(shown_file_);
  const int last = std::max(0, static_cast<int>(s.numbers.size()) - 1);
  cursor_ = std::clamp(cursor_ + rows, 0, last);
  if (cursor_ < top_) top_ = cursor_;
  if (cursor_ >= top_ + source_rows) top_ = cursor_ - source_rows + 1;
}

// On the cursor's line, or on the next line of the file that holds a statement (a
// line without one is never reached).
void Debugger::toggle_breakpoint() {
  const Source& s = source(shown_file_);
  for (std::size_t r = static_cast<std::size_t>(std::max(cursor_, 0)); r < s.numbers.size(); ++r) {
    if (!s.code.count(s.numbers[r])) continue;
    const Place p{shown_file_, s.numbers[r]};
    // erase returns 0 when there was no breakpoint to remove, and only then is one inserted.
    if (!breakpoints_.erase(p)) breakpoints_.insert(p);
    index_breakpoints();
    // The cursor goes to the row that took the breakpoint, so a second F9 removes the same one.
    cursor_ = static_cast<int>(r);
    move_cursor(0);
    return;
  }
}

// Builds the list anew at each stop and compares it with the states last recorded. With symbols,
// the running procedure's variables come first and the program's after; without them, all the
// slots are taken from the program's own name tables.
void Debugger::collect_variables(const Interpreter& run) {
  const Program& p = run.program();
  std::vector<Variable> vars;
  std::set<std::string> seen;
  auto add_number = [&](const std::string& label, std::int32_t slot) {
    Variable v;
    v.label = label;
    v.slot = slot;
    v.value = format_number(Num{run.number_at(slot), p.num_types[static_cast<std::size_t>(slot)]});
    // The first argument, 0 for numbers, 1 for strings and 2 for arrays, starts the hash
    // differently for each kind. A number is hashed as shown, so a change too small to print is
    // not marked.
    v.state = mix(0, v.value);
    vars.push_back(std::move(v));
  };
  auto add_text = [&](const std::string& label, std::int32_t slot) {
    Variable v;
    v.label = label;
    v.slot = slot;
    v.text = true;
    v.value = run.text_at(slot);
    v.state = mix(1, v.value);
    vars.push_back(std::move(v));
  };
  auto add_array = [&](const std::string& label, std::int32_t slot, bool text) {
    Variable v;
    v.label = label;
    v.slot = slot;
    v.array = true;
    v.text = text;
    const std::vector<std::int32_t>& b = text ? run.text_array_bounds(slot) : run.number_array_bounds(slot);
    v.value = b.empty() ? "(non dimensionato)" : bounds_text(b) + "  Invio: gli elementi";
    std::uint64_t h = mix(2, bounds_text(b));
    std::size_t count = 1;
    // Bounds are the highest subscripts and counting starts at 0, so (2,3) holds 3 * 4 = 12
    // elements.
    for (std::int32_t d : b) count *= static_cast<std::size_t>(d) + 1;
    // The empty product would leave 1, but an array not yet dimensioned has no element to read.
    if (b.empty()) count = 0;
    for (std::size_t k = 0; k < count; ++k) {
      if (text) {
        h = mix(h, run.text_element_at(slot, k));
      } else {
        const double x = run.number_element_at(slot, k);
        // Elements are hashed by the bytes of the double, because the row shows only the bounds;
        // formatting each one would be work for nothing.
        h = mix(h, std::string_view(reinterpret_cast<const char*>(&x), sizeof x));
      }
    }
    v.state = h;
    vars.push_back(std::move(v));
  };
  auto add_symbol = [&](const MapSymbol& s) {
    // The "()" keeps an array apart from a plain variable with the same T-Code name. A name
    // already listed is skipped, so the running procedure's entry wins over a later one.
    if (s.kind == SymbolKind::function || seen.count(s.tcode + (s.kind == SymbolKind::array ? "()" : ""))) return;
    const std::string name = utf8_to_cp437(s.name);
    if (s.kind == SymbolKind::array) {
      const bool text = s.tcode.ends_with("$");
      const std::int32_t slot = text ? find_slot(p.str_array_names, s.tcode) : find_slot(p.num_array_names, s.tcode);
      if (slot < 0) return;
      seen.insert(s.tcode + "()");
      add_array(name, slot, text);
    } else if (s.kind == SymbolKind::string) {
      const std::int32_t slot = find_slot(p.str_names, s.tcode);
      if (slot < 0) return;
      seen.insert(s.tcode);
      add_text(name, slot);
    } else {
      const std::int32_t slot = find_slot(p.num_names, s.tcode);
      if (slot < 0) return;
      seen.insert(s.tcode);
      add_number(name, slot);
    }
  };
  const auto& map = names_.map();
  if (map && map->has_symbols) {
    // the running procedure: the one whose lines hold the current line
    const std::string running = here_ ? owner_of(here_tcode_) : std::string();
    if (!running.empty()) {
      // The outer loop is over the roles, so inputs come before outputs and outputs before locals,
      // whatever their order in the map.
      for (SymbolRole role : {SymbolRole::input, SymbolRole::output, SymbolRole::local})
        for (const MapSymbol& s : map->symbols)
          if (s.owner == running && s.role == role) add_symbol(s);
    }
    for (const MapSymbol& s : map->symbols)
      if (s.owner.empty()) add_symbol(s);
  } else {
    for (std::size_t i = 0; i < p.num_names.size(); ++i) add_number(plain_name(p.num_names[i]), static_cast<std::int32_t>(i));
    for (std::size_t i = 0; i < p.str_names.size(); ++i) add_text(p.str_names[i], static_cast<std::int32_t>(i));
    for (std::size_t i = 0; i < p.num_array_names.size(); ++i)
      add_array(plain_name(p.num_array_names[i]), static_cast<std::int32_t>(i), false);
    for (std::size_t i = 0; i < p.str_array_names.size(); ++i)
      add_array(p.str_array_names[i], static_cast<std::int32_t>(i), true);
  }
  changed_.clear();
  for (const Variable& v : vars) {
    const std::string key = v.label + (v.array ? "()" : "");
    const auto last = last_states_.find(key);
    // A variable seen for the first time is recorded but not marked: there is no earlier state for
    // it to differ from.
    if (last != last_states_.end() && last->second != v.state) changed_.insert(key);
    last_states_[key] = v.state;
  }
  variables_ = std::move(vars);
  // The new list may be shorter than the last one, so the cursor is brought back to its final row.
  variable_cursor_ = std::min(variable_cursor_, std::max(0, static_cast<int>(variables_.size()) - 1));
}

// The procedure whose lines hold T-Code line tcode_line; empty for the program's.
std::string Debugger::owner_of(std::int32_t tcode_line) const {
  const auto& map = names_.map();
  if (!map) return {};
  // Both ends of the range belong to the procedure, and the first one that fits is taken.
  for (const MapProcedure& p : map->procedures)
    if (tcode_line >= p.first && tcode_line <= p.last) return utf8_to_cp437(p.name);
  return {};
}

// Each entry of returns is the statement after a GOSUB, so the entry less 1 is the GOSUB itself.
// The routine entered by one call is the one that contains the next call. With returns 5 and 20,
// the first name is the owner of statement 19's line and the second the owner of the current line;
// without names, the lines of statements 4 and 19 are shown.
std::string Debugger::call_chain(const Interpreter& run) const {
  const Program& p = run.program();
  std::string chain = " Chiamate: " + program_name_;
  const bool symbols = names_.map() && names_.map()->has_symbols;
  const std::vector<std::int32_t> returns = run.gosub_returns();
  for (std::size_t i = 0; i < returns.size(); ++i) {
    // the procedure each GOSUB went into: the caller of the next one, or the running one
    std::string name;
    if (symbols) {
      const std::int32_t line =
          i + 1 < returns.size()
              ? p.stmts[static_cast<std::size_t>(std::max(returns[i + 1] - 1, 0))].line
              : -1;
      if (line >= 0) name = owner_of(line);
    }
    // The innermost routine has made no further call to tell its name, so the line of the stop
    // tells it.
    if (symbols && i + 1 == returns.size() && here_) name = owner_of(here_tcode_);
    if (name.empty()) {
      // without names: the line of the GOSUB
      const std::int32_t call = returns[i] - 1;
      name = call >= 0 && static_cast<std::size_t>(call) < p.stmts.size()
                 ? std::to_string(p.stmts[static_cast<std::size_t>(call)].line)
                 : "?";
    }
    chain += " > " + name;
  }
  return chain;
}

void Debugger::key_line(const std::string& text) {
  Screen& s = console_.screen();
  s.set_attribute_byte(bar_);
  s.locate(25, 1);
  const std::string line = fit(text, 80);
  for (int c = 1; c <= 80; ++c) s.put(25, c, static_cast<unsigned char>(line[static_cast<std::size_t>(c - 1)]), bar_);
}

// Draws the whole screen on each pass of the key loop, so the handlers need only change fields.
// Rows 2 to 15 are the source and 17 to 23 the variables, with the divider on 16 between them.
void Debugger::draw(const Interpreter& run) {
  Screen& s = console_.screen();
  s.show_cursor(false);
  s.set_attribute_byte(normal_);
  std::string title = " Debugger TOLA " + std::string(1, static_cast<char>(rule)) + " " + utf8_to_cp437(shown_file_);
  if (here_) title += ":" + std::to_string(here_->line);
  const std::string top = fit(title, 80);
  for (int c = 1; c <= 80; ++c) s.put(1, c, static_cast<unsigned char>(top[static_cast<std::size_t>(c - 1)]), bar_);
  draw_source();
  std::string label = std::string(1, static_cast<char>(rule)) + " Variabili ";
  if (focus_ == Focus::variables) label += "(Tab: il sorgente) ";
  else label += "(Tab: qui) ";
  // Eighty rule characters follow the label, so the bar is long enough whatever the label's
  // length; the loop takes the first 80.
  std::string bar = label + std::string(80, static_cast<char>(rule));
  for (int c = 1; c <= 80; ++c) s.put(16, c, static_cast<unsigned char>(bar[static_cast<std::size_t>(c - 1)]), normal_);
  draw_variables();
  const std::string chain = fit(call_chain(run), 80);
  for (int c = 1; c <= 80; ++c) s.put(24, c, static_cast<unsigned char>(chain[static_cast<std::size_t>(c - 1)]), normal_);
  // A stop's message takes the place of the key list until the next stop sets another.
  key_line(message_.empty() ? keys_text : message_);
  console_.flush();
}

void Debugger::draw_source() {
  Screen& s = console_.screen();
  const Source& src = source(shown_file_);
  for (int r = 0; r < source_rows; ++r) {
    const int row = source_top + r;
    const int k = top_ + r;
    std::string text(80, ' ');
    unsigned char attr = normal_;
    if (k < static_cast<int>(src.numbers.size())) {
      const int number = src.numbers[static_cast<std::size_t>(k)];
      const bool current = here_ && here_->file == shown_file_ && here_->line == number;
      const bool breakpoint = breakpoints_.count({shown_file_, number}) > 0;
      if (current) text[0] = static_cast<char>(current_mark);
      if (breakpoint) text[1] = static_cast<char>(breakpoint_mark);
      std::string n = std::to_string(number);
      // Right-aligned to five places: 42 takes columns 3 to 7 with three blanks before it.
      if (n.size() < 5) n = std::string(5 - n.size(), ' ') + n;
      text.replace(2, n.size(), n);
      const std::string& line = src.texts[static_cast<std::size_t>(k)];
      // The length replaced equals the length inserted, at most 72, so text keeps its 80
      // characters for the loop below.
      text.replace(text_column - 1, std::min<std::size_t>(line.size(), 80 - (text_column - 1)),
                   line.substr(0, 80 - (text_column - 1)));
      if (breakpoint) attr = breakpoint_colour;
      // Set last, so the current line's colour wins over the breakpoint's; the mark in column 2
      // still shows the breakpoint.
      if (current) attr = highlight;
    }
    for (int c = 1; c <= 80; ++c) {
      unsigned char a = attr;
      // the cursor of the source window: its line number stands out
      if (focus_ == Focus::source && k == cursor_ && c >= 3 && c <= 7) a = static_cast<unsigned char>(bar_ ^ 0x08);
      s.put(row, c, static_cast<unsigned char>(text[static_cast<std::size_t>(c - 1)]), a);
    }
  }
}

void Debugger::draw_variables() {
  Screen& s = console_.screen();
  for (int r = 0; r < variables_rows; ++r) {
    const int row = variables_top + r;
    const int k = variable_top_ + r;
    std::string text(80, ' ');
    unsigned char attr = normal_;
    if (k < static_cast<int>(variables_.size())) {
      const Variable& v = variables_[static_cast<std::size_t>(k)];
      const bool changed = changed_.count(v.label + (v.array ? "()" : "")) > 0;
      // One character of mark, twelve of label and three of " = " put every value at column 17;
      // longer labels are cut.
      std::string line = std::string(changed ? "*" : " ") + fit(v.label, 12) + " = " + v.value;
      text = fit(line, 80);
      if (changed) attr = static_cast<unsigned char>((normal_ & 0xF0) | 0x0E);  // yellow on the window's colour
      // The selected row loses the yellow, but its "*" still tells that it changed.
      if (focus_ == Focus::variables && k == variable_cursor_) attr = highlight;
    }
    for (int c = 1; c <= 80; ++c) s.put(row, c, static_cast<unsigned char>(text[static_cast<std::size_t>(c - 1)]), attr);
  }
}

// An array's elements, one a row, in the variables' rows; arrows and PgUp/PgDn scroll,
// Esc or Enter go back.
void Debugger::show_elements(const Interpreter& run, const Variable& v) {
  // The bounds and v are held by reference through the loop. That holds because the program is
  // paused and collect_variables does not run until the next stop.
  const std::vector<std::int32_t>& b = v.text ? run.text_array_bounds(v.slot) : run.number_array_bounds(v.slot);
  std::size_t count = b.empty() ? 0 : 1;
  for (std::int32_t d : b) count *= static_cast<std::size_t>(d) + 1;
  const Program& p = run.program();
  const Ty ty = v.text ? Ty::Str : p.num_array_types[static_cast<std::size_t>(v.slot)];
  long first = 0;
  Screen& s = console_.screen();
  for (;;) {
    for (int r = 0; r < variables_rows; ++r) {
      const std::size_t k = static_cast<std::size_t>(first + r);
      std::string text;
      if (k < count) {
        const std::string value = v.text ? run.text_element_at(v.slot, k) : format_number(Num{run.number_element_at(v.slot, k), ty});
        text = " " + v.label + subscripts_of(b, k) + " = " + value;
      }
      text = fit(text, 80);
      for (int c = 1; c <= 80; ++c)
        s.put(variables_top + r, c, static_cast<unsigned char>(text[static_cast<std::size_t>(c - 1)]), normal_);
    }
    key_line(" " + v.label + bounds_text(b) + ": frecce, PgUp e PgDn scorrono, Esc torna");
    console_.flush();
    const Key k = console_.wait_key();
    // The highest first element that still fills the rows: 12 elements in 7 rows give 5, showing 5
    // to 11. With fewer elements than rows it is 0 and nothing scrolls.
    const long last = std::max<long>(0, static_cast<long>(count) - variables_rows);
    if (k.is(key::esc) || k.is(key::enter)) return;
    if (k.is_extended(key::down)) first = std::min(first + 1, last);
    if (k.is_extended(key::up)) first = std::max(first - 1, 0L);
    if (k.is_extended(key::page_down)) first = std::min(first + variables_rows, last);
    if (k.is_extended(key::page_up)) first = std::max(first - variables_rows, 0L);
  }
}

}  // namespace tola::tcode
