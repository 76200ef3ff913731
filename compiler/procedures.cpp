// Procedures and functions: PROCEDURE headings (with FORWARD declarations), END
// PROCEDURE, procedure calls with their parameter copies (whole arrays included),
// FUNCTION definitions, and the end-of-pass check of forward calls.
//
// Procedures become subroutines: a call assigns the actual inputs to the formal input
// variables, does GOSUB to the line after the heading and assigns the formal outputs
// to the actual output variables. Every name is one global variable.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/stmt_support.h"
#include "compiler/translators.h"
#include "language/utilities.h"

namespace tola {

namespace {

using std::size_t;

size_t row(int p) { return static_cast<size_t>(p); }

// Splits positions first..last of the current entry into the two sides of a
// parameter list: non-empty items before the first "->" are inputs, those after it
// outputs, each filled from position 0. Returns the side that holds more than
// max_params items, -1 when both fit.
int split_parameters(Compiler& c, int first, int last, StatementState::ParamList& sides) {
  c.split_list(first, last);
  int count[2] = {0, 0};
  for (int k = 0; k <= c.last_item; ++k) {
    const std::string& item = c.list_items[k];
    if (item.empty()) continue;
    const int side = (c.arrow_index >= 0 && k > c.arrow_index) ? output_side : input_side;
    if (count[side] >= max_params) return side;
    sides[static_cast<size_t>(side)][static_cast<size_t>(count[side]++)] = item;
  }
  return -1;
}

// The bounds of an array_table row ("10 20") as numbers.
std::vector<long> bounds_of(const std::string& text) {
  std::vector<long> out;
  long value = 0;
  bool digits = false;
  for (const char ch : text) {
    if (ch >= '0' && ch <= '9') {
      value = std::min(value * 10 + (ch - '0'), 1000000000L);
      digits = true;
    } else if (digits) {
      out.push_back(value);
      value = 0;
      digits = false;
    }
  }
  if (digits) out.push_back(value);
  return out;
}

// The array_table row of a declared array (name without "["), 0 when none.
int array_row(const Compiler& c, const std::string& name) {
  const int rows = std::min(c.array_count, max_arrays);
  for (int m = 1; m <= rows; ++m)
    if (c.array_table[m][0] == name + "[") return m;
  return 0;
}

// The element-by-element copy of the whole array s into d (both written with "()").
// Empty when the copy is refused.
std::string whole_array_copy(Compiler& c, std::string d, std::string s) {
  if (!d.ends_with("()") || !s.ends_with("()")) return {};
  d.resize(d.size() - 2);
  s.resize(s.size() - 2);
  if (!c.check_name(d) || c.name_has_args) return {};
  const bool d_string = c.name_suffix == '$';
  if (!c.check_name(s) || c.name_has_args) return {};
  const bool s_string = c.name_suffix == '$';
  if (d_string != s_string) return {};
  const int dm = array_row(c, d), sm = array_row(c, s);
  if (dm == 0 || sm == 0 || c.array_table[dm][1] != c.array_table[sm][1]) return {};
  const std::vector<long> db = bounds_of(c.array_table[dm][2]);
  const std::vector<long> sb = bounds_of(c.array_table[sm][2]);
  if (db.size() != sb.size() || sb.empty()) return {};
  for (size_t k = 0; k < sb.size(); ++k)
    if (db[k] < sb[k]) return {};
  static constexpr const char* loop_vars[] = {"ZQ", "ZR", "ZS"};
  const size_t dims = sb.size();
  if (dims > 3) return {};
  std::string loops, index, nexts;
  for (size_t k = 0; k < dims; ++k) {
    loops += std::string(k == 0 ? "" : ":") + "FOR " + loop_vars[k] + "=0 TO" + number_text(sb[k]);
    index += std::string(k == 0 ? "" : ",") + loop_vars[k];
    nexts += ":NEXT";
  }
  return loops + ":" + d + "(" + index + ")=" + s + "(" + index + ")" + nexts;
}

}  // namespace

int procedure_named(const Compiler& c, const std::string& word) {
  for (int p = std::min(c.st.proc_count, max_procedures); p >= 1; --p)
    if (c.st.proc_names[row(p)] == word) return p;
  return 0;
}

void translate_call_or_assignment(Compiler& c) {
  if (const int p = procedure_named(c, c.words[1]); p > 0) return translate_procedure_call(c, p);
  check_assignment(c);
}

// ---- PROCEDURE heading and END PROCEDURE -------------------------------------------------------

void translate_procedure(Compiler& c) {
  StatementState& st = c.st;
  if (st.in_block) return c.report_error(err::bad_nesting);
  const std::string e = c.entry();
  const int length = static_cast<int>(e.size());
  c.find_char('(', 11, length);
  const bool has_list = c.found;
  const int open = c.found_position;
  const std::string name = substring_between(e, 11, has_list ? open - 1 : length);
  if (!c.check_name(name) || c.name_suffix != 0 || c.name_has_args) return c.report_error(err::bad_declaration, 10);
  st.in_block = true;

  // The heading that defines a procedure declared FORWARD: the declaration's
  // parameter list stays in force.
  const int procs = std::min(st.proc_count, max_procedures);
  for (int p = 1; p <= procs; ++p) {
    if ((st.proc_names[row(p)] == name || st.proc_names[row(p)] == name + "(") &&
        st.proc_start[row(p)] == forward_start) {
      st.proc_start[row(p)] = c.entry_index;
      c.entry() = ":";
      return;
    }
  }

  if (++st.proc_count > max_procedures) {
    st.proc_count = max_procedures + 1;
    return c.report_error(err::table_full);
  }
  const int p = st.proc_count;
  st.proc_names[row(p)] = name;
  st.proc_start[row(p)] = c.entry_index;
  st.proc_used[row(p)] = false;
  st.proc_params[row(p)] = {};
  if (has_list) {
    st.proc_names[row(p)] += "(";
    if (split_parameters(c, open + 1, length - 1, st.proc_params[row(p)]) >= 0) return c.report_error(err::table_full);
  }
  c.entry() = ":";
  if (c.entry_text(c.entry_index + 1) == "FORWARD") {
    st.proc_start[row(p)] = forward_start;
    st.in_block = false;
    ++c.entry_index;
    c.entry() = ":";
  }
}

void translate_end_procedure(Compiler& c) {
  if (!c.st.in_block) return c.report_error(err::end_without_opening);
  c.st.in_block = false;
  c.entry() = "RETURN";
  c.after_block();
  if (c.nesting_depth > 0) c.report_error(err::structures_open, 1, " :" + number_text(c.nesting_depth));
}

// ---- procedure call -------------------------------------------------------------------------------

namespace {

// Builds call_text for procedure p from call_args; false after an error (reported).
bool build_call(Compiler& c, int p) {
  StatementState& st = c.st;
  const StatementState::ParamList& formal = st.proc_params[row(p)];
  for (size_t k = 0; k < static_cast<size_t>(max_params); ++k) {
    const std::string& f = formal[input_side][k];
    const std::string& a = st.call_args[input_side][k];
    if (f.empty() && a.empty()) break;
    if (f.empty() || a.empty()) return c.report_error(err::not_allowed), false;
    if (f.ends_with("()")) {
      const std::string copy = whole_array_copy(c, f, a);
      if (copy.empty()) return c.report_error(err::not_allowed), false;
      st.call_text += copy + ":";
    } else {
      if (!c.check_name(f)) return c.report_error(err::not_allowed), false;
      st.call_text += f + "=" + a + ":";
    }
  }
  const int start = st.proc_start[row(p)];
  st.call_text += "GOSUB" + number_text(start + 1) + ":";
  if (start == forward_start) {
    if (static_cast<int>(st.call_fixups.size()) >= max_forward_calls) return c.report_error(err::table_full), false;
    st.call_fixups.push_back(CallFixup{c.entry_index, p, c.current_text});
  }
  for (size_t k = 0; k < static_cast<size_t>(max_params); ++k) {
    const std::string& f = formal[output_side][k];
    const std::string& a = st.call_args[output_side][k];
    if (f.empty() && a.empty()) break;
    if (f.empty() || a.empty()) return c.report_error(err::table_full), false;
    if (a.ends_with("()")) {
      const std::string copy = whole_array_copy(c, a, f);
      if (copy.empty()) return c.report_error(err::not_allowed), false;
      st.call_text += copy + ":";
    } else {
      if (!c.check_name(a)) return c.report_error(err::not_allowed), false;
      st.call_text += a + "=" + f + ":";
    }
  }
  return true;
}

}  // namespace

void translate_procedure_call(Compiler& c, int p) {
  StatementState& st = c.st;
  if (p < 1 || p > max_procedures) return;
  const std::string e = c.entry();
  const int length = static_cast<int>(e.size());
  st.call_text.clear();
  st.call_args = {};
  c.find_char('(', 1, length);
  // More actual parameters on one side than a procedure can declare is a count that
  // cannot match: error 5 on the inputs, error 3 on the outputs.
  const int overflow = c.found ? split_parameters(c, c.found_position + 1, length - 1, st.call_args) : -1;
  if (overflow == input_side) c.report_error(err::not_allowed);
  else if (overflow == output_side) c.report_error(err::table_full);
  else build_call(c, p);
  c.entry() = st.call_text;
  st.proc_used[row(p)] = true;
  st.call_args = {};
}

// ---- FUNCTION ---------------------------------------------------------------------------------------

void translate_function(Compiler& c) {
  const std::string e = c.entry();
  const int length = static_cast<int>(e.size());
  c.find_char('(', 10, length);
  if (!c.found) return c.report_error(err::table_full);
  const int open = c.found_position;
  const std::string name = substring_between(e, 10, open - 1);
  if (!c.check_name(name) || c.name_has_args) return c.report_error(err::bad_declaration, 10);
  if (++c.function_count > max_functions) {
    c.function_count = max_functions + 1;
    return c.report_error(err::table_full);
  }
  c.function_names[c.function_count] = name + "(";
  c.split_list(open + 1, length - 1);
  std::string params;
  for (int k = 0; k <= c.last_item; ++k) {
    const std::string item = c.list_items[k];
    if (!c.check_name(item) || c.name_has_args) return c.report_error(err::bad_declaration, 10);
    params += (k == 0 ? "" : ",") + item;
  }
  c.entry() = ":";

  // The body: NAME=expression, prepared as a statement of the statement part.
  if (c.entry_index + 1 > c.entry_count) return c.report_error(err::not_allowed);
  ++c.entry_index;
  if (!c.prepare_statement()) return;
  if (c.words[1] + "(" != c.function_names[c.function_count]) return c.report_error(err::bad_declaration);
  c.entry() = "DEF FN" + name + "(" + params + ")" + text_from(c.entry(), static_cast<long>(c.words[1].size()) + 1);

  if (c.entry_index + 1 > c.entry_count) return c.report_error(err::not_allowed);
  ++c.entry_index;
  c.current_text = c.entry();
  if (c.entry() != "END FUNCTION") return c.report_error(err::not_allowed);
  c.entry() = ":";
  c.after_declaration();
}

// ---- end of the pass ----------------------------------------------------------------------------------

// A call of a procedure that was declared FORWARD and never defined would keep its
// placeholder jump: it is reported as error 12 on the call's entry.
void finish_statements(Compiler& c) {
  const int saved_index = c.entry_index;
  const std::string saved_text = c.current_text;
  for (const CallFixup& fix : c.st.call_fixups) {
    if (fix.proc < 1 || fix.proc > max_procedures) continue;
    if (c.st.proc_start[row(fix.proc)] != forward_start) continue;
    c.entry_index = fix.entry;
    c.current_text = fix.source;
    c.report_error(err::forward_never_defined);
  }
  c.entry_index = saved_index;
  c.current_text = saved_text;
  finish_record_lengths(c);
}

}  // namespace tola
