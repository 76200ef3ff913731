// tcode FILE.BAS [/F:n]: runs a T-Code program on the terminal, or as a plain stream
// (output to stdout, input lines from stdin) when standard output is not a terminal.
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
#include "console/line_map.h"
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

constexpr const char* usage_text =
    "Uso: tcode FILE.BAS [/F:n] [--echo] [--confine] [--trace | --debug]\n"
    "                                       esegue un programma T-Code\n"
    "     tcode --help                      questo aiuto\n"
    "     tcode --version                   la versione\n"
    "\n"
    "  /F:n    file aperti insieme (da 1 a 255, 3 se non detto)\n"
    "  --echo  con l'ingresso da un file o da una pipe, ogni riga letta e' scritta\n"
    "          anche in uscita dopo la sua domanda, come appariva sullo schermo\n"
    "  --confine  il programma raggiunge solo i file della sua cartella: nomi\n"
    "          assoluti, \"..\", collegamenti che portano fuori, KILL con * o ? e la\n"
    "          stampante danno l'errore 75 (anche con TOLA_CONFINE=1 nell'ambiente)\n"
    "  --trace  su stderr una riga FILE.T:RIGA per ogni istruzione del sorgente\n"
    "          che l'esecuzione comincia (FILE.BAS:N senza la mappa delle righe)\n"
    "  --debug  esegue il programma passo passo nel debugger (solo sul terminale)\n"
    "\n"
    "Stato di uscita: 0 fine del programma, 1 un errore lo ha fermato (anche\n"
    "dentro il suo gestore degli errori, senza RESUME: dove, su stderr), 2 file\n"
    "mancante, non T-Code o comando errato.\n";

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

// Where a run-time error happened, in the student's terms (UTF-8): the source file and
// line from the program's line map when it has one that matches it, else the T-Code file
// and line, then the error's number and text.
std::string run_error_text(const std::string& path, const tola::tcode::Interpreter::RunError& e) {
  using namespace tola;
  std::string where = path + ":" + std::to_string(e.line);
  try {
    if (auto map = read_line_map(resolve_name(line_map_name(path)), read_whole_file(path))) {
      const auto found = map->find(e.line);
      if (found != map->end()) where = found->second.file + ":" + std::to_string(found->second.line);
    }
  } catch (const Failure&) {
  }
  return where + ": errore di esecuzione " + std::to_string(e.code) + ": " +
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

// Ends the process by the signal that stopped the program, once everything is closed.
void end_by_stop_signal() {
  const int sig = tola::tcode::stop_signal;
  if (!sig) return;
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tola;
  using namespace tola::tcode;
  hold_closed_standard_streams();
  std::string file;
  Options options;
  enum class Way { plain, trace, debug } way = Way::plain;
  // a grader confines every program the shell's eXecute starts by the environment
  const char* confine_env = std::getenv("TOLA_CONFINE");
  bool confine = confine_env && *confine_env && std::string(confine_env) != "0";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(usage_text, stdout);
      return written();
    }
    if (a == "--version") {
      std::fputs("tcode " TOLA_VERSION "\n", stdout);
      return written();
    }
    if (a == "--echo") {
      options.echo_input = true;
      continue;
    }
    if (a == "--confine") {
      confine = true;
      continue;
    }
    if (a == "--trace" || a == "--debug") {
      if (way != Way::plain && way != (a == "--trace" ? Way::trace : Way::debug)) {
        usage();
        return 2;
      }
      way = a == "--trace" ? Way::trace : Way::debug;
      continue;
    }
    if (a.size() > 3 && (a[0] == '/' || a[0] == '-') && (a[1] == 'F' || a[1] == 'f') && a[2] == ':') {
      try {
        int n = std::stoi(a.substr(3));
        if (n < 1 || n > 255) throw std::out_of_range("files");
        options.max_files = n;
      } catch (const std::exception&) {
        say(std::string("tcode: numero di file non valido: ") + a + "\n");
        return 2;
      }
    } else if (file.empty()) {
      file = a;
    } else {
      usage();
      return 2;
    }
  }
  if (file.empty()) {
    usage();
    return 2;
  }
  std::unique_ptr<Program> program;
  std::string path = resolve_name(file);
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
  if (confine) {
    const std::size_t slash = path.find_last_of('/');
    options.confine_root = real_directory(slash == std::string::npos ? "." : path.substr(0, slash + 1));
    if (options.confine_root.empty()) {
      say(std::string("tcode: la cartella del programma non si trova: ") + file + "\n");
      return 2;
    }
  }
  // past a file-size limit (ulimit -f) a write fails with error 61, disk full, instead
  // of the signal ending the program with its files unwritten
  ignore_file_size_signal();
  std::unique_ptr<Console> console;
#ifndef __EMSCRIPTEN__
  bool terminal = isatty(STDOUT_FILENO) && isatty(STDIN_FILENO);
#else
  bool terminal = false;  // under node its standard streams only look like terminals
#endif
  if (terminal) {
    try {
      console = make_terminal_console();
    } catch (const std::exception& e) {
      say(std::string(e.what()) + "\n");
      return 2;
    }
  } else {
    console = std::make_unique<StreamConsole>();
    console->screen().keep_cursor_only();  // no one sees the cells, only POS and CSRLIN
  }
  if (way == Way::debug && !console->interactive()) {
    console.reset();
    say("tcode: --debug vuole un terminale (lo standard input e output)\n");
    return 2;
  }
  install_stop_signals();  // after the terminal's own handlers, which it calls
  // The trace gathers its lines: a loop of many turns writes them in large pieces.
  std::unique_ptr<RunHook> hook;
  if (way == Way::trace) {
    static char trace_buffer[1 << 16];
    std::setvbuf(stderr, trace_buffer, _IOFBF, sizeof trace_buffer);
    hook = std::make_unique<Trace>(path, [](const std::string& line) {
      std::fputs(line.c_str(), stderr);
      std::fputc('\n', stderr);
    });
  }
  Debugger* debugger = nullptr;
  if (way == Way::debug) {
    auto d = std::make_unique<Debugger>(*console, path);
    debugger = d.get();
    hook = std::move(d);
  }
  options.hook = hook.get();
  int status = 0;
  std::optional<Interpreter::RunError> run_error;
  try {
    Interpreter interpreter(*console, options);
    status = interpreter.run(std::move(program));  // its files are closed when it returns
    run_error = interpreter.run_error();
    if (debugger) {
      // the debugger says how the run ended and waits for its key, unless Esc ended it
      if (!debugger->stopped() && !stop_signal)
        debugger->run_ended(interpreter, run_error ? utf8_to_cp437(run_error_text(path, *run_error)) : std::string());
    } else if (console->interactive() && !stop_signal) {
      if (run_error) show_run_error(*console, run_error_text(path, *run_error));
      // the last screen stays until a key is pressed
      Screen& s = console->screen();
      s.locate(screen_rows, 1);
      s.set_colour(0, 7);
      console->write(std::string("Premi un tasto per tornare ...") + std::string(50, ' '));
      waiting_for_console = 1;
      if (!stop_signal) console->wait_key();  // a stop from now on ends the process at once
      waiting_for_console = 0;
    }
    console->flush();  // output that cannot be written is said, and the status tells it
  } catch (const std::bad_alloc&) {
    console.reset();
    say("tcode: memoria insufficiente\n");
    return 1;
  } catch (const std::exception& e) {
    console.reset();
    say(std::string("tcode: ") + e.what() + "\n");
    return 1;
  }
  console.reset();
  if (run_error) say(std::string(run_error_text(path, *run_error)) + "\n");
  std::fflush(stderr);
  end_by_stop_signal();
  return status;
}
