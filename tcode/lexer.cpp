// The lexer of T-Code: cuts the text of one program line into tokens (keywords, names
// with their type character, numbers, strings and operators).
#include <algorithm>
#include <cctype>
#include <optional>

#include "console/failure.h"
#include "tcode/parser.h"

namespace tola::tcode {

namespace {

struct KeywordName {
  const char* text;
  Kw kw;
};

// The keywords as written. To add a keyword: its Kw and a line here.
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

}  // namespace

// line = { token }
void Lexer::start(std::string_view text) {
  src_ = text;
  pos_ = 0;
  next();
}

// token = string | number | word | operator, after blanks; "'" starts a remark
void Lexer::next() {
  while (pos_ < src_.size() && (src_[pos_] == ' ' || src_[pos_] == '\t')) ++pos_;
  tok = Token{};
  tok.start = pos_;
  if (pos_ >= src_.size()) { tok.kind = Tk::End; return; }
  unsigned char c = static_cast<unsigned char>(src_[pos_]);
  if (c == '"') string_literal();
  else if (std::isdigit(c) || (c == '.' && pos_ + 1 < src_.size() && std::isdigit(static_cast<unsigned char>(src_[pos_ + 1]))) ||
           (c == '&'))
    number();
  else if (std::isalpha(c)) word();
  else operator_();
}

// string = '"' { character } ['"']: an unclosed string ends with the line
void Lexer::string_literal() {
  std::size_t e = src_.find('"', pos_ + 1);
  if (e == std::string_view::npos) e = src_.size();
  tok.kind = Tk::Str;
  if (e - pos_ - 1 > max_literal_length) throw LiteralTooLong{e - pos_ - 1};
  tok.text = std::string(src_.substr(pos_ + 1, e - pos_ - 1));
  pos_ = e < src_.size() ? e + 1 : e;
}

// number = digits ["." digits] [exponent] [type] | "&H" hex | "&O" octal (parse_number)
void Lexer::number() {
  std::optional<ParsedNumber> n;
  try {
    n = parse_number(src_.substr(pos_), false);
  } catch (const Failure&) {
    n.reset();  // a literal out of range: the statement using it is a syntax error
  }
  if (n) {
    tok.kind = Tk::Num;
    tok.num = n->value;
    pos_ += n->length;
    return;
  }
  tok.kind = Tk::Op;
  tok.op = op_none;
  ++pos_;
}

// word = letter { letter | digit | "." } [type]: a keyword, a name, or a keyword
// written directly before a line number ("GOTO12")
void Lexer::word() {
  std::size_t e = pos_;
  while (e < src_.size() && (std::isalnum(static_cast<unsigned char>(src_[e])) || src_[e] == '.')) ++e;
  std::string w(src_.substr(pos_, e - pos_));
  for (char& ch : w) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  char suffix = 0;
  if (e < src_.size() && (src_[e] == '$' || src_[e] == '%' || src_[e] == '!' || src_[e] == '#')) suffix = src_[e];
  if (suffix == '$' && find_builtin(w + "$")) {
    tok.kind = Tk::Name;
    tok.text = w;
    tok.suffix = '$';
    pos_ = e + 1;
    return;
  }
  if (suffix == 0) {
    Kw k = keyword_of(w);
    if (k != Kw::None) {
      tok.kind = Tk::Kw;
      tok.kw = k;
      tok.text = w;
      pos_ = e;
      return;
    }
    if (keyword_before_number(w)) return;
  }
  tok.kind = Tk::Name;
  tok.text = w;
  tok.suffix = suffix;
  pos_ = suffix ? e + 1 : e;
}

// A keyword that takes a line number, written with the number: GOTO12 is GOTO and 12.
bool Lexer::keyword_before_number(const std::string& word) {
  for (const KeywordName& kn : keyword_names) {
    std::string_view t = kn.text;
    if (!takes_line_number(kn.kw) || word.size() <= t.size() || word.compare(0, t.size(), t) != 0) continue;
    if (std::all_of(word.begin() + static_cast<long>(t.size()), word.end(),
                    [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); })) {
      tok.kind = Tk::Kw;
      tok.kw = kn.kw;
      tok.text = std::string(t);
      pos_ += t.size();
      return true;
    }
  }
  return false;
}

// operator = "<=" | "=<" | ">=" | "=>" | "<>" | "><" | any other one character
void Lexer::operator_() {
  unsigned char c = static_cast<unsigned char>(src_[pos_]);
  tok.kind = Tk::Op;
  ++pos_;
  int op = c;
  char n = pos_ < src_.size() ? src_[pos_] : '\0';
  if (c == '<' && n == '=') { op = op_le; ++pos_; }
  else if (c == '<' && n == '>') { op = op_ne; ++pos_; }
  else if (c == '>' && n == '=') { op = op_ge; ++pos_; }
  else if (c == '=' && n == '<') { op = op_le; ++pos_; }
  else if (c == '=' && n == '>') { op = op_ge; ++pos_; }
  else if (c == '>' && n == '<') { op = op_ne; ++pos_; }
  else if (c == '\'') { pos_ = src_.size(); tok.kind = Tk::End; return; }  // remark
  tok.op = op;
}

// The raw text of a DATA statement up to the next ":" outside quotes.
std::string Lexer::raw_until_colon() {
  std::size_t start = tok.start;
  std::size_t i = start;
  bool quoted = false;
  while (i < src_.size()) {
    if (src_[i] == '"') quoted = !quoted;
    else if (src_[i] == ':' && !quoted) break;
    ++i;
  }
  pos_ = i;
  next();
  return std::string(src_.substr(start, i - start));
}

// remark = { any character } up to the end of the line
void Lexer::skip_line() {
  pos_ = src_.size();
  next();
}

// A look ahead without a token: is "(" next, after blanks?
bool Lexer::bracket_follows() const {
  std::size_t i = pos_;
  while (i < src_.size() && src_[i] == ' ') ++i;
  return i < src_.size() && src_[i] == '(';
}

}  // namespace tola::tcode
