// The statement forms of TOLA, one row each: how an entry is recognised, the key.dat
// group of its first keyword, where the compiler's dispatch looks for it, its part in a
// block, where the formatter writes it and how the indentation changes, and the R.I.R.
// template that writes it. Read by the compiler's dispatch (compiler/dispatch.cpp), the
// formatter (format/formatter.cpp) and the R.I.R. editor (rir/templates.cpp).
//
// To add a statement form:
//   1. a Statement value and its row in statement_forms.cpp, at its place in the order;
//   2. its first keyword's line in data/key.dat, in the group the row names, and that
//      group's size in language/tables.h;
//   3. its translator in compiler/ (compiler/translators.h) and its case in
//      translator_of (compiler/dispatch.cpp), which the compiler asks for;
//   4. for an R.I.R. template: the row's template, its place in a menu of
//      rir/templates.cpp, and its menu text at the same place in data/rir.dat.
#pragma once
#include <span>
#include <string_view>

#include "language/tables.h"

namespace tola {

enum class Statement {
  // The declaration part.
  program, dim, function, end_function,
  // Sections and the main program.
  procedure, forward, end_procedure, exception, end_exception, begin, end_program,
  // Control structures.
  case_label_end, case_label, case_of, otherwise, end_case, if_then, then_branch, else_branch, end_if,
  while_loop, end_while, repeat_loop, until, for_loop, end_for, exit_loop,
  // Input/output and system statements.
  chain, read, get, close, call, poke, open, print, data, seek, input, restore, clear, print_empty_line,
};

// How a form is recognised from the text of an entry.
enum class Match { exact, prefix, suffix };

// Where the compiler's dispatch looks for the form: before the first section or the main
// program, after it, or nowhere (the translator of the form that holds it reads it).
enum class Part { declaration, statement, within };

// The form's part in a block: it opens one (closed by the row's closed_by), continues
// it (a branch), or closes it.
enum class Block { none, opens, continues, closes };

// Where the formatter writes the piece (at the indentation, unless told), how the
// indentation changes (by the formatter's indent_step), and whether an empty line follows.
enum class Layout {
  plain,
  then_empty_line,           // PROGRAM, DIM
  indents_after,             // the indentation grows after it
  then_branch_indents,       // two columns right, and the indentation grows after it
  one_left,                  // one column left (ELSE)
  two_left,                  // two columns left (the case labels, OTHERWISE)
  outdents_before,           // the indentation shrinks before it
  outdents_then_empty_line,  // the indentation shrinks before it; an empty line after it
  forward_outdents,          // the indentation shrinks after it; an empty line after it
};

struct StatementForm {
  Statement statement;
  Match match;
  std::string_view text;
  KeywordGroup group;  // of its first keyword in key.dat
  Part part;
  bool before_main_only;  // recognised only before the main program's BEGIN
  Block block;
  Statement closed_by;  // for Block::opens: the form that closes it
  Layout layout;
  std::span<const std::string_view> rir_template;  // empty: the R.I.R. menus have none

  bool matches(std::string_view entry) const {
    if (entry.size() < text.size()) return false;
    switch (match) {
      case Match::exact: return entry.size() == text.size() && entry[0] == text[0] && entry == text;
      case Match::prefix: return entry[0] == text[0] && entry.starts_with(text);
      case Match::suffix: return entry.ends_with(text);
    }
    return false;
  }
};

// Every form, in the order the compiler's dispatch tests them: the first that matches
// an entry is its form. So a row stands above every row whose test would also match
// its entries ("END ->" above the suffix "->", PROCEDURE above "->").
std::span<const StatementForm> statement_forms();
const StatementForm& statement_form(Statement statement);

}  // namespace tola
