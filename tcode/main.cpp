// tcode FILE.BAS [/F:n]: runs a T-Code program on the terminal, or as a plain stream
// (output to stdout, input lines from stdin) when standard output is not a terminal.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "console/failure.h"
#include "console/files.h"
#include "console/stream_console.h"
#include "console/terminal.h"
#include "tcode/errors.h"
#include "tcode/interpreter.h"
#include "tcode/loader.h"

namespace {

void usage() { std::cerr << "Uso: tcode FILE.BAS [/F:n]\n"; }

}  // namespace

int main(int argc, char** argv) {
  using namespace tola;
  using namespace tola::tcode;
  std::string file;
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.size() > 3 && (a[0] == '/' || a[0] == '-') && (a[1] == 'F' || a[1] == 'f') && a[2] == ':') {
      try {
        int n = std::stoi(a.substr(3));
        if (n < 1 || n > 255) throw std::out_of_range("files");
        options.max_files = n;
      } catch (const std::exception&) {
        std::cerr << "tcode: numero di file non valido: " << a << "\n";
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
  } catch (const Failure&) {
    std::cerr << "tcode: file non trovato: " << file << "\n";
    return 2;
  } catch (const NotTCode& e) {
    std::cerr << "tcode: " << file << " non è un programma T-Code (" << e.what() << ")\n";
    return 2;
  }
  std::unique_ptr<Console> console;
  bool terminal = isatty(STDOUT_FILENO) && isatty(STDIN_FILENO);
  if (terminal) {
    try {
      console = make_terminal_console();
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 2;
    }
  } else {
    console = std::make_unique<StreamConsole>();
  }
  int status = 0;
  try {
    Interpreter interpreter(*console, options);
    status = interpreter.run(std::move(program));
    if (console->interactive()) {
      // the last screen stays until a key is pressed
      Screen& s = console->screen();
      s.locate(screen_rows, 1);
      s.set_colour(0, 7);
      console->write(std::string("Premi un tasto per tornare ...") + std::string(50, ' '));
      console->wait_key();
    }
  } catch (const std::exception& e) {
    console.reset();
    std::cerr << "tcode: " << e.what() << "\n";
    return 1;
  }
  console->flush();
  console.reset();
  return status;
}
