#include "shell/shell.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "console/devices.h"
#include "console/failure.h"
#include "console/files.h"
#include "language/utilities.h"
#include "shell/help_viewer.h"
#include "shell/messages.h"

namespace tola {

namespace {

// A file name handed to another program as its own argument. A relative name goes as
// "./name", so that no program can take it for an option ("-x") or a command (an
// editor runs "+cmd"); an absolute name begins with "/" and goes as it is.
std::string file_argument(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.starts_with("./")) return name;
  return "./" + name;
}

}  // namespace

bool editor_takes_line(const std::string& editor) {
  // The program's own name: the first word, its last path component, and for a link
  // (Debian's "editor" is one to the editor chosen) the name of the program it reaches.
  const std::size_t end = editor.find_first_of(" \t");
  std::string program = editor.substr(0, end);
  std::error_code ec;
  if (program.find('/') != std::string::npos) {
    const std::filesystem::path real = std::filesystem::canonical(program, ec);
    if (!ec) program = real.string();
  } else if (auto found = find_on_path(program)) {
    const std::filesystem::path real = std::filesystem::canonical(*found, ec);
    if (!ec) program = real.string();
  }
  if (const std::size_t slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
  // Editors that open a file at a line another way, or not at all.
  static constexpr std::string_view without_line[] = {"code", "codium", "code-oss", "subl", "sublime_text",
                                                      "kate", "atom", "ed", "red", "xdg-open"};
  return std::find(std::begin(without_line), std::end(without_line), program) == std::end(without_line);
}

Shell::Shell(Console& console, ProgramServices programs, const LastCompile* last)
    : console_(console),
      session_(console),
      programs_(std::move(programs)),
      last_(last),
      menus_(session_, selection_, last) {}

ToolChoice Shell::run(std::vector<std::string>* shown) {
  show_problems(shown);
  for (;;) {
    try {
      if (auto tool = pass()) return *tool;
    } catch (const Failure& f) {
      error_handler(failure_reason(f));
    } catch (const std::exception&) {
      error_handler();
    }
  }
}

void Shell::show_problems(std::vector<std::string>* shown) {
  std::vector<std::string> fresh;
  for (const std::string& problem : session_.problems())
    if (!shown || std::find(shown->begin(), shown->end(), problem) == shown->end()) fresh.push_back(problem);
  if (fresh.empty()) return;
  menus_.draw_frame();
  for (const std::string& problem : fresh) report(problem);
  if (shown) shown->insert(shown->end(), fresh.begin(), fresh.end());
}

void Shell::error_handler(const std::string& reason) { report(session_.message(msg::shell_error), reason); }

// The reason stays clear of the key wait's " T " at column 77.
void Shell::report(const std::string& text, const std::string& reason) {
  session_.show_line(24, text);
  if (!reason.empty()) session_.show_line(25, " " + reason.substr(0, 74));
  session_.key_wait();
}

std::optional<ToolChoice> Shell::pass() {
  const std::string line = menus_.menu_step();
  stepped_run_ = menus_.stepped_run();
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{stepped_run_};
  return execute(line);
}

// The commands of the loop, compared exactly and with case with the first word, in
// this order; any other first word runs a T-Code program. To add a command, write its
// member function and put its row here.
const Shell::Command Shell::commands[] = {
    {"dir", &Shell::command_dir},
    {"del", &Shell::command_del},
    {"type", &Shell::command_type},
    {"print", &Shell::command_print},
    {"compil", &Shell::command_tool<ToolChoice::compiler>},
    {"xref", &Shell::command_tool<ToolChoice::xref>},
    {"format", &Shell::command_tool<ToolChoice::formatter>},
    {"rir", &Shell::command_tool<ToolChoice::rir>},
    {"help", &Shell::command_help},
    {"colors", &Shell::command_colours},
    {"exit", &Shell::command_exit},
    {"edit", &Shell::command_edit},
    {"ren", &Shell::command_ren},
};

std::optional<ToolChoice> Shell::execute(std::string_view command_line) {
  const CommandWords words = split_command_line(command_line);
  // Names are typed in CP437; the files have their names on disk.
  const Parameters parameters{disk_name(words[1]), disk_name(words[2])};
  for (const Command& command : commands)
    if (words[0] == command.word) return (this->*command.run)(parameters);
  run_tcode_program(words[0], stepped_run_);
  return std::nullopt;
}

std::optional<ToolChoice> Shell::command_dir(const Parameters& p) {
  directory(p.first.empty() ? "*.*" : p.first);
  return std::nullopt;
}

std::optional<ToolChoice> Shell::command_del(const Parameters& p) {
  if (p.first.empty())
    session_.missing_parameter();
  else
    delete_files(p.first);
  return std::nullopt;
}

std::optional<ToolChoice> Shell::command_type(const Parameters& p) {
  listing_copy(p.first, "SCRN:");
  return std::nullopt;
}

std::optional<ToolChoice> Shell::command_print(const Parameters& p) {
  listing_copy(p.first, "LPT1:");
  return std::nullopt;
}

std::optional<ToolChoice> Shell::command_help(const Parameters&) {
  show_help(session_);
  return std::nullopt;
}

std::optional<ToolChoice> Shell::command_colours(const Parameters&) {
  colour_setup(session_, new_colours_);  // the menus of the next pass show a saved choice
  return std::nullopt;
}

std::optional<ToolChoice> Shell::command_exit(const Parameters&) {
  console_.screen().clear();
  return ToolChoice::exit;
}

std::optional<ToolChoice> Shell::command_edit(const Parameters& p) {
  edit(p.first);
  return std::nullopt;
}

std::optional<ToolChoice> Shell::command_ren(const Parameters& p) {
  if (p.first.empty() || p.second.empty())
    session_.missing_parameter();
  else
    rename_file(p.first, p.second);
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
    // The text goes to the device a line at a time, and the keyboard is looked at after
    // each line (and every 4096 characters of a longer one): Esc stops the listing at
    // once, and a long file lists at the speed of the terminal, not of one key poll per
    // character.
    constexpr std::size_t look_every = 4096;
    std::string chunk;
    while (!in.eof()) {
      const int c = in.read_char();
      if (c != 10) chunk.push_back(static_cast<char>(c));
      if (c != 13 && chunk.size() < look_every && !in.eof()) continue;
      out->write(chunk);
      chunk.clear();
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
    if (!name.empty()) {
      const std::string file = resolve_name(name);
      // The file of the last compilation's first error opens at that error's line.
      if (last_ && last_->outcome == LastCompile::Outcome::errors && last_->error_line > 0 &&
          same_file(file, last_->error_file) && editor_takes_line(*editor))
        argv.push_back("+" + std::to_string(last_->error_line));
      argv.push_back(file_argument(file));
    }
    if (programs_.run(console_, argv).started) return;
  }
  report(no_editor, no_editor_reason);
}

void Shell::run_tcode_program(const std::string& word, bool stepped) {
  std::string name = disk_name(tcode_file_name(word));
  { TextReader check(name); }  // a missing program goes to the error handler
  name = resolve_name(name);
  console_.screen().clear();
  console_.write_line(loading_tcode);
  std::optional<std::string> tcode = programs_.tcode();
  if (tcode) {
    std::vector<std::string> argv{*tcode};
    if (stepped) argv.push_back("--debug");
    argv.insert(argv.end(), {file_argument(name), "/F:10"});
    if (programs_.run(console_, argv).started) return;
  }
  report(no_tcode, no_tcode_reason);
}

}  // namespace tola
