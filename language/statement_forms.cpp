/*
 * Keeps the language's statement forms as one constant table, built when the program is compiled,
 * together with the template texts its rows point to. Callers either walk the whole table in order
 * and take the first row that matches an entry, or go straight from a Statement value to its row
 * through an index derived from the table. The row order therefore carries meaning for the first
 * use and none for the second. Rows refer to one another by Statement value through closed_by, so
 * moving a row breaks no link between an opening form and its closing one.
 */
#include "language/statement_forms.h"

#include <array>

namespace tola {

namespace {

using enum Statement;
using enum Match;
using enum Part;
using enum Block;
using enum Layout;
// KeywordGroup is not opened with using enum like the five above, because its none would clash
// with Block's none. These names stand for its values in the table's group column.
constexpr KeywordGroup no_keyword = KeywordGroup::none;
constexpr KeywordGroup first_word = KeywordGroup::first_word_only;
constexpr KeywordGroup first_or_second = KeywordGroup::first_or_second_word;

// The R.I.R. templates: the lines a menu choice inserts after the slot, the last line
// being the slot that follows them.
using Template = std::string_view[];
// The last line decides what may be inserted next: {dichiarazione} after a declaration or section,
// {istruzione} after a statement, {case_label} after a case label. Leading blanks are part of the
// text and are not worked out from the row's layout.
constexpr Template dim_template = {"DIM lista", "{dichiarazione}"};
constexpr Template function_template = {"FUNCTION nome(lista)", "   nome=espressione", "END FUNCTION",
                                        "{dichiarazione}"};
// Although the PROCEDURE row belongs to the statement part, its template ends in a declaration
// slot, since procedures are recognised only before BEGIN and further declarations or sections may
// follow.
constexpr Template procedure_template = {"PROCEDURE nome(lista)", "   {istruzione}", "END PROCEDURE",
                                         "{dichiarazione}"};
// Belongs to the FORWARD row, yet writes the PROCEDURE heading too, because FORWARD stands in
// place of the body. No END PROCEDURE line follows it.
constexpr Template forward_template = {"PROCEDURE nome(lista)", "   FORWARD", "{dichiarazione}"};
constexpr Template exception_template = {"EXCEPTION", "   {istruzione}", "END EXCEPTION", "{dichiarazione}"};
// Leaves a new {case_label} slot after its END ->, so labels can be chained: filling the slot once
// gives one label block and a slot for the next.
constexpr Template case_label_template = {"lista->", "  {istruzione}", "END ->", "{case_label}"};
// Six lines make up the statement and the seventh is the slot after it. Both branches get their
// own {istruzione} slot, so ELSE is present from the start.
constexpr Template if_template = {"IF condizione", "  THEN",          "    {istruzione}", "  ELSE",
                                  "    {istruzione}", "END IF", "{istruzione}"};
constexpr Template while_template = {"WHILE condizione", "  {istruzione}", "END WHILE", "{istruzione}"};
// The one loop here without an END line: its block is closed by UNTIL, which also carries the
// condition, in agreement with closed_by in the REPEAT row.
constexpr Template repeat_template = {"REPEAT", "  {istruzione}", "UNTIL condizione", "{istruzione}"};
constexpr Template for_template = {"FOR var=espressione TO espressione STEP espressione", "  {istruzione}",
                                   "END FOR", "{istruzione}"};
// The {case_label} slot inside is the kind case_label_template ends with, so added labels stay
// between the CASE line and OTHERWISE.
constexpr Template case_template = {"CASE espressione OF", "  {case_label}", "  OTHERWISE", "    {istruzione}",
                                    "END CASE", "{istruzione}"};
// The row's text is EXIT without a trailing blank, so it matches a bare EXIT as well as "EXIT IF
// A<0". Keywords such as "FOR " include the blank, which keeps an entry like FORM=1 from matching.
constexpr Template exit_template = {"EXIT IF condizione", "{istruzione}"};
// From here to INPUT the templates are a single line with its argument list in brackets and a
// slot. These statements open no block, so there is no closing line to insert.
constexpr Template chain_template = {"CHAIN(lista)", "{istruzione}"};
constexpr Template read_template = {"READ(lista)", "{istruzione}"};
constexpr Template get_template = {"GET(lista)", "{istruzione}"};
constexpr Template close_template = {"CLOSE(lista)", "{istruzione}"};
constexpr Template call_template = {"CALL(lista)", "{istruzione}"};
constexpr Template poke_template = {"POKE(lista)", "{istruzione}"};
constexpr Template open_template = {"OPEN(lista)", "{istruzione}"};
// Covers only PRINT with a list. A bare PRINT fails the prefix "PRINT(" and is matched by its own
// row at the table's end, which has no template.
constexpr Template print_template = {"PRINT(lista)", "{istruzione}"};
constexpr Template data_template = {"DATA(lista)", "{istruzione}"};
constexpr Template input_template = {"INPUT(lista)", "{istruzione}"};
constexpr Template restore_template = {"RESTORE", "{istruzione}"};
constexpr Template clear_template = {"CLEAR", "{istruzione}"};
// An empty span, the value by which a row says that no menu choice writes it. Closing and branch
// forms use it because the template of the opening form already contains their lines.
constexpr std::span<const std::string_view> no_template;

// The statement part's rows stand in the order the dispatch tests them. Of the rows
// that open a block, the R.I.R. editor looks for them in this order too (PROCEDURE,
// EXCEPTION, IF, WHILE, REPEAT, FOR, CASE).
constexpr StatementForm forms[] = {
    // statement, match, text, key.dat group, part, before main only, block, closed_by, layout, R.I.R. template
    {program,          prefix, "PROGRAM ",      first_or_second, declaration, false, none,      program,          then_empty_line,          no_template},
    {dim,              prefix, "DIM ",          no_keyword,      declaration, false, none,      dim,              then_empty_line,          dim_template},
    {function,         prefix, "FUNCTION ",     first_word,      declaration, false, opens,     end_function,     indents_after,            function_template},
    {end_function,     exact,  "END FUNCTION",  first_or_second, within,      false, closes,    end_function,     outdents_then_empty_line, no_template},
    {procedure,        prefix, "PROCEDURE ",    first_or_second, statement,   true,  opens,     end_procedure,    indents_after,            procedure_template},
    {end_procedure,    exact,  "END PROCEDURE", first_or_second, statement,   true,  closes,    end_procedure,    outdents_then_empty_line, no_template},
    {forward,          exact,  "FORWARD",       first_word,      within,      false, none,      forward,          forward_outdents,         forward_template},
    {begin,            exact,  "BEGIN",         first_word,      statement,   false, opens,     end_program,      indents_after,            no_template},
    {case_label_end,   exact,  "END ->",        first_or_second, statement,   false, closes,    case_label_end,   two_left,                 no_template},
    {case_label,       suffix, "->",            no_keyword,      statement,   false, continues, case_label,       two_left,                 case_label_template},
    {exception,        exact,  "EXCEPTION",     first_or_second, statement,   false, opens,     end_exception,    indents_after,            exception_template},
    {end_exception,    exact,  "END EXCEPTION", first_or_second, statement,   false, closes,    end_exception,    outdents_then_empty_line, no_template},
    {if_then,          prefix, "IF ",           first_or_second, statement,   false, opens,     end_if,           plain,                    if_template},
    {then_branch,      exact,  "THEN",          first_word,      statement,   false, continues, then_branch,      then_branch_indents,      no_template},
    {else_branch,      exact,  "ELSE",          first_word,      statement,   false, continues, else_branch,      one_left,                 no_template},
    {end_if,           exact,  "END IF",        first_or_second, statement,   false, closes,    end_if,           outdents_before,          no_template},
    {while_loop,       prefix, "WHILE ",        first_or_second, statement,   false, opens,     end_while,        indents_after,            while_template},
    {end_while,        exact,  "END WHILE",     first_or_second, statement,   false, closes,    end_while,        outdents_before,          no_template},
    {repeat_loop,      exact,  "REPEAT",        first_word,      statement,   false, opens,     until,            indents_after,            repeat_template},
    {until,            prefix, "UNTIL ",        first_word,      statement,   false, closes,    until,            outdents_before,          no_template},
    {for_loop,         prefix, "FOR ",          first_or_second, statement,   false, opens,     end_for,          indents_after,            for_template},
    {end_for,          exact,  "END FOR",       first_or_second, statement,   false, closes,    end_for,          outdents_before,          no_template},
    {case_of,          prefix, "CASE ",         first_or_second, statement,   false, opens,     end_case,         indents_after,            case_template},
    {otherwise,        exact,  "OTHERWISE",     first_word,      statement,   false, continues, otherwise,        two_left,                 no_template},
    {end_case,         exact,  "END CASE",      first_or_second, statement,   false, closes,    end_case,         outdents_before,          no_template},
    {end_program,      exact,  "END PROGRAM",   first_or_second, statement,   false, closes,    end_program,      outdents_then_empty_line, no_template},
    {exit_loop,        prefix, "EXIT",          first_word,      statement,   false, none,      exit_loop,        plain,                    exit_template},
    {chain,            prefix, "CHAIN(",        first_word,      statement,   false, none,      chain,            plain,                    chain_template},
    {read,             prefix, "READ(",         first_word,      statement,   false, none,      read,             plain,                    read_template},
    {get,              prefix, "GET(",          first_word,      statement,   false, none,      get,              plain,                    get_template},
    {close,            prefix, "CLOSE(",        first_word,      statement,   false, none,      close,            plain,                    close_template},
    {call,             prefix, "CALL(",         first_word,      statement,   false, none,      call,             plain,                    call_template},
    {poke,             prefix, "POKE(",         first_word,      statement,   false, none,      poke,             plain,                    poke_template},
    {open,             prefix, "OPEN(",         first_word,      statement,   false, none,      open,             plain,                    open_template},
    {print,            prefix, "PRINT(",        first_word,      statement,   false, none,      print,            plain,                    print_template},
    {data,             prefix, "DATA(",         first_word,      statement,   false, none,      data,             plain,                    data_template},
    {seek,             prefix, "SEEK(",         first_word,      statement,   false, none,      seek,             plain,                    no_template},
    {input,            prefix, "INPUT(",        first_word,      statement,   false, none,      input,            plain,                    input_template},
    {restore,          exact,  "RESTORE",       first_word,      statement,   false, none,      restore,          plain,                    restore_template},
    {clear,            exact,  "CLEAR",         first_word,      statement,   false, none,      clear,            plain,                    clear_template},
    {print_empty_line, exact,  "PRINT",         first_word,      statement,   false, none,      print_empty_line, plain,                    no_template},
};

// Each Statement's row, found once.
constexpr auto row_of = [] {
  // Sized by the number of rows, which works as an index by Statement only while each value has
  // exactly one row. Entries start at 0, the PROGRAM row, so a value left without a row inside the
  // range would silently lead there.
  std::array<int, std::size(forms)> rows{};
  // Enum order and table order differ, hence the index. For example, forward is value 5 but stands
  // in row 6, and end_procedure is value 6 but stands in row 5, so rows[5] is 6 and rows[6] is 5.
  for (int i = 0; i < static_cast<int>(std::size(forms)); ++i) rows[static_cast<std::size_t>(forms[i].statement)] = i;
  return rows;
}();

}  // namespace

// The span views constant data that lives as long as the program, so callers may keep it or
// references to its rows. In rows that open no block, closed_by just repeats the row's own
// statement; check block before using it.
std::span<const StatementForm> statement_forms() { return forms; }

const StatementForm& statement_form(Statement statement) {
  // No search and no range check: the argument must be a declared Statement value. From an opening
  // form, a second call reaches its closing text: if_then gives closed_by end_if, whose row holds
  // "END IF".
  return forms[row_of[static_cast<std::size_t>(statement)]];
}

}  // namespace tola
