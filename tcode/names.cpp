// Name slots: every variable, array and user function named in the program gets a
// typed slot when the program is loaded, so the interpreter never looks a name up.
// A name's type is its character ($ % ! #), else DEFINT/DEFSNG/DEFDBL/DEFSTR by its
// first letter; "A", "A%" and "A$" are three variables, and arrays are apart from
// scalars. Also the lvalues: the places a statement stores into.
#include "tcode/parser.h"

namespace tola::tcode {

namespace {

char type_char(Ty t) { return t == Ty::Int ? '%' : t == Ty::Sng ? '!' : t == Ty::Dbl ? '#' : '$'; }

// The slot of key in map, a new one (named in names) when it is not there yet.
std::int32_t slot(std::unordered_map<std::string, std::int32_t>& map, std::vector<std::string>& names,
                  const std::string& key) {
  auto [it, inserted] = map.try_emplace(key, static_cast<std::int32_t>(names.size()));
  if (inserted) names.push_back(key);
  return it->second;
}

bool is_function_name(const std::string& name) { return name.size() >= 2 && name.compare(0, 2, "FN") == 0; }

}  // namespace

// The type of a name: its type character, else the DEFtype of its first letter. A name
// that does not start with a letter ("FN5" without its FN) is a syntax error.
Ty Parser::type_of(const std::string& name, char suffix) const {
  if (name.empty() || name[0] < 'A' || name[0] > 'Z') throw ParseError{};
  switch (suffix) {
    case '$': return Ty::Str;
    case '%': return Ty::Int;
    case '!': return Ty::Sng;
    case '#': return Ty::Dbl;
    default: return deftype[static_cast<unsigned char>(name[0]) - 'A'];
  }
}

// The slot of a numeric scalar ("A!", "I%", "X#").
std::int32_t Parser::num_slot(const std::string& name, Ty t) {
  std::size_t before = P.num_names.size();
  std::int32_t s = slot(num_map, P.num_names, name + type_char(t));
  if (P.num_names.size() != before) P.num_types.push_back(t);
  return s;
}

// The slot of a string scalar ("A$").
std::int32_t Parser::str_slot(const std::string& name) { return slot(str_map, P.str_names, name + "$"); }

// The slot of an array, numeric or string by its type.
std::int32_t Parser::array_slot(const std::string& name, Ty t) {
  if (t == Ty::Str) return slot(str_arr_map, P.str_array_names, name + "$");
  std::size_t before = P.num_array_names.size();
  std::int32_t s = slot(num_arr_map, P.num_array_names, name + type_char(t));
  if (P.num_array_names.size() != before) P.num_array_types.push_back(t);
  return s;
}

// The index of a user function ("FNF!") in Program::functions, a new entry when it is
// named the first time (DEF FN fills it in).
std::int32_t Parser::function_slot(const std::string& name, Ty t) {
  std::string key = name + type_char(t);
  auto [it, inserted] = fn_map.try_emplace(key, static_cast<std::int32_t>(P.functions.size()));
  if (inserted) {
    UserFunction f;
    f.name = key;
    f.ty = t;
    P.functions.push_back(std::move(f));
  }
  return it->second;
}

// A scalar variable as a place to store (also a DEF FN parameter).
LValue Parser::scalar(const std::string& name, char suffix) {
  LValue lv;
  lv.ty = type_of(name, suffix);
  lv.is_string = lv.ty == Ty::Str;
  lv.slot = lv.is_string ? str_slot(name) : num_slot(name, lv.ty);
  return lv;
}

// lvalue = name [ "(" expr { "," expr } ")" ]
std::int32_t Parser::lvalue() {
  if (tok.kind != Tk::Name) throw ParseError{};
  std::string name = tok.text;
  char suffix = tok.suffix;
  next();
  return lvalue_from(name, suffix);
}

// The rest of an lvalue whose name has been read; its index in Program::lvalues.
std::int32_t Parser::lvalue_from(const std::string& name, char suffix) {
  if (is_function_name(name)) throw ParseError{};
  LValue lv;
  if (is_op('(')) {
    std::vector<std::int32_t> subs = subscripts();
    lv.ty = type_of(name, suffix);
    lv.is_string = lv.ty == Ty::Str;
    lv.is_array = true;
    lv.slot = array_slot(name, lv.ty);
    lv.subs = store_args(subs);
    lv.nsubs = static_cast<std::int32_t>(subs.size());
  } else {
    lv = scalar(name, suffix);
  }
  P.lvalues.push_back(lv);
  return static_cast<std::int32_t>(P.lvalues.size() - 1);
}

}  // namespace tola::tcode
