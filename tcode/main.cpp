// tcode FILE.BAS [/F:n]: runs a T-Code program on the terminal, or as a plain stream
// (output to stdout, input lines from stdin) when standard output is not a terminal.
// The limits of a run (memory, time, output, file size) are set here, for every way
// of running a program.
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <new>
#include <optional>
#include <memory>
#include <string>

#include "console/cp437.h"
#include "console/confinement.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/interrupt.h"
#include "console/line_map.h"
#include "console/record_file.h"
#include "console/stream_console.h"
#include "console/terminal.h"
#include "tcode/channels.h"
#include "tcode/debugger.h"
#include "tcode/errors.h"
#include "tcode/interpreter.h"
#include "tcode/loader.h"
#include "tcode/trace.h"

namespace {

#ifndef TOLA_VERSION
#define TOLA_VERSION "0"
#endif

// The limits of a run and their defaults, fit for a student's machine (0: none, where
// the option allows it).
struct Limit {
  const char* option;
  unsigned long default_value;
  unsigned long max_value;
  bool zero_allowed;
};
constexpr Limit memory_limit{"--memory", 256, 1u << 20, false};   // MB
constexpr Limit time_limit{"--time", 600, 1u << 24, true};        // CPU seconds
constexpr Limit output_limit{"--output", 65536, 1u << 30, true};  // KB
constexpr Limit file_size_limit{"--file-size", 65536, 1u << 30, true};  // KB

constexpr const char* usage_text =
    "Uso: tcode FILE.BAS [/F:n] [--echo] [--confine] [--memory MB] [--time S]\n"
    "                    [--output KB] [--file-size KB] [--trace | --debug]\n"
    "                                       esegue un programma T-Code\n"
    "     tcode --help                      questo aiuto\n"
    "     tcode --version                   la versione\n"
    "\n"
    "  /F:n    file aperti insieme (da 1 a 255, 3 se non detto)\n"
    "  --echo  con l'ingresso da un file o da una pipe, ogni riga letta e' scritta\n"
    "          anche in uscita dopo la sua domanda, come appariva sullo schermo\n"
    "  --confine  il programma raggiunge solo i file della sua cartella: nomi\n"
    "          assoluti, \"..\", collegamenti che portano fuori o file con altri\n"
    "          nomi, FIFO e periferiche, KILL con * o ? e la stampante danno\n"
    "          l'errore 75 (anche con TOLA_CONFINE=1 nell'ambiente)\n"
    "  --trace  su stderr una riga FILE.T:RIGA per ogni istruzione del sorgente\n"
    "          che l'esecuzione comincia (FILE.BAS:N senza la mappa delle righe)\n"
    "  --debug  esegue il programma passo passo nel debugger (solo sul terminale)\n"
    "\n"
    "Limiti (0: nessuno, tranne che per la memoria):\n"
    "  --memory MB     memoria per stringhe e vettori insieme (256): oltre, errore 7\n"
    "  --time S        secondi di CPU (600), e il doppio di tempo vero quando\n"
    "                  l'uscita non e' un terminale: oltre, \"Tempo scaduto\"\n"
    "  --output KB     testo scritto sullo standard output quando non e' un\n"
    "                  terminale (65536): oltre, il programma e' fermato\n"
    "  --file-size KB  grandezza di ogni file che il programma scrive (65536),\n"
    "                  contando i buchi di PUT: oltre, errore 61\n"
    "\n"
    "Stato di uscita: 0 fine del programma, 1 un errore lo ha fermato (anche\n"
    "dentro il suo gestore degli errori, senza RESUME: dove, su stderr) o l'uscita\n"
    "e' stata chiusa, 2 file mancante, non T-Code o comando errato, 3 tempo\n"
    "scaduto, 4 limite dell'uscita raggiunto.\n";

// Messages to stderr (stdio, not iostreams: a run of tcode starts without setting those up).
void say(const std::string& text) { std::fputs(text.c_str(), stderr); }

void usage() { say(usage_text); }

// The status of a command that only writes to stdout: 2, said on stderr, when it was lost.
int written() {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  say(std::string("tcode: ") + tola::output_failure_text(STDOUT_FILENO, errno ? errno : EIO) + "\n");
  return 2;
}

// SIGHUP, SIGTERM and SIGINT: while the program runs they end it at the interpreter's
// next look, its files flushed and closed; while it waits on the console (its files on
// disk, the new ones put in place of the old) they end the process at once, through the
// handler that was there before (the terminal's, which restores the screen).
struct sigaction previous_hup{}, previous_term{}, previous_int{};

struct sigaction& previous(int sig) {
  return sig == SIGHUP ? previous_hup : sig == SIGTERM ? previous_term : previous_int;
}

extern "C" void on_stop_signal(int sig) {
  if (!tola::tcode::waiting_for_console) {
    tola::tcode::stop_signal = sig;
    tola::stop_requested = 1;
    return;
  }
  tola::tcode::make_pending_replacements();
  const struct sigaction& old = previous(sig);
  if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) old.sa_handler(sig);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void install_stop_signals() {
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
    struct sigaction& old = previous(sig);
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // started with it ignored (nohup): keep it so
    struct sigaction sa{};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // a blocked read returns, so the stop is seen
    ::sigaction(sig, &sa, nullptr);
  }
}

// Where a line of the program lies, in the student's terms (UTF-8): the source file and
// line from the program's line map when it has one that matches it, else the T-Code file
// and line.
std::string place_text(const std::string& path, std::int32_t line) {
  using namespace tola;
  std::string where = path + ":" + std::to_string(line);
  try {
    if (auto map = read_line_map(resolve_name(line_map_name(path)), read_whole_file(path))) {
      const auto found = map->find(line);
      if (found != map->end()) where = found->second.file + ":" + std::to_string(found->second.line);
    }
  } catch (const Failure&) {
  }
  return where;
}

// Where a run-time error happened, then its number and text.
std::string run_error_text(const std::string& path, const tola::tcode::Interpreter::RunError& e) {
  using namespace tola;
  return place_text(path, e.line) + ": errore di esecuzione " + std::to_string(e.code) + ": " +
         cp437_to_utf8(tcode::error_message(e.code));
}

bool row_blank(const tola::Screen& s, int row) {
  for (int col = 1; col <= tola::screen_cols; ++col)
    if (s.cell(row, col).ch != ' ' && s.cell(row, col).ch != 0) return false;
  return true;
}

// The same text on the screen before the final key wait, so that a student who ran the
// program from the menus sees it until the key (tola redraws its menus over anything
// written after): on the line after the program's output, in plain colours. When that
// line holds something the program drew there, the text comes at the bottom, the screen
// scrolled up when that too is taken; either way the prompt's row stays below it.
void show_run_error(tola::Console& console, const std::string& utf8_text) {
  using namespace tola;
  const std::string text = utf8_to_cp437(utf8_text);
  Screen& s = console.screen();
  if (s.col() > 1) console.write("\r");
  const int rows = std::max<int>(1, static_cast<int>((text.size() + screen_cols - 1) / screen_cols));
  bool blank = true;
  for (int r = s.row(); r < s.row() + rows && r <= screen_rows; ++r) blank = blank && row_blank(s, r);
  if (!blank) {
    s.locate(screen_rows, 1);
    if (!row_blank(s, screen_rows)) console.write("\r");  // scrolls: what was on row 25 one row up
  }
  s.set_colour(7, 0);
  console.write_line(text);
}

// A limit's option at argv[i] ("--time 5" or "--time=5"): nullopt when argv[i] is not
// that option; else its value, or -1 (said on stderr) when the value is missing or
// not a whole number in the option's range. i moves past a value given apart.
std::optional<long> limit_option(const Limit& limit, int argc, char** argv, int& i) {
  const std::string a = argv[i];
  const std::string name = limit.option;
  std::string value;
  if (a == name) {
    if (i + 1 >= argc) {
      say("tcode: manca il valore di " + name + "\n");
      return -1;
    }
    value = argv[++i];
  } else if (a.compare(0, name.size() + 1, name + "=") == 0) {
    value = a.substr(name.size() + 1);
  } else {
    return std::nullopt;
  }
  std::uint64_t n = 0;
  bool ok = !value.empty() && value.size() <= 10;
  for (char c : value) {
    if (c < '0' || c > '9') ok = false;
    else n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (ok && n <= limit.max_value && (n > 0 || limit.zero_allowed)) return static_cast<long>(n);
  say("tcode: valore non valido per " + name + ": " + value + " (un numero da " +
      (limit.zero_allowed ? "0" : "1") + " a " + std::to_string(limit.max_value) + ")\n");
  return -1;
}

// The time limit: seconds of CPU time, and twice as many of real time where wall is set
// (no one at a terminal: a program that waits on a pipe or a FIFO uses no CPU). Either
// timer sets time_up; the run ends at its next look, and a blocking call gives up.
// The run normally ends within a moment of it, its files closed; should it not (a call
// that waits where none was expected), a last alarm ends the process: the old files of
// a pending OPEN "O" stay whole, its new ones are removed by the next run.
constexpr unsigned time_grace_seconds = 5;
constexpr char time_grace_message[] = "tcode: Tempo scaduto: il programma non si ferma, terminato\n";

extern "C" void on_time_limit(int) {
  if (tola::tcode::time_up) {
    if (::write(STDERR_FILENO, time_grace_message, sizeof time_grace_message - 1) < 0) {
    }
    ::_exit(tola::tcode::status::time_up);
  }
  tola::tcode::time_up = 1;
  tola::stop_requested = 1;
  ::alarm(time_grace_seconds);  // in place of the real-time limit, when there was one
}

void start_time_limit(long seconds, bool wall) {
  if (seconds <= 0) return;
#ifndef __EMSCRIPTEN__
  struct sigaction sa{};
  sa.sa_handler = on_time_limit;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // a blocked call returns, so the end is seen
  ::sigaction(SIGPROF, &sa, nullptr);
  ::sigaction(SIGALRM, &sa, nullptr);
  itimerval cpu{};
  cpu.it_value.tv_sec = seconds;
  ::setitimer(ITIMER_PROF, &cpu, nullptr);
  if (wall) {
    itimerval real{};
    real.it_value.tv_sec = 2 * seconds;
    ::setitimer(ITIMER_REAL, &real, nullptr);
  }
#else
  (void)wall;
#endif
}

// Once the run has ended (its files closed), no timer may end what follows: the last
// screen's key wait, the output's last flush.
void stop_time_limit() {
#ifndef __EMSCRIPTEN__
  const itimerval none{};
  ::setitimer(ITIMER_PROF, &none, nullptr);
  ::setitimer(ITIMER_REAL, &none, nullptr);
#endif
}

// A write to a pipe whose reader has gone fails with EPIPE, as a closed output, instead
// of ending tcode by the signal: the program is stopped with its files closed. A handler
// that does nothing, not SIG_IGN, so that a program started from here (the printer's
// spooler) gets the signal as usual.
extern "C" void on_broken_pipe(int) {}

void catch_broken_pipe() {
  struct sigaction sa{};
  sa.sa_handler = on_broken_pipe;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGPIPE, &sa, nullptr);
}

// Ends the process by the signal that stopped the program, once everything is closed.
void end_by_stop_signal() {
  const int sig = tola::tcode::stop_signal;
  if (!sig) return;
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

enum class Way { plain, trace, debug };

// What the command line asks for; exit_status is set where it is answered already
// (--help, --version) or is wrong (said on stderr).
struct CommandLine {
  std::string file;
  tola::tcode::Options options;
  Way way = Way::plain;
  bool confine = false;
  long seconds = static_cast<long>(time_limit.default_value);
  long output_kb = static_cast<long>(output_limit.default_value);
  long file_kb = static_cast<long>(file_size_limit.default_value);
  std::optional<int> exit_status;

  CommandLine& answered(int status) {
    exit_status = status;
    return *this;
  }
};

CommandLine parse_command_line(int argc, char** argv) {
  CommandLine c;
  std::string& file = c.file;
  tola::tcode::Options& options = c.options;
  Way& way = c.way;
  options.memory_budget = static_cast<std::size_t>(memory_limit.default_value) << 20;
  // a grader confines every program the shell's eXecute starts by the environment
  const char* confine_env = std::getenv("TOLA_CONFINE");
  c.confine = confine_env && *confine_env && std::string(confine_env) != "0";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(usage_text, stdout);
      return c.answered(written());
    }
    if (a == "--version") {
      std::fputs("tcode " TOLA_VERSION "\n", stdout);
      return c.answered(written());
    }
    if (a == "--echo") {
      options.echo_input = true;
      continue;
    }
    if (a == "--confine") {
      c.confine = true;
      continue;
    }
    if (a == "--trace" || a == "--debug") {
      if (way != Way::plain && way != (a == "--trace" ? Way::trace : Way::debug)) {
        usage();
        return c.answered(2);
      }
      way = a == "--trace" ? Way::trace : Way::debug;
      continue;
    }
    if (a == "--") {  // the file's name comes next, whatever it looks like
      if (i + 1 < argc && file.empty()) file = argv[++i];
      else {
        usage();
        return c.answered(2);
      }
      continue;
    }
    std::optional<long> value;
    if ((value = limit_option(memory_limit, argc, argv, i))) {
      if (*value < 0) return c.answered(2);
      options.memory_budget = static_cast<std::size_t>(
          std::min(static_cast<std::uint64_t>(*value) << 20, std::uint64_t{tola::tcode::max_memory_budget}));
      continue;
    }
    if ((value = limit_option(time_limit, argc, argv, i))) {
      if (*value < 0) return c.answered(2);
      c.seconds = *value;
      continue;
    }
    if ((value = limit_option(output_limit, argc, argv, i))) {
      if (*value < 0) return c.answered(2);
      c.output_kb = *value;
      continue;
    }
    if ((value = limit_option(file_size_limit, argc, argv, i))) {
      if (*value < 0) return c.answered(2);
      c.file_kb = *value;
      continue;
    }
    if (a.size() > 3 && (a[0] == '/' || a[0] == '-') && (a[1] == 'F' || a[1] == 'f') && a[2] == ':') {
      try {
        int n = std::stoi(a.substr(3));
        if (n < 1 || n > 255) throw std::out_of_range("files");
        options.max_files = n;
      } catch (const std::exception&) {
        say(std::string("tcode: numero di file non valido: ") + a + "\n");
        return c.answered(2);
      }
    } else if (file.empty()) {
      file = a;
    } else {
      usage();
      return c.answered(2);
    }
  }
  if (file.empty()) {
    usage();
    return c.answered(2);
  }
  return c;
}

// The terminal's console, or the stream's with the output limit; null (said on stderr)
// where the terminal cannot be had.
std::unique_ptr<tola::Console> make_console(bool terminal, long output_kb) {
  if (terminal) {
    try {
      return tola::make_terminal_console();
    } catch (const std::exception& e) {
      say(std::string(e.what()) + "\n");
      return nullptr;
    }
  }
  auto stream = std::make_unique<tola::StreamConsole>();
  if (output_kb > 0) stream->limit_output(static_cast<std::uint64_t>(output_kb) * 1024);
  stream->screen().keep_cursor_only();  // no one sees the cells, only POS and CSRLIN
  return stream;
}

// The hook of a traced or debugged run, none for a plain one; debugger is set where the
// hook is the debugger.
std::unique_ptr<tola::tcode::RunHook> make_hook(Way way, tola::Console& console, const std::string& path,
                                               tola::tcode::Debugger*& debugger) {
  if (way == Way::trace) {
    // the trace gathers its lines: a loop of many turns writes them in large pieces
    static char trace_buffer[1 << 16];
    std::setvbuf(stderr, trace_buffer, _IOFBF, sizeof trace_buffer);
    return std::make_unique<tola::tcode::Trace>(path, [](const std::string& line) {
      std::fputs(line.c_str(), stderr);
      std::fputc('\n', stderr);
    });
  }
  if (way == Way::debug) {
    auto d = std::make_unique<tola::tcode::Debugger>(console, path);
    debugger = d.get();
    return d;
  }
  return nullptr;
}

}  // namespace

namespace {

// The last screen of a run on the terminal stays until a key is pressed.
void keep_last_screen(tola::Console& console) {
  using namespace tola;
  using namespace tola::tcode;
  tola::Screen& s = console.screen();
  s.locate(screen_rows, 1);
  s.set_colour(0, 7);
  console.write(std::string("Premi un tasto per tornare ...") + std::string(50, ' '));
  waiting_for_console = 1;
  if (!stop_signal) console.wait_key();  // a stop from now on ends the process at once
  waiting_for_console = 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tola;
  using namespace tola::tcode;
  hold_closed_standard_streams();
  CommandLine command = parse_command_line(argc, argv);
  if (command.exit_status) return *command.exit_status;
  const std::string& file = command.file;
  Options& options = command.options;
  const Way way = command.way;
  const long seconds = command.seconds;
  // tola's menus set this for the programs they start (app/main.cpp)
  const char* menus_env = std::getenv("TOLA_FROM_MENUS");
  const bool from_menus = menus_env && std::string(menus_env) == "1";
  std::unique_ptr<Program> program;
  std::string path = resolve_name(file);
  // a program's text takes some times its size once loaded: one larger than the memory
  // budget is no program to run
  if (file_size_or_zero(path) > options.memory_budget) {
    say(std::string("tcode: ") + file + ": programma troppo grande per la memoria (--memory)\n");
    return 2;
  }
  try {
    program = load_program_file(path);
  } catch (const Failure& f) {
    // what happened: a missing file, a folder, a file that cannot be read
    const std::string reason = f.code() == code::file_not_found && f.reason().empty()
                                   ? std::string("file non trovato")
                                   : failure_reason(f.code(), {}, f.reason());
    say(std::string("tcode: ") + file + ": " + cp437_to_utf8(reason) + " (errore " + std::to_string(f.code()) + ")\n");
    return 2;
  } catch (const NotTCode& e) {
    say(std::string("tcode: ") + file + " non è un programma T-Code (" + e.what() + ")\n");
    return 2;
  }
  if (command.confine) {
    const std::size_t slash = path.find_last_of('/');
    options.confine_root = real_directory(slash == std::string::npos ? "." : path.substr(0, slash + 1));
    if (options.confine_root.empty()) {
      say(std::string("tcode: la cartella del programma non si trova: ") + file + "\n");
      return 2;
    }
  }
  // past a file-size limit (ulimit -f, --file-size) a write fails with error 61, disk
  // full, instead of the signal ending the program with its files unwritten
  ignore_file_size_signal();
  // the size of the program's own files (not of a standard output sent to a file, which
  // --output bounds)
  RecordFile::limit_size(static_cast<std::uint64_t>(command.file_kb) * 1024);
  catch_broken_pipe();
#ifndef __EMSCRIPTEN__
  const bool terminal = isatty(STDOUT_FILENO) && isatty(STDIN_FILENO);
#else
  const bool terminal = false;  // under node its standard streams only look like terminals
#endif
  std::unique_ptr<Console> console = make_console(terminal, command.output_kb);
  if (!console) return 2;
  if (way == Way::debug && !console->interactive()) {
    console.reset();
    say("tcode: --debug vuole un terminale (lo standard input e output)\n");
    return 2;
  }
  install_stop_signals();  // after the terminal's own handlers, which it calls
  start_time_limit(seconds, !terminal);
  Debugger* debugger = nullptr;
  const std::unique_ptr<RunHook> hook = make_hook(way, *console, path, debugger);
  options.hook = hook.get();
  int status = 0;
  std::optional<Interpreter::RunError> run_error;
  std::int32_t time_line = 0;
  try {
    Interpreter interpreter(*console, options);
    status = interpreter.run(std::move(program));  // its files are closed when it returns
    stop_time_limit();
    run_error = interpreter.run_error();
    time_line = interpreter.last_line();
    if (!interpreter.chained_file().empty()) path = interpreter.chained_file();  // errors name the program that ran
    if (debugger) {
      // the debugger says how the run ended and waits for its key, unless Esc ended it
      if (!debugger->stopped() && !stop_signal)
        debugger->run_ended(interpreter, run_error ? utf8_to_cp437(run_error_text(path, *run_error)) : std::string());
    } else if (console->interactive() && !stop_signal) {
      if (run_error) show_run_error(*console, run_error_text(path, *run_error));
      keep_last_screen(*console);
    }
    console->flush();  // output that cannot be written is said, and the status tells it
  } catch (const std::bad_alloc&) {
    console.reset();
    say("tcode: memoria insufficiente\n");
    return 1;
  } catch (const OutputLimitReached& e) {
    console.reset();
    say(std::string("tcode: ") + file + ": " + e.what() + ": programma fermato\n");
    return status::output_full;
  } catch (const std::exception& e) {
    console.reset();
    say(std::string("tcode: ") + e.what() + "\n");
    std::fflush(stderr);
    end_by_stop_signal();  // an output cut short by the stop: the stop is how it ended
    return 1;
  }
  const bool shown_on_screen = terminal && run_error && !stop_signal;
  console.reset();
  // After the key the line is said again for whoever ran tcode in a terminal (its screen
  // is gone) or kept its errors; not when tola's menus ran it: it was on the screen
  // until the key, and would only stay behind on the terminal's normal screen.
  if (run_error && !(shown_on_screen && from_menus && isatty(STDERR_FILENO)))
    say(std::string(run_error_text(path, *run_error)) + "\n");
  if (status == status::time_up)
    say(place_text(path, time_line) + ": Tempo scaduto (" + std::to_string(seconds) + " s di CPU" +
        (terminal ? "" : " o " + std::to_string(2 * seconds) + " s di tempo vero") + ")\n");
  std::fflush(stderr);
  end_by_stop_signal();
  return status;
}
