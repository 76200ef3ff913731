// The compiler driver: include pass (with the splitting of each line), translation loop, end checks,
// call completion, summary and the T-Code file.
#include <algorithm>
#include <charconv>
#include <limits>
#include <new>

#include "compiler/compiler.h"
#include "compiler/translators.h"
#include "console/confinement.h"
#include "console/devices.h"
#include "console/cp437.h"
#include "console/data_files.h"
#include "console/files.h"
#include "console/line_map.h"
#include "language/source_line.h"
#include "language/splitter.h"
#include "language/utilities.h"
#include "shell/messages.h"

namespace tola {

namespace {

// An include level's file could not be opened (the handler names the file).
struct SourceOpenFailure {
  int code;
  std::string name;
  std::string reason;
};

// Esc during the include pass.
struct IncludeAbandoned {};

// The listing device names a file of the compilation.
struct DeviceRefused {
  std::string file;
};

// Bounds of the expanded source beyond the entries: lines that make no entry
// (comments, blank lines) and its size, so that includes that multiply each other
// cannot fill the disk.
constexpr long max_expanded_lines = 65535;
constexpr long long max_expanded_bytes = 32LL * 1024 * 1024;
constexpr long esc_poll_lines = 64;  // the include pass looks at the keyboard this often
constexpr const char* too_many_lines_reason = "il sorgente con i file inclusi supera 65.535 righe";
constexpr const char* too_large_reason = "il sorgente con i file inclusi supera 32 MB";
constexpr const char* outside_folder_reason = "fuori dalla cartella del sorgente";
constexpr const char* too_many_statements_reason =
    "il programma ha pi\x97 di 2.499 istruzioni, quante il compilatore ne pu\x95 tradurre";

// An output (the T-Code file or its line map) would replace a file the compilation needs.
struct OutputRefused {
  std::string output, file;
};

void check_device(const std::string& device, const std::vector<std::string>& files) {
  if (device.empty()) return;
  if (auto file = device_names_kept_file(device, files)) throw DeviceRefused{*file};
}

// The T-Code file and its line map are written only over a name that no file of the
// compilation has: not its sources, not its tables and catalogue, not its listing, not
// its expanded source, not one another.
void check_outputs(const std::vector<std::string>& outputs, std::vector<std::string> needed,
                   const std::string& listing_device) {
  for (const char* data : {"key.dat", "tavcomp.dat", "tola.msg"}) needed.push_back(data_file_path(data));
  if (!listing_device.empty() && !is_screen_device(listing_device) && !is_printer_device(listing_device))
    needed.push_back(listing_device);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // Nor over a source, an include or a document of the user's; an older T-Code
    // program is what the output replaces.
    if (auto work = device_names_work_file(outputs[i])) {
      const std::string& w = *work;
      const bool tcode = w.size() >= 4 && (w.ends_with(".BAS") || w.ends_with(".bas") || w.ends_with(".Bas"));
      if (!tcode) throw OutputRefused{outputs[i], w};
    }
    for (const std::string& file : needed)
      if (same_file(outputs[i], file)) throw OutputRefused{outputs[i], file};
    for (std::size_t j = 0; j < outputs.size(); ++j)
      if (j != i && same_file(outputs[i], outputs[j])) throw OutputRefused{outputs[i], outputs[j]};
  }
}

}  // namespace

void Compiler::include_pass(const std::string& source_path) {
  include_level = 0;
  include_names[0] = source_path;
  TextWriter& temp = *expanded_source;
  const std::size_t slash = source_path.find_last_of('/');
  const std::string source_dir = slash == std::string::npos ? std::string() : source_path.substr(0, slash);
  // Each line written to the expanded source is cut into its entries at once (the splitting of the
  // expanded source, one line after the other): past the entry table the pass stops
  // with failure 9 there, and no line is cut twice.
  PieceTable pieces([this](int i) -> std::string& { return entries[i]; }, max_entries + 1, entry_count);
  long lines = 0;
  long long bytes = 0;
  // Reads one level; each level keeps its own file open while the deeper ones are read.
  const std::function<void()> read_level = [&] {
    const std::string& name = include_names[include_level];
    std::unique_ptr<TextReader> reader;
    try {
      // An include's name is text of the source (CP437): the file on disk has its UTF-8
      // name, or the bytes as they stand (an old name); the source itself is a path.
      std::string path = include_level == 0 ? name : disk_name(name);
      if (include_level > 0 && !include_root.empty()) {
        path = confined_file(include_root, source_dir, path);
        if (path.empty()) throw SourceOpenFailure{code::path_access_error, name, outside_folder_reason};
      }
      reader = std::make_unique<TextReader>(resolve_name(path));
    } catch (const Failure& f) {
      throw SourceOpenFailure{f.code(), name, failure_reason(f.code(), {}, f.reason())};
    }
    // A file of no lines fails with the read past its end; the chosen source itself
    // counts as an empty program instead (which the first-entry check reports).
    if (include_level == 0 && reader->eof()) {
      --include_level;
      return;
    }
    const int origin = note_origin_file(name);
    int line_number = 0;
    std::vector<MissingChar> missing;
    do {
      const std::string line = read_source_line(*reader, missing);
      ++line_number;
      // A text file holds no NUL byte: this is a program, an image, an archive.
      if (line.find('\0') != std::string::npos) fail(code::bad_file_mode, name, FailureContext::reading_file, reason_not_text);
      if (++lines > max_expanded_lines) fail(code::table_bound, name, FailureContext::none, too_many_lines_reason);
      if (lines % esc_poll_lines == 0 && hooks && hooks->abandon_requested()) throw IncludeAbandoned{};
      if (line.starts_with("!$I=") && include_level < max_include_level) {
        for (const MissingChar& m : missing)
          missing_chars.push_back({std::max(1, entry_count), line, static_cast<int>(m.column), m, {name, line_number}});
        ++include_level;
        include_names[include_level] = substring_between(line, 6, static_cast<long>(line.size()) - 1);
        read_level();
      } else {
        bytes += static_cast<long long>(line.size()) + 2;
        if (bytes > max_expanded_bytes) fail(code::table_bound, name, FailureContext::none, too_large_reason);
        temp.write_line(line);
        note_temp_line(origin, line_number);
        const int first_new = entry_count + 1;
        if (missing.empty()) split_statements(line, SplitMode::directive, pieces);
        else split_line_with_missing(line, missing, pieces, {name, line_number});
        note_new_entries(first_new, static_cast<int>(temp_origins.size()));
      }
    } while (!reader->eof());
    --include_level;
  };
  read_level();
  include_level = 0;
  temp.close();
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
  for (const std::string& file : origin_files)
    if (same_file(output, file)) fail(code::file_already_exists, output);
}

LineMap Compiler::line_map() const {
  LineMap map;
  for (int i = 1; i <= entry_count; ++i) {
    if (!line_written(i)) continue;
    SourceOrigin o = origin_of_entry(i);
    if (o.file.empty()) continue;
    // The chosen source is named as on disk; an include as the source text names it.
    if (o.file != origin_files.front()) o.file = cp437_to_utf8(o.file);
    map[i] = {o.file, o.line};
  }
  return map;
}

SourceOrigin Compiler::origin_of_entry(int i) const {
  if (i < 1 || i >= static_cast<int>(entry_start_line.size())) return {};
  const int line = entry_start_line[static_cast<std::size_t>(i)];
  if (line < 1 || line > static_cast<int>(temp_origins.size())) return {};
  const TempOrigin& o = temp_origins[static_cast<std::size_t>(line) - 1];
  return {origin_files[static_cast<std::size_t>(o.file)], o.line};
}

bool Compiler::translate() {
  source_entries.assign(1, std::string());
  for (int i = 1; i <= entry_count; ++i) source_entries.push_back(entries[i]);
  try {
    if (entry_text(1).substr(0, 8) != "PROGRAM ") {
      current_text = entry_text(1);
      entry_index = 1;
      error_column = 1;
      fatal_end();
    }
    entry_index = 1;
    for (;;) {
      report_missing_chars_up_to(entry_index);
      dispatch();
      if (hooks && hooks->abandon_requested()) return false;
      if (hooks) hooks->show_progress(entry_index);
      ++entry_index;
      if (entry_index > entry_count) break;
    }
    report_missing_chars_up_to(std::numeric_limits<int>::max());
    if (!main_seen || main_open) fatal_end();
    finish_statements(*this);
    complete_calls();
  } catch (const FatalEnd&) {
    ended = true;
    report_missing_chars_up_to(std::numeric_limits<int>::max());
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
  write_listing(summary_line(catalogue, error_count) + "\r\n");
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
  if (begin_text.starts_with("ON ERROR GOTO")) {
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
  result.map_path = line_map_name(result.output_path);
  Compiler c(*input.tables, *input.catalogue);
  c.hooks = input.hooks;
  std::unique_ptr<TextWriter> listing;
  std::unique_ptr<ScratchFile> expanded;
  struct Discard : TextWriter {
    void write(std::string_view) override {}
  } discard;
  auto fill_failure = [&](CompileFailure kind, int code, std::string file, std::string reason = {}) {
    result.failure_reason = std::move(reason);
    result.failure = kind;
    result.failure_code = code;
    result.failure_file = std::move(file);
    result.error_count = c.error_count;
    result.reports = c.reports;
  };
  try {
    // The expanded source is a file of the compiler's own, made fresh in the temporary
    // directory: no file of the user's is ever written or removed for it.
    if (input.expanded_scratch) expanded = std::make_unique<ScratchFile>("tola-espanso");
    c.expanded_source = expanded ? &expanded->writer() : &discard;
    if (input.confine_includes) {
      const std::size_t slash = input.source_path.find_last_of('/');
      c.include_root = real_directory(slash == std::string::npos ? "." : input.source_path.substr(0, slash + 1));
      if (c.include_root.empty()) throw SourceOpenFailure{code::path_not_found, input.source_path, {}};
    }
    // Nothing is opened for writing before the device is known not to name a file of
    // the compilation; the include files are known after the include pass.
    check_device(input.listing_device, {input.source_path, result.output_path, result.map_path});
    check_outputs({result.output_path, result.map_path}, {input.source_path}, input.listing_device);
    c.include_pass(input.source_path);
    check_device(input.listing_device, c.origin_files);
    check_outputs({result.output_path, result.map_path}, c.origin_files, {});
    result.entry_count = c.entry_count;
    if (input.hooks) input.hooks->after_splitting();
    if (input.open_listing) listing = input.open_listing();
    c.listing = listing.get();
    c.listing_width = input.listing_width;
    const bool finished = c.translate();
    result.error_count = c.error_count;
    result.reports = c.reports;
    result.fatal = c.ended;
    if (!finished) {
      result.abandoned = true;
    } else if (!c.ended) {
      if (c.error_count == 0 && input.output_in_memory) {
        // as FileWriter puts the text on disk: UTF-8, every line ended by CR LF
        const std::string text = c.output_text();
        for (std::size_t i = 0; i < text.size();) {
          std::size_t end = text.find("\r\n", i);
          if (end == std::string::npos) end = text.size();
          encode_disk_text(result.tcode_bytes, std::string_view(text).substr(i, end - i), false);
          if (end < text.size()) result.tcode_bytes += "\r\n";
          i = end + 2;
        }
        result.map_bytes = line_map_text(c.program_map(), result.tcode_bytes);
        result.output_written = true;
      } else if (c.error_count == 0) {
        c.check_output_is_no_source(result.output_path);
        FileWriter out(result.output_path, FileWriter::Mode::create, true);
        out.write(c.output_text());
        out.close();
        // The map names the program it belongs to by a hash of its bytes on disk, so a
        // map left from another version of the program is never used.
        if (may_write_line_map(result.map_path))
          write_file_atomically(result.map_path,
                                line_map_text(c.program_map(), read_whole_file(result.output_path)));
        result.output_written = true;
      }
      c.write_summary();
    }
    if (listing) listing->close();
    c.listing = nullptr;
  } catch (const SourceOpenFailure& f) {
    fill_failure(CompileFailure::source_open, f.code, f.name, f.reason);
  } catch (const IncludeAbandoned&) {
    result.abandoned = true;
  } catch (const DeviceRefused& d) {
    fill_failure(CompileFailure::device_refused, 0, d.file);
  } catch (const OutputRefused& o) {
    fill_failure(CompileFailure::output_refused, code::file_already_exists, o.file);
    result.refused_output = o.output;
  } catch (const Failure& f) {
    // The entry table holds 2,499 statements with the lines the compiler adds.
    const bool too_many = f.code() == code::table_bound && f.reason().empty() && c.entry_count >= max_entries;
    fill_failure(CompileFailure::other, f.code(), f.file(), too_many ? too_many_statements_reason : failure_reason(f));
  } catch (const std::bad_alloc&) {
    fill_failure(CompileFailure::other, code::out_of_memory, {}, failure_reason(code::out_of_memory));
  }
  c.listing = nullptr;
  listing.reset();
  return result;  // the expanded source goes with `expanded`
}

}  // namespace tola
