// The state of one compilation and the operations the statement translators share.
//
// One Compiler object is one compilation: construct it, run compile() (or the passes
// one by one), read the results. Every table is fixed-size; an index beyond a bound
// is the run-time failure 9 (tola::Failure), which ends the compilation through the
// failure handler of the driver.
//
// Conventions for translators (compiler/translators.h):
// - A translator works on entry() = entries[entry_index] and replaces it by its
//   T-Code text. It simply returns; the translation loop then advances
//   (Esc check, progress, entry_index + 1). A translator that consumes further
//   entries leaves entry_index on the last one it consumed.
// - Errors: set error_column / error_suffix where needed and call report_error(n), or
//   use report_error(n, column, suffix). Both reset the column to 1 and the suffix to
//   empty afterwards.
// - fatal_end() reports error 2 and ends the translation: it throws FatalEnd, which
//   the translation loop catches. Code after it never runs.
#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/statement_state.h"
#include "language/compile_errors.h"
#include "console/cp437.h"
#include "language/scanner.h"
#include "language/splitter.h"
#include "language/tables.h"
#include "console/bounded_table.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/line_map.h"
#include "shell/session.h"
#include "shell/tool_failure.h"

namespace tola {

inline constexpr int max_entries = 2500;        // entries 0..2500
inline constexpr int max_include_level = 8;     // include levels 0..8
inline constexpr int include_name_slots = 11;   // include_names 0..10
inline constexpr int max_list_items = 20;       // list_items 0..20
inline constexpr int max_line_names = 20;       // line_arrays / line_calls 0..20
inline constexpr int max_functions = 25;        // function_names 1..25
inline constexpr int max_arrays = 50;           // array_table rows 1..50
inline constexpr int max_nesting = 50;          // nesting_stack 0..50
inline constexpr int forward_start = 32766;     // proc_start of a FORWARD procedure

// Thrown by Compiler::fatal_end(); caught by the translation loop.
struct FatalEnd {};

// Where a line of temp.tmp came from: the file (as named at its include level) and its
// 1-based line number there.
struct SourceOrigin {
  std::string file;
  int line = 0;
};

// One compile error as report_error wrote it, with where its statement began.
struct ErrorReport {
  int entry_index = 0;
  int number = 0;
  int column = 1;
  std::string suffix;
  std::string statement;  // current_text at the report
  SourceOrigin origin;    // empty file when unknown (the entry after the last)
  char32_t character = 0; // error 0 for a character the PC set lacks: that character
};

// Structure codes pushed on nesting_stack by the control structures.
namespace structure {
inline constexpr int while_loop = 1, repeat_loop = 2, if_block = 3, case_block = 4, for_loop = 5;
}

// What the driver asks of its surroundings while it translates (the tool: Esc polling
// and the progress count in the top bar; tests: nothing, or a scripted abandon).
class CompileHooks {
 public:
  virtual ~CompileHooks() = default;
  // After the splitting pass (the tool writes an empty line to the screen).
  virtual void after_splitting() {}
  // Between two entries: true abandons the compilation (Esc).
  virtual bool abandon_requested() { return false; }
  // After each translated entry, with its index.
  virtual void show_progress(int entry_index) { (void)entry_index; }
};

struct Compiler {
  explicit Compiler(const CompilerTables& tables, const Catalogue& catalogue);

  // ---- surroundings -------------------------------------------------------------
  const CompilerTables& tables;
  const Catalogue& catalogue;
  TextWriter* listing = nullptr;     // error reports and summary; null = discarded
  int listing_width = 0;             // caret blanks are taken modulo this (80 on the screen); 0 = none
  CompileHooks* hooks = nullptr;
  TextWriter* expanded_source = nullptr;  // the expanded source (a scratch file of its own)
  // Where includes may be read from (a real directory): empty, anywhere; else only files
  // under it, so a confined compile reads nothing outside the source's folder.
  std::string include_root;

  // ---- driver -------------------------------------------------------------------
  BoundedTable<std::string, max_entries + 1> entries;
  int entry_count = 0;
  int entry_index = 0;
  std::string current_text;          // the entry as it stood before its translation
  BoundedTable<std::string, include_name_slots> include_names;
  int include_level = 0;
  std::string begin_text = ":";
  static constexpr std::string_view hex_digits = "0123456789ABCDEF";
  bool ended = false;                // fatal end happened
  // origin_files: every file the include pass opened, as named in the source (the
  // listing device and the output are checked against them). Origins: temp_origins[k]
  // is where line k + 1 of temp.tmp came from (an index into origin_files and the line
  // there); entry_start_line[i] the temp.tmp line on which
  // entry i began (0 for entries not made by the splitting pass).
  struct TempOrigin {
    int file = 0;
    int line = 0;
  };
  std::vector<std::string> origin_files;
  std::vector<TempOrigin> temp_origins;
  std::vector<int> entry_start_line;
  // The entries as the splitting made them, kept before they are translated in place
  // (index 0 unused): the names of the program's map are read from them.
  std::vector<std::string> source_entries;

  // ---- error reporting ------------------------------------------------------------
  int error_count = 0;
  std::vector<ErrorReport> reports;  // every report written, in order
  int error_number = 0;
  int error_column = 1;
  std::string error_suffix;

  // ---- scanning ---------------------------------------------------------------------
  ScanResult scan;                                   // the current statement's words
  BoundedTable<std::string, max_words + 1>& words = scan.words;  // 1..word_count
  int& word_count = scan.word_count;
  int& paren_depth = scan.paren_depth;
  int& bracket_depth = scan.bracket_depth;
  bool& unclosed_string = scan.unclosed_string;  // the string never closes (error 0 given)

  // ---- expressions ------------------------------------------------------------------
  BoundedTable<std::string, max_functions + 1> function_names;  // 1..function_count
  int function_count = 3;
  // Row m (1..array_count): column 0 name with "[", 1 dimensions in number form
  // (" 2"), 2 bounds separated by single blanks ("10 20").
  BoundedTable<std::array<std::string, 3>, max_arrays + 1> array_table;
  int array_count = 0;
  BoundedTable<std::string, max_line_names + 1> line_arrays;  // 0..line_array_count-1
  int line_array_count = 0;
  BoundedTable<std::string, max_line_names + 1> line_calls;   // 0..line_call_count-1
  int line_call_count = 0;
  int first_keyword = 0;

  // ---- helpers ------------------------------------------------------------------------
  BoundedTable<std::string, max_list_items + 1> list_items;   // 0..last_item
  int last_item = 0;
  int arrow_index = -1;
  bool found = false;
  int found_position = 0;
  std::string name_text;
  bool name_ok = false;
  int name_suffix = 0;               // '$', '%' or 0
  bool name_has_args = false;
  std::array<int, max_nesting + 1> nesting_stack{};
  int nesting_depth = 0;

  // ---- sections and program structure ---------------------------------------------------
  bool procs_seen = false;
  bool main_seen = false;
  int skip_goto_line = 0;
  bool main_open = false;
  int main_begin_line = 0;
  bool get_keyboard_mode = false;

  // ---- the statement translators' tables ---------------------------------------------------
  StatementState st;

  // ================================================================================================
  // Operations for the translators.

  // The current entry, entries[entry_index].
  std::string& entry() { return entries[entry_index]; }
  // Whether entry i exists (1..entry_count) and, if so, its text; empty otherwise.
  std::string entry_text(int i) const;
  // Appends a blank and the decimal digits of n (number form) to entry i.
  void append_number(int i, long n);

  // Writes one error report to the listing: the entry index and current_text, the
  // caret under error_column, catalogue message 17 + number and error_suffix. Counts
  // it, then resets error_column to 1 and error_suffix to empty.
  void report_error(int number);
  void report_error(int number, int column, std::string suffix = {});
  // Error 2 for the current entry, then ends the translation (throws FatalEnd).
  [[noreturn]] void fatal_end();

  // Every occurrence of x in the current entry, left to right, replaced by y
  // (plain text; a y that contains x is not rescanned).
  void replace_text(std::string_view x, std::string_view y);
  // Splits positions first..last of the current entry at top-level commas and at the
  // first "->": list_items[0..last_item], arrow_index (-1 when none).
  void split_list(int first, int last);
  // First character `code` outside string literals in positions first..last of the
  // current entry: found, found_position.
  void find_char(int code, int first, int last);
  // Checks name_text: name_ok, name_suffix, name_has_args. The overload sets
  // name_text first and returns name_ok.
  void check_name();
  bool check_name(std::string_view text);
  void push_structure(int code);
  // Pops and compares; error 7 on a mismatch.
  void pop_structure(int code);
  // True when the last character of the current entry is not ")" (also when empty).
  bool ends_without_bracket();

  // Section checks after a declaration (PROGRAM, DIM, FUNCTION, directive) and after a
  // block end (END PROCEDURE, END EXCEPTION) for the current entry. after_block may
  // end the translation (fatal_end).
  void after_declaration();
  void after_block();

  // The keyword number of a word (0 when it is none).
  int keyword_number(std::string_view word) const;
  // Cuts text into words[1..word_count]; in checking mode sets paren_depth and
  // bracket_depth and reports errors 0 and 11.
  void scan_line(std::string_view text, ScanMode mode);
  // Error 6 with the suffix " : " and the word unless it is a valid numeric literal.
  void check_number(const std::string& word);

  // Literal rewriting (binary, hexadecimal, TRUE/FALSE/MAXINT) of the current entry;
  // only outside string literals and on whole words.
  void rewrite_literals();
  // Word checks of the statement part: first_keyword, line_arrays, line_calls; errors
  // 5 and 6.
  void classify_words();
  // Checks calls and array elements, adds the FN prefix, turns "[" "]" into "(" ")".
  // False (error_suffix = " : " and the undeclared word) when a word is undeclared.
  bool resolve_names();
  // The first steps of every entry's preparation: current_text = entry, scan_line,
  // rewrite_literals, bracket balance (error 10).
  void scan_and_rewrite();
  // The preparation of a statement-part entry, for the current entry: scan_and_rewrite,
  // classify_words, resolve_names. Reports error 14 and returns false when resolve_names
  // fails.
  bool prepare_statement();

  // Translates the current entry (directive, declaration or statement part).
  void dispatch();

  // ---- driver passes (compiler/driver.cpp) -------------------------------------------------
  // Include pass: source_path and its includes into expanded_source, each line cut into
  // entries[1..entry_count] as it is written (the splitting), bounded by what the entry
  // table can take (failure 9); Esc (hooks) abandons it.
  void include_pass(const std::string& source_path);
  // Origin tracking beside the pass: a line written to temp.tmp, and the entries
  // first..entry_count that began on temp.tmp line temp_line.
  int note_origin_file(const std::string& file);  // returns its index
  void note_temp_line(int file, int line);
  void note_new_entries(int first, int temp_line);
  // Characters the PC set lacks (compiler/source_characters.cpp): a line that holds
  // some is split so that the entry and column each one landed in are known; each is
  // then error 0, naming it, reported before the entry it stands in is translated
  // (one in a comment: with the line itself as the statement).
  struct MissingCharReport {
    int entry = 0;
    std::string statement;
    int column = 1;
    MissingChar found;
    SourceOrigin origin;
  };
  std::vector<MissingCharReport> missing_chars;
  std::size_t missing_chars_reported = 0;
  void split_line_with_missing(const std::string& line, const std::vector<MissingChar>& missing,
                               PieceTable& pieces, const SourceOrigin& origin);
  void report_missing_chars_up_to(int entry);
  // Failure 58 when output names one of the files read by the include pass.
  void check_output_is_no_source(const std::string& output) const;
  // Where entry i began in the sources; empty file when unknown.
  SourceOrigin origin_of_entry(int i) const;
  // T-Code line -> source file and line, for every written line made from the source.
  LineMap line_map() const;
  // The line map with the program's procedures and names (compiler/symbols.cpp).
  ProgramMap program_map() const;
  // Steps 5-7 of the entry and the translation loop with its end checks and call
  // completion. Returns false when the compilation was abandoned.
  bool translate();
  // Call completion (end of the pass).
  void complete_calls();
  void write_summary();
  // Whether output line i is written (rule for lines of uncalled procedures).
  bool line_written(int i) const;
  // The T-Code text that is written: one line per kept entry 0..entry_count+1,
  // "<n><text>\r\n".
  std::string output_text();

 private:
  void write_listing(std::string_view text);
};

// ---- the core: one compilation without a screen ---------------------------------------------

// device_refused: the listing device names a file the compilation reads or writes
// (failure_file); nothing was opened for writing.
// output_refused: the T-Code file or its line map (refused_output) would replace a file
// the compilation needs (failure_file); nothing was written.
enum class CompileFailure { none, source_open, tables, other, device_refused, output_refused };

struct CompileInput {
  std::string source_path;
  const CompilerTables* tables = nullptr;  // required
  const Catalogue* catalogue = nullptr;    // required
  // Opens the listing after the passes (the tool: the chosen device). Returning null
  // discards the listing. The compile closes it.
  std::function<std::unique_ptr<TextWriter>()> open_listing;
  int listing_width = 0;
  CompileHooks* hooks = nullptr;
  std::string output_path;  // empty: the source name without its last two characters + ".BAS"
  // The listing device as the user named it, checked against the files the
  // compilation reads and writes before the listing is opened; empty: not checked.
  std::string listing_device;
  // Includes are read only from the source's folder and below, named from it: an
  // absolute name, "..", a link leading out or a file with other hard links is refused
  // as an include that cannot be opened (code 75). For grading outside work.
  bool confine_includes = false;
  // false: the expanded source is not written to a scratch file (nothing reads it back;
  // a grader compiling a thousand programs spares the file system a thousand files).
  bool expanded_scratch = true;
  // The T-Code file and its line map are handed back (CompileResult::tcode_bytes,
  // map_bytes, as they would be on disk) instead of written: a grader puts them into
  // its working folders itself.
  bool output_in_memory = false;
};

struct CompileResult {
  int error_count = 0;
  bool fatal = false;            // ended by error 2
  bool abandoned = false;        // Esc
  bool output_written = false;  // with output_in_memory: made, in tcode_bytes and map_bytes
  std::string tcode_bytes, map_bytes;
  std::string output_path;       // source name without its last two characters + ".BAS"
  std::string map_path;          // its line map (console/line_map.h)
  std::string refused_output;    // for output_refused: the output that was refused
  CompileFailure failure = CompileFailure::none;
  int failure_code = 0;
  std::string failure_file;      // for source_open: the include level's file name
  std::string failure_reason;    // what happened, in plain Italian (console/failure.h)
  int entry_count = 0;
  std::vector<ErrorReport> reports;  // every compile error, with its origin
};

// The output name: the source name without its last two characters, then ".BAS".
std::string output_name_for(const std::string& source_path);

// The failure of a compilation as the menus and the command line report it (the
// device as the user named it, for device_refused); nullopt when there was none.
std::optional<ToolFailure> tool_failure_of(const CompileResult& result, const std::string& listing_device);

// The last line of the summary: the error count, or that there were none.
std::string summary_line(const Catalogue& catalogue, int error_count);

// Whether a statement holds a lower-case letter outside its strings: the language has
// none, and a student's first program often has nothing else.
bool holds_lower_case(std::string_view statement);
// Said once beside the errors of a statement in lower case.
inline constexpr std::string_view capitals_hint = "lettere minuscole: TOLA si scrive in maiuscolo";

// Runs the whole compilation: include pass, splitting pass, listing, translation, end
// checks, the output file (written atomically; untouched on errors) and then the
// summary, so that success is told only once the output exists. The expanded source
// is a scratch file in the temporary directory, removed on every way out.
// Run-time failures are caught and described in the result.
CompileResult compile(const CompileInput& input);

}  // namespace tola
