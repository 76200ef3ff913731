// Statement dispatch: prepares the current entry and hands it to the translator of
// its statement form (language/statement_forms.h, tested in the table's order); the
// section checks after declarations and block ends.
#include <algorithm>
#include <string_view>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/stmt_support.h"
#include "compiler/structure.h"
#include "compiler/translators.h"
#include "language/statement_forms.h"

namespace tola {

namespace {

bool opens_section(std::string_view e) { return e.starts_with("PROCEDURE ") || e == "EXCEPTION"; }

using Translator = void (*)(Compiler&);

// The translator of each statement form; null: the entry stays as it is. A form that
// the dispatch never hands over (read by the translator of the form that holds it) has
// none either.
Translator translator_of(Statement statement) {
  switch (statement) {
    case Statement::program: return translate_program;
    case Statement::dim: return translate_dim;
    case Statement::function: return translate_function;
    case Statement::procedure: return translate_procedure;
    case Statement::end_procedure: return translate_end_procedure;
    case Statement::begin: return translate_begin;
    case Statement::case_label_end: return translate_case_label_end;
    case Statement::case_label: return translate_case_label;
    case Statement::case_of: return translate_case;
    case Statement::end_case: return translate_end_case;
    case Statement::otherwise: return translate_otherwise;
    case Statement::while_loop: return translate_while;
    case Statement::end_while: return translate_end_while;
    case Statement::repeat_loop: return translate_repeat;
    case Statement::until: return translate_until;
    case Statement::if_then: return translate_if;
    case Statement::then_branch: return translate_then;
    case Statement::else_branch: return translate_else;
    case Statement::end_if: return translate_end_if;
    case Statement::end_program: return translate_end_program;
    case Statement::exit_loop: return translate_exit;
    case Statement::chain: return translate_chain;
    case Statement::read: return translate_read;
    case Statement::get: return translate_get;
    case Statement::close: return translate_close;
    case Statement::call: return translate_call;
    case Statement::poke: return translate_poke;
    case Statement::open: return translate_open;
    case Statement::print: return translate_print;
    case Statement::data: return translate_data;
    case Statement::seek: return translate_seek;
    case Statement::for_loop: return translate_for;
    case Statement::end_for: return translate_end_for;
    case Statement::input: return translate_input;
    case Statement::exception: return translate_exception;
    case Statement::end_exception: return translate_end_exception;
    case Statement::end_function:
    case Statement::forward:
    case Statement::restore:
    case Statement::clear:
    case Statement::print_empty_line: return nullptr;
  }
  return nullptr;
}

struct DispatchRow {
  const StatementForm* form;
  Translator translate;
};

// The rows of one part of the program, in the table's order, with their translators.
std::vector<DispatchRow> dispatch_rows(Part part) {
  std::vector<DispatchRow> rows;
  for (const StatementForm& form : statement_forms())
    if (form.part == part) rows.push_back({&form, translator_of(form.statement)});
  return rows;
}

// The entries of the declaration part; any other is error 5. Then the statements: an
// entry that matches none is a procedure call when its first word names a declared
// procedure, and otherwise an assignment.
const std::vector<DispatchRow> declaration_rows = dispatch_rows(Part::declaration);
const std::vector<DispatchRow> statement_rows = dispatch_rows(Part::statement);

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
    for (const DispatchRow& row : declaration_rows)
      if (row.form->matches(d)) return row.translate(*this);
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
  for (const DispatchRow& row : statement_rows) {
    if (row.form->before_main_only && main_seen) continue;
    if (row.form->matches(s)) {
      if (row.translate) row.translate(*this);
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
