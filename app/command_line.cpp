// The command line of tola: parsing, and the compile, format and xref commands over the
// tools' cores (compiler/compiler.h, format/formatter.h, xref/cross_reference.h).
#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>

#include "app/grade.h"
#include "app/stream_writer.h"
#include "compiler/compiler.h"
#include "console/cp437.h"
#include "console/data_files.h"
#include "console/devices.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/stream_console.h"
#include "format/formatter.h"
#include "xref/cross_reference.h"
#include "language/tables.h"
#include "language/utilities.h"
#include "language/compile_errors.h"
#include "shell/messages.h"
#include "shell/session.h"
#include "shell/tool_failure.h"

#ifndef TOLA_VERSION
// The value is pasted between string literals in the --version output, so a definition given by
// the build must itself be a quoted string.
#define TOLA_VERSION "0"
#endif

namespace tola {

namespace {

constexpr std::string_view usage_text =
    "Uso: tola                              l'ambiente con i menu\n"
    "     tola compile [--listing] [--confine] FILE.T [-o FILE.BAS] [-l ELENCO] ...\n"
    "                                       traduce i programmi in T-Code; gli errori\n"
    "                                       come FILE:RIGA su stderr, l'elenco della\n"
    "                                       compilazione con --listing o in ELENCO;\n"
    "                                       con --confine i file inclusi solo dalla\n"
    "                                       cartella del sorgente\n"
    "     tola format FILE.T ...            elenco indentato dei programmi\n"
    "     tola xref FILE.T ...              tabella dei riferimenti incrociati\n"
    "     tola grade ESERCIZIO CONSEGNA...  corregge i programmi di una classe sui\n"
    "                                       casi dell'esercizio (tola grade --help)\n"
    "     tola --help                       questo aiuto\n"
    "     tola --version                    la versione\n"
    "\n"
    "Stato di uscita: 0 tutto tradotto, 1 errori di compilazione, 2 errore di sistema\n"
    "o comando errato. Vedere tola(1).\n";

struct Job {
  std::string source;
  std::string output;   // empty: the source name without its last two characters + ".BAS"
  std::string listing;  // -l: the listing's file (or device); empty: see CompileOptions
};

struct CompileOptions {
  std::vector<Job> jobs;
  bool listing = false;  // --listing: the listing on standard output
  bool confine = false;  // --confine: includes only from the source's folder
};

// What one run of the command line shares: the streams and the catalogue.
class CommandLine {
 public:
  // Building the object already reads the catalogue, and a failure there is written through say,
  // which needs err_ set first.
  CommandLine(std::FILE* out, std::FILE* err) : out_(out), err_(err) { load_messages(); }

  int compile_all(const CompileOptions& options);
  int format_all(const std::vector<std::string>& files);
  int xref_all(const std::vector<std::string>& files);
  void usage_error(const std::string& what);

 private:
  void load_messages();
  int compile_one(const CompilerTables& tables, const Job& job, bool listing_on_stdout, bool confine);
  int format_one(const std::string& file);
  int xref_one(const KeywordTable& keywords, const std::string& file);
  // Opens the source, runs list(source, listing, name) to standard output and reports
  // a failure (message 11 when the source cannot be opened, else 9): the status.
  template <class List>
  int list_one(const std::string& file, List list);
  // Runs one listing command over every file: the worst status.
  template <class One>
  int each_file(const std::vector<std::string>& files, One one);
  void report_errors(const CompileResult& result, const std::string& source);
  // The failure's text (shell/tool_failure.h); a failure other than a file that cannot
  // be opened or unreadable tables is told with the file it happened on.
  void report_failure(const ToolFailure& failure, const std::string& file = {});
  void heading(const std::string& file, bool several);
  void say(std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), err_); }
  const std::string& message(int n) const { return catalogue_[n]; }

  std::FILE* out_;
  std::FILE* err_;
  Catalogue catalogue_;
};

// An unreadable catalogue is reported but does not stop the command. The load throws before the
// assignment, so catalogue_ keeps its default state and the reporting methods below test for an
// empty message before using one.
void CommandLine::load_messages() {
  try {
    catalogue_ = load_catalogue(data_file_path("tola.msg"));
  } catch (const Failure&) {
    say("tola: " + cp437_to_utf8(unreadable_catalogue_text) + "\n");
  }
}

void CommandLine::usage_error(const std::string& what) {
  say("tola: " + what + "\n");
  say(usage_text);
}

void CommandLine::report_failure(const ToolFailure& failure, const std::string& file) {
  const std::string where = failure.kind == ToolFailure::Kind::other ? file + ": " : std::string();
  const std::string reason = failure_reason_text(failure);
  say("tola: " + where + cp437_to_utf8(failure_text(catalogue_, failure)) +
      (reason.empty() ? std::string() : " (" + cp437_to_utf8(reason) + ")") + "\n");
}

// With several files, each listing is headed by its file's name.
void CommandLine::heading(const std::string& file, bool several) {
  if (!several) return;
  const std::string line = "==> " + file + " <==\n";
  std::fwrite(line.data(), 1, line.size(), out_);
}

// One line per error: FILE:LINE: errore N: text (the statement and its caret are in
// the listing); after the first error of a statement in lower case, once, the hint
// that TOLA is written in capitals.
void CommandLine::report_errors(const CompileResult& result, const std::string& source) {
  int hinted_entry = 0;
  for (const ErrorReport& r : result.reports) {
    std::string where;
    if (r.origin.file.empty()) where = source;
    else if (r.origin.file == source) where = source + ":" + std::to_string(r.origin.line);
    else where = cp437_to_utf8(r.origin.file) + ":" + std::to_string(r.origin.line);
    const std::string text = message(msg::compile_error_base + r.number) + r.suffix;
    std::string shown = cp437_to_utf8(text);
    if (r.character != 0) {  // the terminal can show what the listing can only name
      const std::string code = code_point_name(r.character);
      const std::size_t at = shown.find(code);
      if (at != std::string::npos) shown.insert(at, "\"" + utf8_of(r.character) + "\" ");
    }
    say(where + ": errore " + std::to_string(r.number) + ": " + shown + "\n");
    if (r.entry_index != hinted_entry && holds_lower_case(r.statement)) {
      hinted_entry = r.entry_index;
      say(where + ": " + std::string(capitals_hint) + "\n");
    }
  }
}

int CommandLine::compile_one(const CompilerTables& tables, const Job& job, bool listing_on_stdout, bool confine) {
  const std::string source = resolve_name(job.source);
  if (!job.output.empty() && same_file(job.output, source)) {
    say("tola: " + job.output + ": il file di uscita sarebbe il sorgente stesso: non lo sovrascrivo.\n");
    return exit_status::failure;
  }
  StreamWriter listing_out(out_);
  SilentConsole no_screen;
  const bool listing_to_file = !job.listing.empty() && !is_screen_device(job.listing);
  const bool listing_shown = listing_to_file || listing_on_stdout || !job.listing.empty();
  CompileInput input;
  input.source_path = source;
  input.tables = &tables;
  input.catalogue = &catalogue_;
  input.output_path = job.output;
  input.confine_includes = confine;
  if (listing_to_file) input.listing_device = job.listing;
  input.open_listing = [&]() -> std::unique_ptr<TextWriter> {
    if (listing_to_file) return open_output(no_screen, job.listing);
    if (!listing_shown) return nullptr;
    // The compile closes the listing it is given; stdout stays open for the next file.
    struct Borrowed : TextWriter {
      explicit Borrowed(StreamWriter& w) : w_(w) {}
      void write(std::string_view t) override { w_.write(t); }
      void close() override { w_.close(); }
      StreamWriter& w_;
    };
    return std::make_unique<Borrowed>(listing_out);
  };
  const CompileResult result = compile(input);
  report_errors(result, source);
  if (const auto failure = tool_failure_of(result, input.listing_device)) {
    report_failure(*failure, result.failure_file.empty() ? source : result.failure_file);
    return exit_status::failure;
  }
  // Without the listing on standard output its result is said there all the same.
  if ((listing_to_file || !listing_shown) && !result.fatal && !result.abandoned) {
    const std::string line = cp437_to_utf8(summary_line(catalogue_, result.error_count)) + "\n";
    std::fwrite(line.data(), 1, line.size(), out_);
  }
  if (result.error_count != 0 || result.fatal || !result.output_written) {
    say(source + ": " + cp437_to_utf8(message(msg::compile_failed)) + "\n");
    return exit_status::compile_errors;
  }
  return exit_status::ok;
}

int CommandLine::compile_all(const CompileOptions& options) {
  const std::vector<Job>& jobs = options.jobs;
  // On a terminal the errors are told once, on standard error; the listing goes to
  // standard output when asked for, or when standard output is a file or a pipe (as
  // scripts have always read it).
  const bool listing_on_stdout = options.listing || !is_terminal_stream(out_);
  CompilerTables tables;
  try {
    tables = load_compiler_tables();
  } catch (const Failure&) {
    report_failure(ToolFailure::tables_unreadable());
    return exit_status::failure;
  }
  int status = exit_status::ok;
  for (const Job& job : jobs) {
    heading(job.source, jobs.size() > 1);
    std::fflush(err_);
    status = std::max(status, compile_one(tables, job, listing_on_stdout, options.confine));
    std::fflush(out_);
  }
  return status;
}

template <class List>
int CommandLine::list_one(const std::string& file, List list) {
  bool opening_source = true;
  const std::string source_name = resolve_name(file);
  try {
    TextReader source(source_name);
    opening_source = false;
    StreamWriter listing(out_);
    list(source, listing, source_name);
    listing.close();
    return exit_status::ok;
  } catch (const Failure& f) {
    report_failure(opening_source ? ToolFailure::cannot_open(source_name, f) : current_failure(), source_name);
  } catch (const std::bad_alloc&) {
    report_failure(current_failure(), source_name);
  }
  return exit_status::failure;
}

int CommandLine::format_one(const std::string& file) {
  return list_one(file, [this](TextReader& source, StreamWriter& listing, const std::string& name) {
    SilentConsole console;
    Formatter formatter(console, listing, name, false, {}, message(msg::format_unbalanced));
    formatter.set_missing_char_message(message(msg::compile_error_base + err::bad_character));
    formatter.run(source);
  });
}

template <class One>
int CommandLine::each_file(const std::vector<std::string>& files, One one) {
  // Shared by format and xref. Each file is tried even after another has failed, and statuses 0, 2
  // and 0 give 2.
  int status = exit_status::ok;
  for (const std::string& file : files) {
    heading(file, files.size() > 1);
    status = std::max(status, one(file));
    std::fflush(out_);
  }
  return status;
}

int CommandLine::format_all(const std::vector<std::string>& files) {
  return each_file(files, [this](const std::string& file) { return format_one(file); });
}

int CommandLine::xref_one(const KeywordTable& keywords, const std::string& file) {
  return list_one(file, [&](TextReader& source, StreamWriter& listing, const std::string& name) {
    // The whole source is read before a row is written: a read error leaves no listing.
    CrossReference xref(keywords);
    xref.set_missing_char_message(message(msg::compile_error_base + err::bad_character));
    xref.read(source);
    xref.write_listing(listing, name);
  });
}

int CommandLine::xref_all(const std::vector<std::string>& files) {
  KeywordTable keywords;
  try {
    keywords = load_keywords(data_file_path("key.dat"), xref_keyword_count);
  } catch (const Failure&) {
    report_failure(ToolFailure::tables_unreadable());
    return exit_status::failure;
  }
  return each_file(files, [&](const std::string& file) { return xref_one(keywords, file); });
}

// compile's arguments: files, each optionally followed by "-o OUT" and "-l LISTING";
// --listing anywhere.
std::optional<CompileOptions> parse_compile(const std::vector<std::string>& args, std::string& problem) {
  CompileOptions options;
  std::vector<Job>& jobs = options.jobs;
  bool only_files = false;  // after "--" every word is a file, "-NAME.T" too
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (only_files) {
      jobs.push_back({a, {}, {}});
    } else if (a == "--") {
      only_files = true;
    } else if (a == "-o" || a == "-l") {
      std::string* slot = jobs.empty() ? nullptr : a == "-o" ? &jobs.back().output : &jobs.back().listing;
      if (!slot || !slot->empty() || i + 1 >= args.size()) {
        problem = a == "-o" ? "-o va scritto dopo un file sorgente, una volta, seguito dal nome del file .BAS"
                            : "-l va scritto dopo un file sorgente, una volta, seguito dal nome dell'elenco";
        return std::nullopt;
      }
      *slot = args[++i];
    } else if (a == "--listing") {
      options.listing = true;
    } else if (a == "--confine") {
      options.confine = true;
    } else if (a.size() > 1 && a[0] == '-') {
      problem = "opzione sconosciuta: " + a;
      return std::nullopt;
    } else {
      jobs.push_back({a, {}, {}});
    }
  }
  if (jobs.empty()) problem = "manca il file sorgente";
  if (jobs.empty()) return std::nullopt;
  return options;
}

int run_command(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  const std::string command = args.empty() ? std::string() : args[0];
  if (command == "--help" || command == "-h") {
    std::fwrite(usage_text.data(), 1, usage_text.size(), out);
    return exit_status::ok;
  }
  if (command == "--version") {
    std::fputs("tola " TOLA_VERSION "\n", out);
    return exit_status::ok;
  }
  if (command == "grade") {
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) return grade::print_usage(out);
    return grade::run_grade(rest, out, err);
  }
  CommandLine cli(out, err);
  if (command == "compile") {
    std::string problem;
    const auto options = parse_compile(args, problem);
    if (!options) {
      cli.usage_error(problem);
      return exit_status::failure;
    }
    return cli.compile_all(*options);
  }
  if (command == "format" || command == "xref") {
    std::vector<std::string> files(args.begin() + 1, args.end());
    // every word is a file; "--" before them is accepted as for compile
    if (const auto dashes = std::find(files.begin(), files.end(), "--"); dashes != files.end()) files.erase(dashes);
    if (files.empty()) {
      cli.usage_error("manca il file sorgente");
      return exit_status::failure;
    }
    return command == "format" ? cli.format_all(files) : cli.xref_all(files);
  }
  cli.usage_error("comando sconosciuto: " + command);
  return exit_status::failure;
}

}  // namespace

int run_command_line(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  int status = exit_status::failure;
  try {
    status = run_command(args, out, err);
  } catch (const std::bad_alloc&) {
    std::fputs("tola: memoria esaurita\n", err);
  } catch (const std::exception& e) {
    std::fprintf(err, "tola: %s\n", e.what());
  }
  // Whatever went to standard output (headings, help) and was lost fails the run; a
  // listing that failed has been reported already.
  errno = 0;
  if (std::fflush(out) != 0 || std::ferror(out)) {
    const int why = errno ? errno : EIO;
    if (status != exit_status::failure) std::fprintf(err, "tola: %s\n", output_failure_text(::fileno(out), why).c_str());
    status = exit_status::failure;
  }
  return status;
}

}  // namespace tola
