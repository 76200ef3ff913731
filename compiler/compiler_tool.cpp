#include "compiler/compiler_tool.h"

#include <algorithm>
#include <vector>

#include "compiler/compiler.h"
#include "console/devices.h"
#include "console/files.h"
#include "shell/chooser.h"
#include "shell/listing_pager.h"
#include "shell/messages.h"
#include "shell/tool_failure.h"
#include "language/utilities.h"

namespace tola {

namespace {

// Esc polling between entries and the progress count in the top bar.
class ToolHooks : public CompileHooks {
 public:
  ToolHooks(Session& session, const ListingPager& pager) : session_(session), pager_(pager) {}

  void after_splitting() override { session_.console().write_line(""); }

  // Esc between entries, or Esc at a full screen of the listing.
  bool abandon_requested() override {
    if (pager_.abandoned()) return true;
    const auto k = session_.console().poll_key();
    return k && k->is(key::esc);
  }

  void show_progress(int entry_index) override {
    Screen& screen = session_.screen();
    const int row = screen.row(), col = screen.col();
    screen.locate(1, 60);
    session_.set_attribute(session_.bar_attribute());
    session_.console().write_line(replace_char_at(session_.message(msg::compile_progress), msg::compile_progress_index_at, number_text(entry_index)));
    session_.set_colour(colour::white, colour::black);
    screen.locate(row, col);
  }

 private:
  Session& session_;
  const ListingPager& pager_;
};

// The first error's file as the shell names it: the chosen source as on disk, an
// include as the source names it (CP437).
struct ErrorPlace {
  std::string file;       // on disk
  std::string file_text;  // CP437, as shown and typed
  int line = 0;           // 0: not known
};

ErrorPlace place_of(const ErrorReport& r, const std::string& source) {
  if (r.origin.file.empty()) return {source, utf8_to_cp437(source), 0};
  if (r.origin.file == source) return {source, utf8_to_cp437(source), r.origin.line};
  return {disk_name(r.origin.file), r.origin.file, r.origin.line};
}

LastCompile last_compile_of(const CompileResult& result, const std::string& source) {
  LastCompile last;
  if (result.failure != CompileFailure::none || result.abandoned) return last;
  if (result.error_count == 0) {
    if (!result.output_written) return last;
    last.outcome = LastCompile::Outcome::clean;
    const std::string& out = result.output_path;
    last.program_text = utf8_to_cp437(out.ends_with(".BAS") ? out.substr(0, out.size() - 4) : out);
    return last;
  }
  last.outcome = LastCompile::Outcome::errors;
  if (result.reports.empty()) {
    last.error_file = source;
    last.error_file_text = utf8_to_cp437(source);
    return last;
  }
  const ErrorReport& first = result.reports.front();
  const ErrorPlace place = place_of(first, source);
  last.error_file = place.file;
  last.error_file_text = place.file_text;
  last.error_line = place.line;
  for (const ErrorReport& r : result.reports)
    if (r.origin.file == first.origin.file && r.origin.line > 0) last.error_lines.push_back(r.origin.line);
  std::sort(last.error_lines.begin(), last.error_lines.end());
  last.error_lines.erase(std::unique(last.error_lines.begin(), last.error_lines.end()), last.error_lines.end());
  return last;
}

// What the screen says at the end of a compilation with errors, after catalogue
// message 36: where the first error is, how to get there, and, once, that TOLA is
// written in capitals when a statement in lower case had errors.
std::vector<std::string> error_guide(const LastCompile& last, const CompileResult& result) {
  std::vector<std::string> lines{""};
  const std::string& file = last.error_file_text;
  if (last.error_line > 0)
    lines.push_back("Primo errore: " + file + ", riga " + std::to_string(last.error_line) + ".");
  else
    lines.push_back("Primo errore: in " + file + ".");
  lines.push_back(last.error_line > 0 ? "Per correggerlo: menu Comandi, voce Edit (apre " + file + " alla riga " +
                                            std::to_string(last.error_line) + ")."
                                      : "Per correggerlo: menu Comandi, voce Edit (apre " + file + ").");
  const bool lower_case = std::any_of(result.reports.begin(), result.reports.end(),
                                      [](const ErrorReport& r) { return holds_lower_case(r.statement); });
  if (lower_case) {
    std::string hint(capitals_hint);
    hint[0] = static_cast<char>(hint[0] - 'a' + 'A');
    lines.push_back(hint + " (PRINT, non print).");
  }
  return lines;
}

}  // namespace

void compile_to_device(Session& session, const CompilerTables& tables, const std::string& source,
                       const std::string& device, LastCompile* last) {
  Console& console = session.console();
  console.screen().clear();
  // On the screen the listing stops at each full screen; Esc there abandons the
  // compilation as Esc between entries does.
  const bool on_screen = is_screen_device(device);
  ListingPager pager(console, ListingPager::Abandon::drops_rest);
  ToolHooks hooks(session, pager);
  CompileInput input;
  input.source_path = source;
  input.tables = &tables;
  input.catalogue = &session.catalogue();
  input.open_listing = [&] { return on_screen ? pager.borrow() : open_output(console, device); };
  input.listing_device = device;
  input.listing_width = on_screen ? screen_cols : 0;
  input.hooks = &hooks;
  const CompileResult result = compile(input);
  const LastCompile outcome = last_compile_of(result, source);
  if (last) *last = outcome;

  if (const auto failure = tool_failure_of(result, device)) return report_tool_failure(session, *failure);
  if (result.abandoned || pager.abandoned()) return;
  // A listing that went to a file or the printer: its result is on the screen as well.
  if (!on_screen && !result.fatal) {
    console.write_line("");
    console.write_line(summary_line(session.catalogue(), result.error_count));
  }
  if (result.error_count != 0) {
    // After a listing on the screen, through the pager: no unread row scrolls away.
    TextWriter& screen = pager;
    screen.write_line("");
    screen.write_line(session.message(msg::compile_failed));
    for (const std::string& line : error_guide(outcome, result)) screen.write_line(line);
    if (pager.abandoned()) return;
  } else if (outcome.outcome == LastCompile::Outcome::clean) {
    TextWriter& screen = pager;
    screen.write_line("");
    screen.write_line("Per eseguirlo: menu Comandi, voce eXecute (" + outcome.program_text + ").");
    if (pager.abandoned()) return;
  }
  // The shell's menu screen replaces everything: let the user read the result first.
  session.key_wait(back_to_menus);
}

void run_compiler_tool(Console& console, LastCompile* last) {
  Session session(console);
  CompilerTables tables;
  try {
    tables = load_compiler_tables();
  } catch (const Failure&) {
    return report_tool_failure(session, ToolFailure::tables_unreadable());
  }
  ChooserResult choice;
  try {
    choice = choose_source_file(session);
  } catch (const Failure& f) {
    return report_tool_failure(session, ToolFailure::of(f));
  }
  if (!choice.chosen) return;
  compile_to_device(session, tables, choice.source_file, choice.output_device, last);
}

}  // namespace tola
