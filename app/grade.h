// tola grade: a class's programs run against an exercise's cases, unattended.
//
//   tola grade [options] EXERCISE SUBMISSION...
//
// EXERCISE is a folder of cases: NAME.out the expected standard output, NAME.in its
// standard input (none: empty), NAME.pts its points (none: 1), and optionally a file
// `limiti` with the limits of every run (see parse_limits). Each SUBMISSION is a .T file
// or a student's folder holding one program. Each is copied to a scratch folder of the
// grader's own, compiled there with its includes confined to that copy, and each case
// is run by tcode as a separate process under --confine and the limits, in a fresh copy
// of its own, standard input from NAME.in; the scratch copies go when the grade ends,
// however it ends.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tola::grade {

// The limits of one run of a student's program.
struct Limits {
  int memory_mb = 64;    // tcode --memory: arrays and strings together
  int time_s = 5;        // tcode --time: CPU seconds (wall time twice that)
  int output_kb = 1024;  // tcode --output: standard output
  int file_kb = 1024;    // tcode --file-size: each file the program writes
};

// The `limiti` file: one limit a line, "NAME VALUE" or "NAME = VALUE", with the names
// memoria (MB), tempo (seconds), uscita (KB) and file (KB), each a whole number in its
// range; blank lines and lines beginning with "#" are ignored. A limit not named keeps
// its default. nullopt with problem set ("riga 2: ...") for anything else.
std::optional<Limits> parse_limits(std::string_view text, std::string& problem);

struct Case {
  std::string name;
  std::string input_path;  // empty: no input
  std::string expected;    // the expected output as it is on disk
  double points = 1;
};

struct Exercise {
  std::string folder;
  std::vector<Case> cases;  // in natural order of their names (2 before 10)
  Limits limits;
  std::vector<std::string> files;  // every file of the folder, so no output replaces one
};

// Reads an exercise folder; nullopt with problem set when it cannot be used (missing,
// no case, an input without its output, a bad NAME.pts, a bad `limiti`).
std::optional<Exercise> load_exercise(const std::string& folder, std::string& problem);

// Whether two names sort as a person reads them: runs of digits by their value, letters
// without regard to case.
bool natural_less(std::string_view a, std::string_view b);

// How the output of a run compares with the expected one. Both are taken line by line
// (CR LF, LF and a lone CR each end a line; a line that is not UTF-8 is read as PC
// bytes, a byte-order mark at the start is dropped). Exact: the same lines and the same
// final line end. ignore_space: blanks at the ends of lines, blank lines at the end and
// the final line end do not count.
struct Difference {
  bool same = true;
  std::string reason;  // in Italian, for the report: which line and how it differs
};
Difference compare_output(std::string_view expected, std::string_view actual, bool ignore_space);

enum class Result { pass, fail, compile, error, time, memory, output };
std::string_view result_name(Result r);  // "pass", "fail", ...

struct CaseResult {
  std::string name;
  Result result = Result::fail;
  double points = 0;      // earned
  double max_points = 0;  // the case's points
  std::string reason;     // empty for a pass
};

struct SubmissionResult {
  std::string name;  // as the reports show it (UTF-8)
  bool compiled = false;
  std::string compile_reason;
  std::vector<CaseResult> cases;
  double points = 0, max_points = 0;
  int passed() const;
};

// The reports, as text. Names and reasons come from outside (folder names, program
// output): every format escapes them as it needs, and the CSV guards spreadsheet
// formulas.
std::string table_text(const std::vector<SubmissionResult>& results);
std::string json_text(const std::string& exercise, const std::vector<SubmissionResult>& results);
std::string junit_text(const std::string& exercise, const std::vector<SubmissionResult>& results);
std::string csv_text(const std::vector<SubmissionResult>& results);

// Points as a report writes them: up to two decimals, no trailing zeros ("1.5", "2").
std::string points_text(double points);

// The grade command; args after "grade". Exit status: 0 every submission graded
// (whatever the marks), 1 some submission could not be read, 2 an unusable exercise,
// a wrong command line, a report that cannot be written, or no tcode.
int run_grade(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
int print_usage(std::FILE* out);  // tola grade --help: 0

}  // namespace tola::grade
