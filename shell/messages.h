// The numbers of the catalogue messages (lines of tola.msg, counted from 0) that the
// shell and the tools show. Where a message has a placeholder, the constant ending in
// `_at` beside it is the position (1-based) of the character that replace_char_at
// replaces with the number or the name.
//
// To add a message: its line in data/tola.msg (catalogue_size in shell/session.h counts
// the lines read), its number here, and its `_at` position if it has a placeholder.
#pragma once

#include "language/compile_errors.h"

namespace tola::msg {

inline constexpr int missing_parameter = 6;   // a command lacks its parameter (row 24)
inline constexpr int menu_status = 7;         // status line of the menu screen
inline constexpr int shell_error = 8;         // any run-time error in the shell (row 24)
inline constexpr int tool_failure = 9;        // a tool's failure, with its code
inline constexpr int tool_failure_code_at = 19;
inline constexpr int tables_unreadable = 10;  // key.dat / tavcomp.dat cannot be read
inline constexpr int cannot_open = 11;        // a file cannot be opened, with its name
inline constexpr int cannot_open_name_at = 9;
inline constexpr int rir_abandon = 12;        // R.I.R.: abandon the document?
inline constexpr int compile_error_base = 17; // 17 + n: the text of compile error n (0-14)
inline constexpr int compile_progress = 32;   // compiler progress, with the entry index
inline constexpr int compile_progress_index_at = 9;
inline constexpr int summary_heading = 33;    // heading of the compiler's summary
inline constexpr int summary_errors = 34;     // summary with errors, with their count
inline constexpr int summary_errors_count_at = 20;
inline constexpr int summary_no_errors = 35;  // summary without errors
inline constexpr int compile_failed = 36;     // on the screen after a compilation with errors
inline constexpr int rir_report_base = 41;    // 41 + k: R.I.R. report k (1-7, 9)
inline constexpr int rir_source_written = 47; // F5: source written (report 6), with its name
inline constexpr int rir_source_written_name_at = 36;
inline constexpr int rir_lines_left_out = 48; // F5: lines left out (report 7), with their number
inline constexpr int rir_lines_left_out_count_at = 51;
inline constexpr int rir_failure = 50;        // R.I.R. run-time error (report 9), with the code
inline constexpr int rir_failure_code_at = 9;
inline constexpr int rir_search_text = 50;    // also the first prompt of the search
inline constexpr int rir_search_direction = 51;
inline constexpr int rir_library_question = 52;
inline constexpr int rir_comment_prompt = 53;
inline constexpr int rir_saving = 54;         // saving, with the document name
inline constexpr int rir_saving_name_at = 15;
inline constexpr int format_unbalanced = 55;  // last line of a listing whose structures stay open
inline constexpr int help_status = 60;        // status line of a help page
inline constexpr int colours_save = 65;       // save the new colours?
inline constexpr int colours_bright = 66;     // bright colour?
inline constexpr int colours_legend = 67;     // 67-69: the first three legend lines
inline constexpr int colours_legend_last = 70;

static_assert(compile_error_base + err::error_count <= compile_progress,
              "the compile errors' texts run into the messages after them");

}  // namespace tola::msg
