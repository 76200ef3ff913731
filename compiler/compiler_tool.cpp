#include "compiler/compiler_tool.h"

#include "compiler/compiler.h"
#include "console/devices.h"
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

}  // namespace

void compile_to_device(Session& session, const CompilerTables& tables, const std::string& source,
                       const std::string& device) {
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
    if (pager.abandoned()) return;
  }
  // The shell's menu screen replaces everything: let the user read the result first.
  session.key_wait();
}

void run_compiler_tool(Console& console) {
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
  compile_to_device(session, tables, choice.source_file, choice.output_device);
}

}  // namespace tola
