#include "tcode/loader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>

#include "console/cp437.h"
#include "console/failure.h"
#include "console/files.h"
#include "tcode/arith.h"
#include "tcode/errors.h"

namespace tola::tcode {

std::int32_t Program::find_line(std::int32_t number) const {
  auto it = std::lower_bound(lines.begin(), lines.end(), number,
                             [](const ProgramLine& l, std::int32_t n) { return l.number < n; });
  if (it == lines.end() || it->number != number) return -1;
  return it->first_stmt;
}

std::int32_t Program::data_index_for_line(std::int32_t number) const {
  std::int32_t i = 0;
  while (i < static_cast<std::int32_t>(data.size()) && data[i].line < number) ++i;
  return i;
}

namespace {

enum class Kw : std::uint8_t {
  None, Print, Input, Line, If, Then, Else, Goto, Gosub, Return, For, To, Step, Next,
  While, Wend, On, Error, Resume, End, Stop, System, Dim, Erase, Clear, Def, Defint,
  Defsng, Defdbl, Defstr, Data, Read, Restore, Open, Close, Field, As, Lset, Rset, Put,
  Get, Kill, Name, Swap, Randomize, Cls, Locate, Color, Beep, Width, Key, Poke, Call,
  Chain, Rem, Let, Using, Write, And, Or, Not, Xor, Eqv, Imp, Mod, Tron, Troff, Screen,
};

struct KeywordName {
  const char* text;
  Kw kw;
};

constexpr KeywordName keyword_names[] = {
    {"PRINT", Kw::Print}, {"INPUT", Kw::Input}, {"LINE", Kw::Line}, {"IF", Kw::If},
    {"THEN", Kw::Then}, {"ELSE", Kw::Else}, {"GOTO", Kw::Goto}, {"GOSUB", Kw::Gosub},
    {"RETURN", Kw::Return}, {"FOR", Kw::For}, {"TO", Kw::To}, {"STEP", Kw::Step},
    {"NEXT", Kw::Next}, {"WHILE", Kw::While}, {"WEND", Kw::Wend}, {"ON", Kw::On},
    {"ERROR", Kw::Error}, {"RESUME", Kw::Resume}, {"END", Kw::End}, {"STOP", Kw::Stop},
    {"SYSTEM", Kw::System}, {"DIM", Kw::Dim}, {"ERASE", Kw::Erase}, {"CLEAR", Kw::Clear},
    {"DEF", Kw::Def}, {"DEFINT", Kw::Defint}, {"DEFSNG", Kw::Defsng}, {"DEFDBL", Kw::Defdbl},
    {"DEFSTR", Kw::Defstr}, {"DATA", Kw::Data}, {"READ", Kw::Read}, {"RESTORE", Kw::Restore},
    {"OPEN", Kw::Open}, {"CLOSE", Kw::Close}, {"FIELD", Kw::Field}, {"AS", Kw::As},
    {"LSET", Kw::Lset}, {"RSET", Kw::Rset}, {"PUT", Kw::Put}, {"GET", Kw::Get},
    {"KILL", Kw::Kill}, {"NAME", Kw::Name}, {"SWAP", Kw::Swap}, {"RANDOMIZE", Kw::Randomize},
    {"CLS", Kw::Cls}, {"LOCATE", Kw::Locate}, {"COLOR", Kw::Color}, {"BEEP", Kw::Beep},
    {"WIDTH", Kw::Width}, {"KEY", Kw::Key}, {"POKE", Kw::Poke}, {"CALL", Kw::Call},
    {"CHAIN", Kw::Chain}, {"REM", Kw::Rem}, {"LET", Kw::Let}, {"USING", Kw::Using},
    {"WRITE", Kw::Write}, {"AND", Kw::And}, {"OR", Kw::Or}, {"NOT", Kw::Not},
    {"XOR", Kw::Xor}, {"EQV", Kw::Eqv}, {"IMP", Kw::Imp}, {"MOD", Kw::Mod},
    {"TRON", Kw::Tron}, {"TROFF", Kw::Troff}, {"SCREEN", Kw::Screen},
};

Kw keyword_of(std::string_view word) {
  for (const KeywordName& k : keyword_names)
    if (word == k.text) return k.kw;
  return Kw::None;
}

// Keywords that may be written directly before a line number ("GOTO12").
bool takes_line_number(Kw k) {
  return k == Kw::Goto || k == Kw::Gosub || k == Kw::Then || k == Kw::Else || k == Kw::Return ||
         k == Kw::Restore || k == Kw::Resume;
}

enum class Tk : std::uint8_t { End, Num, Str, Name, Kw, Op };
constexpr int op_le = 256, op_ge = 257, op_ne = 258;

struct Token {
  Tk kind = Tk::End;
  Kw kw = Kw::None;
  int op = 0;
  std::string text;  // name (upper case, no suffix) or string literal
  char suffix = 0;
  Num num{0, Ty::Int};
  std::size_t start = 0;
};

struct ParseError {};

struct Fixup {
  std::int32_t stmt;   // statement whose field holds a line number, or -1
  int field;           // 0 a, 1 b
  std::int32_t arg;    // index into args when stmt is -1
  std::int32_t number;
};

class Parser {
 public:
  explicit Parser(Program& p) : P(p) { deftype.fill(Ty::Sng); }

  void parse_line(std::int32_t number, std::string_view text);
  void finish();

 private:
  // ---- lexer
  void next();
  bool is_op(int c) const { return tok.kind == Tk::Op && tok.op == c; }
  bool is_kw(Kw k) const { return tok.kind == Tk::Kw && tok.kw == k; }
  bool at_statement_end() const { return tok.kind == Tk::End || is_op(':') || is_kw(Kw::Else); }
  void expect_op(int c) { if (!is_op(c)) throw ParseError{}; next(); }
  void expect_kw(Kw k) { if (!is_kw(k)) throw ParseError{}; next(); }
  std::string raw_until_colon();

  // ---- expressions
  std::int32_t expr();
  std::int32_t expr_prec(int min_prec);
  std::int32_t unary();
  std::int32_t primary();
  std::int32_t add_node(Node n, int depth);
  std::int32_t binary(Op op, std::int32_t x, std::int32_t y);
  std::int32_t num_const(Num n) { Node nd{Op::ConstNum, n.t}; nd.num = n.v; return add_node(nd, 1); }
  bool is_string(std::int32_t n) const { return P.nodes[n].ty == Ty::Str; }
  std::int32_t numeric(std::int32_t n);
  std::int32_t stringy(std::int32_t n);
  std::int32_t call_builtin(const BuiltinInfo& b);
  std::int32_t call_user(const std::string& name, char suffix);
  std::int32_t variable(const std::string& name, char suffix);
  void arg_list(std::vector<std::int32_t>& out);
  std::int32_t store_args(const std::vector<std::int32_t>& v);

  // ---- names
  Ty type_of(const std::string& name, char suffix) const;
  std::int32_t slot(std::unordered_map<std::string, std::int32_t>& map, std::vector<std::string>& names,
                    const std::string& key);
  std::int32_t num_slot(const std::string& name, Ty t);
  std::int32_t str_slot(const std::string& name);
  std::int32_t array_slot(const std::string& name, Ty t);
  std::int32_t function_slot(const std::string& name, Ty t);
  std::int32_t lvalue();
  std::int32_t lvalue_from(const std::string& name, char suffix);

  // ---- statements
  void statements(bool in_if);
  void statement();
  std::int32_t emit(Stmt s) {
    s.line = line;
    P.stmts.push_back(s);
    return static_cast<std::int32_t>(P.stmts.size() - 1);
  }
  std::int32_t line_number();
  void jump_field(std::int32_t stmt, int field, std::int32_t number) { fixups.push_back({stmt, field, -1, number}); }
  std::int32_t channel_expr();
  void stmt_assign(const std::string& name, char suffix);
  void stmt_if();
  void stmt_for();
  void stmt_print(bool write);
  void stmt_input(bool line_input);
  void stmt_on();
  void stmt_def();
  void stmt_deftype(Ty t);
  void stmt_data();
  void stmt_open();
  void stmt_dim();
  void stmt_list(SOp op, bool allow_empty);

  Program& P;
  std::array<Ty, 26> deftype;
  std::unordered_map<std::string, std::int32_t> num_map, str_map, num_arr_map, str_arr_map, fn_map;
  std::vector<std::uint16_t> depth;  // height of each node (parse time only)
  std::vector<Fixup> fixups;
  std::string_view src;
  std::size_t pos = 0;
  Token tok;
  std::int32_t line = 0;
  int nesting = 0;
};

// ---------------------------------------------------------------- lexer

void Parser::next() {
  while (pos < src.size() && (src[pos] == ' ' || src[pos] == '\t')) ++pos;
  tok = Token{};
  tok.start = pos;
  if (pos >= src.size()) { tok.kind = Tk::End; return; }
  unsigned char c = static_cast<unsigned char>(src[pos]);
  if (c == '"') {
    std::size_t e = src.find('"', pos + 1);
    if (e == std::string_view::npos) e = src.size();
    tok.kind = Tk::Str;
    tok.text = std::string(src.substr(pos + 1, e - pos - 1));
    pos = e < src.size() ? e + 1 : e;
    return;
  }
  if (std::isdigit(c) || (c == '.' && pos + 1 < src.size() && std::isdigit(static_cast<unsigned char>(src[pos + 1]))) ||
      (c == '&')) {
    std::optional<ParsedNumber> n;
    try {
      n = parse_number(src.substr(pos), false);
    } catch (const BasicError&) {
      n.reset();  // a literal out of range: the statement using it is a syntax error
    }
    if (n) {
      tok.kind = Tk::Num;
      tok.num = n->value;
      pos += n->length;
      return;
    }
    tok.kind = Tk::Op;
    tok.op = 1;  // matches no operator
    ++pos;
    return;
  }
  if (std::isalpha(c)) {
    std::size_t e = pos;
    while (e < src.size() && (std::isalnum(static_cast<unsigned char>(src[e])) || src[e] == '.')) ++e;
    std::string word(src.substr(pos, e - pos));
    for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    char suffix = 0;
    if (e < src.size() && (src[e] == '$' || src[e] == '%' || src[e] == '!' || src[e] == '#')) suffix = src[e];
    if (suffix == '$' && find_builtin(word + "$")) {
      tok.kind = Tk::Name;
      tok.text = word;
      tok.suffix = '$';
      pos = e + 1;
      return;
    }
    if (suffix == 0 || suffix == '$') {
      Kw k = keyword_of(word);
      if (k != Kw::None && suffix == 0) {
        tok.kind = Tk::Kw;
        tok.kw = k;
        tok.text = word;
        pos = e;
        return;
      }
      if (k == Kw::None && suffix == 0) {
        // a keyword written directly before a line number: GOTO12
        for (const KeywordName& kn : keyword_names) {
          std::string_view t = kn.text;
          if (!takes_line_number(kn.kw) || word.size() <= t.size() || word.compare(0, t.size(), t) != 0) continue;
          if (std::all_of(word.begin() + static_cast<long>(t.size()), word.end(),
                          [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); })) {
            tok.kind = Tk::Kw;
            tok.kw = kn.kw;
            tok.text = std::string(t);
            pos += t.size();
            return;
          }
        }
      }
    }
    tok.kind = Tk::Name;
    tok.text = word;
    tok.suffix = suffix;
    pos = suffix ? e + 1 : e;
    return;
  }
  tok.kind = Tk::Op;
  ++pos;
  int op = c;
  char n = pos < src.size() ? src[pos] : '\0';
  if (c == '<' && n == '=') { op = op_le; ++pos; }
  else if (c == '<' && n == '>') { op = op_ne; ++pos; }
  else if (c == '>' && n == '=') { op = op_ge; ++pos; }
  else if (c == '=' && n == '<') { op = op_le; ++pos; }
  else if (c == '=' && n == '>') { op = op_ge; ++pos; }
  else if (c == '>' && n == '<') { op = op_ne; ++pos; }
  else if (c == '\'') { pos = src.size(); tok.kind = Tk::End; return; }  // remark
  tok.op = op;
}

// The raw text of a DATA statement up to the next ":" outside quotes.
std::string Parser::raw_until_colon() {
  std::size_t start = tok.start;
  std::size_t i = start;
  bool quoted = false;
  while (i < src.size()) {
    if (src[i] == '"') quoted = !quoted;
    else if (src[i] == ':' && !quoted) break;
    ++i;
  }
  pos = i;
  next();
  return std::string(src.substr(start, i - start));
}

// ---------------------------------------------------------------- names

Ty Parser::type_of(const std::string& name, char suffix) const {
  switch (suffix) {
    case '$': return Ty::Str;
    case '%': return Ty::Int;
    case '!': return Ty::Sng;
    case '#': return Ty::Dbl;
    default: return deftype[static_cast<unsigned char>(name[0]) - 'A'];
  }
}

char type_char(Ty t) { return t == Ty::Int ? '%' : t == Ty::Sng ? '!' : t == Ty::Dbl ? '#' : '$'; }

std::int32_t Parser::slot(std::unordered_map<std::string, std::int32_t>& map, std::vector<std::string>& names,
                          const std::string& key) {
  auto [it, inserted] = map.try_emplace(key, static_cast<std::int32_t>(names.size()));
  if (inserted) names.push_back(key);
  return it->second;
}

std::int32_t Parser::num_slot(const std::string& name, Ty t) {
  std::size_t before = P.num_names.size();
  std::int32_t s = slot(num_map, P.num_names, name + type_char(t));
  if (P.num_names.size() != before) P.num_types.push_back(t);
  return s;
}
std::int32_t Parser::str_slot(const std::string& name) { return slot(str_map, P.str_names, name + "$"); }
std::int32_t Parser::array_slot(const std::string& name, Ty t) {
  if (t == Ty::Str) return slot(str_arr_map, P.str_array_names, name + "$");
  std::size_t before = P.num_array_names.size();
  std::int32_t s = slot(num_arr_map, P.num_array_names, name + type_char(t));
  if (P.num_array_names.size() != before) P.num_array_types.push_back(t);
  return s;
}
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

std::int32_t Parser::lvalue() {
  if (tok.kind != Tk::Name) throw ParseError{};
  std::string name = tok.text;
  char suffix = tok.suffix;
  next();
  return lvalue_from(name, suffix);
}

std::int32_t Parser::lvalue_from(const std::string& name, char suffix) {
  if (name.size() >= 2 && name.compare(0, 2, "FN") == 0) throw ParseError{};
  LValue lv;
  lv.ty = type_of(name, suffix);
  lv.is_string = lv.ty == Ty::Str;
  if (is_op('(')) {
    next();
    std::vector<std::int32_t> subs;
    for (;;) {
      subs.push_back(numeric(expr()));
      if (is_op(',')) { next(); continue; }
      expect_op(')');
      break;
    }
    lv.is_array = true;
    lv.slot = array_slot(name, lv.ty);
    lv.subs = store_args(subs);
    lv.nsubs = static_cast<std::int32_t>(subs.size());
  } else {
    lv.slot = lv.is_string ? str_slot(name) : num_slot(name, lv.ty);
  }
  P.lvalues.push_back(lv);
  return static_cast<std::int32_t>(P.lvalues.size() - 1);
}

// ---------------------------------------------------------------- expressions

std::int32_t Parser::add_node(Node n, int d) {
  if (d > max_expression_depth) throw ParseError{};
  P.nodes.push_back(n);
  depth.push_back(static_cast<std::uint16_t>(d));
  return static_cast<std::int32_t>(P.nodes.size() - 1);
}

std::int32_t Parser::store_args(const std::vector<std::int32_t>& v) {
  std::int32_t start = static_cast<std::int32_t>(P.args.size());
  P.args.insert(P.args.end(), v.begin(), v.end());
  return start;
}

std::int32_t Parser::numeric(std::int32_t n) {
  if (!is_string(n)) return n;
  Node m{Op::Mismatch, Ty::Sng};
  return add_node(m, 1);
}
std::int32_t Parser::stringy(std::int32_t n) {
  if (is_string(n)) return n;
  Node m{Op::Mismatch, Ty::Str};
  return add_node(m, 1);
}

namespace {
bool fold(Op op, Num x, Num y, Num& r) {
  try {
    switch (op) {
      case Op::Add: r = arith_add(x, y); return true;
      case Op::Sub: r = arith_sub(x, y); return true;
      case Op::Mul: r = arith_mul(x, y); return true;
      case Op::Div: r = arith_div(x, y); return true;
      case Op::IDiv: r = arith_idiv(x, y); return true;
      case Op::Mod: r = arith_mod(x, y); return true;
      case Op::Pow: r = arith_pow(x, y); return true;
      case Op::Eq: r = truth_value(compare(x, y) == 0); return true;
      case Op::Ne: r = truth_value(compare(x, y) != 0); return true;
      case Op::Lt: r = truth_value(compare(x, y) < 0); return true;
      case Op::Le: r = truth_value(compare(x, y) <= 0); return true;
      case Op::Gt: r = truth_value(compare(x, y) > 0); return true;
      case Op::Ge: r = truth_value(compare(x, y) >= 0); return true;
      case Op::And: r = logic_and(x, y); return true;
      case Op::Or: r = logic_or(x, y); return true;
      case Op::Xor: r = logic_xor(x, y); return true;
      case Op::Eqv: r = logic_eqv(x, y); return true;
      case Op::Imp: r = logic_imp(x, y); return true;
      default: return false;
    }
  } catch (const BasicError&) {
    return false;  // left for run time, which reports the error where it happens
  }
}
}  // namespace

std::int32_t Parser::binary(Op op, std::int32_t x, std::int32_t y) {
  int d = std::max(depth[x], depth[y]) + 1;
  bool sx = is_string(x), sy = is_string(y);
  Node n{op, Ty::Sng};
  n.a = x;
  n.b = y;
  if (sx || sy) {
    if (sx != sy) return add_node(Node{Op::Mismatch, op == Op::Add ? Ty::Str : Ty::Int}, d);
    switch (op) {
      case Op::Add: n.op = Op::Concat; n.ty = Ty::Str; return add_node(n, d);
      case Op::Eq: n.op = Op::SEq; break;
      case Op::Ne: n.op = Op::SNe; break;
      case Op::Lt: n.op = Op::SLt; break;
      case Op::Le: n.op = Op::SLe; break;
      case Op::Gt: n.op = Op::SGt; break;
      case Op::Ge: n.op = Op::SGe; break;
      default: return add_node(Node{Op::Mismatch, Ty::Int}, d);
    }
    n.ty = Ty::Int;
    return add_node(n, d);
  }
  const Node& nx = P.nodes[x];
  const Node& ny = P.nodes[y];
  if (nx.op == Op::ConstNum && ny.op == Op::ConstNum) {
    Num r;
    if (fold(op, {nx.num, nx.ty}, {ny.num, ny.ty}, r)) return num_const(r);
  }
  // With a truth value and a constant, AND and OR reduce: c AND -1 is c, c AND 0 is 0,
  // c OR 0 is c, c OR -1 is -1 (the step tests of compiled FOR loops, "1>=0").
  if (op == Op::And || op == Op::Or) {
    auto simple_truth = [&](const Node& n) {
      if (n.op < Op::Eq || n.op > Op::Ge) return false;
      auto leaf = [&](std::int32_t k) { return P.nodes[k].op == Op::VarNum || P.nodes[k].op == Op::ConstNum; };
      return leaf(n.a) && leaf(n.b);  // no side effects, no errors
    };
    for (int side = 0; side < 2; ++side) {
      const Node& c = side ? nx : ny;
      const Node& t = side ? ny : nx;
      std::int32_t t_index = side ? y : x;
      if (c.op != Op::ConstNum || !simple_truth(t) || (c.num != 0 && c.num != -1)) continue;
      bool keep = op == Op::And ? c.num == -1 : c.num == 0;
      if (keep) return t_index;
      return num_const(make_int(c.num));
    }
  }
  switch (op) {
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge:
    case Op::And: case Op::Or: case Op::Xor: case Op::Eqv: case Op::Imp:
    case Op::IDiv: case Op::Mod:
      n.ty = Ty::Int;
      break;
    default:
      n.ty = wider(nx.ty, ny.ty);
      if (n.ty == Ty::Int && (op == Op::Div || op == Op::Pow)) n.ty = Ty::Sng;
  }
  return add_node(n, d);
}

std::int32_t Parser::expr() { return expr_prec(1); }

namespace {
struct BinOp {
  Op op;
  int prec;
};
}  // namespace

std::int32_t Parser::expr_prec(int min_prec) {
  if (++nesting > max_expression_nesting) throw ParseError{};
  std::int32_t lhs = unary();
  for (;;) {
    BinOp b{Op::Add, 0};
    if (tok.kind == Tk::Op) {
      switch (tok.op) {
        case '^': b = {Op::Pow, 13}; break;
        case '*': b = {Op::Mul, 11}; break;
        case '/': b = {Op::Div, 11}; break;
        case '\\': b = {Op::IDiv, 10}; break;
        case '+': b = {Op::Add, 8}; break;
        case '-': b = {Op::Sub, 8}; break;
        case '=': b = {Op::Eq, 7}; break;
        case op_ne: b = {Op::Ne, 7}; break;
        case '<': b = {Op::Lt, 7}; break;
        case op_le: b = {Op::Le, 7}; break;
        case '>': b = {Op::Gt, 7}; break;
        case op_ge: b = {Op::Ge, 7}; break;
        default: break;
      }
    } else if (tok.kind == Tk::Kw) {
      switch (tok.kw) {
        case Kw::Mod: b = {Op::Mod, 9}; break;
        case Kw::And: b = {Op::And, 5}; break;
        case Kw::Or: b = {Op::Or, 4}; break;
        case Kw::Xor: b = {Op::Xor, 3}; break;
        case Kw::Eqv: b = {Op::Eqv, 2}; break;
        case Kw::Imp: b = {Op::Imp, 1}; break;
        default: break;
      }
    }
    if (b.prec == 0 || b.prec < min_prec) break;
    next();
    std::int32_t rhs = expr_prec(b.prec + 1);
    lhs = binary(b.op, lhs, rhs);
  }
  --nesting;
  return lhs;
}

std::int32_t Parser::unary() {
  if (is_op('-')) {
    next();
    if (++nesting > max_expression_nesting) throw ParseError{};
    std::int32_t x = numeric(expr_prec(12));
    --nesting;
    const Node& nx = P.nodes[x];
    if (nx.op == Op::ConstNum) {
      try { return num_const(arith_neg({nx.num, nx.ty})); } catch (const BasicError&) {}
    }
    Node n{Op::Neg, nx.ty};
    n.a = x;
    return add_node(n, depth[x] + 1);
  }
  if (is_op('+')) {
    next();
    if (++nesting > max_expression_nesting) throw ParseError{};
    std::int32_t x = expr_prec(12);
    --nesting;
    return x;
  }
  if (is_kw(Kw::Not)) {
    next();
    if (++nesting > max_expression_nesting) throw ParseError{};
    std::int32_t x = numeric(expr_prec(7));
    --nesting;
    const Node& nx = P.nodes[x];
    if (nx.op == Op::ConstNum) {
      try { return num_const(logic_not({nx.num, nx.ty})); } catch (const BasicError&) {}
    }
    Node n{Op::Not, Ty::Int};
    n.a = x;
    return add_node(n, depth[x] + 1);
  }
  return primary();
}

void Parser::arg_list(std::vector<std::int32_t>& out) {
  expect_op('(');
  for (;;) {
    out.push_back(expr());
    if (is_op(',')) { next(); continue; }
    expect_op(')');
    return;
  }
}

std::int32_t Parser::primary() {
  switch (tok.kind) {
    case Tk::Num: {
      Num n = tok.num;
      next();
      return num_const(n);
    }
    case Tk::Str: {
      Node n{Op::ConstStr, Ty::Str};
      n.a = static_cast<std::int32_t>(P.strings.size());
      P.strings.push_back(tok.text);
      next();
      return add_node(n, 1);
    }
    case Tk::Op:
      if (tok.op == '(') {
        next();
        std::int32_t x = expr();
        expect_op(')');
        return x;
      }
      throw ParseError{};
    case Tk::Name: {
      std::string name = tok.text;
      char suffix = tok.suffix;
      if (name.size() >= 2 && name.compare(0, 2, "FN") == 0) {
        next();
        if (name == "FN" && tok.kind == Tk::Name) {  // FN written apart from its name
          name += tok.text;
          suffix = tok.suffix;
          next();
        }
        return call_user(name, suffix);
      }
      if (suffix == 0 || suffix == '$') {
        const BuiltinInfo* b = find_builtin(suffix == '$' ? name + "$" : name);
        if (b && !b->print_only) {
          // a function that needs arguments, written without them, is a variable
          bool bracket = src.size() > pos && [&] {
            std::size_t i = pos;
            while (i < src.size() && src[i] == ' ') ++i;
            return i < src.size() && src[i] == '(';
          }();
          if (b->max_args == 0 || bracket || b->min_args == 0) {
            next();
            return call_builtin(*b);
          }
        }
      }
      next();
      return variable(name, suffix);
    }
    default:
      throw ParseError{};
  }
}

std::int32_t Parser::variable(const std::string& name, char suffix) {
  Ty t = type_of(name, suffix);
  if (is_op('(')) {
    std::vector<std::int32_t> subs;
    next();
    for (;;) {
      subs.push_back(numeric(expr()));
      if (is_op(',')) { next(); continue; }
      expect_op(')');
      break;
    }
    Node n{t == Ty::Str ? Op::ArrStr : Op::ArrNum, t};
    n.a = store_args(subs);
    n.b = static_cast<std::int32_t>(subs.size());
    n.c = array_slot(name, t);
    int d = 1;
    for (auto s : subs) d = std::max(d, depth[s] + 1);
    return add_node(n, d);
  }
  Node n{t == Ty::Str ? Op::VarStr : Op::VarNum, t};
  n.a = t == Ty::Str ? str_slot(name) : num_slot(name, t);
  return add_node(n, 1);
}

std::int32_t Parser::call_builtin(const BuiltinInfo& b) {
  std::vector<std::int32_t> args;
  bool channel = false;
  if (is_op('(')) {
    next();
    if (!is_op(')')) {
      for (;;) {
        if (is_op('#')) { next(); channel = true; }  // EOF(#1), INPUT$(1,#2)
        args.push_back(expr());
        if (is_op(',')) { next(); continue; }
        break;
      }
    }
    expect_op(')');
  }
  if (static_cast<int>(args.size()) < b.min_args || static_cast<int>(args.size()) > std::max<int>(b.max_args, b.min_args))
    throw ParseError{};
  Node n{Op::Builtin, b.string_result ? Ty::Str : Ty::Sng};
  n.fn = b.id;
  n.a = store_args(args);
  n.b = static_cast<std::int32_t>(args.size());
  n.c = channel;
  int d = 1;
  for (auto s : args) d = std::max(d, depth[s] + 1);
  return add_node(n, d);
}

std::int32_t Parser::call_user(const std::string& name, char suffix) {
  if (name.size() < 3) throw ParseError{};
  Ty t = type_of(name.substr(2), suffix);
  std::vector<std::int32_t> args;
  if (is_op('(')) arg_list(args);
  Node n{Op::UserFn, t};
  n.a = store_args(args);
  n.b = static_cast<std::int32_t>(args.size());
  n.c = function_slot(name, t);
  int d = 1;
  for (auto s : args) d = std::max(d, depth[s] + 1);
  return add_node(n, d);
}

// ---------------------------------------------------------------- statements

std::int32_t Parser::line_number() {
  if (tok.kind != Tk::Num || tok.num.v < 0 || tok.num.v > 65529 || tok.num.v != static_cast<int>(tok.num.v))
    throw ParseError{};
  std::int32_t n = static_cast<std::int32_t>(tok.num.v);
  next();
  return n;
}

void Parser::parse_line(std::int32_t number, std::string_view text) {
  line = number;
  src = text;
  pos = 0;
  P.lines.push_back({number, static_cast<std::int32_t>(P.stmts.size())});
  try {
    next();
    statements(false);
  } catch (const ParseError&) {
    // the statements before the faulty one stay; the rest of the line is a syntax error
    emit(Stmt{SOp::SyntaxError});
    nesting = 0;
  }
}

void Parser::statements(bool in_if) {
  for (;;) {
    while (is_op(':')) next();
    if (tok.kind == Tk::End) return;
    if (is_kw(Kw::Else)) {
      if (in_if) return;
      // an ELSE without IF ends the line, as a remark would
      pos = src.size();
      next();
      return;
    }
    std::size_t mark = P.stmts.size(), mark_fix = fixups.size(), mark_data = P.data.size();
    try {
      statement();
    } catch (...) {
      if (in_if) throw;
      P.stmts.resize(mark);
      fixups.resize(mark_fix);
      P.data.resize(mark_data);
      throw;
    }
    if (tok.kind == Tk::End) return;
    if (is_op(':')) continue;
    if (is_kw(Kw::Else) && in_if) return;
    throw ParseError{};
  }
}

std::int32_t Parser::channel_expr() {
  if (is_op('#')) next();
  return numeric(expr());
}

void Parser::statement() {
  if (tok.kind == Tk::Name) {
    std::string name = tok.text;
    char suffix = tok.suffix;
    if (name == "MID" && suffix == '$') {
      next();
      expect_op('(');
      std::int32_t target = lvalue();
      if (!P.lvalues[target].is_string) throw ParseError{};
      expect_op(',');
      std::vector<std::int32_t> a{numeric(expr()), -1};
      if (is_op(',')) { next(); a[1] = numeric(expr()); }
      expect_op(')');
      expect_op('=');
      std::int32_t value = stringy(expr());
      Stmt s{SOp::MidAssign};
      s.a = target;
      s.b = store_args(a);
      s.c = value;
      emit(s);
      return;
    }
    next();
    stmt_assign(name, suffix);
    return;
  }
  if (is_op('?')) { next(); stmt_print(false); return; }
  if (tok.kind != Tk::Kw) throw ParseError{};
  Kw k = tok.kw;
  next();
  switch (k) {
    case Kw::Let: {
      if (tok.kind != Tk::Name) throw ParseError{};
      std::string name = tok.text;
      char suffix = tok.suffix;
      next();
      stmt_assign(name, suffix);
      return;
    }
    case Kw::Print: stmt_print(false); return;
    case Kw::Write: stmt_print(true); return;
    case Kw::Input: stmt_input(false); return;
    case Kw::Line: expect_kw(Kw::Input); stmt_input(true); return;
    case Kw::If: stmt_if(); return;
    case Kw::Goto: case Kw::Gosub: {
      std::int32_t i = emit(Stmt{k == Kw::Goto ? SOp::Goto : SOp::Gosub});
      jump_field(i, 0, line_number());
      return;
    }
    case Kw::Return: {
      if (tok.kind == Tk::Num) {
        std::int32_t i = emit(Stmt{SOp::ReturnTo});
        jump_field(i, 0, line_number());
      } else {
        emit(Stmt{SOp::Return});
      }
      return;
    }
    case Kw::For: stmt_for(); return;
    case Kw::Next: {
      if (at_statement_end()) { emit(Stmt{SOp::Next}); return; }
      for (;;) {
        std::int32_t lv = lvalue();
        const LValue& l = P.lvalues[lv];
        if (l.is_string || l.is_array) throw ParseError{};
        Stmt s{SOp::Next};
        s.a = l.slot;
        emit(s);
        if (!is_op(',')) return;
        next();
      }
    }
    case Kw::While: {
      Stmt s{SOp::While};
      s.a = numeric(expr());
      emit(s);
      return;
    }
    case Kw::Wend: emit(Stmt{SOp::Wend}); return;
    case Kw::On: stmt_on(); return;
    case Kw::Resume: {
      Stmt s{SOp::Resume};
      if (tok.kind == Tk::Kw && tok.kw == Kw::Next) {
        next();
        s.flag = 1;
        emit(s);
      } else if (tok.kind == Tk::Num) {
        std::int32_t n = line_number();
        if (n == 0) { emit(s); return; }
        s.flag = 2;
        std::int32_t i = emit(s);
        jump_field(i, 0, n);
      } else {
        emit(s);
      }
      return;
    }
    case Kw::Error: { Stmt s{SOp::RaiseError}; s.a = numeric(expr()); emit(s); return; }
    case Kw::End: emit(Stmt{SOp::End}); return;
    case Kw::Stop: emit(Stmt{SOp::Stop}); return;
    case Kw::System: emit(Stmt{SOp::System}); return;
    case Kw::Dim: stmt_dim(); return;
    case Kw::Erase: {
      std::vector<std::int32_t> ids;
      for (;;) {
        if (tok.kind != Tk::Name) throw ParseError{};
        Ty t = type_of(tok.text, tok.suffix);
        ids.push_back(array_slot(tok.text, t) * 2 + (t == Ty::Str ? 1 : 0));
        next();
        if (!is_op(',')) break;
        next();
      }
      Stmt s{SOp::Erase};
      s.c = store_args(ids);
      s.d = static_cast<std::int32_t>(ids.size());
      emit(s);
      return;
    }
    case Kw::Clear:
      while (!at_statement_end()) next();  // string space and stack sizes mean nothing here
      emit(Stmt{SOp::Clear});
      return;
    case Kw::Def: stmt_def(); return;
    case Kw::Defint: stmt_deftype(Ty::Int); return;
    case Kw::Defsng: stmt_deftype(Ty::Sng); return;
    case Kw::Defdbl: stmt_deftype(Ty::Dbl); return;
    case Kw::Defstr: stmt_deftype(Ty::Str); return;
    case Kw::Data: stmt_data(); return;
    case Kw::Read: stmt_list(SOp::Read, false); return;
    case Kw::Restore: {
      Stmt s{SOp::Restore};
      if (tok.kind == Tk::Num) {
        s.flag = 1;
        s.b = line_number();
      }
      emit(s);
      return;
    }
    case Kw::Rem: pos = src.size(); next(); return;
    case Kw::Open: stmt_open(); return;
    case Kw::Close: {
      std::vector<std::int32_t> chans;
      while (!at_statement_end()) {
        chans.push_back(channel_expr());
        if (!is_op(',')) break;
        next();
      }
      Stmt s{SOp::Close};
      s.c = store_args(chans);
      s.d = static_cast<std::int32_t>(chans.size());
      emit(s);
      return;
    }
    case Kw::Field: {
      Stmt s{SOp::Field};
      s.a = channel_expr();
      std::vector<std::int32_t> pairs;
      while (is_op(',')) {
        next();
        pairs.push_back(numeric(expr()));
        expect_kw(Kw::As);
        std::int32_t lv = lvalue();
        if (!P.lvalues[lv].is_string) throw ParseError{};
        pairs.push_back(lv);
      }
      s.c = store_args(pairs);
      s.d = static_cast<std::int32_t>(pairs.size() / 2);
      emit(s);
      return;
    }
    case Kw::Lset: case Kw::Rset: {
      Stmt s{k == Kw::Lset ? SOp::LSet : SOp::RSet};
      s.a = lvalue();
      if (!P.lvalues[s.a].is_string) throw ParseError{};
      expect_op('=');
      s.b = stringy(expr());
      emit(s);
      return;
    }
    case Kw::Put: case Kw::Get: {
      Stmt s{k == Kw::Put ? SOp::Put : SOp::Get};
      s.a = channel_expr();
      if (is_op(',')) { next(); s.b = numeric(expr()); }
      emit(s);
      return;
    }
    case Kw::Kill: { Stmt s{SOp::Kill}; s.a = stringy(expr()); emit(s); return; }
    case Kw::Name: {
      Stmt s{SOp::Name};
      s.a = stringy(expr());
      expect_kw(Kw::As);
      s.b = stringy(expr());
      emit(s);
      return;
    }
    case Kw::Swap: {
      Stmt s{SOp::Swap};
      s.a = lvalue();
      expect_op(',');
      s.b = lvalue();
      const LValue &x = P.lvalues[s.a], &y = P.lvalues[s.b];
      if (x.is_string != y.is_string) { Stmt m{SOp::RaiseError}; m.a = num_const(make_int(err::type_mismatch)); emit(m); return; }
      emit(s);
      return;
    }
    case Kw::Randomize: {
      Stmt s{SOp::Randomize};
      if (!at_statement_end()) s.a = numeric(expr());
      emit(s);
      return;
    }
    case Kw::Cls: emit(Stmt{SOp::Cls}); return;
    case Kw::Locate: case Kw::Color: {
      std::vector<std::int32_t> a;
      while (!at_statement_end()) {
        if (is_op(',')) { a.push_back(-1); next(); continue; }
        a.push_back(numeric(expr()));
        if (!is_op(',')) break;
        next();
        if (at_statement_end()) a.push_back(-1);
      }
      Stmt s{k == Kw::Locate ? SOp::Locate : SOp::Color};
      s.c = store_args(a);
      s.d = static_cast<std::int32_t>(a.size());
      emit(s);
      return;
    }
    case Kw::Beep: emit(Stmt{SOp::Beep}); return;
    case Kw::Width: case Kw::Screen: {
      // the screen is always 80 x 25 text
      while (!at_statement_end()) { numeric(expr()); if (!is_op(',')) break; next(); }
      emit(Stmt{SOp::Nop});
      return;
    }
    case Kw::Key: case Kw::Tron: case Kw::Troff:
      // function-key labels and tracing have no counterpart here
      while (!at_statement_end() && !is_kw(Kw::Else)) next();
      emit(Stmt{SOp::Nop});
      return;
    case Kw::Poke: {
      Stmt s{SOp::Poke};
      s.a = numeric(expr());
      expect_op(',');
      s.b = numeric(expr());
      emit(s);
      return;
    }
    case Kw::Call: {
      if (tok.kind != Tk::Name) throw ParseError{};
      next();
      if (is_op('(')) { std::vector<std::int32_t> a; arg_list(a); }
      emit(Stmt{SOp::Call});
      return;
    }
    case Kw::Chain: {
      Stmt s{SOp::Chain};
      s.a = stringy(expr());
      while (!at_statement_end()) next();  // line number and ALL options are not kept
      emit(s);
      return;
    }
    default: throw ParseError{};
  }
}

void Parser::stmt_assign(const std::string& name, char suffix) {
  std::int32_t lv = lvalue_from(name, suffix);
  expect_op('=');
  std::int32_t value = expr();
  const LValue l = P.lvalues[lv];
  Stmt s{SOp::LetSng};
  if (l.is_string) value = stringy(value);
  else value = numeric(value);
  if (l.is_array) {
    s.op = SOp::LetArr;
    s.a = lv;
    s.b = value;
    emit(s);
    return;
  }
  s.a = l.slot;
  s.b = value;
  if (l.is_string) {
    s.op = SOp::LetStr;
    // S$=S$+X appends in place instead of copying S$
    std::vector<std::int32_t> rights;
    std::int32_t n = value;
    while (P.nodes[n].op == Op::Concat) {
      rights.push_back(P.nodes[n].b);
      n = P.nodes[n].a;
    }
    if (!rights.empty() && P.nodes[n].op == Op::VarStr && P.nodes[n].a == l.slot) {
      std::int32_t e = rights.back();
      for (auto it = rights.rbegin() + 1; it != rights.rend(); ++it) {
        Node c{Op::Concat, Ty::Str};
        c.a = e;
        c.b = *it;
        e = add_node(c, std::max(depth[e], depth[*it]) + 1);
      }
      s.op = SOp::AppendStr;
      s.b = e;
    }
  } else {
    s.op = l.ty == Ty::Int ? SOp::LetInt : l.ty == Ty::Dbl ? SOp::LetDbl : SOp::LetSng;
  }
  emit(s);
}

void Parser::stmt_if() {
  std::int32_t cond = numeric(expr());
  Stmt head{SOp::IfFalse};
  // IF NOT (relation) GOTO n jumps when the relation is false
  if (P.nodes[cond].op == Op::Not) {
    std::int32_t inner = P.nodes[cond].a;
    Op o = P.nodes[inner].op;
    if (o >= Op::Eq && o <= Op::SGe) {
      head.op = SOp::IfTrue;  // inverted below: jump over THEN when NOT(rel) is false = rel true
      cond = inner;
    }
  }
  head.a = cond;
  // the head jumps to the ELSE part (or the end) when the condition fails
  std::int32_t h = emit(head);
  const bool negated = head.op == SOp::IfTrue;
  bool to_line = false;
  if (is_kw(Kw::Goto)) {
    next();
    to_line = true;
  } else {
    expect_kw(Kw::Then);
    to_line = tok.kind == Tk::Num;
  }
  if (to_line) {
    std::int32_t n = line_number();
    if (!is_kw(Kw::Else)) {
      // IF c GOTO n: one statement that jumps when the condition holds
      P.stmts[h].op = negated ? SOp::IfFalse : SOp::IfTrue;
      jump_field(h, 1, n);
      return;
    }
    std::int32_t g = emit(Stmt{SOp::Goto});
    jump_field(g, 0, n);
  } else {
    statements(true);
  }
  if (is_kw(Kw::Else)) {
    next();
    std::int32_t skip = emit(Stmt{SOp::Goto});
    P.stmts[h].b = static_cast<std::int32_t>(P.stmts.size());
    if (tok.kind == Tk::Num) {
      std::int32_t g = emit(Stmt{SOp::Goto});
      jump_field(g, 0, line_number());
    } else {
      statements(true);
    }
    P.stmts[skip].a = static_cast<std::int32_t>(P.stmts.size());
  } else {
    P.stmts[h].b = static_cast<std::int32_t>(P.stmts.size());
  }
  P.stmts[h].next = static_cast<std::int32_t>(P.stmts.size());
}

void Parser::stmt_for() {
  std::int32_t lv = lvalue();
  const LValue l = P.lvalues[lv];
  if (l.is_string || l.is_array) throw ParseError{};
  expect_op('=');
  Stmt s{SOp::For};
  s.flag = static_cast<std::uint8_t>(l.ty);
  s.a = l.slot;
  s.b = numeric(expr());
  expect_kw(Kw::To);
  std::vector<std::int32_t> ls{numeric(expr()), -1};
  if (is_kw(Kw::Step)) { next(); ls[1] = numeric(expr()); }
  s.c = store_args(ls);
  emit(s);
}

void Parser::stmt_print(bool write) {
  Stmt s{write ? SOp::Write : SOp::Print};
  if (is_op('#')) {
    next();
    s.a = numeric(expr());
    if (!is_op(',')) {
      if (!at_statement_end()) throw ParseError{};
    } else {
      next();
    }
  }
  if (!write && is_kw(Kw::Using)) {
    next();
    s.b = stringy(expr());
    if (!is_op(';') && !is_op(',')) throw ParseError{};
    next();
  }
  s.c = static_cast<std::int32_t>(P.print_items.size());
  while (!at_statement_end()) {
    if (is_op(',')) { P.print_items.push_back({PrintKind::Comma}); next(); continue; }
    if (is_op(';')) { P.print_items.push_back({PrintKind::Semicolon}); next(); continue; }
    if (!write && tok.kind == Tk::Name && tok.suffix == 0 && (tok.text == "TAB" || tok.text == "SPC")) {
      PrintKind k = tok.text == "TAB" ? PrintKind::Tab : PrintKind::Spc;
      next();
      expect_op('(');
      std::int32_t e = numeric(expr());
      expect_op(')');
      P.print_items.push_back({k, e});
      continue;
    }
    P.print_items.push_back({PrintKind::Expr, expr()});
  }
  s.d = static_cast<std::int32_t>(P.print_items.size()) - s.c;
  emit(s);
}

void Parser::stmt_input(bool line_input) {
  Stmt s{line_input ? SOp::LineInput : SOp::Input};
  if (is_op('#')) {
    next();
    s.a = numeric(expr());
    expect_op(',');
  } else {
    if (is_op(';')) { s.flag |= 1; next(); }
    if (tok.kind == Tk::Str) {
      s.b = static_cast<std::int32_t>(P.strings.size());
      P.strings.push_back(tok.text);
      next();
      if (is_op(',')) s.flag |= 2;
      else if (!is_op(';')) throw ParseError{};
      next();
    }
  }
  s.c = static_cast<std::int32_t>(P.lvalues.size());
  std::vector<std::int32_t> lvs;
  for (;;) {
    lvs.push_back(lvalue());
    if (!is_op(',')) break;
    next();
  }
  // the lvalues of one statement are consecutive
  std::vector<LValue> copy;
  for (auto i : lvs) copy.push_back(P.lvalues[i]);
  s.c = static_cast<std::int32_t>(P.lvalues.size());
  P.lvalues.insert(P.lvalues.end(), copy.begin(), copy.end());
  s.d = static_cast<std::int32_t>(copy.size());
  if (line_input && (s.d != 1 || !copy[0].is_string)) throw ParseError{};
  emit(s);
}

void Parser::stmt_list(SOp op, bool) {
  std::vector<LValue> copy;
  for (;;) {
    copy.push_back(P.lvalues[lvalue()]);
    if (!is_op(',')) break;
    next();
  }
  Stmt s{op};
  s.c = static_cast<std::int32_t>(P.lvalues.size());
  P.lvalues.insert(P.lvalues.end(), copy.begin(), copy.end());
  s.d = static_cast<std::int32_t>(copy.size());
  emit(s);
}

void Parser::stmt_dim() {
  std::vector<LValue> copy;
  for (;;) {
    std::int32_t lv = lvalue();
    if (!P.lvalues[lv].is_array) throw ParseError{};
    copy.push_back(P.lvalues[lv]);
    if (!is_op(',')) break;
    next();
  }
  Stmt s{SOp::Dim};
  s.c = static_cast<std::int32_t>(P.lvalues.size());
  P.lvalues.insert(P.lvalues.end(), copy.begin(), copy.end());
  s.d = static_cast<std::int32_t>(copy.size());
  emit(s);
}

void Parser::stmt_on() {
  if (is_kw(Kw::Error)) {
    next();
    expect_kw(Kw::Goto);
    Stmt s{SOp::OnError};
    std::int32_t n = line_number();
    if (n == 0) {
      s.a = -2;
      emit(s);
    } else {
      std::int32_t i = emit(s);
      jump_field(i, 0, n);
    }
    return;
  }
  Stmt s{SOp::OnGoto};
  s.a = numeric(expr());
  if (is_kw(Kw::Gosub)) s.op = SOp::OnGosub;
  else if (!is_kw(Kw::Goto)) throw ParseError{};
  next();
  std::vector<std::int32_t> numbers;
  for (;;) {
    numbers.push_back(line_number());
    if (!is_op(',')) break;
    next();
  }
  s.c = static_cast<std::int32_t>(P.args.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    P.args.push_back(-1);
    fixups.push_back({-1, 0, s.c + static_cast<std::int32_t>(i), numbers[i]});
  }
  s.d = static_cast<std::int32_t>(numbers.size());
  emit(s);
}

void Parser::stmt_def() {
  if (tok.kind == Tk::Name && tok.text == "SEG" && tok.suffix == 0) {
    next();
    Stmt s{SOp::DefSeg};
    if (is_op('=')) {
      next();
      s.a = numeric(expr());
    }
    emit(s);
    return;
  }
  if (tok.kind != Tk::Name || tok.text.size() < 2 || tok.text.compare(0, 2, "FN") != 0) throw ParseError{};
  std::string name = tok.text;
  char suffix = tok.suffix;
  next();
  if (name == "FN") {
    if (tok.kind != Tk::Name) throw ParseError{};
    name += tok.text;
    suffix = tok.suffix;
    next();
  }
  if (name.size() < 3) throw ParseError{};
  Ty t = type_of(name.substr(2), suffix);
  std::int32_t f = function_slot(name, t);
  std::vector<LValue> params;
  if (is_op('(')) {
    next();
    for (;;) {
      if (tok.kind != Tk::Name) throw ParseError{};
      std::string pn = tok.text;
      char ps = tok.suffix;
      next();
      LValue lv;
      lv.ty = type_of(pn, ps);
      lv.is_string = lv.ty == Ty::Str;
      lv.slot = lv.is_string ? str_slot(pn) : num_slot(pn, lv.ty);
      params.push_back(lv);
      if (is_op(',')) { next(); continue; }
      expect_op(')');
      break;
    }
  }
  expect_op('=');
  std::int32_t body = expr();
  body = t == Ty::Str ? stringy(body) : numeric(body);
  Stmt s{SOp::DefFn};
  s.a = f;
  std::int32_t i = emit(s);
  UserFunction& uf = P.functions[f];
  uf.params = std::move(params);
  uf.body = body;
  uf.def_stmt = i;
}

void Parser::stmt_deftype(Ty t) {
  for (;;) {
    if (tok.kind != Tk::Name || tok.suffix != 0 || tok.text.size() != 1) throw ParseError{};
    char first = tok.text[0], last = first;
    next();
    if (is_op('-')) {
      next();
      if (tok.kind != Tk::Name || tok.suffix != 0 || tok.text.size() != 1) throw ParseError{};
      last = tok.text[0];
      next();
    }
    if (last < first) throw ParseError{};
    for (char c = first; c <= last; ++c) deftype[c - 'A'] = t;
    if (!is_op(',')) break;
    next();
  }
  emit(Stmt{SOp::Nop});
}

void Parser::stmt_data() {
  std::string raw = raw_until_colon();
  std::size_t i = 0;
  for (;;) {
    while (i < raw.size() && raw[i] == ' ') ++i;
    DataItem item;
    item.line = line;
    if (i < raw.size() && raw[i] == '"') {
      std::size_t e = raw.find('"', i + 1);
      if (e == std::string::npos) e = raw.size();
      item.text = raw.substr(i + 1, e - i - 1);
      item.quoted = true;
      i = e + 1;
      while (i < raw.size() && raw[i] != ',') ++i;
    } else {
      std::size_t e = raw.find(',', i);
      if (e == std::string::npos) e = raw.size();
      item.text = raw.substr(i, e - i);
      while (!item.text.empty() && item.text.back() == ' ') item.text.pop_back();
      i = e;
    }
    P.data.push_back(std::move(item));
    if (i >= raw.size()) break;
    ++i;  // the comma
  }
  emit(Stmt{SOp::Data});
}

void Parser::stmt_open() {
  Stmt s{SOp::Open};
  std::int32_t first = stringy(expr());
  if (is_op(',')) {  // OPEN mode, [#]n, file [, record length]
    next();
    s.a = first;
    s.b = channel_expr();
    expect_op(',');
    s.c = stringy(expr());
    if (is_op(',')) { next(); s.d = numeric(expr()); }
    emit(s);
    return;
  }
  // OPEN file FOR mode AS [#]n [LEN=n]
  s.c = first;
  s.flag = 'R';
  if (is_kw(Kw::For)) {
    next();
    if (is_kw(Kw::Input)) s.flag = 'I';
    else if (tok.kind == Tk::Name && tok.text == "OUTPUT") s.flag = 'O';
    else if (tok.kind == Tk::Name && tok.text == "APPEND") s.flag = 'A';
    else if (tok.kind == Tk::Name && tok.text == "RANDOM") s.flag = 'R';
    else throw ParseError{};
    next();
  }
  expect_kw(Kw::As);
  s.b = channel_expr();
  if (tok.kind == Tk::Name && tok.text == "LEN") {
    next();
    expect_op('=');
    s.d = numeric(expr());
  }
  emit(s);
}

void Parser::finish() {
  for (const Fixup& f : fixups) {
    std::int32_t target = P.find_line(f.number);
    if (f.stmt < 0) {
      P.args[f.arg] = target;
    } else if (f.field == 0) {
      P.stmts[f.stmt].a = target;
    } else {
      P.stmts[f.stmt].b = target;
    }
  }
  for (Stmt& s : P.stmts)
    if (s.op == SOp::Restore) s.a = s.flag ? P.data_index_for_line(s.b) : 0;
  // pair FOR with NEXT and WHILE with WEND, in program order
  std::vector<std::int32_t> fors, whiles;
  const auto n = static_cast<std::int32_t>(P.stmts.size());
  for (std::int32_t i = 0; i < n; ++i) {
    Stmt& s = P.stmts[i];
    if (s.op == SOp::For) {
      s.d = -1;
      fors.push_back(i);
    } else if (s.op == SOp::Next) {
      while (!fors.empty()) {
        std::int32_t f = fors.back();
        fors.pop_back();
        if (s.a < 0 || P.stmts[f].a == s.a) {
          P.stmts[f].d = i + 1;
          break;
        }
      }
    } else if (s.op == SOp::While) {
      s.b = -1;
      whiles.push_back(i);
    } else if (s.op == SOp::Wend) {
      if (whiles.empty()) {
        s.a = -1;
      } else {
        s.a = whiles.back();
        P.stmts[whiles.back()].b = i + 1;
        whiles.pop_back();
      }
    }
  }
}

// Splits the text into lines and numbers them.
struct RawLine {
  std::int32_t number;
  std::string text;
  std::size_t order;
};

}  // namespace

std::unique_ptr<Program> load_program_text(std::string_view text) {
  std::vector<RawLine> raw;
  std::size_t i = 0, order = 0;
  std::size_t physical = 0;
  while (i < text.size()) {
    std::size_t e = i;
    while (e < text.size() && text[e] != '\r' && text[e] != '\n') ++e;
    std::string_view l = text.substr(i, e - i);
    i = e;
    if (i < text.size() && text[i] == '\r') {
      ++i;
      if (i < text.size() && text[i] == '\n') ++i;
    } else if (i < text.size()) {
      ++i;
    }
    ++physical;
    std::size_t k = 0;
    while (k < l.size() && (l[k] == ' ' || l[k] == '\t')) ++k;
    if (k == l.size() || (l.size() - k == 1 && l[k] == '\x1a')) continue;  // blank line, DOS end mark
    std::size_t d = k;
    while (d < l.size() && std::isdigit(static_cast<unsigned char>(l[d]))) ++d;
    if (d == k || d - k > 5)
      throw NotTCode("riga " + std::to_string(physical) + " senza numero di riga");
    long number = std::stol(std::string(l.substr(k, d - k)));
    if (number > 65529) throw NotTCode("riga " + std::to_string(physical) + ": numero di riga oltre 65529");
    std::string body(l.substr(d));
    if (!body.empty() && body.back() == '\x1a') body.pop_back();
    raw.push_back({static_cast<std::int32_t>(number), std::move(body), order++});
  }
  if (raw.empty()) throw NotTCode("nessuna riga di programma");
  std::stable_sort(raw.begin(), raw.end(), [](const RawLine& a, const RawLine& b) { return a.number < b.number; });
  // a later line of the same number replaces the earlier one
  std::vector<RawLine> lines;
  for (auto& r : raw) {
    if (!lines.empty() && lines.back().number == r.number) lines.back() = std::move(r);
    else lines.push_back(std::move(r));
  }
  auto program = std::make_unique<Program>();
  Parser parser(*program);
  for (const RawLine& r : lines) parser.parse_line(r.number, r.text);
  parser.finish();
  Stmt end{SOp::End};
  end.line = lines.back().number;
  end.flag = 1;
  program->stmts.push_back(end);  // running past the last line ends the program
  return program;
}

std::unique_ptr<Program> load_program_file(const std::string& path) {
  std::string bytes;
  try {
    bytes = read_whole_file(path);
  } catch (const Failure& f) {
    raise(f.code());
  }
  // lines that are valid UTF-8 become CP437; others are taken as they stand
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t e = i;
    while (e < bytes.size() && bytes[e] != '\r' && bytes[e] != '\n') ++e;
    text += decode_disk_line(std::string_view(bytes).substr(i, e - i));
    if (e < bytes.size()) text += bytes[e];
    i = e + 1;
  }
  return load_program_text(text);
}

}  // namespace tola::tcode
