// The names of a program for its line map: every procedure with its T-Code lines, and
// every name the program uses with the T-Code name it became, its kind, and the
// procedure or function it belongs to (its parameters first, then the other names its
// body uses). T-Code has one global name space, so "belongs to" says where a name is
// used, which is what a debugger shows beside the procedure that runs.
#include <algorithm>

#include "compiler/compiler.h"
#include "language/scanner.h"
#include "language/utilities.h"

namespace tola {

namespace {

bool is_name_word(const std::string& w) {
  if (w.empty() || !is_capital(static_cast<unsigned char>(w.front()))) return false;
  for (std::size_t i = 1; i < w.size(); ++i) {
    const auto c = static_cast<unsigned char>(w[i]);
    const bool suffix = i + 1 == w.size() && (c == '$' || c == '%');
    if (!is_capital(c) && !is_digit(c) && !suffix) return false;
  }
  return true;
}

// Words of the language beyond the compiler's keyword table: the declaration, the
// error code and the literals the compiler rewrites.
bool is_language_word(const std::string& w) {
  return w == "DIM" || w == "ERR" || w == "TRUE" || w == "FALSE" || w == "MAXINT";
}

SymbolKind kind_of(const std::string& name) {
  return !name.empty() && name.back() == '$' ? SymbolKind::string : SymbolKind::number;
}

}  // namespace

ProgramMap Compiler::program_map() const {
  ProgramMap map;
  map.lines = line_map();
  map.has_symbols = true;
  const int procs = std::min(st.proc_count, max_procedures);
  const int entries_kept = static_cast<int>(source_entries.size()) - 1;
  auto source = [&](int i) -> const std::string& {
    static const std::string none;
    return i >= 1 && i <= entries_kept ? source_entries[static_cast<std::size_t>(i)] : none;
  };
  auto array_bounds = [&](const std::string& name) -> std::optional<std::string> {
    for (int m = 1; m <= std::min(array_count, max_arrays); ++m)
      if (array_table[m][0] == name + "[") return array_table[m][2];
    return std::nullopt;
  };
  auto is_procedure = [&](const std::string& w) {
    for (int p = 1; p <= procs; ++p) {
      const std::string& n = st.proc_names[static_cast<std::size_t>(p)];
      if (n == w || n == w + "(") return true;
    }
    return false;
  };
  // Which procedure or function each entry belongs to: owner[i] (empty: the program).
  std::vector<std::string> owner(static_cast<std::size_t>(std::max(entries_kept, 0)) + 1);
  for (int p = 1; p <= procs; ++p) {
    const int start = st.proc_start[static_cast<std::size_t>(p)];
    if (start < 1 || start > entries_kept) continue;  // declared FORWARD, never defined
    std::string name = st.proc_names[static_cast<std::size_t>(p)];
    if (name.ends_with("(")) name.pop_back();
    int last = start + 1;
    while (last < entries_kept && source(last) != "END PROCEDURE") ++last;
    for (int i = start; i <= last; ++i) owner[static_cast<std::size_t>(i)] = name;
    map.procedures.push_back({name, start, last});
  }
  std::vector<MapSymbol>& out = map.symbols;
  auto add = [&](const std::string& own, SymbolRole role, std::string name, SymbolKind kind, std::string tcode) {
    for (const MapSymbol& s : out)
      if (s.owner == own && s.name == name) return;
    MapSymbol s{own, role, name, std::move(tcode), kind, {}};
    if (kind == SymbolKind::array) s.bounds = array_bounds(name).value_or("");
    out.push_back(std::move(s));
  };
  // Parameters of the procedures, inputs then outputs, in their order.
  for (const MapProcedure& pr : map.procedures) {
    int p = 0;
    for (int q = 1; q <= procs && !p; ++q) {
      std::string n = st.proc_names[static_cast<std::size_t>(q)];
      if (n.ends_with("(")) n.pop_back();
      if (n == pr.name && st.proc_start[static_cast<std::size_t>(q)] == pr.first) p = q;
    }
    for (int side : {1, 0}) {
      for (int k = 0; k < max_params; ++k) {
        std::string f = st.proc_params[static_cast<std::size_t>(p)][side][k];
        if (f.empty()) break;
        const bool whole = f.ends_with("()") || f.ends_with("[]");
        if (whole) f.resize(f.size() - 2);
        add(pr.name, side == 1 ? SymbolRole::input : SymbolRole::output, f, whole ? SymbolKind::array : kind_of(f), f);
      }
    }
  }
  // Every other name, where it is used, in order of first use.
  for (int i = 1; i <= entries_kept; ++i) {
    const std::string& text = source(i);
    if (text.starts_with("!") || text.starts_with("PROGRAM ") || text.starts_with("PROCEDURE ")) continue;
    std::string own = owner[static_cast<std::size_t>(i)];
    if (text.starts_with("FUNCTION ")) {
      // heading, body and end: the function, then its parameters
      const std::size_t open = text.find('(');
      if (open == std::string::npos || !text.ends_with(")")) continue;
      const std::string name = text.substr(9, open - 9);
      add(own, own.empty() ? SymbolRole::program : SymbolRole::local, name, SymbolKind::function, "FN" + name);
      std::string list = text.substr(open + 1, text.size() - open - 2);
      for (std::size_t at = 0; at <= list.size();) {
        std::size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        const std::string param = list.substr(at, comma - at);
        if (is_name_word(param)) add(name, SymbolRole::input, param, kind_of(param), param);
        at = comma + 1;
      }
      if (i + 1 <= entries_kept) owner[static_cast<std::size_t>(i + 1)] = name;
      continue;
    }
    const ScanResult scan = scan_statement(text, ScanMode::listing, nullptr);
    for (int j = 1; j <= scan.word_count; ++j) {
      std::string w = scan.words[j];
      if (w.empty() || keyword_number(w) > 0 || is_language_word(w)) continue;
      if (w.ends_with("[")) {
        w.pop_back();
        if (is_name_word(w)) add(own, own.empty() ? SymbolRole::program : SymbolRole::local, w, SymbolKind::array, w);
        continue;
      }
      if (!is_name_word(w) || is_procedure(w) || w == own) continue;
      // in a function's body the function's own name and its parameters are its own
      bool parameter = false;
      for (const MapSymbol& s : out) parameter = parameter || (s.owner == own && s.name == w && s.role == SymbolRole::input);
      if (parameter) continue;
      add(own, own.empty() ? SymbolRole::program : SymbolRole::local, w, kind_of(w), w);
    }
  }
  return map;
}

}  // namespace tola
