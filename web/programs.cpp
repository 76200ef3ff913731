#include "web/programs.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "console/failure.h"
#include "console/files.h"
#include "tcode/debugger.h"
#include "tcode/interpreter.h"
#include "tcode/loader.h"

// The page's editor (web/worker.js): returns when the user leaves it. It opens at line
// (0: the top) with the error lines (numbers separated by commas) marked.
EM_JS(void, tola_web_edit, (const char* path, int line, const char* error_lines),
      { self.tolaWorker.edit(UTF8ToString(path), line, UTF8ToString(error_lines)); });

namespace tola::web {
namespace {

constexpr int default_files = 3;

// The program's file: the first argument that is no option (F8 in eXecute's box puts
// "--debug" before it).
std::string program_argument(const std::vector<std::string>& argv) {
  for (std::size_t i = 1; i < argv.size(); ++i)
    if (argv[i] != "--debug") return argv[i];
  return {};
}

bool debug_option(const std::vector<std::string>& argv) {
  for (std::size_t i = 1; i < argv.size(); ++i)
    if (argv[i] == "--debug") return true;
  return false;
}

// "/F:n" as tcode takes it; anything else leaves the default.
int files_option(const std::vector<std::string>& argv) {
  for (std::size_t i = 2; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a.size() > 3 && (a[0] == '/' || a[0] == '-') && (a[1] == 'F' || a[1] == 'f') && a[2] == ':') {
      try {
        const int n = std::stoi(a.substr(3));
        if (n >= 1 && n <= 255) return n;
      } catch (const std::exception&) {
      }
    }
  }
  return default_files;
}

// The last screen stays until a key is pressed (row 25, as tcode shows it).
void wait_to_return(Console& console) {
  Screen& s = console.screen();
  s.locate(screen_rows, 1);
  s.set_colour(0, 7);
  console.write(std::string("Premi un tasto per tornare ...") + std::string(50, ' '));
  console.wait_key();
}

}  // namespace

int run_tcode(Console& console, const std::string& path, int max_files, bool debug) {
  Screen& s = console.screen();
  const ScreenImage before = s.save();
  const int row = s.row(), col = s.col();
  const unsigned char attr = s.attribute();
  const bool cursor = s.cursor_visible();
  s.set_attribute_byte(7);
  s.clear();
  s.show_cursor(true);
  int status = 0;
  bool ended_by_debugger = false;
  try {
    std::unique_ptr<tcode::Program> program;
    try {
      program = tcode::load_program_file(path);
    } catch (const tcode::NotTCode& e) {
      console.write_line("tcode: " + path + " non \x8a un programma T-Code (" + e.what() + ")");
      status = 2;
    }
    if (program) {
      tcode::Options options;
      options.max_files = max_files;
      std::unique_ptr<tcode::Debugger> debugger;
      if (debug) {
        debugger = std::make_unique<tcode::Debugger>(console, path);
        options.hook = debugger.get();
      }
      tcode::Interpreter interpreter(console, options);
      status = interpreter.run(std::move(program));  // its files are closed when it returns
      if (debugger) {
        // the debugger says how the run ended and waits for its key, unless Esc ended it
        if (!debugger->stopped()) debugger->run_ended(interpreter, {});
        ended_by_debugger = true;
      }
    }
  } catch (const std::bad_alloc&) {
    console.write_line("tcode: memoria insufficiente");
    status = 1;
  } catch (const Failure& f) {
    console.write_line(std::string("tcode: ") + f.what());
    status = 2;
  }
  if (!ended_by_debugger) wait_to_return(console);
  s.restore(before);
  s.locate(row, col);
  s.set_attribute_byte(attr);
  s.show_cursor(cursor);
  console.resume();
  return status;
}

RunResult run_in_page(Console& console, const std::vector<std::string>& argv, const LastCompile* last) {
  if (argv.empty()) return {};
  if (argv[0] == tcode_name && !program_argument(argv).empty()) {
    console.flush();
    return {true, run_tcode(console, program_argument(argv), files_option(argv), debug_option(argv))};
  }
  if (argv[0] == editor_name) {
    // {"editor", ["+LINE"], [FILE]}, as the shell gives it
    std::size_t at = 1;
    int line = 0;
    if (argv.size() >= 3 && argv[1].size() > 1 && argv[1][0] == '+') {
      line = std::atoi(argv[1].c_str() + 1);
      at = 2;
    }
    const std::string file = at < argv.size() ? argv[at] : std::string();
    std::string marks;
    if (last && last->outcome == LastCompile::Outcome::errors && !file.empty() && same_file(file, last->error_file))
      for (const int l : last->error_lines) marks += (marks.empty() ? "" : ",") + std::to_string(l);
    console.flush();
    tola_web_edit(file.c_str(), line, marks.c_str());
    console.resume();
    return {true, 0};
  }
  return {};
}

ProgramServices program_services(const LastCompile* last) {
  ProgramServices p;
  p.run = [last](Console& console, const std::vector<std::string>& argv) { return run_in_page(console, argv, last); };
  p.tcode = [] { return std::optional<std::string>(tcode_name); };
  p.editor = [] { return std::optional<std::string>(editor_name); };
  return p;
}

}  // namespace tola::web
