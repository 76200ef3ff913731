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
bool opens_section(std::string_view e) { return begins(e, "PROCEDURE ") || e == "EXCEPTION"; }

// How a statement form is recognised from the text of its entry.
enum class Match { exact, prefix, suffix };

struct StatementForm {
  Match match;
  std::string_view text;
  void (*translate)(Compiler&);  // null: the entry stays as it is
  bool before_main_only = false; // recognised only before the main program's BEGIN

  bool matches(std::string_view e) const {
    if (e.size() < text.size()) return false;
    switch (match) {
      case Match::exact: return e.size() == text.size() && e[0] == text[0] && e == text;
      case Match::prefix: return e[0] == text[0] && e.starts_with(text);
      case Match::suffix: return e.ends_with(text);
    }
    return false;
  }
};

// The entries of the declaration part, tested in this order; any other is error 5.
constexpr StatementForm declaration_forms[] = {
    {Match::prefix, "FUNCTION ", translate_function},
    {Match::prefix, "DIM ", translate_dim},
    {Match::prefix, "PROGRAM ", translate_program},
};

// The statement forms, tested in this order; the first that matches translates the
// entry. An entry that matches none is a procedure call when its first word names a
// declared procedure, and otherwise an assignment. To add a statement: write its
// translator (compiler/translators.h) and put its row here, above every row whose test
// would also match it ("END ->" before the suffix "->").
constexpr StatementForm statement_forms[] = {
    {Match::prefix, "PROCEDURE ", translate_procedure, true},
    {Match::exact, "END PROCEDURE", translate_end_procedure, true},
    {Match::exact, "BEGIN", translate_begin},
    {Match::exact, "END ->", translate_case_label_end},
    {Match::suffix, "->", translate_case_label},
    {Match::prefix, "CASE ", translate_case},
    {Match::exact, "END CASE", translate_end_case},
    {Match::exact, "OTHERWISE", translate_otherwise},
    {Match::prefix, "WHILE ", translate_while},
    {Match::exact, "END WHILE", translate_end_while},
    {Match::exact, "REPEAT", translate_repeat},
    {Match::prefix, "UNTIL ", translate_until},
    {Match::prefix, "IF ", translate_if},
    {Match::exact, "THEN", translate_then},
    {Match::exact, "ELSE", translate_else},
    {Match::exact, "END IF", translate_end_if},
    {Match::exact, "END PROGRAM", translate_end_program},
    {Match::prefix, "EXIT", translate_exit},
    {Match::prefix, "CHAIN(", translate_chain},
    {Match::prefix, "READ(", translate_read},
    {Match::prefix, "GET(", translate_get},
    {Match::prefix, "CLOSE(", translate_close},
    {Match::prefix, "CALL(", translate_call},
    {Match::prefix, "POKE(", translate_poke},
    {Match::prefix, "OPEN(", translate_open},
    {Match::prefix, "PRINT(", translate_print},
    {Match::prefix, "DATA(", translate_data},
    {Match::prefix, "SEEK(", translate_seek},
    {Match::prefix, "FOR ", translate_for},
    {Match::exact, "END FOR", translate_end_for},
    {Match::prefix, "INPUT(", translate_input},
    {Match::exact, "EXCEPTION", translate_exception},
    {Match::exact, "END EXCEPTION", translate_end_exception},
    {Match::exact, "RESTORE", nullptr},
    {Match::exact, "CLEAR", nullptr},
    {Match::exact, "PRINT", nullptr},
};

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
  // Brackets inside a string that never closes are not counted again as unbalanced.
  if (!unclosed_string && (paren_depth != 0 || bracket_depth != 0)) {
    const std::string& e = entry();
    report_error(err::unbalanced_brackets, e.empty() ? 2 : static_cast<int>(e.size()) + 1);
  }
}

bool Compiler::prepare_statement() {
  scan_and_rewrite();
  if (unclosed_string) return false;
  classify_words();
  if (!resolve_names()) {
    report_error(err::undeclared);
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
    for (const StatementForm& form : declaration_forms)
      if (form.matches(d)) return form.translate(*this);
    report_error(err::not_allowed);
    return;
  }

  // A statement whose string never closes has been reported; translating it would
  // only add errors about the text the string swallowed.
  if (unclosed_string) return;
  classify_words();
  if (!resolve_names()) {
    report_error(err::undeclared);
    return;
  }
  const std::string s = entry();
  for (const StatementForm& form : statement_forms) {
    if (form.before_main_only && main_seen) continue;
    if (form.matches(s)) {
      if (form.translate) form.translate(*this);
      return;
    }
  }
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
