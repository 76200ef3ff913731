#include "format/formatter_tool.h"

#include <memory>
#include <new>
#include <optional>

#include "console/cp437.h"
#include "console/devices.h"
#include "console/failure.h"
#include "console/files.h"
#include "format/formatter.h"
#include "language/utilities.h"
#include "shell/listing_pager.h"
#include "language/compile_errors.h"
#include "shell/messages.h"
#include "shell/tool_failure.h"

namespace tola {

namespace {

// The tool's error handler: message 11 with the source name (the source could not be
// opened) or message 9 with the failure code, after an empty line.
void report_failure(Session& session, bool opening_source, const std::string& source_name, int code,
                    const std::string& reason = {}) {
  report_tool_failure(session,
                      opening_source ? ToolFailure::cannot_open(source_name, reason) : ToolFailure::other(code, reason),
                      true);
}

}  // namespace

void run_formatter_tool(Console& console) {
  Session session(console);
  ChooserResult choice;
  try {
    choice = choose_source_file(session);
  } catch (const Failure& f) {
    report_failure(session, false, {}, f.code(), failure_reason(f));
    return;
  }
  if (choice.chosen) format_chosen_source(session, choice);
}

void format_chosen_source(Session& session, const ChooserResult& choice) {
  Console& console = session.console();
  bool opening_source = false;
  int failure = 0;
  std::string reason;
  try {
    console.screen().clear();
    const bool printer = pages_output(choice.output_device);

    // The listing never goes over the source it is made from.
    if (auto file = device_names_file(choice.output_device, {choice.source_file}))
      return report_tool_failure(session, ToolFailure::refused(choice.output_device, *file));
    opening_source = true;
    TextReader source(choice.source_file);
    opening_source = false;
    // On the screen the listing stops at each full screen; Esc there ends it as Esc
    // during the listing does: one empty line, and back to the shell.
    const bool on_screen = is_screen_device(choice.output_device);
    std::optional<ListingPager> pager;
    std::unique_ptr<TextWriter> device;
    if (on_screen) pager.emplace(console, ListingPager::Abandon::throws);
    else device = open_output(console, choice.output_device);
    TextWriter& out = on_screen ? static_cast<TextWriter&>(*pager) : *device;
    console.write("\r\r");

    Formatter formatter(console, out, choice.source_file, printer, header_stamp(console.clock()),
                        session.message(msg::format_unbalanced));
    formatter.set_missing_char_message(session.message(msg::compile_error_base + err::bad_character));
    const Formatter::Outcome outcome = formatter.run(source);
    out.close();
    // A listing on the screen stays there until a key is pressed.
    if (outcome == Formatter::Outcome::finished && on_screen) session.key_wait(back_to_menus);
    return;
  } catch (const ListingAbandoned&) {
    console.write("\r");
    return;
  } catch (const Failure& f) {
    failure = f.code();
    reason = opening_source ? failure_reason(f.code(), {}, f.reason()) : failure_reason(f);
  } catch (const std::bad_alloc&) {
    failure = code::out_of_memory;
  }
  // The source and the device are closed by now: they went with the try block.
  report_failure(session, opening_source, choice.source_file, failure, reason);
}

}  // namespace tola
