// The exception block: EXCEPTION ... END EXCEPTION in the procedure section becomes
// the error trap of the main program. The main BEGIN switches the trap to the
// block's first line; the block ends with RESUME NEXT.
#include "compiler/compiler.h"
#include "compiler/translators.h"
#include "language/utilities.h"

namespace tola {

void translate_exception(Compiler& c) {
  // One handler, before BEGIN, and not inside a procedure or another handler.
  if (c.begin_text != ":" || c.main_seen || c.st.in_block) return c.report_error(err::bad_nesting);
  c.st.in_block = true;
  c.begin_text = "ON ERROR GOTO" + number_text(c.entry_index + 1);
  c.entry() = ":";
}

void translate_end_exception(Compiler& c) {
  if (!c.st.in_block) return c.report_error(err::end_without_opening);
  c.after_block();
  c.st.in_block = false;
  c.entry() = "RESUME NEXT";
}

}  // namespace tola
