// The compiler driver: include pass, splitting pass, translation loop, end checks,
// call completion, summary and the T-Code file.
#include <algorithm>
#include <charconv>
#include <filesystem>

#include "compiler/compiler.h"
#include "compiler/translators.h"
#include "console/files.h"
#include "language/splitter.h"
#include "language/utilities.h"
#include "shell/messages.h"

namespace tola {

namespace {

// An include level's file could not be opened (the handler names the file).
struct SourceOpenFailure {
  int code;
  std::string name;
};

bool begins(std::string_view e, std::string_view prefix) { return e.starts_with(prefix); }

}  // namespace

void Compiler::include_pass(const std::string& source_path) {
  include_level = 0;
  include_names[0] = source_path;
  FileWriter temp(temp_path);
  // Reads one level; each level keeps its own file open while the deeper ones are read.
  const std::function<void()> read_level = [&] {
    const std::string& name = include_names[include_level];
    std::unique_ptr<TextReader> reader;
    try {
      reader = std::make_unique<TextReader>(resolve_name(name));
    } catch (const Failure& f) {
      throw SourceOpenFailure{f.code(), name};
    }
    // A file of no lines fails with the read past its end; the chosen source itself
    // counts as an empty program instead (which the first-entry check reports).
    if (include_level == 0 && reader->eof()) {
      --include_level;
      return;
    }
    const int origin = note_origin_file(name);
    int line_number = 0;
    do {
      const std::string line = reader->read_line();
      ++line_number;
      if (begins(line, "!$I=") && include_level < max_include_level) {
        ++include_level;
        include_names[include_level] = substring_between(line, 6, static_cast<long>(line.size()) - 1);
        read_level();
      } else {
        temp.write_line(line);
        note_temp_line(origin, line_number);
      }
    } while (!reader->eof());
    --include_level;
  };
  read_level();
  include_level = 0;
  temp.close();
}

void Compiler::splitting_pass() {
  TextReader reader(temp_path);
  PieceTable pieces([this](int i) -> std::string& { return entries[i]; }, max_entries + 1, entry_count);
  for (int temp_line = 1; !reader.eof(); ++temp_line) {
    const int first_new = entry_count + 1;
    split_statements(reader.read_line(), SplitMode::directive, pieces);
    note_new_entries(first_new, temp_line);
  }
}

int Compiler::note_origin_file(const std::string& file) {
  origin_files.push_back(file);
  return static_cast<int>(origin_files.size()) - 1;
}

void Compiler::note_temp_line(int file, int line) { temp_origins.push_back({file, line}); }

void Compiler::note_new_entries(int first, int temp_line) {
  if (entry_count < first) return;
  if (static_cast<int>(entry_start_line.size()) <= entry_count) entry_start_line.resize(static_cast<std::size_t>(entry_count) + 1, 0);
  for (int i = first; i <= entry_count; ++i) entry_start_line[static_cast<std::size_t>(i)] = temp_line;
}

// The T-Code file never replaces a file the program was read from (an -o or an include
// naming the same file): failure 58 instead, and the source stays whole.
void Compiler::check_output_is_no_source(const std::string& output) const {
  std::error_code ec;
  if (!std::filesystem::exists(output, ec)) return;
  for (const std::string& file : origin_files)
    if (std::filesystem::equivalent(output, resolve_name(file), ec)) fail(code::file_already_exists, output);
}

SourceOrigin Compiler::origin_of_entry(int i) const {
  if (i < 1 || i >= static_cast<int>(entry_start_line.size())) return {};
  const int line = entry_start_line[static_cast<std::size_t>(i)];
  if (line < 1 || line > static_cast<int>(temp_origins.size())) return {};
  const TempOrigin& o = temp_origins[static_cast<std::size_t>(line) - 1];
  return {origin_files[static_cast<std::size_t>(o.file)], o.line};
}

bool Compiler::translate() {
  try {
    if (entry_text(1).substr(0, 8) != "PROGRAM ") {
      current_text = entry_text(1);
      entry_index = 1;
      error_column = 1;
      fatal_end();
    }
    entry_index = 1;
    for (;;) {
      dispatch();
      if (hooks && hooks->abandon_requested()) return false;
      if (hooks) hooks->show_progress(entry_index);
      ++entry_index;
      if (entry_index > entry_count) break;
    }
    if (!main_seen || main_open) fatal_end();
    finish_statements(*this);
    complete_calls();
    write_summary();
  } catch (const FatalEnd&) {
    ended = true;
  }
  return true;
}

void Compiler::complete_calls() {
  const int saved = entry_index;
  for (const CallFixup& fix : st.call_fixups) {
    if (fix.proc < 1 || fix.proc > max_procedures) continue;
    entry_index = fix.entry;
    replace_text("GOSUB 32767", "GOSUB" + number_text(st.proc_start[static_cast<std::size_t>(fix.proc)] + 1));
  }
  entry_index = saved;
}

void Compiler::write_summary() {
  write_listing("\r\n");
  write_listing(catalogue[msg::summary_heading] + "\r\n");
  write_listing("\r\n");
  if (error_count != 0) write_listing(replace_char_at(catalogue[msg::summary_errors], 20, number_text(error_count)) + "\r\n");
  else write_listing(catalogue[msg::summary_no_errors] + "\r\n");
}

bool Compiler::line_written(int i) const {
  const int procs = std::min(st.proc_count, max_procedures);
  if (procs == 0) return true;
  if (main_begin_line > 0 && i >= main_begin_line) return true;
  int owner = 0, owner_start = -1;
  for (int p = 1; p <= procs; ++p) {
    const int s = st.proc_start[static_cast<std::size_t>(p)];
    if (s <= i && s > owner_start) {
      owner = p;
      owner_start = s;
    }
  }
  if (owner == 0) return true;
  // The exception block is written in every case: the BEGIN line's trap names it,
  // even when it stands after a procedure that is never called.
  if (begins(begin_text, "ON ERROR GOTO")) {
    int handler = 0;
    const std::string_view digits = std::string_view(begin_text).substr(13);
    const auto first = digits.find_first_not_of(' ');
    if (first != std::string_view::npos)
      std::from_chars(digits.data() + first, digits.data() + digits.size(), handler);
    const int exception_entry = handler - 1;
    if (exception_entry > owner_start && exception_entry <= i) return true;
  }
  return st.proc_used[static_cast<std::size_t>(owner)];
}

std::string Compiler::output_text() {
  const int n = entry_count;
  entries[0] = "CLEAR ,,2048:ON ERROR GOTO" + number_text(n + 1);
  entries[n + 1] = "PRINT:PRINT\"[ Runtime error #\"STR$(ERR)\"]\":GOTO" + number_text(n);
  std::string out;
  for (int i = 0; i <= n + 1; ++i) {
    if (!line_written(i)) continue;
    out += std::to_string(i);
    out += entries[i];
    out += "\r\n";
  }
  return out;
}

std::string output_name_for(const std::string& source_path) {
  const std::size_t keep = source_path.size() >= 2 ? source_path.size() - 2 : 0;
  return source_path.substr(0, keep) + ".BAS";
}

CompileResult compile(const CompileInput& input) {
  CompileResult result;
  result.output_path = input.output_path.empty() ? output_name_for(input.source_path) : input.output_path;
  Compiler c(*input.tables, *input.catalogue);
  c.temp_path = input.temp_path;
  c.hooks = input.hooks;
  std::unique_ptr<TextWriter> listing;
  try {
    c.include_pass(input.source_path);
    c.splitting_pass();
    result.entry_count = c.entry_count;
    if (input.hooks) input.hooks->after_splitting();
    if (input.open_listing) listing = input.open_listing();
    c.listing = listing.get();
    c.listing_width = input.listing_width;
    const bool finished = c.translate();
    result.error_count = c.error_count;
    result.reports = c.reports;
    result.fatal = c.ended;
    if (listing) listing->close();
    c.listing = nullptr;
    if (!finished) {
      result.abandoned = true;
    } else if (c.error_count == 0) {
      c.check_output_is_no_source(result.output_path);
      FileWriter out(result.output_path, FileWriter::Mode::create, true);
      out.write(c.output_text());
      out.close();
      result.output_written = true;
    }
    delete_file_if_exists(c.temp_path);
  } catch (const SourceOpenFailure& f) {
    result.failure = CompileFailure::source_open;
    result.failure_code = f.code;
    result.failure_file = f.name;
    result.error_count = c.error_count;
    result.reports = c.reports;
  } catch (const Failure& f) {
    result.failure = CompileFailure::other;
    result.failure_code = f.code();
    result.failure_file = f.file();
    result.error_count = c.error_count;
    result.reports = c.reports;
  }
  return result;
}

}  // namespace tola
