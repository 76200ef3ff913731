// The statement parser: one program line's text into statements (Program::stmts), with
// their operands as the table of SOp in program.h says. Line numbers written in a
// statement become fix-ups, resolved by Parser::finish (loader.cpp).
#include <algorithm>

#include "tcode/errors.h"
#include "tcode/loader.h"
#include "tcode/parser.h"

namespace tola::tcode {

// n = a line number, 0 to 65529
std::int32_t Parser::line_number() {
  if (tok.kind != Tk::Num || tok.num.v < 0 || tok.num.v > 65529 || tok.num.v != static_cast<int>(tok.num.v))
    throw ParseError{};
  std::int32_t n = static_cast<std::int32_t>(tok.num.v);
  next();
  return n;
}

// A statement whose Stmt::a is the target of line number n.
void Parser::emit_jump(SOp op, std::int32_t number) {
  std::int32_t i = emit(Stmt{op});
  jump_field(i, 0, number);
}

// line = statements, up to the end of the text
void Parser::parse_line(std::int32_t number, std::string_view text) {
  line = number;
  P.lines.push_back({number, static_cast<std::int32_t>(P.stmts.size())});
  try {
    lex.start(text);
    statements(false);
  } catch (const ParseError&) {
    // the statements before the faulty one stay; the rest of the line is a syntax error
    emit(Stmt{SOp::SyntaxError});
    nesting = 0;
    if_nesting = 0;
  }
}

// statements = { ":" } [statement { ":" { ":" } statement }], up to the end or (in an IF) ELSE
void Parser::statements(bool in_if) {
  for (;;) {
    while (is_op(':')) next();
    if (tok.kind == Tk::End) return;
    if (is_kw(Kw::Else)) {
      if (in_if) return;
      lex.skip_line();  // an ELSE without IF ends the line, as a remark would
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

// statement = assignment | mid | "?" print | keyword ...: one call per keyword
void Parser::statement() {
  if (tok.kind == Tk::Name) {
    if (tok.text == "MID" && tok.suffix == '$') { next(); stmt_mid(); return; }
    std::string name = tok.text;
    char suffix = tok.suffix;
    next();
    stmt_assign(name, suffix);
    return;
  }
  if (is_op('?')) { next(); stmt_print(false); return; }
  if (tok.kind != Tk::Kw) throw ParseError{};
  Kw k = tok.kw;
  next();
  switch (k) {
    case Kw::Let: stmt_let(); return;
    case Kw::Print: stmt_print(false); return;
    case Kw::Write: stmt_print(true); return;
    case Kw::Input: stmt_input(false); return;
    case Kw::Line: stmt_line_input(); return;
    case Kw::If: stmt_if(); return;
    case Kw::Goto: emit_jump(SOp::Goto, line_number()); return;
    case Kw::Gosub: emit_jump(SOp::Gosub, line_number()); return;
    case Kw::Return: stmt_return(); return;
    case Kw::For: stmt_for(); return;
    case Kw::Next: stmt_next(); return;
    case Kw::While: stmt_expr(SOp::While, false); return;
    case Kw::Wend: emit(Stmt{SOp::Wend}); return;
    case Kw::On: stmt_on(); return;
    case Kw::Resume: stmt_resume(); return;
    case Kw::Error: stmt_expr(SOp::RaiseError, false); return;
    case Kw::End: emit(Stmt{SOp::End}); return;
    case Kw::Stop: emit(Stmt{SOp::Stop}); return;
    case Kw::System: emit(Stmt{SOp::System}); return;
    case Kw::Dim: stmt_lvalues(SOp::Dim, true); return;
    case Kw::Erase: stmt_erase(); return;
    case Kw::Clear: stmt_clear(); return;
    case Kw::Def: stmt_def(); return;
    case Kw::Defint: stmt_deftype(Ty::Int); return;
    case Kw::Defsng: stmt_deftype(Ty::Sng); return;
    case Kw::Defdbl: stmt_deftype(Ty::Dbl); return;
    case Kw::Defstr: stmt_deftype(Ty::Str); return;
    case Kw::Data: stmt_data(); return;
    case Kw::Read: stmt_lvalues(SOp::Read, false); return;
    case Kw::Restore: stmt_restore(); return;
    case Kw::Rem: lex.skip_line(); return;
    case Kw::Open: stmt_open(); return;
    case Kw::Close: stmt_close(); return;
    case Kw::Field: stmt_field(); return;
    case Kw::Lset: stmt_lset(SOp::LSet); return;
    case Kw::Rset: stmt_lset(SOp::RSet); return;
    case Kw::Put: stmt_record(SOp::Put); return;
    case Kw::Get: stmt_record(SOp::Get); return;
    case Kw::Kill: stmt_expr(SOp::Kill, true); return;
    case Kw::Name: stmt_name(); return;
    case Kw::Swap: stmt_swap(); return;
    case Kw::Randomize: stmt_randomize(); return;
    case Kw::Cls: emit(Stmt{SOp::Cls}); return;
    case Kw::Locate: stmt_arguments(SOp::Locate); return;
    case Kw::Color: stmt_arguments(SOp::Color); return;
    case Kw::Beep: emit(Stmt{SOp::Beep}); return;
    case Kw::Width: case Kw::Screen: stmt_numbers_ignored(); return;
    case Kw::Key: case Kw::Tron: case Kw::Troff: stmt_words_ignored(); return;
    case Kw::Poke: stmt_poke(); return;
    case Kw::Call: stmt_call(); return;
    case Kw::Chain: stmt_chain(); return;
    default: throw ParseError{};
  }
}

// ---------------------------------------------------------------- assignments

// let = "LET" lvalue "=" expr
void Parser::stmt_let() {
  if (tok.kind != Tk::Name) throw ParseError{};
  std::string name = tok.text;
  char suffix = tok.suffix;
  next();
  stmt_assign(name, suffix);
}

// assignment = lvalue "=" expr, its name read already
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
  } else {
    s.op = l.is_string ? SOp::LetStr : l.ty == Ty::Int ? SOp::LetInt : l.ty == Ty::Dbl ? SOp::LetDbl : SOp::LetSng;
    s.a = l.slot;
  }
  s.b = value;
  if (fast()) shorten_assignment(s, l);  // S$=S$+X, I=I+1, ... (shortcuts.cpp)
  emit(s);
}

// mid = "MID$" "(" lvalue "," expr ["," expr] ")" "=" expr, "MID$" read already
void Parser::stmt_mid() {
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
}

// swap = "SWAP" lvalue "," lvalue
void Parser::stmt_swap() {
  Stmt s{SOp::Swap};
  s.a = lvalue();
  expect_op(',');
  s.b = lvalue();
  const LValue &x = P.lvalues[s.a], &y = P.lvalues[s.b];
  if (x.is_string != y.is_string) {
    Stmt m{SOp::RaiseError};
    m.a = num_const(make_int(err::type_mismatch));
    emit(m);
    return;
  }
  emit(s);
}

// Parses lvalue { "," lvalue } and copies them to the end of Program::lvalues, so that
// the lvalues of one statement are consecutive; the start of the run there.
std::int32_t Parser::lvalue_run(bool arrays_only) {
  std::vector<LValue> copy;
  for (;;) {
    std::int32_t lv = lvalue();
    if (arrays_only && !P.lvalues[lv].is_array) throw ParseError{};
    copy.push_back(P.lvalues[lv]);
    if (!is_op(',')) break;
    next();
  }
  std::int32_t start = static_cast<std::int32_t>(P.lvalues.size());
  P.lvalues.insert(P.lvalues.end(), copy.begin(), copy.end());
  return start;
}

// lvalues = ("READ" | "DIM") lvalue { "," lvalue }; DIM takes arrays only
void Parser::stmt_lvalues(SOp op, bool arrays_only) {
  Stmt s{op};
  s.c = lvalue_run(arrays_only);
  s.d = static_cast<std::int32_t>(P.lvalues.size()) - s.c;
  emit(s);
}

// erase = "ERASE" name { "," name }
void Parser::stmt_erase() {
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
}

// clear = "CLEAR" { any token }: string space and stack sizes mean nothing here
void Parser::stmt_clear() {
  while (!at_statement_end()) next();
  emit(Stmt{SOp::Clear});
}

// def = "DEF" "SEG" ["=" expr] | "DEF" "FN" name ["(" name { "," name } ")"] "=" expr
void Parser::stmt_def() {
  if (is_name("SEG")) {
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
      params.push_back(scalar(pn, ps));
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

// deftype = ("DEFINT" | "DEFSNG" | "DEFDBL" | "DEFSTR") letter ["-" letter] { "," letter ["-" letter] }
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

// ---------------------------------------------------------------- control

// if = "IF" expr ("GOTO" n | "THEN" (n | statements)) ["ELSE" (n | statements)]
// An IF inside another (IF ... THEN IF ..., ELSE IF ...) is parsed by a call inside this
// one: their nesting is bounded as brackets are, past it a syntax error of the line.
void Parser::stmt_if() {
  if (++if_nesting > max_if_nesting) throw ParseError{};
  if_body();
  --if_nesting;
}

void Parser::if_body() {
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

// return = "RETURN" [n]
void Parser::stmt_return() {
  if (tok.kind == Tk::Num) emit_jump(SOp::ReturnTo, line_number());
  else emit(Stmt{SOp::Return});
}

// for = "FOR" name "=" expr "TO" expr ["STEP" expr]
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

// next = "NEXT" [name { "," name }]: one Next statement per name
void Parser::stmt_next() {
  if (at_statement_end()) {
    emit(Stmt{SOp::Next});
    return;
  }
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

// A statement of one expression, Stmt::a: "WHILE" expr | "ERROR" expr | "KILL" expr
void Parser::stmt_expr(SOp op, bool string) {
  Stmt s{op};
  s.a = string ? stringy(expr()) : numeric(expr());
  emit(s);
}

// on = "ON" "ERROR" "GOTO" n | "ON" expr ("GOTO" | "GOSUB") n { "," n }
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
  for (std::size_t i = 0; i < numbers.size(); ++i) {  // the targets: fix-ups of args entries
    P.args.push_back(-1);
    fixups.push_back({-1, 0, s.c + static_cast<std::int32_t>(i), numbers[i]});
  }
  s.d = static_cast<std::int32_t>(numbers.size());
  emit(s);
}

// resume = "RESUME" ["NEXT" | n]; RESUME 0 is RESUME
void Parser::stmt_resume() {
  Stmt s{SOp::Resume};
  if (is_kw(Kw::Next)) {
    next();
    s.flag = 1;
    emit(s);
  } else if (tok.kind == Tk::Num) {
    std::int32_t n = line_number();
    if (n == 0) {
      emit(s);
      return;
    }
    s.flag = 2;
    std::int32_t i = emit(s);
    jump_field(i, 0, n);
  } else {
    emit(s);
  }
}

// chain = "CHAIN" expr { any token }: a line number and ALL are not kept
void Parser::stmt_chain() {
  Stmt s{SOp::Chain};
  s.a = stringy(expr());
  while (!at_statement_end()) next();
  emit(s);
}

// call = "CALL" name [arg_list]
void Parser::stmt_call() {
  if (tok.kind != Tk::Name) throw ParseError{};
  next();
  if (is_op('(')) {
    std::vector<std::int32_t> a;
    arg_list(a);
  }
  emit(Stmt{SOp::Call});
}

// ---------------------------------------------------------------- input and output

// print = ("PRINT" | "?" | "WRITE") ["#" expr [","]] ["USING" expr (";" | ",")] { expr | "," | ";" | ("TAB" | "SPC") "(" expr ")" }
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
    if (!write && (is_name("TAB") || is_name("SPC"))) {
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

// input = ["LINE"] "INPUT" ("#" expr "," | [";"] [string (";" | ",")]) lvalue { "," lvalue }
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
  s.c = lvalue_run(false);
  s.d = static_cast<std::int32_t>(P.lvalues.size()) - s.c;
  if (line_input && (s.d != 1 || !P.lvalues[s.c].is_string)) throw ParseError{};
  emit(s);
}

// line input = "LINE" "INPUT" ..., "LINE" read already: as input, with one string lvalue
void Parser::stmt_line_input() {
  expect_kw(Kw::Input);
  stmt_input(true);
}

// data = "DATA" item { "," item }, items quoted or raw up to "," or ":"
void Parser::stmt_data() {
  std::string raw = lex.raw_until_colon();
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
    if (item.text.size() > max_literal_length) throw LiteralTooLong{item.text.size()};
    P.data.push_back(std::move(item));
    if (i >= raw.size()) break;
    ++i;  // the comma
  }
  emit(Stmt{SOp::Data});
}

// restore = "RESTORE" [n]
void Parser::stmt_restore() {
  Stmt s{SOp::Restore};
  if (tok.kind == Tk::Num) {
    s.flag = 1;
    s.b = line_number();
  }
  emit(s);
}

// ---------------------------------------------------------------- files

// A channel: ["#"] expr
std::int32_t Parser::channel_expr() {
  if (is_op('#')) next();
  return numeric(expr());
}

// open = "OPEN" expr "," ["#"] expr "," expr ["," expr] | "OPEN" expr ["FOR" mode] "AS" ["#"] expr ["LEN" "=" expr]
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

// close = "CLOSE" [channel { "," channel }]
void Parser::stmt_close() {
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
}

// field = "FIELD" channel { "," expr "AS" lvalue }
void Parser::stmt_field() {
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
}

// lset = ("LSET" | "RSET") lvalue "=" expr
void Parser::stmt_lset(SOp op) {
  Stmt s{op};
  s.a = lvalue();
  if (!P.lvalues[s.a].is_string) throw ParseError{};
  expect_op('=');
  s.b = stringy(expr());
  emit(s);
}

// record = ("PUT" | "GET") channel ["," expr]
void Parser::stmt_record(SOp op) {
  Stmt s{op};
  s.a = channel_expr();
  if (is_op(',')) {
    next();
    s.b = numeric(expr());
  }
  emit(s);
}

// name = "NAME" expr "AS" expr
void Parser::stmt_name() {
  Stmt s{SOp::Name};
  s.a = stringy(expr());
  expect_kw(Kw::As);
  s.b = stringy(expr());
  emit(s);
}

// ---------------------------------------------------------------- screen and machine

// arguments = ("LOCATE" | "COLOR") [[expr] { "," [expr] }]: a left-out argument is -1
void Parser::stmt_arguments(SOp op) {
  std::vector<std::int32_t> a;
  while (!at_statement_end()) {
    if (is_op(',')) { a.push_back(-1); next(); continue; }
    a.push_back(numeric(expr()));
    if (!is_op(',')) break;
    next();
    if (at_statement_end()) a.push_back(-1);
  }
  Stmt s{op};
  s.c = store_args(a);
  s.d = static_cast<std::int32_t>(a.size());
  emit(s);
}

// ignored = ("WIDTH" | "SCREEN") [expr { "," expr }]: the screen is always 80 x 25 text
void Parser::stmt_numbers_ignored() {
  while (!at_statement_end()) {
    numeric(expr());
    if (!is_op(',')) break;
    next();
  }
  emit(Stmt{SOp::Nop});
}

// ignored = ("KEY" | "TRON" | "TROFF") { any token }: function-key labels and tracing
// have no counterpart here
void Parser::stmt_words_ignored() {
  while (!at_statement_end() && !is_kw(Kw::Else)) next();
  emit(Stmt{SOp::Nop});
}

// randomize = "RANDOMIZE" [expr]
void Parser::stmt_randomize() {
  Stmt s{SOp::Randomize};
  if (!at_statement_end()) s.a = numeric(expr());
  emit(s);
}

// poke = "POKE" expr "," expr
void Parser::stmt_poke() {
  Stmt s{SOp::Poke};
  s.a = numeric(expr());
  expect_op(',');
  s.b = numeric(expr());
  emit(s);
}

}  // namespace tola::tcode
