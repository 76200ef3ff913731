#include "shell/shell.h"

#include <memory>

#include "console/devices.h"
#include "console/failure.h"
#include "console/files.h"
#include "shell/utilities.h"

namespace tola {

namespace {

// A file name handed to another program as its own argument: a name that begins
// with "-" would be read as an option, so it is given as "./name".
std::string file_argument(const std::string& name) {
  return !name.empty() && name.front() == '-' ? "./" + name : name;
}

}  // namespace

Shell::Shell(Console& console, ProgramServices programs)
    : console_(console), session_(console), programs_(std::move(programs)), menus_(session_, selection_) {}

ToolChoice Shell::run() {
  show_problems();
  for (;;) {
    try {
      if (auto tool = pass()) return *tool;
    } catch (const Failure&) {
      error_handler();
    } catch (const std::exception&) {
      error_handler();
    }
  }
}

void Shell::show_problems() {
  if (session_.problems().empty()) return;
  menus_.draw_frame();
  for (const std::string& problem : session_.problems()) report(problem);
}

void Shell::error_handler() {
  session_.show_line(24, session_.message(8));
  session_.key_wait();
}

void Shell::report(const std::string& text) {
  session_.show_line(24, text);
  session_.key_wait();
}

std::optional<ToolChoice> Shell::pass() { return execute(menus_.menu_step()); }

std::optional<ToolChoice> Shell::execute(std::string_view command_line) {
  const CommandWords words = split_command_line(command_line);
  const std::string& command = words[0];
  // Names are typed in CP437; the files have their names on disk.
  const std::string first = disk_name(words[1]);
  const std::string second = disk_name(words[2]);

  if (command == "dir") {
    directory(first.empty() ? "*.*" : first);
  } else if (command == "del") {
    if (first.empty())
      session_.missing_parameter();
    else
      delete_files(first);
  } else if (command == "type") {
    listing_copy(first, "SCRN:");
  } else if (command == "print") {
    listing_copy(first, "LPT1:");
  } else if (command == "compil") {
    return ToolChoice::compiler;
  } else if (command == "xref") {
    return ToolChoice::xref;
  } else if (command == "format") {
    return ToolChoice::formatter;
  } else if (command == "rir") {
    return ToolChoice::rir;
  } else if (command == "help" || command == "colors") {
    // The help viewer and the colour set-up return to the menus.
  } else if (command == "exit") {
    console_.screen().clear();
    return ToolChoice::exit;
  } else if (command == "edit") {
    edit(first);
  } else if (command == "ren") {
    if (first.empty() || second.empty())
      session_.missing_parameter();
    else
      rename_file(first, second);
  } else {
    run_tcode_program(command);
  }
  return std::nullopt;
}

void Shell::directory(const std::string& pattern) {
  console_.screen().clear();
  for (const std::string& line : directory_listing(pattern)) console_.write_line(line);
  session_.key_wait();
}

void Shell::listing_copy(const std::string& name, const std::string& device) {
  if (name.empty()) {
    session_.missing_parameter();
    session_.key_wait();
    return;
  }
  console_.screen().clear();
  {
    TextReader in(name);
    std::unique_ptr<TextWriter> out = open_output(console_, device);
    std::string ch(1, ' ');
    while (!in.eof()) {
      const int c = in.read_char();
      if (c != 10) {
        ch[0] = static_cast<char>(c);
        out->write(ch);
      }
      if (auto k = console_.poll_key(); k && k->is(key::esc)) break;
    }
    out->close();
  }
  session_.key_wait();
}

void Shell::edit(const std::string& name) {
  std::optional<std::string> editor = programs_.editor();
  if (editor) {
    std::vector<std::string> argv{*editor};
    if (!name.empty()) argv.push_back(file_argument(resolve_name(name)));
    if (programs_.run(console_, argv).started) return;
  }
  report(no_editor);
}

void Shell::run_tcode_program(const std::string& word) {
  std::string name = disk_name(tcode_file_name(word));
  { TextReader check(name); }  // a missing program goes to the error handler
  name = resolve_name(name);
  console_.screen().clear();
  console_.write_line(loading_tcode);
  std::optional<std::string> tcode = programs_.tcode();
  if (tcode && programs_.run(console_, {*tcode, file_argument(name), "/F:10"}).started) return;
  report(no_tcode);
}

}  // namespace tola
