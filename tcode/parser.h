// The parser's private header: the tokens of the lexer and the Parser that turns the
// text of one program line at a time into statements and expression nodes of a
// Program (program.h). Only the loader and the parser's own files include it.
//
//   lexer.cpp              tokens of a line: keywords, names, numbers, strings, operators
//   names.cpp              typed slots of variables, arrays and functions; lvalues
//   expression_parser.cpp  expressions: precedence climbing, type checks, constant folding
//   statement_parser.cpp   statements and lines
//   loader.cpp             program text to lines, fix-ups of jump targets, files
//   shortcuts.cpp          common forms rewritten into cheaper operations (same results)
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tcode/builtins.h"
#include "tcode/numbers.h"
#include "tcode/program.h"

namespace tola::tcode {

// Keywords of the dialect. To add one: a name here and a line in keyword_names
// (lexer.cpp); then its statement in Parser::statement.
enum class Kw : std::uint8_t {
  None, Print, Input, Line, If, Then, Else, Goto, Gosub, Return, For, To, Step, Next,
  While, Wend, On, Error, Resume, End, Stop, System, Dim, Erase, Clear, Def, Defint,
  Defsng, Defdbl, Defstr, Data, Read, Restore, Open, Close, Field, As, Lset, Rset, Put,
  Get, Kill, Name, Swap, Randomize, Cls, Locate, Color, Beep, Width, Key, Poke, Call,
  Chain, Rem, Let, Using, Write, And, Or, Not, Xor, Eqv, Imp, Mod, Tron, Troff, Screen,
};

enum class Tk : std::uint8_t { End, Num, Str, Name, Kw, Op };

// Token::op of the two-character operators; the others are their character.
inline constexpr int op_le = 256, op_ge = 257, op_ne = 258;
// Token::op of a character that starts a number but is none: it matches no operator.
inline constexpr int op_none = 1;

struct Token {
  Tk kind = Tk::End;
  Kw kw = Kw::None;
  int op = 0;
  std::string text;  // name (upper case, no suffix) or string literal
  char suffix = 0;   // a name's type character: '$', '%', '!', '#' or 0
  Num num{0, Ty::Int};
  std::size_t start = 0;  // position in the line
};

// Cuts the text of one line into tokens; tok is the current one.
class Lexer {
 public:
  void start(std::string_view text);  // before the first token of a line's text
  void next();                        // the next token into tok
  std::string raw_until_colon();      // DATA: the raw text from tok up to ":" outside quotes
  void skip_line();                   // the rest of the line is a remark
  bool bracket_follows() const;       // is "(" the next character after blanks?

  Token tok;

 private:
  void string_literal();
  void number();
  void word();
  bool keyword_before_number(const std::string& word);
  void operator_();

  std::string_view src_;
  std::size_t pos_ = 0;
};

// A line that cannot be parsed from this token on.
struct ParseError {};
// A literal (a quoted string, a DATA item) longer than the longest string: no value
// could hold it, so the program is refused at load (loader.cpp), not run with it.
struct LiteralTooLong {
  std::size_t length;
};
inline constexpr std::size_t max_literal_length = 32767;

// A line number written in a statement, resolved to a statement index by
// Parser::finish when every line is known.
struct Fixup {
  std::int32_t stmt;   // statement whose field holds the target, or -1 for an args entry
  int field;           // 0: Stmt::a, 1: Stmt::b
  std::int32_t arg;    // index into Program::args when stmt is -1
  std::int32_t number;
};

class Parser {
 public:
  explicit Parser(Program& p) : P(p) { deftype.fill(Ty::Sng); }

  // Parses one line; a fault leaves the statements before it and a syntax error.
  void parse_line(std::int32_t number, std::string_view text);
  // Fix-ups once every line is parsed: jump targets, RESTORE, FOR/NEXT, WHILE/WEND.
  void finish();

 private:
  // Whether the load-time shortcuts are taken (Program::paths, paths.h): with
  // Paths::reference every expression and statement stays as parsed.
  bool fast() const { return P.paths == Paths::fast; }
  void formed(FastPath f) { P.formed.met(f); }

  // ---- tokens (lexer.cpp)
  void next() { lex.next(); }
  bool is_op(int c) const { return tok.kind == Tk::Op && tok.op == c; }
  bool is_kw(Kw k) const { return tok.kind == Tk::Kw && tok.kw == k; }
  bool is_name(std::string_view n) const { return tok.kind == Tk::Name && tok.suffix == 0 && tok.text == n; }
  bool at_statement_end() const { return tok.kind == Tk::End || is_op(':') || is_kw(Kw::Else); }
  void expect_op(int c) { if (!is_op(c)) throw ParseError{}; next(); }
  void expect_kw(Kw k) { if (!is_kw(k)) throw ParseError{}; next(); }

  // ---- names (names.cpp)
  Ty type_of(const std::string& name, char suffix) const;
  std::int32_t num_slot(const std::string& name, Ty t);
  std::int32_t str_slot(const std::string& name);
  std::int32_t array_slot(const std::string& name, Ty t);
  std::int32_t function_slot(const std::string& name, Ty t);
  std::int32_t lvalue();
  std::int32_t lvalue_from(const std::string& name, char suffix);
  LValue scalar(const std::string& name, char suffix);

  // ---- expressions (expression_parser.cpp)
  std::int32_t expr();
  std::int32_t expr_prec(int min_prec);
  std::int32_t unary();
  std::int32_t unary_operand(int prec);
  std::int32_t primary();
  std::int32_t variable(const std::string& name, char suffix);
  std::vector<std::int32_t> subscripts();
  std::int32_t call_builtin(const BuiltinInfo& b);
  std::int32_t call_user(const std::string& name, char suffix);
  void arg_list(std::vector<std::int32_t>& out);
  std::int32_t binary(Op op, std::int32_t x, std::int32_t y);
  std::int32_t reduce_truth_test(Op op, std::int32_t x, std::int32_t y);
  std::int32_t reduce_step_test(std::int32_t x, std::int32_t y);
  void fuse_for_tails();
  void shorten_assignment(Stmt& s, const LValue& l);
  bool pure(std::int32_t n) const;
  bool cannot_fail(std::int32_t n) const;
  bool same(std::int32_t x, std::int32_t y) const;
  static bool is_comparison(Op op) { return (op >= Op::Eq && op <= Op::Ge) || (op >= Op::SEq && op <= Op::SGe); }
  std::int32_t add_node(Node n, int depth);
  std::int32_t add_list_node(Node n, const std::vector<std::int32_t>& list);
  std::int32_t num_const(Num n) { Node nd{Op::ConstNum, n.t}; nd.num = n.v; return add_node(nd, 1); }
  bool is_string(std::int32_t n) const { return P.nodes[n].ty == Ty::Str; }
  std::int32_t numeric(std::int32_t n);
  std::int32_t stringy(std::int32_t n);
  std::int32_t store_args(const std::vector<std::int32_t>& v);

  // ---- statements (statement_parser.cpp)
  void statements(bool in_if);
  void statement();
  std::int32_t emit(Stmt s) {
    s.line = line;
    P.stmts.push_back(s);
    return static_cast<std::int32_t>(P.stmts.size() - 1);
  }
  void emit_jump(SOp op, std::int32_t number);
  std::int32_t line_number();
  void jump_field(std::int32_t stmt, int field, std::int32_t number) { fixups.push_back({stmt, field, -1, number}); }
  std::int32_t channel_expr();
  std::int32_t lvalue_run(bool arrays_only);
  void stmt_assign(const std::string& name, char suffix);
  void stmt_let();
  void stmt_mid();
  void stmt_if();
  void if_body();
  void stmt_return();
  void stmt_for();
  void stmt_next();
  void stmt_print(bool write);
  void stmt_input(bool line_input);
  void stmt_on();
  void stmt_resume();
  void stmt_expr(SOp op, bool string);
  void stmt_def();
  void stmt_deftype(Ty t);
  void stmt_data();
  void stmt_restore();
  void stmt_open();
  void stmt_close();
  void stmt_field();
  void stmt_lset(SOp op);
  void stmt_record(SOp op);
  void stmt_name();
  void stmt_swap();
  void stmt_randomize();
  void stmt_arguments(SOp op);
  void stmt_numbers_ignored();
  void stmt_words_ignored();
  void stmt_poke();
  void stmt_call();
  void stmt_chain();
  void stmt_erase();
  void stmt_clear();
  void stmt_lvalues(SOp op, bool arrays_only);
  void stmt_line_input();

  Program& P;
  std::array<Ty, 26> deftype;  // DEFINT/DEFSNG/DEFDBL/DEFSTR: the type of names by first letter
  std::unordered_map<std::string, std::int32_t> num_map, str_map, num_arr_map, str_arr_map, fn_map;
  std::vector<std::uint16_t> depth;  // height of each node (parse time only)
  std::vector<Fixup> fixups;
  Lexer lex;
  const Token& tok = lex.tok;  // the current token
  std::int32_t line = 0;       // number of the line being parsed
  int nesting = 0;             // brackets and unary operators open
  int if_nesting = 0;          // IFs open (in the THEN or ELSE part of another)
};

}  // namespace tola::tcode
