// How the document leaves the editor: the TOLA source for the compiler (F5), the .RIR
// file (F9, F0) and the printout (Shift+F1). None of them changes the document.
#include <algorithm>

#include "console/box.h"
#include "console/devices.h"
#include "console/files.h"
#include "language/utilities.h"
#include "rir/editor.h"
#include "shell/messages.h"

namespace tola::rir {

namespace {

std::string_view trimmed(std::string_view s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string_view{} : s.substr(p);
}

bool holds_phrase_word(std::string_view line) {
  for (int i = 1; i <= 5; ++i)
    if (holds(line, phrase_words[static_cast<std::size_t>(i)])) return true;
  return false;
}

constexpr int page_lines = 57;

}  // namespace

// The source lines of the document: templates' skeletons left out, optional phrases
// that were not filled in completed; omitted counts the lines left out for a phrase word.
std::vector<std::string> Editor::source_lines(int& omitted, std::vector<int>* omitted_lines) const {
  std::vector<std::string> out;
  std::vector<std::string> proc_call_names;  // procedures whose list was left unfilled
  omitted = 0;
  int number = 0;
  for (const std::string& line : doc_.lines) {
    ++number;
    // Comments stay in the document; directives ("!$I=", "!$D", ...) are for the compiler.
    if (holds_slot(line) || (line.starts_with("!") && !line.starts_with("!$"))) continue;
    // a FOR whose STEP was not filled in: the step is left out
    const int step = find_from(line, " STEP "), expression = find_from(line, "espressione");
    if (holds(line, "FOR ") && !holds(line, "var=") && step > 0 && step < expression &&
        line.ends_with(" STEP espressione")) {
      out.push_back(line.substr(0, line.size() - 17));
      continue;
    }
    if (holds(line, "PRINT(lista)")) {
      out.emplace_back("PRINT");
      continue;
    }
    // A procedure header without its list: the name after "PROCEDURE ", wherever the
    // header starts, is kept for its calls. With the table full, the header is left out
    // and counted below like any other unfilled phrase.
    if (holds(line, "PROCEDURE") && holds(line, "(lista)") && !holds(line, "nome") &&
        line.ends_with("(lista)") && static_cast<int>(proc_call_names.size()) < max_proc_call_names) {
      const int p = find_from(line, "PROCEDURE ");
      if (p > 0) {
        proc_call_names.push_back(substring_between(line, p + 10, static_cast<long>(line.size()) - 7));
        out.push_back(line.substr(0, line.size() - 7));
        continue;
      }
    }
    // A call of such a procedure: the line is the name and "(lista)" alone.
    const std::string_view call = trimmed(line);
    const auto name = std::find_if(proc_call_names.begin(), proc_call_names.end(), [&](const std::string& n) {
      return call.size() == n.size() + 7 && call.starts_with(n) && call.ends_with("(lista)");
    });
    if (name != proc_call_names.end()) {
      out.push_back(*name);
      continue;
    }
    if (holds_phrase_word(line)) {
      ++omitted;
      if (omitted_lines) omitted_lines->push_back(number);
      continue;
    }
    out.push_back(line);
  }
  return out;
}

void Editor::prepare_for_compilation() {
  const std::string source = substring_between(doc_name_, 1, static_cast<long>(doc_name_.size()) - 4) + ".T";
  int omitted = 0;
  std::vector<int> omitted_lines;
  const std::vector<std::string> lines = source_lines(omitted, &omitted_lines);
  // Written beside the old source and renamed over it: a failure leaves it whole.
  // In the document's coding, its lines as they were on disk: a character the PC set
  // lacks reaches the compiler, which names it.
  write_in_document_form(doc_, lines, disk_name(source), true);
  if (omitted == 0) {
    message_report(6, source, msg::rir_source_written_name_at);
    return;
  }
  put_text(4, 1, omitted_lines_text(omitted_lines), plain_attribute);  // under the report
  message_report(7, number_text(omitted), msg::rir_lines_left_out_count_at);
}

// Which document lines F5 left out, the first of them by number, on one screen row.
std::string omitted_lines_text(const std::vector<int>& numbers) {
  std::string text = "Righe del documento:";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::string next = (i == 0 ? " " : ", ") + std::to_string(numbers[i]);
    if (text.size() + next.size() + 5 > static_cast<std::size_t>(screen_cols - 1)) {
      text += ", ...";
      break;
    }
    text += next;
  }
  return text;
}

void Editor::save(bool and_end) {
  plain_colour();
  console_.screen().locate(3, 1);
  console_.write_line(replace_char_at(session_.message(msg::rir_saving), msg::rir_saving_name_at, doc_name_));
  // Written beside the old file and renamed over it: a failure leaves the old file
  // whole, and the document in memory is never touched.
  write_document(doc_, disk_name(doc_name_));
  clear_message_area();
  if (and_end) end();
}

void Editor::print_document() {
  const std::unique_ptr<TextWriter> printer = open_output(console_, "LPT1:");
  const ClockReading now = console_.clock();
  std::string name = doc_name_.substr(0, std::min<std::size_t>(doc_name_.size(), 28));
  name.resize(28, ' ');
  printer->write("\f");
  printer->write_line("");
  const int n = doc_.line_count();
  int next = 1;
  for (int page = 1;; ++page) {
    printer->write_line(name + "-- TOLA SYSTEM --" + now.date + "  " + now.time + "  -- page" +
                        number_text(page) + " ");
    printer->write_line(std::string(80, box::double_horizontal));
    printer->write_line("");
    for (int written = 0; next <= n && written < page_lines; ++written) printer->write_line(doc_.line(next++));
    if (next > n) break;
    printer->write_line("");
    printer->write_line("");
  }
  printer->write("\f");
  printer->close();  // hands the printout to the printer; a missing one is reported
}

}  // namespace tola::rir
