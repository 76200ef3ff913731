// Statement dispatch: prepares the current entry and hands it to the translator of
// its statement form, tested in a fixed order; the section checks after declarations
// and block ends.
#include <algorithm>
#include <string_view>

#include "compiler/compiler.h"
#include "compiler/structure.h"
#include "compiler/translators.h"

namespace tola {

namespace {

bool begins(std::string_view e, std::string_view prefix) { return e.starts_with(prefix); }
bool ends(std::string_view e, std::string_view suffix) { return e.ends_with(suffix); }
bool opens_section(std::string_view e) { return begins(e, "PROCEDURE ") || e == "EXCEPTION"; }

// The declared procedure whose name is the word, from the last declared back to the
// first; 0 when none.
int procedure_named(const Compiler& c, const std::string& word) {
  for (int p = std::min(c.st.proc_count, max_procedures); p >= 1; --p)
    if (c.st.proc_names[static_cast<std::size_t>(p)] == word) return p;
  return 0;
}

}  // namespace

void Compiler::scan_and_rewrite() {
  current_text = entry();
  scan_line(current_text, ScanMode::checking);
  rewrite_literals();
  if (paren_depth != 0 || bracket_depth != 0) {
    const std::string& e = entry();
    report_error(10, e.empty() ? 2 : static_cast<int>(e.size()) + 1);
  }
}

bool Compiler::prepare_statement() {
  scan_and_rewrite();
  classify_words();
  if (!resolve_names()) {
    report_error(14);
    return false;
  }
  return true;
}

void Compiler::dispatch() {
  const std::string& e = entry();
  if (!e.empty() && e.front() == '!') {
    // The listing of an error in a directive shows the directive itself.
    current_text = e;
    translate_directive(*this);
    return;
  }
  scan_and_rewrite();

  if (!procs_seen && !main_seen) {
    const std::string& d = entry();
    if (begins(d, "FUNCTION ")) translate_function(*this);
    else if (begins(d, "DIM ")) translate_dim(*this);
    else if (begins(d, "PROGRAM ")) translate_program(*this);
    else report_error(5);
    return;
  }

  classify_words();
  if (!resolve_names()) {
    report_error(14);
    return;
  }
  const std::string s = entry();
  if (!main_seen) {
    if (begins(s, "PROCEDURE ")) return translate_procedure(*this);
    if (s == "END PROCEDURE") return translate_end_procedure(*this);
  }
  if (s == "BEGIN") return translate_begin(*this);
  if (s == "END ->") return translate_case_label_end(*this);
  if (ends(s, "->")) return translate_case_label(*this);
  if (begins(s, "CASE ")) return translate_case(*this);
  if (s == "END CASE") return translate_end_case(*this);
  if (s == "OTHERWISE") return translate_otherwise(*this);
  if (begins(s, "WHILE ")) return translate_while(*this);
  if (s == "END WHILE") return translate_end_while(*this);
  if (s == "REPEAT") return translate_repeat(*this);
  if (begins(s, "UNTIL ")) return translate_until(*this);
  if (begins(s, "IF ")) return translate_if(*this);
  if (s == "THEN") return translate_then(*this);
  if (s == "ELSE") return translate_else(*this);
  if (s == "END IF") return translate_end_if(*this);
  if (s == "END PROGRAM") return translate_end_program(*this);
  if (begins(s, "EXIT")) return translate_exit(*this);
  if (begins(s, "CHAIN(")) return translate_chain(*this);
  if (begins(s, "READ(")) return translate_read(*this);
  if (begins(s, "GET(")) return translate_get(*this);
  if (begins(s, "CLOSE(")) return translate_close(*this);
  if (begins(s, "CALL(")) return translate_call(*this);
  if (begins(s, "POKE(")) return translate_poke(*this);
  if (begins(s, "OPEN(")) return translate_open(*this);
  if (begins(s, "PRINT(")) return translate_print(*this);
  if (begins(s, "DATA(")) return translate_data(*this);
  if (begins(s, "SEEK(")) return translate_seek(*this);
  if (begins(s, "FOR ")) return translate_for(*this);
  if (s == "END FOR") return translate_end_for(*this);
  if (begins(s, "INPUT(")) return translate_input(*this);
  if (s == "EXCEPTION") return translate_exception(*this);
  if (s == "END EXCEPTION") return translate_end_exception(*this);
  if (s == "RESTORE" || s == "CLEAR" || s == "PRINT") return;
  if (const int p = procedure_named(*this, words[1]); p > 0) return translate_procedure_call(*this, p);
  check_assignment(*this);
}

void Compiler::after_declaration() {
  const int i = entry_index;
  const std::string next = entry_text(i + 1);
  if (opens_section(next)) {
    procs_seen = true;
    entries[i] += ":GOTO";
    skip_goto_line = i;
  }
  if (next == "BEGIN") main_seen = true;
}

void Compiler::after_block() {
  const std::string next = entry_text(entry_index + 1);
  if (next == "BEGIN") main_seen = true;
  else if (!opens_section(next)) fatal_end();
}

}  // namespace tola
