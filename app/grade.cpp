// tola grade: the command. Every submission is copied into the grader's scratch folder
// and compiled there (in this process, over the compiler's core, includes confined to
// the copy); then every case runs as its own tcode process in a fresh copy of that
// folder, under --confine and the exercise's limits, with the grader's own deadline and
// output cap behind them (console/limited_run.h), so that no student's program can hang
// the grader, reach another's files or the expected outputs, or leave anything behind.
#include "app/grade.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "compiler/compiler.h"
#include "console/cp437.h"
#include "console/data_files.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/limited_run.h"
#include "console/process.h"
#include "console/scratch_folder.h"
#include "language/tables.h"
#include "shell/messages.h"
#include "shell/session.h"
#include "shell/tool_failure.h"

namespace tola::grade {

namespace {

// Printed on standard output for --help, and on standard error after the message when the
// arguments are wrong. The exit statuses it promises are the ones run_grade returns, so the two
// change together.
constexpr std::string_view usage_text =
    "Uso: tola grade [OPZIONI] ESERCIZIO CONSEGNA...\n"
    "  ESERCIZIO  cartella dei casi: NOME.in (ingresso), NOME.out (uscita attesa),\n"
    "             NOME.pts (punti, 1 se manca), limiti (memoria, tempo, uscita, file)\n"
    "  CONSEGNA   un file .T o la cartella di uno studente che ne contiene uno\n"
    "  --ignore-space   non contano gli spazi a fine riga e l'a capo finale\n"
    "  --json FILE      i risultati in JSON\n"
    "  --junit FILE     i risultati in JUnit XML (per i sistemi di CI)\n"
    "  --csv FILE       i risultati in CSV (per un foglio di calcolo)\n"
    "  --jobs N         N programmi insieme (quanti i processori, se non detto)\n"
    "  --shard K/N      solo la parte K di N delle consegne (una matrice di CI)\n"
    "Stato di uscita: 0 tutte le consegne corrette, 1 una consegna illeggibile,\n"
    "2 esercizio inutilizzabile o comando errato. Vedere tola(1).\n";

// The parsed command line. jobs 0 means --jobs was not given, and run_grade puts the processor
// count in its place before a Grader sees it. shard counts from 1, so the default 1/1 takes every
// submission. An empty report name means that report is not written.
struct Options {
  std::string exercise;
  std::vector<std::string> submissions;
  std::string json, junit, csv;
  int jobs = 0;
  int shard = 1, shards = 1;
  bool ignore_space = false;
};

// Accepts text only when the whole of it is one decimal number within low..high: "8x" fails
// because from_chars stops before the end, and a number too large for int fails through ec. value
// is written only on success, so a refused word leaves the option as it was.
bool parse_count(std::string_view text, int low, int high, int& value) {
  int v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || p != text.data() + text.size() || v < low || v > high) return false;
  value = v;
  return true;
}

// Sorts the arguments into options and plain words; the first word is the exercise, the rest are
// submissions. On failure problem holds the text to show and nothing is returned. Options and
// words may be mixed in any order.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& problem) {
  Options o;
  std::vector<std::string> words;
  bool only_names = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument and a lone "-" count as words, and after "--" so does everything else,
    // which lets a name that begins with a dash be given.
    if (only_names || a.empty() || a[0] != '-' || a == "-") {
      words.push_back(a);
      continue;
    }
    if (a == "--") {
      only_names = true;
    } else if (a == "--ignore-space") {
      o.ignore_space = true;
    } else if (a == "--json" || a == "--junit" || a == "--csv" || a == "--jobs" || a == "--shard") {
      if (i + 1 >= args.size()) {
        problem = a + " vuole un valore";
        return std::nullopt;
      }
      // The next argument is the value whatever it looks like, even if it begins with a dash; the
      // ++i keeps the loop from reading it again as an option or a word.
      const std::string& v = args[++i];
      if (a == "--json") o.json = v;
      else if (a == "--junit") o.junit = v;
      else if (a == "--csv") o.csv = v;
      else if (a == "--jobs") {
        if (!parse_count(v, 1, 1024, o.jobs)) {
          problem = "--jobs vuole un numero da 1 a 1024, non " + v;
          return std::nullopt;
        }
      } else {
        const std::size_t slash = v.find('/');
        // N is read first because it is the upper bound for K. For "3/4" the slash is at 1: "4"
        // passes 1..100000 and sets shards, then "3" passes 1..4 and sets shard. "5/4" fails on
        // the second test.
        if (slash == std::string::npos || !parse_count(std::string_view(v).substr(slash + 1), 1, 100000, o.shards) ||
            !parse_count(std::string_view(v).substr(0, slash), 1, o.shards, o.shard)) {
          problem = "--shard vuole K/N con 1 <= K <= N, non " + v;
          return std::nullopt;
        }
      }
    } else {
      problem = "opzione sconosciuta: " + a;
      return std::nullopt;
    }
  }
  if (words.empty()) {
    problem = "manca la cartella dell'esercizio";
    return std::nullopt;
  }
  o.exercise = words[0];
  o.submissions.assign(words.begin() + 1, words.end());
  if (o.submissions.empty()) {
    problem = "manca almeno una consegna (un file .T o una cartella)";
    return std::nullopt;
  }
  return o;
}

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The last component of a path, trailing slashes ignored: "classe/rossi/" gives "rossi". It names
// submissions in the reports and turns the compiler's full output paths into names valid in any
// copy of the folder.
std::string base_name(const std::string& path) {
  const std::string p = without_trailing_slashes(path);
  const std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// What tcode offers beyond --confine, asked once of its --help: an older tcode gets
// only the options it knows, and the grader's own limits still hold it.
struct TcodeOptions {
  bool memory = false, time = false, output = false, file_size = false;
};

// Looks for each option's name in the text tcode prints for --help. If tcode prints nothing, every
// flag stays false and run_case passes none of these options. The ten seconds of wall clock keep a
// tcode that does not answer from blocking the start.
TcodeOptions probe_tcode(const std::string& tcode, const std::string& dir) {
  LimitedRun run;
  run.argv = {tcode, "--help"};
  run.dir = dir;
  run.wall_seconds = 10;
  const LimitedEnd end = run_limited(run);
  TcodeOptions o;
  o.memory = end.out.find("--memory") != std::string::npos;
  o.time = end.out.find("--time") != std::string::npos;
  o.output = end.out.find("--output") != std::string::npos;
  o.file_size = end.out.find("--file-size") != std::string::npos;
  return o;
}

// One submission from its path to its result. compile_one fills the build fields and the bytes,
// set_up_cases lays out the result's cases, and run_case fills them in. The program and its map
// are kept as bytes so that each case can start from what the compiler made, not from a file an
// earlier run may have changed.
struct Submission {
  std::string path;  // as given
  std::string name;  // as the reports show it
  bool unreadable = false;
  // after the compile
  std::string build;    // its folder in the scratch folder
  std::string program;  // the T-Code file's name in it
  std::string map;      // its line map's
  std::string tcode_bytes, map_bytes;  // the two as the compiler made them
  SubmissionResult result;
  // Counts down in run_case, possibly on several workers at once, so it is atomic: just one of
  // them sees it reach zero. It is set only when the cases are spread over the workers; otherwise
  // it starts at zero and goes negative, and own_build is false.
  std::atomic<int> cases_left{0};
  bool own_build = false;  // build is the submission's own (removed after its last case)
};

// Texts of the grader's scratch folder cut out of what it shows: a file of the copy is
// named as in the student's folder.
std::string without_prefix(std::string text, const std::string& dir) {
  const std::string prefix = dir + "/";
  // Erases every occurrence, not just the first, since one message may name several files of the
  // copy.
  for (std::size_t at; (at = text.find(prefix)) != std::string::npos;) text.erase(at, prefix.size());
  return text;
}

// The line of standard error that says why the program stopped: the run-time error's
// line, else the first line.
std::string stopping_line(const std::string& err) {
  std::string first, found;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(start, end - start);
    if (first.empty() && !line.empty()) first = line;
    // A later match replaces an earlier one, so the last run-time error line is the one reported.
    if (line.find("errore di esecuzione") != std::string::npos) found = line;
    start = end + 1;
  }
  std::string line = found.empty() ? first : found;
  if (line.size() > 200) line = line.substr(0, 200) + "...";
  return line;
}

// Tells whether some line, after leading blanks, begins with "PROGRAM " in capitals. compile_one
// uses it to pick the main program among several .T files. Either CR or LF ends a line, so CR LF
// only adds an empty line between two others. A file that cannot be read counts as having no
// header.
bool holds_program_header(const std::string& path) {
  try {
    const std::string text = read_whole_file(path);
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      std::string_view line(text.data() + start, end - start);
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
      if (line.starts_with("PROGRAM ")) return true;
      start = end + 1;
    }
  } catch (const Failure&) {
  }
  return false;
}

// Holds what the workers share. The tables, the catalogue, tcode's path and options and the worker
// folders are set in run before any worker starts and only read afterwards, so they need no lock;
// say_mutex_ guards the messages. The options and the exercise are held by reference and must
// outlive the object.
class Grader {
 public:
  Grader(const Options& options, const Exercise& exercise, std::FILE* err)
      : options_(options), exercise_(exercise), err_(err) {}

  // Grades the submissions; false when it cannot begin (said on err).
  bool run(std::vector<std::unique_ptr<Submission>>& submissions);

 private:
  // Copies the submission into build (an existing folder) and compiles it there.
  void compile_one(Submission& s, const std::string& build);
  void run_case(Submission& s, std::size_t case_index, std::size_t worker);
  void set_up_cases(Submission& s);
  void say(const std::string& text) {
    std::lock_guard<std::mutex> lock(say_mutex_);
    std::fputs(text.c_str(), err_);
  }
  std::string compile_error_text(const CompileResult& result, const std::string& build) const;
  CaseResult classify(const Case& c, const LimitedEnd& end, const Submission& s, const std::string& dir) const;
  // Runs task(i, worker) for i below count on the workers.
  void parallel(std::size_t count, const std::function<void(std::size_t, std::size_t)>& task);

  const Options& options_;
  const Exercise& exercise_;
  std::FILE* err_;
  std::mutex say_mutex_;
  std::unique_ptr<ScratchFolder> scratch_;
  CompilerTables tables_;
  Catalogue catalogue_;
  std::string tcode_;
  TcodeOptions tcode_options_;
  // Gathered once and given to copy_folder with every submission, so that the exercise's own files
  // can be recognised by identity rather than by path when a student's folder is copied.
  std::vector<FileIdentity> exercise_identities_;
  std::vector<std::string> worker_dirs_;  // one per worker, in the scratch folder
};

// Each worker draws the next index from a shared counter, so every index is handed out once and a
// slow task does not hold up the others. After a stop signal no new task begins, but those running
// are finished. All threads are joined before the return, so the caller may read the results
// without a lock. A task must let no exception out: on a spawned thread it would end the process.
void Grader::parallel(std::size_t count, const std::function<void(std::size_t, std::size_t)>& task) {
  std::atomic<std::size_t> next{0};
  auto worker = [&](std::size_t w) {
    for (std::size_t i; (i = next++) < count && !stop_signal_received();) task(i, w);
  };
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(options_.jobs), count);
  std::vector<std::thread> threads;
  // Starts from 1 because the calling thread is worker 0. With a count of zero no thread is made
  // and worker(0) returns at once.
  for (std::size_t t = 1; t < n; ++t) threads.emplace_back(worker, t);
  worker(0);
  for (std::thread& t : threads) t.join();
}

// A failure of the compiler itself is told before any error in the program. Otherwise the first
// report is shown in full and the others are only counted: four reports give the first one and "
// (e altri 3)". With no report at all the general message that the compile failed is used.
std::string Grader::compile_error_text(const CompileResult& result, const std::string& build) const {
  if (const auto failure = tool_failure_of(result, {})) {
    const std::string reason = failure_reason_text(*failure);
    return without_prefix(cp437_to_utf8(failure_text(catalogue_, *failure)) +
                              (reason.empty() ? std::string() : " (" + cp437_to_utf8(reason) + ")"),
                          build);
  }
  if (result.reports.empty()) return cp437_to_utf8(catalogue_[msg::compile_failed]);
  const ErrorReport& r = result.reports.front();
  const std::string where = r.origin.file.empty() ? std::string()
                                                  : without_prefix(cp437_to_utf8(r.origin.file), build) + ":" +
                                                        std::to_string(r.origin.line) + ": ";
  std::string text = where + "errore " + std::to_string(r.number) + ": " +
                     cp437_to_utf8(catalogue_[msg::compile_error_base + r.number] + r.suffix);
  if (result.reports.size() > 1) text += " (e altri " + std::to_string(result.reports.size() - 1) + ")";
  return text;
}

// Leaves either compiled true with the program's names and bytes, or compiled false with a reason
// for the report. Only a path that is missing, or is neither a file nor a folder, marks the
// submission unreadable, which later gives exit status 1; a program that does not compile is an
// ordinary result.
void Grader::compile_one(Submission& s, const std::string& build) {
  SubmissionResult& r = s.result;
  r.name = s.name;
  auto not_compiled = [&](std::string why) {
    r.compiled = false;
    r.compile_reason = std::move(why);
  };
  const PathKind kind = path_kind(s.path);
  if (kind == PathKind::missing || kind == PathKind::other) {
    s.unreadable = true;
    say("tola: " + s.path + (kind == PathKind::missing ? ": non esiste\n" : ": non è un file .T né una cartella\n"));
    return not_compiled(kind == PathKind::missing ? "la consegna non esiste" : "non è un file .T né una cartella");
  }
  try {
    s.build = build;
    const FolderCopy copy = copy_folder(s.path, s.build, exercise_identities_);
    std::vector<std::string> programs = matching_files(s.build + "/*.T");
    // Several .T files are narrowed to those with a program header: main.T with "PROGRAM " and
    // util.T without it leave main.T, and util.T can still be included. If none has a header the
    // list stays whole, so that the message below can name them all.
    if (programs.size() > 1) {
      std::vector<std::string> headed;
      for (const std::string& p : programs)
        if (holds_program_header(s.build + "/" + p)) headed.push_back(p);
      if (!headed.empty()) programs = headed;
    }
    if (programs.size() != 1) {
      std::string why = programs.empty() ? "nessun programma .T" : "più programmi .T:";
      for (const std::string& p : programs) why += " " + p;
      // What was not copied may explain a missing program, so up to five names are added: with
      // seven left out, five are named and " e altri 2" follows.
      if (!copy.left_out.empty()) {
        why += " (non copiati:";
        for (std::size_t i = 0; i < copy.left_out.size() && i < 5; ++i) why += " " + copy.left_out[i];
        if (copy.left_out.size() > 5) why += " e altri " + std::to_string(copy.left_out.size() - 5);
        why += ")";
      }
      return not_compiled(why);
    }
    const std::string source = s.build + "/" + programs.front();
    CompileInput input;
    input.source_path = source;
    input.tables = &tables_;
    input.catalogue = &catalogue_;
    input.output_path = output_name_for(source);
    input.confine_includes = true;
    input.expanded_scratch = false;
    // The T-Code and its line map come back as bytes in the result; run_case writes them into the
    // working folder for each case.
    input.output_in_memory = true;
    const CompileResult result = compile(input);
    if (!result.output_written || result.error_count != 0 || result.fatal ||
        result.failure != CompileFailure::none)
      return not_compiled(compile_error_text(result, s.build));
    // Only the names are kept, because the cases run in another folder that holds the same files.
    s.program = base_name(result.output_path);
    s.map = base_name(result.map_path);
    s.tcode_bytes = result.tcode_bytes;
    s.map_bytes = result.map_bytes;
    r.compiled = true;
  } catch (const Failure& f) {
    not_compiled(without_prefix(cp437_to_utf8(failure_reason(f)), s.build) + " (errore " + std::to_string(f.code()) + ")");
  } catch (const std::bad_alloc&) {
    not_compiled("memoria esaurita nel compilatore");
  }
}

// Turns the end of one run into a result, and the order of the tests decides. A run that never
// started comes first, then the output and time limits, whether tcode reported them by its status
// or the grader enforced them, then other signals. Only a run that exited with 0 has its output
// compared; what remains is told apart by the text on standard error.
CaseResult Grader::classify(const Case& c, const LimitedEnd& end, const Submission& s, const std::string& dir) const {
  const Limits& l = exercise_.limits;
  CaseResult r;
  r.name = c.name;
  r.max_points = c.points;
  auto set = [&](Result result, std::string reason) {
    r.result = result;
    r.reason = without_prefix(without_prefix(std::move(reason), dir), s.build);
  };
  const std::string line = stopping_line(end.err);
  if (!end.started) {
    set(Result::error, end.start_error == EINVAL && !c.input_path.empty()
                           ? "l'ingresso " + c.input_path + " non è un file normale"
                           : std::string("tcode non si avvia: ") + std::strerror(end.start_error));
  } else if (end.output_exceeded || (end.exited && end.status == 4)) {
    set(Result::output, "oltre " + std::to_string(l.output_kb) + " KB");
  } else if (end.timed_out || (end.exited && end.status == 3) || (!end.exited && end.signal == SIGXCPU)) {
    set(Result::time, "oltre " + std::to_string(l.time_s) + " s");
  } else if (!end.exited) {
    set(Result::error, "terminato dal segnale " + std::to_string(end.signal) + " (" + strsignal(end.signal) + ")");
  } else if (end.status == 0) {
    // There is no partial credit: a case earns all its points when the outputs agree, and a
    // difference is given as the reason.
    const Difference d = compare_output(c.expected, end.out, options_.ignore_space);
    if (d.same) {
      r.result = Result::pass;
      r.points = c.points;
    } else {
      set(Result::fail, d.reason);
    }
  } else if (end.err.find("errore di esecuzione 7:") != std::string::npos ||
             end.err.find("memoria insufficiente") != std::string::npos) {
    set(Result::memory, "oltre " + std::to_string(l.memory_mb) + " MB" + (line.empty() ? "" : " (" + line + ")"));
  } else {
    set(Result::error, line.empty() ? "uscito con lo stato " + std::to_string(end.status) : line);
  }
  return r;
}

// Runs one case in the worker's own folder and stores the outcome at the case's index. Workers on
// the same submission write to different elements of a vector already at its full size, so no lock
// is needed. set_up_cases must therefore have run first, and nothing may add to or remove from the
// cases while runs are going on.
void Grader::run_case(Submission& s, std::size_t case_index, std::size_t worker) {
  const Case& c = exercise_.cases[case_index];
  CaseResult& result = s.result.cases[case_index];
  const Limits& l = exercise_.limits;
  std::string dir;
  try {
    // the worker's working folder, made to hold the submission's copy afresh: what an
    // earlier run made there goes, what it changed is written again
    dir = worker_dirs_[worker] + "/caso";
    // The mirror comes first and the two compiled files are then written from memory, so each case
    // begins with the compiler's own program and map whatever the previous case did in this
    // folder.
    mirror_folder(s.build, dir, {s.program, s.map});
    put_file(dir + "/" + s.program, s.tcode_bytes);
    put_file(dir + "/" + s.map, s.map_bytes);
    LimitedRun run;
    run.argv = {tcode_, "--confine"};
    if (tcode_options_.memory) run.argv.insert(run.argv.end(), {"--memory", std::to_string(l.memory_mb)});
    if (tcode_options_.time) run.argv.insert(run.argv.end(), {"--time", std::to_string(l.time_s)});
    if (tcode_options_.output) run.argv.insert(run.argv.end(), {"--output", std::to_string(l.output_kb)});
    if (tcode_options_.file_size) run.argv.insert(run.argv.end(), {"--file-size", std::to_string(l.file_kb)});
    run.argv.push_back(s.program);
    run.dir = dir;
    run.input_file = c.input_path;
    run.env = {"TOLA_CONFINE=1"};
    run.output_cap = static_cast<std::size_t>(l.output_kb) * 1024;
    // behind tcode's own limits: CPU a second past its time, the wall clock past twice
    // that, the address space well above its memory budget
    run.cpu_seconds = l.time_s + 1;
    run.wall_seconds = 2.0 * l.time_s + 2.0;
    run.address_space = (static_cast<long long>(l.memory_mb) * 2 + 256) << 20;
    run.file_size = static_cast<long long>(l.file_kb) * 1024;
    const LimitedEnd end = run_limited(run);
    result = classify(c, end, s, dir);
  } catch (const Failure& f) {
    result.name = c.name;
    result.max_points = c.points;
    result.result = Result::error;
    result.reason = "la copia di lavoro non si prepara: " + cp437_to_utf8(failure_reason(f));
  }
  // Reached after a failed preparation too, so the count always comes down. The worker that
  // finishes the last case removes the build folder, when no other can still be copying from it. A
  // folder reused from one submission to the next is not the submission's own and stays.
  if (--s.cases_left == 0 && s.own_build) {
    remove_tree(s.build);
    // Swapping with an empty string gives the memory back, where clear() may keep the capacity.
    std::string().swap(s.tcode_bytes);
    std::string().swap(s.map_bytes);
  }
}

// Every case of a submission starts as "compile" (not run) with its points to earn.
void Grader::set_up_cases(Submission& s) {
  SubmissionResult& r = s.result;
  r.cases.clear();
  r.max_points = 0;
  for (const Case& c : exercise_.cases) {
    CaseResult cr;
    cr.name = c.name;
    cr.max_points = c.points;
    cr.result = Result::compile;
    r.max_points += c.points;
    r.cases.push_back(cr);
  }
  if (!r.compiled && s.own_build && !s.build.empty()) remove_tree(s.build);
}

// Prepares what the workers share, then picks one of two ways to divide the work by comparing
// submissions with workers. With 8 workers, 30 submissions are taken whole, one per worker at a
// time; 3 submissions of 10 cases become 30 tasks, so that no worker is idle for want of a
// submission.
bool Grader::run(std::vector<std::unique_ptr<Submission>>& submissions) {
  const auto tcode = find_tcode();
  if (!tcode) {
    say("tola: tcode non si trova (né accanto a tola né nel PATH)\n");
    return false;
  }
  tcode_ = *tcode;
  try {
    tables_ = load_compiler_tables();
    catalogue_ = load_catalogue(data_file_path("tola.msg"));
    scratch_ = std::make_unique<ScratchFolder>("grade");
    // each worker works in a folder of its own: no two wait on one directory
    for (int w = 0; w < options_.jobs; ++w) worker_dirs_.push_back(scratch_->path() + "/w" + std::to_string(w));
    for (const std::string& d : worker_dirs_) {
      make_folder(d);
      make_folder(d + "/build");
      make_folder(d + "/caso");
    }
  } catch (const Failure& f) {
    say("tola: " + (f.file().empty() ? std::string() : f.file() + ": ") + cp437_to_utf8(failure_reason(f)) +
        " (errore " + std::to_string(f.code()) + ")\n");
    return false;
  }
  tcode_options_ = probe_tcode(tcode_, scratch_->path());
  exercise_identities_.push_back(identity_of(exercise_.folder));
  for (const std::string& f : exercise_.files) exercise_identities_.push_back(identity_of(f));

  if (submissions.size() >= static_cast<std::size_t>(options_.jobs)) {
    // A class: each worker takes a submission whole, compiled in its build folder and
    // run case after case in its working folder, both reused from one submission to
    // the next, so that the file system makes few new files.
    parallel(submissions.size(), [&](std::size_t i, std::size_t w) {
      Submission& s = *submissions[i];
      compile_one(s, worker_dirs_[w] + "/build");
      set_up_cases(s);
      // The cases run one after another on this worker because they share its working folder. The
      // same worker compiles the next submission into the same build folder, so this loop must end
      // first.
      for (std::size_t c = 0; s.result.compiled && c < exercise_.cases.size() && !stop_signal_received(); ++c)
        run_case(s, c, w);
      std::string().swap(s.tcode_bytes);  // a class's programs are not all held to the end
      std::string().swap(s.map_bytes);
    });
  } else {
    // A few submissions: each in a build folder of its own, then their cases spread
    // over the workers.
    parallel(submissions.size(), [&](std::size_t i, std::size_t) {
      Submission& s = *submissions[i];
      const std::string build = scratch_->path() + "/s" + std::to_string(i);
      try {
        make_folder(build);
      } catch (const Failure& f) {
        s.result.compile_reason = "la copia di lavoro non si prepara: " + cp437_to_utf8(failure_reason(f));
        return;
      }
      s.own_build = true;
      compile_one(s, build);
    });
    // Compiling is finished for all submissions before the tasks are listed, since only then is it
    // known which of them have cases to run.
    struct Task {
      std::size_t submission, case_index;
    };
    std::vector<Task> tasks;
    for (std::size_t i = 0; i < submissions.size(); ++i) {
      Submission& s = *submissions[i];
      set_up_cases(s);
      if (!s.result.compiled) continue;
      // Set before parallel starts, so that no case can count down from a stale value.
      s.cases_left = static_cast<int>(exercise_.cases.size());
      for (std::size_t c = 0; c < exercise_.cases.size(); ++c) tasks.push_back({i, c});
    }
    parallel(tasks.size(), [&](std::size_t t, std::size_t w) {
      run_case(*submissions[tasks[t].submission], tasks[t].case_index, w);
    });
  }
  for (auto& s : submissions) {
    s->result.points = 0;
    for (const CaseResult& c : s->result.cases) s->result.points += c.points;
  }
  scratch_.reset();
  return true;
}

// Writes a report atomically.
bool write_report(const std::string& path, const std::string& text, std::FILE* err) {
  try {
    write_file_atomically(path, text);
    return true;
  } catch (const Failure& f) {
    std::fputs(("tola: " + path + ": " + cp437_to_utf8(failure_reason(f)) + " (errore " + std::to_string(f.code()) +
                ")\n").c_str(),
               err);
    return false;
  }
}

}  // namespace

int print_usage(std::FILE* out) {
  std::fwrite(usage_text.data(), 1, usage_text.size(), out);
  return 0;
}

// Everything that can be refused is checked before grading starts: the arguments, the exercise,
// reports that share a file and reports that would replace an input. Only then do the submissions
// run, and the table and the reports are written from the finished results. Status 2 covers a
// refusal, an interruption or a report that was not written.
int run_grade(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  std::string problem;
  const auto parsed = parse_options(args, problem);
  if (!parsed) {
    std::fputs(("tola: " + problem + "\n").c_str(), err);
    std::fputs(std::string(usage_text).c_str(), err);
    return 2;
  }
  Options options = *parsed;
  // hardware_concurrency may return 0 when the number is not known, hence the floor of one worker.
  if (options.jobs == 0) options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const auto exercise = load_exercise(options.exercise, problem);
  if (!exercise) {
    std::fputs(("tola: esercizio inutilizzabile: " + problem + "\n").c_str(), err);
    return 2;
  }
  // The reports are named apart from one another.
  const std::vector<std::string> reports = {options.json, options.junit, options.csv};
  for (std::size_t i = 0; i < reports.size(); ++i)
    for (std::size_t j = i + 1; j < reports.size(); ++j)
      if (!reports[i].empty() && !reports[j].empty() && same_file(reports[i], reports[j])) {
        std::fputs(("tola: due rapporti nello stesso file: " + reports[i] + "\n").c_str(), err);
        return 2;
      }

  // The submissions in a person's order, then this shard's share of them.
  std::vector<std::string> paths = options.submissions;
  // Sorting comes before sharding, so the shares do not depend on the order in which the names
  // were given, as long as every shard is given the same ones.
  std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) { return natural_less(a, b); });
  // Held by pointer because a Submission contains an atomic and so can be neither copied nor
  // moved.
  std::vector<std::unique_ptr<Submission>> submissions;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // Deals the sorted paths out in turn: with --shard 2/3 and seven paths, the indexes whose
    // remainder is 1 are kept, that is 1 and 4. Over all the shards each path is taken once.
    if (static_cast<int>(i % static_cast<std::size_t>(options.shards)) != options.shard - 1) continue;
    auto s = std::make_unique<Submission>();
    s->path = paths[i];
    std::string name = base_name(paths[i]);
    // A file loses its two-character extension, so "rossi.T" is shown as "rossi"; a folder keeps
    // its name even if it ends in .T, and so does a file called just ".T".
    if (path_kind(paths[i]) != PathKind::directory && name.size() > 2 &&
        (name.ends_with(".T") || name.ends_with(".t")))
      name.resize(name.size() - 2);
    s->name = name;
    submissions.push_back(std::move(s));
  }
  // two submissions of one name are told apart by their paths as given
  for (auto& a : submissions)
    for (auto& b : submissions)
      if (a != b && a->name == b->name) {
        a->name = without_trailing_slashes(a->path);
        b->name = without_trailing_slashes(b->path);
      }

  // A report never replaces an input: a file of the exercise, a submission, a file of a
  // student's folder (of every shard), before anything is graded.
  std::vector<std::string> inputs = exercise->files;
  for (const std::string& p : paths) {
    inputs.push_back(p);
    if (path_kind(p) == PathKind::directory)
      for (const std::string& n : matching_files(without_trailing_slashes(p) + "/*"))
        inputs.push_back(without_trailing_slashes(p) + "/" + n);
  }
  for (const std::string& report : reports) {
    if (report.empty()) continue;
    for (const std::string& in : inputs)
      if (same_file(report, in)) {
        std::fputs(("tola: " + report + ": il rapporto sostituirebbe " + in + ": non lo scrivo\n").c_str(), err);
        return 2;
      }
  }

  // Must precede the grading: parallel and the loop over a submission's cases ask
  // stop_signal_received between one task and the next.
  watch_stop_signals();
  bool graded;
  {
    // The inner block destroys the grader, and with it a scratch folder it may still hold, before
    // end_by_stop_signal is called. The results stay valid afterwards because they live in
    // submissions.
    Grader grader(options, *exercise, err);
    graded = grader.run(submissions);
  }
  // After an interruption some submissions may be ungraded or half graded, so neither the table
  // nor any report is written.
  if (stop_signal_received()) {
    std::fputs("tola: correzione interrotta\n", err);
    end_by_stop_signal();
    return 2;
  }
  if (!graded) return 2;
  std::vector<SubmissionResult> results;
  bool unreadable = false;
  for (const auto& s : submissions) {
    results.push_back(s->result);
    unreadable = unreadable || s->unreadable;
  }
  const std::string table = table_text(results);
  std::fwrite(table.data(), 1, table.size(), out);
  // The table goes out before the reports are tried, so it is shown even if one of them cannot be
  // written. A failed write stays marked on the stream, and run_command_line checks for it at the
  // end.
  std::fflush(out);
  const std::string exercise_name = base_name(options.exercise);
  bool written = true;
  // &= does not short-circuit, so a report that fails does not keep the next ones from being
  // written.
  if (!options.json.empty()) written &= write_report(options.json, json_text(exercise_name, results), err);
  if (!options.junit.empty()) written &= write_report(options.junit, junit_text(exercise_name, results), err);
  if (!options.csv.empty()) written &= write_report(options.csv, csv_text(results), err);
  if (!written) return 2;
  // Reached only when every report asked for was written: a failed report gives 2 even if a
  // submission was also unreadable. Wrong answers and programs that do not compile still give 0.
  return unreadable ? 1 : 0;
}

}  // namespace tola::grade
