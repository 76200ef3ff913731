// The R.I.R. editor: one object per run. It reads its data files, asks for the
// document, shows the editing screen and carries out every key until the user leaves.
// Its one error handler reports a run-time failure with catalogue message 50 and goes
// back to the key loop (or ends the editor when the failure happened at entry).
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/failure.h"
#include "language/tables.h"
#include "rir/document.h"
#include "rir/undo.h"
#include "shell/session.h"

namespace tola::rir {

inline constexpr int window_first_row = 6;
inline constexpr int window_last_row = 23;
inline constexpr int window_rows = window_last_row - window_first_row + 1;  // 18
inline constexpr unsigned char plain_attribute = 7;    // white on black
inline constexpr unsigned char cursor_attribute = 112;  // black on white
inline constexpr int max_proc_call_names = 30;

// The help viewer (shell/help_viewer.h: show_help), given by the program so that the
// editor stands on the shell's session alone and tests can watch the call.
using HelpViewer = std::function<void(Session&)>;

class Editor {
 public:
  // help: the help viewer, called for Shift+F10 (it saves and restores the screen).
  Editor(Session& session, HelpViewer help);
  // The whole run: entry, then the key loop; returns when the editor ends.
  void run();

  // For tests: the state after a run.
  const Document& document() const { return doc_; }
  const std::string& doc_name() const { return doc_name_; }
  int cur_line() const { return cur_line_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  const std::string& template_name() const { return template_name_; }

 private:
  // Entry and end.
  bool enter();  // false: the editor ends at once
  void new_document();
  void end() { ended_ = true; }

  // The screen.
  void draw_screen();
  void draw_key_bar();
  void write_status_line();
  void window_redraw(int first_line, int first_row);
  void show_cursor_cell();
  void hide_cursor_cell();
  void clear_message_area();
  void put_text(int row, int col, std::string_view text, unsigned char attr);
  void plain_colour();

  // The key loop and its keys.
  void key_loop();
  bool act(int code);  // false: a key that is not in the table
  void cursor_up();
  void cursor_down();
  void page_up();
  void page_down();
  void first_line();
  void last_line();
  void search();
  void comment_line();
  void abandon();
  void save(bool and_end);

  // The keys beyond the function keys (rir/control_keys.cpp).
  static bool is_control_key(int code);
  bool act_on_control(int code);  // Ctrl+Q, Ctrl+Z, Ctrl+Y, Ctrl+N
  bool act_recorded(int code);    // act, with the change it makes kept for undo
  void go_to(std::optional<EditorPlace> place);
  void leave_question();
  void next_to_fill();
  void show_capitals_hint();  // on the status line, until it is written again

  // Templates and phrases.
  void expand_template();
  void delete_template();
  void expand_phrase();
  void change_phrase();
  int template_menu(int first, int count, int width);
  void draw_menu(int first, int count, int width);
  int lines_to_delete(int slot_line);
  int pair_check(const std::string& text) const;  // 0 passes, else the failing position
  std::string checked_phrase(std::string text);  // until it passes, through the edit line

  // Output.
  void prepare_for_compilation();
  // omitted_lines, when given, receives the numbers of the lines left out.
  std::vector<std::string> source_lines(int& omitted, std::vector<int>* omitted_lines = nullptr) const;
  void print_document();

  // Shared services.
  std::string edit_line(std::string text, int p);
  // below: a line of its own under the message (what a failure means).
  void message_report(int k, const std::string& insert = {}, int position = 0, const std::string& below = {});
  std::string report_text(int k) const;    // the catalogue text of report k, in its own words
  std::string search_prompt_text() const;  // the search's first prompt
  std::string prompt(int row, std::string_view text);
  std::string typed_line();
  // Message 50 with the code, and on the row below what happened.
  void report_failure(int failure_code, const std::string& reason = {});
  void report_failure(const Failure& f) { report_failure(f.code(), failure_reason(f)); }

  Session& session_;
  Console& console_;
  HelpViewer help_;
  std::array<std::string, menu_item_count + 1> menu_texts_{};
  PairTable pairs_{};
  Document doc_;
  std::string doc_name_;
  int cur_line_ = 1, cursor_row_ = window_first_row, cursor_col_ = 1;
  std::string template_name_;
  int menu_selection_ = 1;
  bool ended_ = false;
  UndoHistory undo_;
  bool hint_shown_ = false;
  bool esc_prefix_ = false;  // an Esc just before: F1, F2, F10 then act as Shift+F1, F2, F10
};

// The tool entry: a fresh editor on a fresh session; returns when the shell is to restart.
void run_rir_tool(Console& console, HelpViewer help);

// F5's list of the lines it left out: "Righe del documento: 1, 4, 9", as many as fit.
std::string omitted_lines_text(const std::vector<int>& numbers);

}  // namespace tola::rir
