// Control structures: IF/THEN/ELSE/END IF, FOR/END FOR, WHILE/END WHILE, REPEAT/UNTIL,
// CASE with its labels, OTHERWISE and END CASE, EXIT and EXIT IF. Each becomes
// conditional and unconditional jumps between entries; a jump whose target lies ahead
// is emitted without its number and the closing entry appends the number later.
//
// Every structure kind has its own small stack. After a depth-limit error the counter
// of that kind stays above its table: the entries of that level are then left alone
// (the closing entry only lowers the counter again), so no table is read or written
// past its end and the enclosing levels still pair up.
#include <algorithm>
#include <string>

#include "compiler/compiler.h"
#include "compiler/stmt_support.h"
#include "compiler/translators.h"
#include "language/utilities.h"

namespace tola {

namespace {

using std::size_t;

size_t level(int depth) { return static_cast<size_t>(depth); }

// The pending EXITs of the loop with this code are the top rows of exit_list: each
// gets the entry after the closing entry as its target.
void resolve_exits(Compiler& c, int loop_code) {
  StatementState& st = c.st;
  while (st.exit_count > 0) {
    const PendingExit& row = st.exit_list[level(st.exit_count - 1)];
    if (row.loop_code != loop_code) return;
    c.append_number(row.entry, c.entry_index + 1);
    --st.exit_count;
  }
}

// "IF NOT (" condition ") GOTO", the condition being the entry from position `from`.
std::string jump_unless(const std::string& e, long from) {
  return "IF NOT (" + text_from(e, from) + ") GOTO";
}

}  // namespace

// ---- FOR ---------------------------------------------------------------------------------

void translate_for(Compiler& c) {
  StatementState& st = c.st;
  if (++st.for_depth > max_loop_depth) return c.report_error(err::bad_nesting);
  c.push_structure(structure::for_loop);
  const std::string e = c.entry();
  const size_t equals = e.find('=', 4);
  const size_t to = equals == std::string::npos ? std::string::npos : e.find(" TO ", equals + 1);
  if (to == std::string::npos) return c.report_error(err::not_allowed);
  const size_t step = e.find(" STEP ", to + 4);
  ForLevel& row = st.for_stack[level(st.for_depth)];
  row.body_start = number_text(c.entry_index + 1);
  row.variable = e.substr(4, equals - 4);
  row.start = e.substr(equals + 1, to - equals - 1);
  row.limit = step == std::string::npos ? e.substr(to + 4) : e.substr(to + 4, step - to - 4);
  row.step = step == std::string::npos ? "1" : e.substr(step + 6);
  c.entry() = row.variable + "=" + row.start;
  if (!c.check_name(row.variable) || c.name_suffix == '$') c.report_error(err::bad_for_variable, 5);
  if (row.variable.empty() || row.start.empty() || row.limit.empty()) c.report_error(err::not_allowed);
}

void translate_end_for(Compiler& c) {
  StatementState& st = c.st;
  if (st.for_depth < 1) return c.report_error(err::end_without_opening);
  if (st.for_depth > max_loop_depth) {
    --st.for_depth;
    return;
  }
  c.pop_structure(structure::for_loop);
  resolve_exits(c, 10 * structure::for_loop + st.for_depth);
  const ForLevel& row = st.for_stack[level(st.for_depth)];
  const std::string& v = row.variable;
  const std::string& l = row.limit;
  const std::string& t = row.step;
  c.entry() = v + "=" + v + "+" + t + ":IF (" + v + "<=" + l + " AND " + t + ">=0) OR (" + v + ">=" + l +
              " AND " + t + "<0) GOTO" + row.body_start;
  --st.for_depth;
}

// ---- WHILE ---------------------------------------------------------------------------------

void translate_while(Compiler& c) {
  StatementState& st = c.st;
  if (++st.while_depth > max_loop_depth) return c.report_error(err::bad_nesting);
  c.push_structure(structure::while_loop);
  st.while_lines[level(st.while_depth)] = c.entry_index;
  c.entry() = jump_unless(c.entry(), keyword_length(Statement::while_loop) + 1);
}

void translate_end_while(Compiler& c) {
  StatementState& st = c.st;
  if (st.while_depth < 1) return c.report_error(err::end_without_opening);
  if (st.while_depth > max_loop_depth) {
    --st.while_depth;
    return;
  }
  c.pop_structure(structure::while_loop);
  resolve_exits(c, 10 * structure::while_loop + st.while_depth);
  const int head = st.while_lines[level(st.while_depth)];
  c.entry() = "GOTO" + number_text(head);
  c.append_number(head, c.entry_index + 1);
  --st.while_depth;
}

// ---- REPEAT ----------------------------------------------------------------------------------

void translate_repeat(Compiler& c) {
  StatementState& st = c.st;
  if (++st.repeat_depth > max_loop_depth) return c.report_error(err::bad_nesting);
  c.push_structure(structure::repeat_loop);
  c.entry() = ":";
  st.repeat_lines[level(st.repeat_depth)] = c.entry_index + 1;
}

void translate_until(Compiler& c) {
  StatementState& st = c.st;
  if (st.repeat_depth < 1) return c.report_error(err::end_without_opening);
  if (st.repeat_depth > max_loop_depth) {
    --st.repeat_depth;
    return;
  }
  c.pop_structure(structure::repeat_loop);
  resolve_exits(c, 10 * structure::repeat_loop + st.repeat_depth);
  c.entry() = jump_unless(c.entry(), keyword_length(Statement::until) + 1) + number_text(st.repeat_lines[level(st.repeat_depth)]);
  --st.repeat_depth;
}

// ---- IF -----------------------------------------------------------------------------------------

void translate_if(Compiler& c) {
  StatementState& st = c.st;
  if (++st.if_depth > max_loop_depth) return c.report_error(err::bad_nesting);
  c.push_structure(structure::if_block);
  if (c.entry_text(c.entry_index + 1) != statement_form(Statement::then_branch).text)
    return c.report_error(err::not_allowed);
  st.if_lines[level(st.if_depth)] = c.entry_index;
  c.entry() = jump_unless(c.entry(), keyword_length(Statement::if_then) + 1);
}

void translate_then(Compiler& c) {
  StatementState& st = c.st;
  if (st.if_depth > max_loop_depth) return;
  if (st.if_depth == 0 || st.if_then_seen[level(st.if_depth)]) return c.report_error(err::not_allowed);
  st.if_then_seen[level(st.if_depth)] = true;
  c.entry() = ":";
}

void translate_else(Compiler& c) {
  StatementState& st = c.st;
  if (st.if_depth > max_loop_depth) return;
  if (st.if_depth == 0 || st.if_else_seen[level(st.if_depth)]) return c.report_error(err::not_allowed);
  const size_t d = level(st.if_depth);
  st.if_else_seen[d] = true;
  c.entry() = "GOTO";
  c.append_number(st.if_lines[d], c.entry_index + 1);
  st.if_lines[d] = c.entry_index;
}

void translate_end_if(Compiler& c) {
  StatementState& st = c.st;
  if (st.if_depth <= 0) return c.report_error(err::end_without_opening);
  if (st.if_depth > max_loop_depth) {
    --st.if_depth;
    return;
  }
  c.pop_structure(structure::if_block);
  const size_t d = level(st.if_depth);
  st.if_then_seen[d] = false;
  st.if_else_seen[d] = false;
  c.entry() = ":";
  c.append_number(st.if_lines[d], c.entry_index + 1);
  --st.if_depth;
}

// ---- CASE -----------------------------------------------------------------------------------------

void translate_case(Compiler& c) {
  StatementState& st = c.st;
  if (++st.case_depth > max_case_depth) return c.report_error(err::bad_nesting);
  const std::string e = c.entry();
  // "CASE OF" has no selector: every label test would compare with nothing.
  if (!e.ends_with(" OF") || e.size() < 9) return c.report_error(err::not_allowed, static_cast<int>(e.size()));
  c.push_structure(structure::case_block);
  const size_t d = level(st.case_depth);
  st.case_selector[d] = e.substr(5, e.size() - 8);
  c.entry() = ":";
  if (!c.entry_text(c.entry_index + 1).ends_with("->")) return c.report_error(err::not_allowed);
  st.case_in_label[d] = false;
}

void translate_case_label(Compiler& c) {
  StatementState& st = c.st;
  if (st.case_depth == 0) return c.report_error(err::not_allowed);
  if (st.case_depth > max_case_depth) return;
  const size_t d = level(st.case_depth);
  if (st.case_in_label[d]) return c.report_error(err::bad_nesting);
  st.case_in_label[d] = true;
  c.split_list(1, static_cast<int>(c.entry().size()) - 2);
  const std::string& s = st.case_selector[d];
  std::string test = "IF ";
  for (int k = 0; k <= c.last_item; ++k) {
    // An empty value ("->" alone, "1,->") would give a comparison with nothing.
    if (c.list_items[k].empty()) return c.report_error(err::not_allowed);
    if (k > 0) test += " AND ";
    test += c.list_items[k] + "<>" + s;
  }
  c.entry() = test + " GOTO";
  if (st.case_label_count[d] > 0) c.append_number(st.case_last_label[d], c.entry_index);
  st.case_last_label[d] = c.entry_index;
}

void translate_case_label_end(Compiler& c) {
  StatementState& st = c.st;
  if (st.case_depth == 0) return c.report_error(err::not_allowed);
  if (st.case_depth > max_case_depth) return;
  const size_t d = level(st.case_depth);
  c.entry() = "GOTO";
  if (++st.case_label_count[d] > max_label_ends) {
    st.case_label_count[d] = max_label_ends + 1;  // stays past the table, bounded
    return c.report_error(err::bad_nesting);
  }
  if (!st.case_in_label[d]) {
    st.case_end_jumps[d][level(st.case_label_count[d])] = 0;
    return c.report_error(err::end_without_opening);
  }
  st.case_in_label[d] = false;
  st.case_end_jumps[d][level(st.case_label_count[d])] = c.entry_index;
}

void translate_otherwise(Compiler& c) {
  StatementState& st = c.st;
  if (st.case_depth > max_case_depth) return;
  if (st.case_depth == 0) return c.report_error(err::not_allowed);
  const size_t d = level(st.case_depth);
  if (st.case_otherwise[d] || st.case_in_label[d]) return c.report_error(err::not_allowed);
  c.entry() = ":";
  c.append_number(st.case_last_label[d], c.entry_index);
  st.case_otherwise[d] = true;
}

void translate_end_case(Compiler& c) {
  StatementState& st = c.st;
  if (st.case_depth <= 0) return c.report_error(err::end_without_opening);
  if (st.case_depth > max_case_depth) {
    --st.case_depth;
    return;
  }
  c.pop_structure(structure::case_block);
  const size_t d = level(st.case_depth);
  c.entry() = ":";
  const int labels = std::min(st.case_label_count[d], max_label_ends);
  for (int k = 1; k <= labels; ++k) {
    int& jump = st.case_end_jumps[d][level(k)];
    c.append_number(jump, c.entry_index);
    jump = 0;
  }
  if (!st.case_otherwise[d]) c.append_number(st.case_last_label[d], c.entry_index);
  st.case_otherwise[d] = false;
  st.case_label_count[d] = 0;
  --st.case_depth;
}

// ---- EXIT ------------------------------------------------------------------------------------------

void translate_exit(Compiler& c) {
  const std::string e = c.entry();
  // Only "EXIT" and "EXIT IF ..." leave a loop; EXITO=1 is an assignment and a
  // procedure named EXITLOOP is called as any other.
  if (e != "EXIT" && !e.starts_with("EXIT IF ")) return translate_call_or_assignment(c);
  StatementState& st = c.st;
  if (st.for_depth == 0 && st.while_depth == 0 && st.repeat_depth == 0) return c.report_error(err::not_allowed);
  int loop_code = 0;
  for (int i = std::min(c.nesting_depth, max_nesting) - 1; i >= 0 && loop_code == 0; --i) {
    const int code = c.nesting_stack[static_cast<size_t>(i)];
    if (code == structure::while_loop) loop_code = 10 * code + st.while_depth;
    else if (code == structure::repeat_loop) loop_code = 10 * code + st.repeat_depth;
    else if (code == structure::for_loop) loop_code = 10 * code + st.for_depth;
  }
  // No loop on the structure stack although a depth counter is raised: only after an
  // earlier error; the EXIT has no loop to leave.
  if (loop_code == 0) return c.report_error(err::not_allowed);
  if (st.exit_count > max_pending_exits) return c.report_error(err::bad_nesting);
  st.exit_list[level(st.exit_count)] = PendingExit{loop_code, c.entry_index};
  if (++st.exit_count > max_pending_exits) return c.report_error(err::bad_nesting);
  // "EXIT IF condition" keeps "IF condition": the text after EXIT and its blank
  c.entry() = text_from(e, keyword_length(Statement::exit_loop) + 2) + " GOTO";
}

}  // namespace tola
