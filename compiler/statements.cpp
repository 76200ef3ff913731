// Input/output and system statements: PRINT, DATA, READ, INPUT, CLOSE, POKE, CHAIN,
// CALL, OPEN, GET, SEEK with its record entry, and the assignment check for every
// entry that no statement form claimed. Each is written KEYWORD(arguments) and
// becomes the T-Code keyword followed by its arguments without the brackets.
// Every error here is error 5 with the caret at column 1.
#include <string>

#include "compiler/compiler.h"
#include "compiler/stmt_support.h"
#include "compiler/translators.h"
#include "language/utilities.h"

namespace tola {

std::string text_from(std::string_view text, long from) {
  return substring_between(text, from, static_cast<long>(text.size()));
}

std::string argument_text(const std::string& entry, long keyword_length) {
  return substring_between(entry, keyword_length + 1, static_cast<long>(entry.size()) - 1);
}

namespace {

// Splits the argument list of the current entry (after a keyword of that length).
void split_arguments(Compiler& c, long keyword_length) {
  c.split_list(static_cast<int>(keyword_length) + 1, static_cast<int>(c.entry().size()) - 1);
}

// Every item of the last split is a valid name (subscripts allowed unless refused).
bool all_names(Compiler& c, int from_item = 0, bool subscripts = true) {
  for (int k = from_item; k <= c.last_item; ++k)
    if (!c.check_name(c.list_items[k]) || (!subscripts && c.name_has_args)) return false;
  return true;
}

bool is_channel(const std::string& item) { return item.starts_with("#"); }

// The plain forms: the T-Code keyword, a blank and the argument text.
void translate_plain(Compiler& c, const std::string& keyword, long keyword_length) {
  if (c.ends_without_bracket()) return c.report_error(err::not_allowed);
  c.entry() = keyword + " " + argument_text(c.entry(), keyword_length);
}

}  // namespace

void translate_print(Compiler& c) { translate_plain(c, "PRINT", keyword_length(Statement::print)); }
void translate_data(Compiler& c) { translate_plain(c, "DATA", keyword_length(Statement::data)); }

void translate_read(Compiler& c) {
  if (c.ends_without_bracket()) return c.report_error(err::not_allowed);
  split_arguments(c, keyword_length(Statement::read));
  if (!all_names(c)) return c.report_error(err::not_allowed);
  c.entry() = "READ " + argument_text(c.entry(), keyword_length(Statement::read));
}

void translate_input(Compiler& c) {
  if (c.ends_without_bracket()) return c.report_error(err::not_allowed);
  split_arguments(c, keyword_length(Statement::input));
  if (!is_channel(c.list_items[0]) && !all_names(c)) return c.report_error(err::not_allowed);
  c.entry() = "INPUT " + argument_text(c.entry(), keyword_length(Statement::input));
}

void translate_close(Compiler& c) {
  if (c.ends_without_bracket()) return c.report_error(err::not_allowed);
  split_arguments(c, keyword_length(Statement::close));
  if (c.last_item != 0) return c.report_error(err::not_allowed);
  c.entry() = "CLOSE " + argument_text(c.entry(), keyword_length(Statement::close));
}

void translate_poke(Compiler& c) {
  if (c.ends_without_bracket()) return c.report_error(err::not_allowed);
  split_arguments(c, keyword_length(Statement::poke));
  if (c.last_item != 1) return c.report_error(err::not_allowed);
  c.entry() = "POKE " + argument_text(c.entry(), keyword_length(Statement::poke));
}

void translate_chain(Compiler& c) {
  if (c.ends_without_bracket()) return c.report_error(err::not_allowed);
  split_arguments(c, keyword_length(Statement::chain));
  if (c.last_item != 0) return c.report_error(err::not_allowed);
  c.entry() = "CHAIN" + argument_text(c.entry(), keyword_length(Statement::chain));
}

void translate_call(Compiler& c) {
  if (c.ends_without_bracket()) return c.report_error(err::not_allowed);
  split_arguments(c, keyword_length(Statement::call));
  if (!all_names(c, 0, false)) return c.report_error(err::not_allowed);
  std::string text = "CALL " + c.list_items[0];
  if (c.last_item > 0) {
    text += "(";
    for (int k = 1; k <= c.last_item; ++k) text += (k == 1 ? "" : ",") + c.list_items[k];
    text += ")";
  }
  c.entry() = text;
}

// Every random file shares the buffer variable ZQ$, so each record transfer first
// binds ZQ$ to its own channel with that channel's record length. The length is kept
// at run time in ZQ%(channel), set by each random OPEN: a SEEK on a channel held in a
// variable, or in a procedure compiled before the OPEN, still finds the right one.
// The array covers every channel number the interpreter accepts (1-255); it is
// dimensioned on the program's first line (finish_record_lengths).
namespace {

constexpr const char* record_length_array = "ZQ%";
constexpr const char* record_length_dim = "DIM ZQ%(255):";

// The channel as a number expression: a "#" written before it is dropped.
std::string channel_number(const std::string& channel) {
  return channel.starts_with("#") ? channel.substr(1) : channel;
}

std::string record_length_of(const std::string& channel) {
  return std::string(record_length_array) + "(" + channel_number(channel) + ")";
}

std::string field_of(const std::string& channel) {
  return "FIELD #" + channel_number(channel) + "," + record_length_of(channel) + " AS ZQ$";
}

}  // namespace

void finish_record_lengths(Compiler& c) {
  if (!c.st.record_lengths_used || c.entry_count < 1) return;
  std::string& first = c.entries[1];
  if (!first.starts_with(record_length_dim)) first = record_length_dim + first;
}

void translate_open(Compiler& c) {
  if (c.ends_without_bracket()) return c.report_error(err::not_allowed);
  split_arguments(c, keyword_length(Statement::open));
  const std::string mode = c.list_items[0];
  const bool random = mode == "\"R\"";
  if (!random && mode != "\"I\"" && mode != "\"O\"" && mode != "\"A\"") return c.report_error(err::not_allowed);
  if (c.last_item != (random ? 3 : 2)) return c.report_error(err::not_allowed);
  std::string text = "OPEN " + argument_text(c.entry(), keyword_length(Statement::open));
  // A random file's records go through the buffer variable ZQ$.
  if (random) {
    const std::string& channel = c.list_items[1];
    text += ":" + record_length_of(channel) + "=" + c.list_items[3] + ":" + field_of(channel);
    c.st.record_lengths_used = true;
  }
  c.entry() = text;
}

void translate_get(Compiler& c) {
  if (c.ends_without_bracket()) return c.report_error(err::not_allowed);
  split_arguments(c, keyword_length(Statement::get));
  const bool channel = is_channel(c.list_items[0]);
  if (!channel && !all_names(c)) return c.report_error(err::not_allowed);
  if (channel && c.get_keyboard_mode) return c.report_error(err::not_allowed);
  std::string text;
  if (channel) {
    for (int k = 1; k <= c.last_item; ++k) text += c.list_items[k] + "=INPUT$(1," + c.list_items[0] + "):";
  } else {
    const char* source = c.get_keyboard_mode ? "=INKEY$:" : "=INPUT$(1):";
    for (int k = 0; k <= c.last_item; ++k) text += c.list_items[k] + source;
  }
  // A channel without variables reads nothing; the line must still hold a statement.
  c.entry() = text.empty() ? ":" : text;
}

// SEEK(channel,record) and the entry after it, PRINT(#x,e) or INPUT(#x,v): one
// random-access record written from or read into a variable through ZQ$.
void translate_seek(Compiler& c) {
  if (c.ends_without_bracket()) return c.report_error(err::not_allowed);
  split_arguments(c, keyword_length(Statement::seek));
  if (c.last_item != 1) return c.report_error(err::not_allowed);
  c.st.seek_channel = c.list_items[0];
  c.st.seek_record = c.list_items[1];
  c.entry() = ":";
  // The record entry; a SEEK that ends the program has none.
  if (c.entry_index + 1 > c.entry_count) return c.report_error(err::not_allowed);
  ++c.entry_index;
  if (!c.prepare_statement()) return;
  const std::string e = c.entry();
  if (c.ends_without_bracket()) return c.report_error(err::not_allowed);
  split_arguments(c, keyword_length(Statement::print));  // PRINT( and INPUT( alike
  if (c.last_item != 1 || !is_channel(c.list_items[0])) return c.report_error(err::not_allowed);
  const std::string x = c.list_items[1];
  const std::string& channel = c.st.seek_channel;
  const std::string& record = c.st.seek_record;
  if (e.starts_with("PRINT(")) {
    c.entry() = field_of(channel) + ":LSET ZQ$=" + x + ":PUT " + channel + "," + record;
  } else if (e.starts_with("INPUT(")) {
    c.entry() = field_of(channel) + ":GET " + channel + "," + record + ":" + x + "=zq$";
  } else {
    return c.report_error(err::not_allowed);
  }
  c.st.record_lengths_used = true;
}

void check_assignment(Compiler& c) {
  if (c.first_keyword > 0) return c.report_error(err::not_allowed);
  const std::string& e = c.entry();
  c.find_char('=', 1, static_cast<int>(e.size()));
  if (!c.found) return c.report_error(err::not_allowed);
  const std::string target = substring_between(e, 1, c.found_position - 1);
  if (!c.check_name(target) || target.starts_with("FN") || target == "PRINT" || target == "ERR")
    c.report_error(err::not_allowed);
}

}  // namespace tola
