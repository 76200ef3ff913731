#include "xref/xref_tool.h"

#include <memory>
#include <new>
#include <optional>

#include "console/data_files.h"
#include "console/devices.h"
#include "console/failure.h"
#include "console/files.h"
#include "language/compile_errors.h"
#include "shell/listing_pager.h"
#include "shell/messages.h"
#include "shell/tool_failure.h"
#include "xref/cross_reference.h"

namespace tola {

void run_xref_tool(Console& console) {
  Session session(console);
  KeywordTable keywords;
  try {
    keywords = load_keywords(data_file_path("key.dat"), xref_keyword_count);
  } catch (const Failure&) {
    return report_tool_failure(session, ToolFailure::tables_unreadable(), true);
  }
  ChooserResult choice;
  try {
    choice = choose_source_file(session);
  } catch (const Failure& f) {
    return report_tool_failure(session, ToolFailure::of(f), true);
  }
  if (choice.chosen) xref_chosen_source(session, keywords, choice);
}

void xref_chosen_source(Session& session, const KeywordTable& keywords, const ChooserResult& choice) {
  Console& console = session.console();
  enum class Phase { opening_source, opening_device, working } phase = Phase::opening_source;
  const bool on_screen = is_screen_device(choice.output_device);
  ToolFailure failure;
  try {
    console.screen().clear();
    // The listing never goes over the source it is made from.
    if (auto file = device_names_file(choice.output_device, {choice.source_file}))
      return report_tool_failure(session, ToolFailure::refused(choice.output_device, *file));
    TextReader source(choice.source_file);
    phase = Phase::opening_device;
    std::optional<ListingPager> pager;
    std::unique_ptr<TextWriter> device;
    if (on_screen) pager.emplace(console, ListingPager::Abandon::throws);
    else device = open_output(console, choice.output_device);
    TextWriter& out = on_screen ? static_cast<TextWriter&>(*pager) : *device;
    phase = Phase::working;

    // The whole source is read before a row is written: a read error leaves no listing.
    CrossReference xref(keywords);
    xref.set_missing_char_message(session.message(msg::compile_error_base + err::bad_character));
    xref.read(source);
    xref.write_listing(out, choice.source_file);
    out.close();
    // A listing on the screen (which ends with an empty line) stays until a key.
    if (on_screen) session.key_wait(back_to_menus);
    else console.write("\r");
    return;
  } catch (const ListingAbandoned&) {
    console.write("\r");
    return;
  } catch (const Failure& f) {
    failure = current_failure();
    if (phase == Phase::opening_source) failure = ToolFailure::cannot_open(choice.source_file, f);
    else if (phase == Phase::opening_device) failure = ToolFailure::cannot_open(choice.output_device, f);
  } catch (const std::bad_alloc&) {
    failure = current_failure();
  }
  // The source and the device went with the try block: both are closed by now, and an
  // unfinished file listing has left the old file as it was.
  report_tool_failure(session, failure, true);
}

}  // namespace tola
