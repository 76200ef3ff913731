// Random but valid T-Code programs for the differential tests: the same seed gives the
// same program on every machine (the generator draws from its own splitmix64, never
// from the library's distributions). A program mixes what the fast paths touch:
// numbers of every type (%, !, #, untyped, with and without DEFDBL) and the integer
// overflow to single precision, strings that alias their targets (S$=S$, S$=T$+S$,
// appends, prepends, MID$ assignment on shared values), arrays of one and two
// dimensions, FOR/NEXT and the compiler's FOR tails with expression limits and negative
// steps, WHILE, GOSUB/RETURN, IF/GOTO, DEF FN with string parameters, the built-in
// functions, and the compiler's procedure calls (A=x:GOSUB h:z=C:) and array copies.
// Every program ends: loops run over small bounds fixed before the loop, jumps go
// forward, subroutines call only those after them, and the error handler ends the run
// after a few errors.
//
// To reach a new fast path: add the form it rewrites to one of the choices below (an
// expression in num_expr/str_expr, a statement in statement(), a block in block()).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tcode_test {

class ProgramGenerator {
 public:
  // The seed is mixed first: the streams of neighbouring seeds are unrelated.
  explicit ProgramGenerator(std::uint64_t seed) : state_(seed) { state_ = next() ^ 0x632BE59BD9B4E019ull; }

  std::string program() {
    lines_.clear();
    labels_.clear();
    subs_.clear();
    defdbl_ = chance(30);
    if (defdbl_) line("DEFDBL A-Z");
    line("DEF FNF(X)=X*2+1:DEF FNG$(A$)=A$+\"!\"+A$:DEF FNH(X,Y$)=X+LEN(Y$)");
    if (chance(40)) line("DATA 1,2.5,\"AB\",-3,HELLO,32767,\"\",1E+10");
    on_error_ = chance(85);
    if (on_error_) line("ON ERROR GOTO @H");
    if (chance(80)) line("DIM V(10),V%(6),M(3,4),W$(5),N$(2,3),T(2,3,2)");
    line("S$=" + str_const() + ":T$=" + str_const() + ":LN=" + std::to_string(pick(6)) + ":A%=" +
         std::to_string(pick(200) - 100) + ":C!=" + num_const() + ":E#=" + num_const());
    const int nsubs = pick(4);
    for (int i = 0; i < nsubs; ++i) subs_.push_back(new_label());
    current_sub_ = -1;
    const int blocks = 6 + pick(18);
    for (int i = 0; i < blocks; ++i) block(0);
    line("PRINT \"END\"");
    line("END");
    for (int i = 0; i < nsubs; ++i) {
      current_sub_ = i;
      place(subs_[i]);
      const int n = 1 + pick(4);
      for (int k = 0; k < n; ++k) block(1);
      line("RETURN");
    }
    if (on_error_) {
      place(handler_label());
      line("EC%=EC%+1:PRINT \"ERR\";ERR;ERL:IF EC%>25 THEN END");
      line("RESUME NEXT");
    }
    return resolve();
  }

 private:
  // ---- random numbers
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int pick(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool chance(int percent) { return pick(100) < percent; }
  template <std::size_t N>
  std::string one_of(const char* const (&a)[N]) { return a[pick(static_cast<int>(N))]; }
  std::string one_of(std::initializer_list<const char*> a) { return *(a.begin() + pick(static_cast<int>(a.size()))); }

  // ---- lines and labels: "@n" in a line is the number of label n, "@H" the handler's
  void line(std::string text) { lines_.push_back(std::move(text)); }
  int new_label() {
    labels_.push_back(-1);
    return static_cast<int>(labels_.size() - 1);
  }
  void place(int label) { labels_[label] = static_cast<int>(lines_.size()); }
  int handler_label() {
    if (handler_ < 0 || handler_ >= static_cast<int>(labels_.size())) handler_ = new_label();
    return handler_;
  }
  static std::string number_of(int index) { return std::to_string(10 * (index + 1)); }
  std::string ref(int label) { return "@" + std::to_string(label) + "@"; }
  std::string resolve() {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      std::string t = lines_[i];
      for (std::size_t p; (p = t.find("@H")) != std::string::npos;)
        t.replace(p, 2, number_of(labels_[handler_label()]));
      for (std::size_t p; (p = t.find('@')) != std::string::npos;) {
        std::size_t e = t.find('@', p + 1);
        int label = std::stoi(t.substr(p + 1, e - p - 1));
        int at = labels_[label] < 0 ? static_cast<int>(lines_.size()) - 1 : labels_[label];
        t.replace(p, e - p + 1, number_of(at));
      }
      out += number_of(static_cast<int>(i)) + " " + t + "\n";
    }
    handler_ = -1;
    return out;
  }

  // ---- numbers
  std::string num_const() {
    static const char* const c[] = {"0",     "1",      "2",    "3",     "7",      "10",    "255",
                                    "32767", "32768",  "0.5",  "2.5",   "0.1",    "1E+10", "1.5E+38",
                                    "3.4E+38", "1#",   "2.25#", "1D+100", "65535", "100000", "1.1E-30"};
    return one_of(c);
  }
  std::string num_var() {
    static const char* const v[] = {"A%", "B%", "C!", "D!", "E#", "F#", "G", "H", "X", "LN", "I", "J", "K%"};
    return one_of(v);
  }
  // Variables the blocks may assign: never a loop's counter or its limit.
  std::string num_store_var() {
    static const char* const v[] = {"A%", "B%", "C!", "D!", "E#", "F#", "G", "H", "X"};
    return one_of(v);
  }
  std::string subscript(int bound) {
    switch (pick(9)) {
      case 0: return std::to_string(pick(bound + 2));  // bound + 1 is out of range
      case 1: return "I";
      case 2: return "J+1";
      case 3: return "I-1";
      case 4: return "K%";
      case 7: return "K%-2";
      case 8: return "1+J";
      case 5: return "ABS(A%) MOD " + std::to_string(bound + 1);
      default: return std::to_string(pick(bound + 1));
    }
  }
  std::string num_element() {
    switch (pick(4)) {
      case 0: return "V(" + subscript(10) + ")";
      case 1: return "V%(" + subscript(6) + ")";
      case 2: return "M(" + subscript(3) + "," + subscript(4) + ")";
      default: return "T(" + subscript(2) + "," + subscript(3) + "," + subscript(2) + ")";
    }
  }
  std::string element_comparison() {
    const std::string a = one_of({"V(", "V%(", "U("});
    const std::string b = chance(60) ? a : one_of({"V(", "V%(", "U("});
    return a + subscript(10) + ")" + one_of({"<", ">", "<", ">", "<="}) + b + subscript(10) + ")";
  }
  // A condition of NOT, AND and OR over comparisons (and, now and then, a number).
  std::string compound_condition(int depth) {
    switch (depth <= 0 ? pick(2) : pick(6)) {
      case 0: return num_expr(1) + one_of({"<", ">", "=", "<>", "<=", ">="}) + num_expr(1);
      case 1: return chance(70) ? element_comparison() : num_expr(1);
      case 2: return "NOT (" + compound_condition(depth - 1) + ")";
      case 3: return "(" + compound_condition(depth - 1) + ") OR " + compound_condition(depth - 1);
      default: return compound_condition(depth - 1) + " AND " + compound_condition(depth - 1);
    }
  }
  std::string num_leaf() {
    switch (pick(6)) {
      case 0: case 1: return num_const();
      case 2: return num_element();
      default: return num_var();
    }
  }
  std::string num_expr(int depth) {
    if (depth <= 0 || chance(30)) return num_leaf();
    static const char* const ops[] = {"+", "-", "*", "/", "\\", " MOD ", "^", "=", "<>", "<", "<=",
                                      ">", ">=", " AND ", " OR ", " XOR ", "+", "-", "*", "+"};
    switch (pick(9)) {
      case 0: return "-" + num_expr(depth - 1);
      case 1: return "NOT " + num_expr(depth - 1);
      case 2: return "(" + num_expr(depth - 1) + ")";
      case 3: return num_function(depth - 1);
      case 4: return str_expr(depth - 1) + one_of({"=", "<>", "<", ">="}) + str_expr(depth - 1);
      default: return num_expr(depth - 1) + one_of(ops) + num_expr(depth - 1);
    }
  }
  std::string num_function(int d) {
    switch (pick(17)) {
      case 16: {  // the remainder as programs write it
        const std::string v = num_var();
        const std::string y = one_of({"7", "0", "C!", "2.5", "A%", "X"});
        return "(" + v + "-INT(" + v + "/" + y + ")*" + y + ")";
      }
      case 0: return "ABS(" + num_expr(d) + ")";
      case 1: return "INT(" + num_expr(d) + ")";
      case 2: return "FIX(" + num_expr(d) + ")";
      case 3: return "SGN(" + num_expr(d) + ")";
      case 4: return "SQR(ABS(" + num_expr(d) + "))";
      case 5: return "LEN(" + str_expr(d) + ")";
      case 6: return "ASC(" + str_expr(d) + ")";
      case 7: return "VAL(" + str_expr(d) + ")";
      case 8: return "INSTR(" + str_expr(d) + "," + str_expr(d) + ")";
      case 9: return "CINT(" + num_expr(d) + ")";
      case 10: return one_of({"CSNG(", "CDBL(", "SIN(", "COS(", "ATN("}) + num_expr(d) + ")";
      case 11: return "FNF(" + num_expr(d) + ")";
      case 12: return "FNH(" + num_expr(d) + "," + str_expr(d) + ")";
      case 13: return one_of({"EXP(", "LOG(", "TAN("}) + num_expr(d) + ")";
      case 14: return "RND(1)";
      default: return "INSTR(" + std::to_string(pick(4)) + "," + str_expr(d) + "," + str_expr(d) + ")";
    }
  }

  // ---- strings
  std::string str_const() {
    static const char* const c[] = {"\"\"", "\"A\"", "\"AB\"", "\"HELLO\"", "\"x y\"", "\"123\"", "\" -4.5\"",
                                    "\"Z\""};
    return one_of(c);
  }
  std::string str_var() {
    static const char* const v[] = {"S$", "T$", "U$", "A$", "Y$"};
    return one_of(v);
  }
  std::string str_element() {
    if (chance(60)) return "W$(" + subscript(5) + ")";
    return "N$(" + subscript(2) + "," + subscript(3) + ")";
  }
  std::string str_leaf() {
    switch (pick(6)) {
      case 0: case 1: return str_const();
      case 2: return str_element();
      default: return str_var();
    }
  }
  std::string small() { return std::to_string(pick(6)); }
  std::string str_expr(int depth) {
    if (depth <= 0 || chance(35)) return str_leaf();
    switch (pick(13)) {
      case 0: return "LEFT$(" + str_expr(depth - 1) + "," + small() + ")";
      case 1: return "RIGHT$(" + str_expr(depth - 1) + "," + small() + ")";
      case 2: return "MID$(" + str_expr(depth - 1) + "," + std::to_string(pick(5)) + ")";
      case 3: return "MID$(" + str_expr(depth - 1) + "," + std::to_string(1 + pick(4)) + "," + small() + ")";
      case 4: return "CHR$(" + std::to_string(48 + pick(40)) + ")";
      case 5: return "STR$(" + num_expr(depth - 1) + ")";
      case 6: return "STRING$(" + small() + "," + str_expr(depth - 1) + ")";
      case 7: return "SPACE$(" + small() + ")";
      case 8: return one_of({"HEX$(", "OCT$("}) + num_expr(depth - 1) + ")";
      case 9: return "FNG$(" + str_expr(depth - 1) + ")";
      default: return str_expr(depth - 1) + "+" + str_expr(depth - 1);
    }
  }

  // ---- statements
  // A string assignment, most often one that names its own target.
  std::string str_assignment() {
    const std::string s = str_var();
    const std::string t = str_var();
    switch (pick(14)) {
      case 0: return s + "=" + s;
      case 1: return s + "=" + s + "+" + str_expr(1);
      case 2: return s + "=" + str_expr(1) + "+" + s;
      case 3: return s + "=" + t + "+" + s;
      case 4: return s + "=" + s + "+" + s;
      case 5: return s + "=" + t + ":" + t + "=" + s;
      case 6: return s + "=" + t + "+" + str_expr(1);
      case 7: return s + "=" + s + "+\"\"";
      case 8: return s + "=\"\"+" + s;
      case 9: {
        std::string e = "W$(" + subscript(5) + ")";
        return e + "=" + e + "+" + str_expr(1);
      }
      case 10: {
        std::string e = str_element();
        return e + "=" + e;
      }
      case 11: return "MID$(" + s + "," + std::to_string(1 + pick(4)) + (chance(50) ? "," + small() : "") +
                      ")=" + str_expr(1);
      case 12: return t + "=" + s + ":MID$(" + s + ",1)=" + str_expr(1);
      default: return (chance(50) ? s : str_element()) + "=" + str_expr(2);
    }
  }
  std::string num_assignment() {
    const std::string v = chance(75) ? num_store_var() : num_element();
    switch (pick(8)) {
      case 0: return v + "=" + v + "+" + one_of({"1", "2", "-1", "0.5", "1#", "32767"});
      case 1: return v + "=" + v + "+" + num_expr(1);
      case 2: return v + "=" + one_of({"1", "0.5", "-3"}) + "+" + v;
      case 3: return v + "=" + v;
      case 4: return v + "=" + v + "+" + num_element();  // a sum over an array
      default: return v + "=" + num_expr(3);
    }
  }
  std::string print_statement() {
    std::string p = "PRINT ";
    const int n = 1 + pick(3);
    for (int i = 0; i < n; ++i) {
      if (i) p += one_of({";", ",", ";\"|\";"});
      p += chance(50) ? num_expr(2) : str_expr(2);
    }
    return p;
  }
  std::string statement() {
    switch (pick(14)) {
      case 0: case 1: case 2: return str_assignment();
      case 3: case 4: case 5: return num_assignment();
      case 6: return "SWAP " + str_var() + "," + str_var();
      case 7: return "SWAP " + num_store_var() + "," + num_store_var();
      case 8: return "READ " + (chance(50) ? num_store_var() : str_var()) + (chance(30) ? ":RESTORE" : "");
      case 9: return "MID$(" + str_element() + "," + std::to_string(1 + pick(3)) + ")=" + str_expr(1);
      case 10: return "LET " + num_store_var() + "=" + num_store_var() + one_of({"*", "\\", " MOD ", "-"}) +
                      one_of({"A%", "B%", "V%(2)", "-7", "300", "2.5", "-32768", "1", "0"});
      default: return print_statement();
    }
  }
  std::string statements(int n) {
    std::string r = statement();
    for (int i = 1; i < n; ++i) r += ":" + statement();
    return r;
  }

  // A limit of a loop: small, fixed before the loop runs.
  std::string limit() {
    switch (pick(6)) {
      case 0: return std::to_string(pick(8) - 3);
      case 1: return "LN+" + std::to_string(pick(3));
      case 2: return "LN-" + std::to_string(pick(3));
      case 3: return "LN*2";
      case 4: return "INT(LN/2)";
      default: return "LEN(S$) MOD 5";
    }
  }
  // A step for counter v: whole for an integer counter, which a half step would never move.
  std::string step(const std::string& v) {
    if (v.back() == '%') return one_of({"1", "2", "-1", "-2", "3"});
    return one_of({"1", "2", "-1", "-2", "0.5", "-0.5", "3"});
  }
  // The counters, step variables and WHILE counters of loops: each loop depth of the main
  // program and of each subroutine has its own, so that no call or inner loop changes
  // the counter of a loop that is running.
  std::string own(const char* base, int depth) {
    std::string n = base;
    n += current_sub_ < 0 ? static_cast<char>('A' + depth) : static_cast<char>('M' + 2 * current_sub_ + depth);
    return n;
  }
  std::string loop_var(int depth) {
    if (current_sub_ < 0 && depth == 0) return one_of({"I", "I%", "L#"});
    if (current_sub_ < 0) return one_of({"J", "K%"});
    return own(one_of({"P", "Q"}).c_str(), depth) + one_of({"", "%", "#"});
  }

  // A block of one or more lines.
  void block(int depth) {
    const int kind = pick(depth < 2 ? 17 : 8);
    switch (kind) {
      case 0: case 1: case 2: line(statements(1 + pick(3))); return;
      case 3: {  // IF ... GOTO forward, over a block
        int l = new_label();
        // often a comparison of two elements, as a sort makes it
        const std::string test = chance(25) ? element_comparison() : chance(30) ? compound_condition(2) : num_expr(2);
        line("IF " + (chance(50) ? std::string("NOT (") + test + ")" : test) + " GOTO " + ref(l));
        line(statements(1 + pick(2)));
        place(l);
        return;
      }
      case 4:
        line("IF " + (chance(30) ? compound_condition(2) : num_expr(2)) + " THEN " + statements(1 + pick(2)) +
             (chance(50) ? " ELSE " + statement() : ""));
        return;
      case 5:
        if (current_sub_ + 1 < static_cast<int>(subs_.size())) {
          int s = current_sub_ + 1 + pick(static_cast<int>(subs_.size()) - current_sub_ - 1);
          // the compiler's call: inputs, GOSUB, outputs under the same or other names
          std::string call = chance(50) ? "A$=" + str_expr(1) + ":" : "";
          call += "X=" + num_expr(1) + ":GOSUB " + ref(subs_[s]) + ":";
          call += one_of({"A$=A$:", "S$=A$:", "X=X:", "G=X:", ""});
          line(call);
          return;
        }
        line(statements(2));
        return;
      case 6:  // the compiler's whole-array copies
        // (numeric ones of agreeing types are one block copy: into an array not dimensioned
        // yet, past the bounds, of another rank, within one array)
        line(one_of({"FOR ZQ=0 TO 6:V%(ZQ)=V(ZQ):NEXT", "FOR ZQ=0 TO 2:FOR ZR=0 TO 3:N$(ZQ,ZR)=W$(ZR):NEXT:NEXT",
                     "FOR ZQ=0 TO 10:U(ZQ)=V(ZQ):NEXT", "FOR ZQ=0 TO 6:V(ZQ)=V%(ZQ):NEXT",
                     "FOR ZQ=2 TO 12:V(ZQ)=U(ZQ):NEXT", "FOR ZQ=0 TO 3:M(ZQ)=V(ZQ):NEXT",
                     "FOR ZQ=1 TO 9:V(ZQ)=V(ZQ):NEXT"}));
        return;
      case 7:
        line(one_of({"A%=32767:A%=A%+1", "B%=-32768:B%=B%-1", "A%=A%*300", "C!=3.4E+38*10",
                     "B%=30000+30000", "D!=A%+B%:B%=A%+A%", "E#=1D+300*1D+300", "F#=A%*A%*A%"}));
        return;
      case 8: case 9: {  // FOR ... NEXT
        const std::string v = loop_var(depth);
        std::string head = "FOR " + v + "=" + (chance(50) ? limit() : std::to_string(pick(5) - 2)) + " TO " + limit();
        if (chance(70)) {
          if (chance(30)) {
            line(own("ST", depth) + "=" + step(v));
            head += " STEP " + own("ST", depth);
          } else {
            head += " STEP " + step(v);
          }
        }
        if (chance(30)) {  // the whole loop on one line
          line(head + ":" + statements(1 + pick(2)) + ":NEXT" + (chance(50) ? " " + v : std::string()));
          return;
        }
        line(head);
        const int n = 1 + pick(2);
        for (int i = 0; i < n; ++i) block(depth + 1);
        line("NEXT" + (chance(50) ? " " + v : std::string()));
        return;
      }
      case 10: case 11: {  // the compiler's FOR: I=a, the body, I=I+c:IF (I<=L AND c>=0) OR (I>=L AND c<0) GOTO
        const std::string v = loop_var(depth);
        const std::string lim = chance(50) ? limit() : "LN";
        const bool step_var = chance(30);
        const std::string c = step_var ? own("ST", depth) : step(v);
        if (step_var) line(c + "=" + step(v));
        line(v + "=" + (chance(50) ? limit() : std::to_string(pick(5) - 2)));
        const int body = new_label();
        place(body);
        const int n = 1 + pick(2);
        for (int i = 0; i < n; ++i) block(depth + 1);
        line(v + "=" + v + "+" + c + ":IF (" + v + "<=" + lim + " AND " + c + ">=0) OR (" + v + ">=" + lim +
             " AND " + c + "<0) GOTO " + ref(body));
        return;
      }
      case 12: {  // WHILE ... WEND over a counter of its own
        const std::string w = own("W", depth) + "%";
        line(w + "=0:WHILE " + w + "<" + std::to_string(pick(4)));
        block(depth + 1);
        line(w + "=" + w + "+1:WEND");
        return;
      }
      case 13: {  // the step of a loop counter overflows
        line(one_of({"FOR I%=32765 TO 32767:PRINT I%;:NEXT", "FOR K%=-32766 TO -32768 STEP -1:NEXT"}));
        return;
      }
      case 14:  // ON k GOSUB to the subroutines this one may call
        if (current_sub_ + 1 < static_cast<int>(subs_.size())) {
          std::string targets;
          for (int s = current_sub_ + 1; s < static_cast<int>(subs_.size()); ++s)
            targets += (targets.empty() ? "" : ",") + ref(subs_[s]);
          line("ON " + one_of({"ABS(A%) MOD 4", "LN", "K%+2", "1"}) + " GOSUB " + targets);
          return;
        }
        line(print_statement());
        return;
      case 15: {  // ON k GOTO forward, or on
        const int a = new_label(), b = new_label();
        line("ON " + one_of({"ABS(A%) MOD 3", "LN-3", "2"}) + " GOTO " + ref(a) + "," + ref(b));
        line(statements(1));
        place(a);
        line(statements(1));
        place(b);
        return;
      }
      case 16: {  // IF with a string comparison and ELSE to a line
        const int l = new_label();
        line("IF " + str_expr(1) + one_of({"=", "<", ">", "<>"}) + str_expr(1) + " THEN " + statement() + " ELSE " +
             ref(l));
        line(statements(1));
        place(l);
        return;
      }
      default: line(print_statement());
    }
  }

  std::uint64_t state_;
  std::vector<std::string> lines_;
  std::vector<int> labels_;
  std::vector<int> subs_;
  int current_sub_ = -1;
  int handler_ = -1;
  bool defdbl_ = false;
  bool on_error_ = false;
};

}  // namespace tcode_test
